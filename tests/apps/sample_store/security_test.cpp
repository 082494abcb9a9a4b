// The sample store against attackers: SMS codes that cannot be guessed and serve only the number
// and purpose they were sent for, sessions that end with a password change, locks on password
// guessing, slow clients and header floods that starve nobody, and the store's own errors kept
// out of its replies.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <regex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include "attempt_guard.h"
#include "foundation/http_client.h"
#include "giftcard_store.h"
#include "handlers/captchas.h"
#include "loopback_client.h"
#include "member_store.h"
#include "post_quota.h"
#include "sample_store.h"
#include "store_fixture.h"
#include "store_program.h"

namespace sample_security_test {

using Client = sample_test::LoopbackClient;
using sample_test::Clock;
using sample_test::secondsSince;

// A request the store fails with: its details must stay in the log.
sample::Reply failingRequest(sample::Store&, const sample::Request&) {
  throw std::runtime_error("the table of secrets is locked");
}

// Answers how many text fields reached it.
sample::Reply fieldCount(sample::Store&, const sample::Request& r) {
  return sample::Reply::json({{"success", 1}, {"fields", r.params.size()}});
}

// A request the store answers at once.
sample::Reply quickReply(sample::Store&, const sample::Request&) { return sample::Reply::json({{"success", 1}}); }

// A reply of 8 MB.
sample::Reply largeReply(sample::Store&, const sample::Request&) {
  sample::Reply reply;
  reply.contentType = "text/plain";
  reply.body.assign(8 << 20, 'r');
  return reply;
}

class SecurityTest : public StoreCopyTest {
 protected:
  static constexpr const char* kMember = "13800138000";  // the sample member's number
  static constexpr const char* kNewcomer = "13912345678";

  void prepareStore() override {
    auto& routes = store_->routes();
    routes.add("GET", "/test/security/fails", failingRequest);
    routes.add("POST", "/test/security/fields", fieldCount);
    routes.add("GET", "/test/security/ok", quickReply);
    routes.add("GET", "/test/security/large", largeReply);
  }
  void SetUp() override {
    StoreCopyTest::SetUp();
    memberToken_ = memberToken();
    auto& members = store_->members();
    socialToken_ = members.issueToken(members.socialMember("6", "W1", "微博用户", "").mid);
  }

  fnd::Value request(const std::string& method, const std::string& target, const fnd::HttpPairs& fields,
                     const std::string& token = "") {
    fnd::HttpRequest r(method, target);
    for (const auto& [k, v] : fields) method == "GET" ? r.addQuery(k, v) : r.addForm(k, v);
    if (!token.empty()) r.addHeader("Authorization", "Bearer api " + token);
    return send(r);
  }
  fnd::Value login(const std::string& password) {
    return request("GET", "/api/app/100/member/login.json", {{"userName", kMember}, {"password", password}});
  }
  static std::string message(const fnd::Value& reply) { return reply.value("message", std::string()); }
  // A request from another loopback address (`from`): its reply's JSON.
  fnd::Value requestFrom(const std::string& from, const std::string& method, const std::string& target,
                         const std::string& form = "") {
    Client client(port_, from);
    EXPECT_TRUE(client.connected());
    std::string head = method + " " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n";
    if (!form.empty())
      head +=
          "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " + std::to_string(form.size()) + "\r\n";
    client.send(head + "\r\n" + form);
    const std::string reply = client.receive(5);
    const std::size_t body = reply.find("\r\n\r\n");
    auto v = fnd::parseJson(body == std::string::npos ? std::string() : reply.substr(body + 4));
    EXPECT_TRUE(v) << reply;
    return v ? *v : fnd::Value();
  }

  // The kinds of SMS code, each as the client asks for it and as the action that takes it.
  enum class Kind { Register, Bind, Recovery, GiftCard, PayPassword };
  struct CodeKind {
    Kind kind;
    const char* name;
    std::string mobile, path, token;
  };
  std::vector<CodeKind> codeKinds() const {
    return {
        {Kind::Register, "registration", kNewcomer, "/api/app/100/member/captcha.json", ""},
        {Kind::Bind, "binding", kNewcomer, "/api/app/100/member/captcha.json", socialToken_},
        {Kind::Recovery, "recovery", kMember, "/api/app/100/member/captchaForFindPaw.json", ""},
        {Kind::GiftCard, "gift card", kMember, "/api/app/100/memberGiftcard/sendGiftcardCaptcha.json", memberToken_},
        {Kind::PayPassword, "pay password", kMember, "/api/app/100/memberMoney/captchaForFindPaypaw.json",
         memberToken_}};
  }
  // Sends a code of that kind and reads it from the log, as a person would.
  std::string sendCode(const CodeKind& k) {
    console().clear();
    const fnd::Value sent = request("GET", k.path, {{"mobileNum", k.mobile}}, k.token);
    EXPECT_EQ(sent["success"], 1) << k.name << ": " << sent.dump();
    return loggedSmsCode(k.mobile);
  }
  struct Action {
    Kind takes;
    const char* name;
    std::function<fnd::Value(const std::string& code)> run;
  };
  // Every action that takes a code. Those that check a code before the action are the
  // verification of registration and recovery; the others complete their action.
  std::vector<Action> actions() {
    auto verify = [this](const char* mobile) {
      return [this, mobile](const std::string& code) {
        return request("GET", "/api/app/100/member/verifyCaptcha.json", {{"mobileNum", mobile}, {"captcha", code}});
      };
    };
    return {
        {Kind::Register, "registration check", verify(kNewcomer)},
        {Kind::Register, "registration",
         [this](const std::string& code) {
           return request("POST", "/api/app/100/member/register.json",
                          {{"mobileNum", kNewcomer}, {"password", "abc_456"}, {"captcha", code}});
         }},
        {Kind::Bind, "binding",
         [this](const std::string& code) {
           return request("POST", "/api/app/100/member/bindMobile.json", {{"mobileNum", kNewcomer}, {"captcha", code}},
                          socialToken_);
         }},
        {Kind::Recovery, "recovery check", verify(kMember)},
        {Kind::Recovery, "password reset",
         [this](const std::string& code) {
           return request("POST", "/api/app/100/member/resetPassword.json",
                          {{"mobileNum", kMember}, {"password", "abc_456"}, {"captcha", code}});
         }},
        {Kind::GiftCard, "gift card binding",
         [this](const std::string& code) {
           return request("POST", "/api/app/100/memberGiftcard/binduser.json",
                          {{"mobileNum", kMember}, {"captcha", code}, {"cardPassword", "ABCD-EFGH-JKMN-PQRS"}},
                          memberToken_);
         }},
        {Kind::PayPassword, "pay password reset",
         [this](const std::string& code) {
           return request("POST", "/api/app/100/memberMoney/updateMoneypwdByMobile.json",
                          {{"mobileNum", kMember}, {"captcha", code}, {"newPwd", "NEWPAY1"}, {"confirmPwd", "NEWPAY1"}},
                          memberToken_);
         }},
    };
  }

  std::string memberToken_, socialToken_;
};

// The recovery code of a member cannot be guessed: five wrong tries use it up, as they do every
// kind of code, and the right code is refused after them.
TEST_F(SecurityTest, FiveWrongTriesUseUpACodeOfEveryKind) {
  for (const CodeKind& k : codeKinds()) {
    SCOPED_TRACE(k.name);
    elapsed_ += std::chrono::hours(1);  // the codes before have expired, the number's hour has passed
    const std::string code = sendCode(k);
    const std::string wrong = code == "000000" ? "000001" : "000000";
    for (const Action& a : actions()) {
      if (a.takes != k.kind) continue;
      SCOPED_TRACE(a.name);
      for (int i = 0; i < sample::Captchas::kMaxWrongTries; ++i) EXPECT_EQ(a.run(wrong)["success"], 0);
      EXPECT_EQ(message(a.run(code)), "验证码错误或已过期");
    }
  }
}

// Every kind of code against every action: an action takes only a code of its own kind sent to its
// number (the last tries of a row: the action of the code's kind takes it).
TEST_F(SecurityTest, ACodeServesOnlyTheNumberAndPurposeItWasSentFor) {
  auto kinds = codeKinds();
  // The binding gives the newcomer's number away, so it goes last.
  std::stable_partition(kinds.begin(), kinds.end(), [](const CodeKind& k) { return k.kind != Kind::Bind; });
  for (const CodeKind& k : kinds) {
    SCOPED_TRACE(k.name);
    elapsed_ += std::chrono::hours(1);
    const std::string code = sendCode(k);
    for (const Action& a : actions())
      if (a.takes != k.kind) {
        EXPECT_EQ(message(a.run(code)), "验证码错误或已过期") << a.name;
      }
    for (const Action& a : actions()) {
      // The password reset would end the member's sessions that the rows after it use.
      if (a.takes != k.kind || std::string(a.name) == "password reset" || std::string(a.name) == "registration")
        continue;
      const fnd::Value taken = a.run(code);
      EXPECT_EQ(taken["success"], 1) << a.name << ": " << taken.dump();
    }
  }
}

// Codes per number and per client address are limited: five an hour to a number from one address,
// twenty an hour from an address (another address still gets its codes).
TEST_F(SecurityTest, CodesAreRateLimitedPerNumberAndPerAddress) {
  const std::string path = "/api/app/100/member/captcha.json";
  for (std::size_t i = 0; i < sample::Captchas::kCodesPerNumber; ++i) {
    EXPECT_EQ(request("GET", path, {{"mobileNum", kNewcomer}})["success"], 1) << i;
    elapsed_ += std::chrono::seconds(61);
  }
  // The first of the five was sent 5 × 61 s ago.
  EXPECT_EQ(message(request("GET", path, {{"mobileNum", kNewcomer}})), "获取验证码过于频繁，请55分钟后再试");
  elapsed_ += std::chrono::minutes(55);
  EXPECT_EQ(request("GET", path, {{"mobileNum", kNewcomer}})["success"], 1);

  elapsed_ += std::chrono::hours(2);
  for (std::size_t i = 0; i < sample::Captchas::kCodesPerAddress; ++i)
    EXPECT_EQ(request("GET", path, {{"mobileNum", "1370000" + std::to_string(1000 + i)}})["success"], 1) << i;
  EXPECT_EQ(message(request("GET", path, {{"mobileNum", "13711112222"}})), "获取验证码过于频繁，请60分钟后再试");
  Client other(port_, "127.0.0.2");
  ASSERT_TRUE(other.connected());
  other.send("GET " + path + "?mobileNum=13711112222 HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
  EXPECT_NE(other.receive(5).find("验证码已发送"), std::string::npos);
}

// Whether a number is a member's is told only within the address's requests of the hour: past
// them a member's number and a newcomer's get the same refusal, whichever code is asked for.
TEST_F(SecurityTest, MembershipLookUpsCountAgainstTheAddresssHour) {
  const std::string recovery = "/api/app/100/member/captchaForFindPaw.json";
  for (std::size_t i = 0; i < sample::Captchas::kCodesPerAddress; ++i)
    EXPECT_EQ(message(request("GET", recovery, {{"mobileNum", "1370000" + std::to_string(1000 + i)}})),
              "该手机号未注册")
        << i;
  for (const char* number : {kMember, kNewcomer})
    for (const char* path : {"/api/app/100/member/captcha.json", recovery.c_str()})
      EXPECT_EQ(message(request("GET", path, {{"mobileNum", number}})), "获取验证码过于频繁，请60分钟后再试")
          << number << " " << path;
}

// A stranger cannot keep a member out: with its login locked by wrong passwords, the member's
// recovery codes asked and spent by wrong guesses from another address leave the member's own
// address its codes, and the stranger's guesses do not spend the member's code. A number gets
// kCodesPerNumberInAll codes an hour from all addresses together.
TEST_F(SecurityTest, AStrangerCannotUseUpAMembersWayBackIn) {
  const std::string stranger = "127.0.0.2";
  for (int i = 0; i <= sample::AttemptGuard::kFreeTries; ++i) login("wrong_1");
  ASSERT_EQ(message(login("abc_123")).rfind("密码错误次数过多", 0), 0u);
  const std::string ask = std::string("/api/app/100/member/captchaForFindPaw.json?mobileNum=") + kMember;
  const auto guess = [&] {
    for (int t = 0; t < sample::Captchas::kMaxWrongTries; ++t)
      requestFrom(stranger, "GET",
                  std::string("/api/app/100/member/verifyCaptcha.json?captcha=0000000&mobileNum=") + kMember);
  };
  for (std::size_t i = 0; i < sample::Captchas::kCodesPerNumber; ++i) {
    ASSERT_EQ(requestFrom(stranger, "GET", ask)["success"], 1) << i;
    guess();
  }
  EXPECT_EQ(message(requestFrom(stranger, "GET", ask)).rfind("获取验证码过于频繁", 0), 0u);

  const std::string code = sendCode(codeKinds()[2]);
  guess();
  ASSERT_EQ(request("POST", "/api/app/100/member/resetPassword.json",
                    {{"mobileNum", kMember}, {"password", "reset_44"}, {"captcha", code}})["success"],
            1);
  EXPECT_EQ(login("reset_44")["success"], 1);

  std::size_t sent = sample::Captchas::kCodesPerNumber + 1;  // the stranger's and the member's
  for (int host = 3; sent < sample::Captchas::kCodesPerNumberInAll; ++host)
    for (std::size_t i = 0; i < sample::Captchas::kCodesPerNumber && sent < sample::Captchas::kCodesPerNumberInAll;
         ++i, ++sent) {
      ASSERT_EQ(requestFrom("127.0.0." + std::to_string(host), "GET", ask)["success"], 1) << host << " " << i;
      elapsed_ += std::chrono::seconds(56);  // past the wait for the next code to that address
    }
  EXPECT_EQ(message(requestFrom("127.0.0.99", "GET", ask)).rfind("获取验证码过于频繁", 0), 0u);
}

// A stranger cannot keep a member out. A burst of wrong passwords sent side by side locks the
// login for a minute (each try counted before its hash, the burst is refused past the fifth), and
// codes asked for the member's number from other addresses, as many as the number gets in an hour,
// leave the member's own address (where it logged in) its reset code: it resets and logs in.
TEST_F(SecurityTest, AStrangersBurstAndCodeFloodLeaveTheMemberItsResetBySms) {
  const std::string stranger = "127.0.0.2";
  const std::string wrongLogin = std::string("/api/app/100/member/login.json?password=wrong_1&userName=") + kMember;
  std::vector<std::thread> burst;
  for (int i = 0; i < 20; ++i) burst.emplace_back([&] { requestFrom(stranger, "GET", wrongLogin); });
  for (auto& t : burst) t.join();
  // Tries the store was too busy to check count as none: the stranger tops the burst up.
  for (int i = 0; i < sample::AttemptGuard::kFreeTries; ++i)
    if (message(requestFrom(stranger, "GET", wrongLogin)).starts_with("密码错误次数过多")) break;
  ASSERT_EQ(message(login("abc_123")), "密码错误次数过多，请1分钟后再试，或通过短信验证码重设密码");

  const std::string ask = std::string("/api/app/100/member/captchaForFindPaw.json?mobileNum=") + kMember;
  for (std::size_t i = 0; i < sample::Captchas::kCodesPerNumberInAll; ++i)
    ASSERT_EQ(requestFrom("127.0.0." + std::to_string(10 + i), "GET", ask)["success"], 1) << i;
  EXPECT_EQ(message(requestFrom("127.0.0.99", "GET", ask)).rfind("获取验证码过于频繁", 0), 0u);

  const std::string code = sendCode(codeKinds()[2]);
  ASSERT_EQ(request("POST", "/api/app/100/member/resetPassword.json",
                    {{"mobileNum", kMember}, {"password", "reset_55"}, {"captcha", code}})["success"],
            1);
  EXPECT_EQ(login("reset_55")["success"], 1);
}

// Tries side by side (each one starts the next before it is found wrong, as in a burst): the
// fifth locks the account and the others are refused; after the lock, a burst adds one step to it;
// tries that could not be checked (the store too busy) count as none.
TEST(AttemptGuardTest, TriesSideBySideCountOneStepALockPeriod) {
  using Guard = sample::AttemptGuard;
  Guard guard(Guard::Kind::Login);
  const std::string account = Guard::memberAccount(1);
  auto now = std::chrono::steady_clock::now();
  int checked = 0, refused = 0;
  std::function<void(int)> burst = [&](int left) {
    if (left == 0) return;
    if (guard.attempt(account, now, [&] {
          ++checked;
          burst(left - 1);
          return false;
        }))
      ++refused, burst(left - 1);
  };
  const auto lockedFor = [&] { return guard.refusal(account, now).value_or("not locked"); };
  burst(20);
  EXPECT_EQ(checked, Guard::kFreeTries);
  EXPECT_EQ(refused, 20 - Guard::kFreeTries);
  EXPECT_EQ(lockedFor(), "密码错误次数过多，请1分钟后再试，或通过短信验证码重设密码");

  now += std::chrono::seconds(61);
  checked = refused = 0;
  for (int i = 0; i < 10; ++i)
    EXPECT_THROW(guard.attempt(account, now, []() -> bool { throw sample::StoreBusy("busy"); }), sample::StoreBusy);
  EXPECT_EQ(lockedFor(), "not locked");
  burst(20);
  EXPECT_EQ(checked, 1);
  EXPECT_EQ(lockedFor(), "密码错误次数过多，请2分钟后再试，或通过短信验证码重设密码");
}

// An address has its wrong tries of the hour, whatever accounts they name: past them its tries are
// refused unchecked, a right one too, until the hour has passed; a right try and one the store was
// too busy to check use none of them, and another address has its own.
TEST(AttemptGuardTest, AnAddressHasItsWrongTriesOfTheHourWhateverAccountsTheyName) {
  using Guard = sample::AttemptGuard;
  Guard guard(Guard::Kind::Login);
  auto now = std::chrono::steady_clock::now();
  int checked = 0;
  const auto tryAs = [&](const std::string& name, const std::string& address, bool right) {
    return guard.attempt(
        Guard::unknownAccount(name), now,
        [&] {
          ++checked;
          return right;
        },
        address);
  };
  EXPECT_FALSE(tryAs("member", "10.0.0.2", true));
  EXPECT_THROW(guard.attempt(
                   Guard::unknownAccount("busy"), now, []() -> bool { throw sample::StoreBusy("busy"); }, "10.0.0.2"),
               sample::StoreBusy);
  for (std::size_t i = 0; i < Guard::kWrongTriesPerAddress; ++i)
    EXPECT_FALSE(tryAs("name-" + std::to_string(i), "10.0.0.2", false)) << i;
  EXPECT_EQ(checked, 1 + int(Guard::kWrongTriesPerAddress));
  EXPECT_EQ(tryAs("another", "10.0.0.2", false), "密码错误次数过多，请60分钟后再试");
  EXPECT_EQ(tryAs("member", "10.0.0.2", true), "密码错误次数过多，请60分钟后再试");
  EXPECT_EQ(checked, 1 + int(Guard::kWrongTriesPerAddress));
  EXPECT_FALSE(tryAs("another", "10.0.0.3", false));
  now += std::chrono::minutes(30);
  EXPECT_EQ(tryAs("another", "10.0.0.2", false), "密码错误次数过多，请30分钟后再试");
  now += std::chrono::minutes(30);
  EXPECT_FALSE(tryAs("another", "10.0.0.2", false));
}

// Refused requests leave nothing in the limits' tables: an address past its hour's codes asking
// for a new number each time adds no entry until its hour is over.
TEST(CaptchaLimits, ARefusedRequestLeavesNothingBehind) {
  sample::Captchas codes;
  const auto now = std::chrono::steady_clock::now();
  const auto number = [](std::size_t i) { return "1370000" + std::to_string(1000 + i); };
  for (std::size_t i = 0; i < sample::Captchas::kCodesPerAddress; ++i)
    ASSERT_TRUE(codes.issue(number(i), sample::Captchas::Purpose::Register, "10.0.0.9", now).code) << i;
  const std::size_t remembered = codes.rememberedSenders();
  EXPECT_EQ(remembered, 2 * sample::Captchas::kCodesPerAddress + 1) << "each number, to this address, and the address";
  for (std::size_t i = 100; i < 1100; ++i)
    EXPECT_FALSE(codes.issue(number(i), sample::Captchas::Purpose::Register, "10.0.0.9", now).code);
  EXPECT_EQ(codes.rememberedSenders(), remembered);
}

// An address is the number's own for kOwnFor after the flow that made it so, however quiet the store
// has been since: past that, codes sent there count with every other address's again.
TEST(CaptchaLimits, AnOwnAddressLastsItsTimeOnly) {
  sample::Captchas codes;
  const std::string number = "13800138000", own = "10.9.0.1";
  auto now = std::chrono::steady_clock::now();
  codes.ownAddress(number, own, now);
  const auto fillTheNumbersHour = [&] {
    for (std::size_t i = 0; i < sample::Captchas::kCodesPerNumberInAll; ++i)
      ASSERT_TRUE(
          codes.issue(number, sample::Captchas::Purpose::FindPassword, "10.8." + std::to_string(i) + ".1", now).code)
          << i;
  };
  fillTheNumbersHour();
  EXPECT_TRUE(codes.issue(number, sample::Captchas::Purpose::FindPassword, own, now).code) << "its own address";

  now += sample::Captchas::kOwnFor + std::chrono::hours(1);
  fillTheNumbersHour();
  const auto late = codes.issue(number, sample::Captchas::Purpose::FindPassword, own, now);
  EXPECT_FALSE(late.code);
  EXPECT_EQ(late.refusal.rfind("获取验证码过于频繁", 0), 0u) << late.refusal;
}

// A number's own addresses are its newest kOwnAddressesPerNumber: flows for one number from more
// addresses than the whole table holds push out its own oldest, never another number's. A request
// for a pay-password code makes its address the number's own only when the address's hour admits it.
TEST(CaptchaLimits, ANumberKeepsItsShareOfOwnAddressesOnly) {
  using sample::Captchas;
  Captchas codes;
  auto now = std::chrono::steady_clock::now();
  const std::string member = "13800138000", other = "13900139000";
  codes.ownAddress(member, "10.9.0.1", now);
  const auto address = [](std::size_t i) {
    return "10." + std::to_string(i >> 16) + "." + std::to_string((i >> 8) & 255) + "." + std::to_string(i & 255);
  };
  constexpr std::size_t kFlood = Captchas::kMaxOwnAddresses + 1;
  for (std::size_t i = 0; i < kFlood; ++i) {
    now += std::chrono::seconds(1);
    codes.ownAddress(other, address(i), now);
  }
  EXPECT_TRUE(codes.isOwnAddress(member, "10.9.0.1", now));
  for (std::size_t back = 1; back <= Captchas::kOwnAddressesPerNumber + 1; ++back)
    EXPECT_EQ(codes.isOwnAddress(other, address(kFlood - back), now), back <= Captchas::kOwnAddressesPerNumber) << back;

  const std::string spent = "10.200.0.1";
  for (std::size_t i = 0; i < Captchas::kCodesPerAddress; ++i)
    ASSERT_TRUE(codes.issue("1370000" + std::to_string(1000 + i), Captchas::Purpose::Register, spent, now).code);
  EXPECT_FALSE(codes.issue(member, Captchas::Purpose::PayPassword, spent, now).code);
  EXPECT_FALSE(codes.isOwnAddress(member, spent, now));
  EXPECT_TRUE(codes.issue(member, Captchas::Purpose::PayPassword, "10.200.0.2", now).code);
  EXPECT_TRUE(codes.isOwnAddress(member, "10.200.0.2", now));
}

// Codes go as they expire and the hourly counts as their hour passes, each in the order they came:
// what is left after a quiet hour is the new request's own.
TEST(CaptchaLimits, ExpiredCodesAndPastHoursAreForgotten) {
  sample::Captchas codes;
  auto now = std::chrono::steady_clock::now();
  for (std::size_t i = 0; i < 300; ++i)
    ASSERT_TRUE(codes
                    .issue("1370000" + std::to_string(1000 + i), sample::Captchas::Purpose::Register,
                           "10.0." + std::to_string(i / 10) + ".1", now)
                    .code)
        << i;
  EXPECT_EQ(codes.keptCodes(), 300u);
  now += sample::Captchas::kLifetime;
  ASSERT_TRUE(codes.issue("13711112222", sample::Captchas::Purpose::Register, "10.1.0.1", now).code);
  EXPECT_EQ(codes.keptCodes(), 1u);
  now += std::chrono::hours(1);
  ASSERT_TRUE(codes.issue("13711113333", sample::Captchas::Purpose::Register, "10.1.0.2", now).code);
  EXPECT_EQ(codes.rememberedSenders(), 3u) << "the number, to this address, and the address";
}

// A password change ends every other session of the member (the one that changed it stays); a
// reset by SMS ends them all.
TEST_F(SecurityTest, APasswordChangeOrResetEndsTheOtherSessions) {
  const std::string other = memberToken();
  const auto addresses = [this](const std::string& token) {
    return request("GET", "/api/app/100/memberAddress/showAddrList.json", {}, token);
  };
  ASSERT_EQ(addresses(other)["success"], 1);
  ASSERT_EQ(request("POST", "/api/app/100/member/updatePassword.json",
                    {{"oldPassword", "abc_123"}, {"password", "changed_1"}}, memberToken_)["success"],
            1);
  EXPECT_EQ(message(addresses(other)), "请先登录");
  EXPECT_EQ(addresses(memberToken_)["success"], 1);

  const CodeKind recovery = codeKinds()[2];
  const std::string code = sendCode(recovery);
  ASSERT_EQ(request("POST", "/api/app/100/member/resetPassword.json",
                    {{"mobileNum", kMember}, {"password", "reset_22"}, {"captcha", code}})["success"],
            1);
  EXPECT_EQ(message(addresses(memberToken_)), "请先登录");
  EXPECT_EQ(login("reset_22")["success"], 1);
}

// Wrong passwords lock the account: the fifth locks it for a minute (the right password is
// refused meanwhile), each wrong one after a lock for twice as long; a right SMS reset lifts it.
TEST_F(SecurityTest, WrongPasswordsLockTheAccountUntilItWaitsOrResetsBySms) {
  for (int i = 0; i < 4; ++i) EXPECT_EQ(message(login("wrong_1")), "账号或密码错误") << i;
  EXPECT_EQ(message(login("wrong_1")), "账号或密码错误");
  const std::string locked = message(login("abc_123"));
  EXPECT_EQ(locked, "密码错误次数过多，请1分钟后再试，或通过短信验证码重设密码");
  elapsed_ += std::chrono::seconds(61);
  EXPECT_EQ(message(login("wrong_1")), "账号或密码错误");
  EXPECT_EQ(message(login("abc_123")), "密码错误次数过多，请2分钟后再试，或通过短信验证码重设密码");

  const std::string code = sendCode(codeKinds()[2]);
  ASSERT_EQ(request("POST", "/api/app/100/member/resetPassword.json",
                    {{"mobileNum", kMember}, {"password", "reset_33"}, {"captcha", code}})["success"],
            1);
  EXPECT_EQ(login("reset_33")["success"], 1);
  // The member's number is taken as its account: the lock is the member's, whatever it logs in with.
  for (int i = 0; i < 5; ++i)
    request("GET", "/api/app/100/member/login.json", {{"userName", "member@tarvomall.example"}, {"password", "x_1"}});
  EXPECT_EQ(message(login("reset_33")).rfind("密码错误次数过多", 0), 0u);
}

// The login counts wrong passwords against the client address too: past its tries of the hour, an
// address's logins are refused whatever names they try, the member's right password among them,
// while the member logs in from another address.
TEST_F(SecurityTest, AnAddressPastItsWrongPasswordsOfTheHourIsRefused) {
  const auto loginFrom = [this](const std::string& from, const std::string& name, const std::string& password) {
    return requestFrom(from, "GET", "/api/app/100/member/login.json?userName=" + name + "&password=" + password);
  };
  for (std::size_t i = 0; i < sample::AttemptGuard::kWrongTriesPerAddress; ++i)
    EXPECT_EQ(message(loginFrom("127.0.0.2", "name-" + std::to_string(i), "wrong_1")), "账号或密码错误") << i;
  EXPECT_EQ(message(loginFrom("127.0.0.2", "name-x", "wrong_1")), "密码错误次数过多，请60分钟后再试");
  EXPECT_EQ(message(loginFrom("127.0.0.2", kMember, "abc_123")), "密码错误次数过多，请60分钟后再试");
  EXPECT_EQ(loginFrom("127.0.0.3", kMember, "abc_123")["success"], 1);
}

// The lock table stays bounded: a login name longer than any account is refused before it is
// looked up or counted, and a full table forgets the names that are no member's, the oldest wrong
// try first, while a member's lock holds.
TEST_F(SecurityTest, TheLockTableStaysBoundedAndKeepsAMembersLock) {
  using Guard = sample::AttemptGuard;
  auto& guard = Guard::of(*store_, Guard::Kind::Login);
  auto loginAs = [this](const std::string& name) {
    return message(request("GET", "/api/app/100/member/login.json", {{"userName", name}, {"password", "wrong_1"}}));
  };
  const std::string tooLong(65, 'x'), longest(64, 'y');
  for (int i = 0; i <= Guard::kFreeTries; ++i) EXPECT_EQ(loginAs(tooLong), "账号或密码错误") << i;
  EXPECT_EQ(guard.accounts(), 0u);
  for (int i = 0; i < Guard::kFreeTries; ++i) loginAs(longest);
  EXPECT_EQ(loginAs(longest).rfind("密码错误次数过多", 0), 0u);
  for (int i = 0; i < Guard::kFreeTries; ++i) login("wrong_1");
  ASSERT_EQ(message(login("abc_123")).rfind("密码错误次数过多", 0), 0u);

  elapsed_ += std::chrono::seconds(1);
  for (std::size_t i = 0; i < Guard::kMaxAccounts; ++i)
    guard.attempt(Guard::unknownAccount("name-" + std::to_string(i)), store_->now(), [] { return false; });
  EXPECT_EQ(guard.accounts(), Guard::kMaxAccounts);
  EXPECT_FALSE(guard.refusal(Guard::unknownAccount(longest), store_->now())) << "the oldest unknown name went";
  EXPECT_EQ(message(login("abc_123")).rfind("密码错误次数过多", 0), 0u) << "the member's lock held";
}

// Pay passwords likewise: five wrong ones lock paying with a card; the pay-password reset lifts it.
TEST_F(SecurityTest, WrongPayPasswordsLockPayingUntilTheResetBySms) {
  const auto pay = [this](const std::string& payPwd) {
    return request("POST", "/api/app/100/memberGiftcard/submitGiftCard.json",
                   {{"bindFlag", "0"}, {"cardPassword", "8801000000000014"}, {"payPwd", payPwd}}, memberToken_);
  };
  for (int i = 0; i < 5; ++i) EXPECT_EQ(message(pay("654321")), "支付密码错误") << i;
  EXPECT_EQ(message(pay("123456")).rfind("密码错误次数过多，请1分钟后再试", 0), 0u);
  const std::string code = sendCode(codeKinds()[4]);
  ASSERT_EQ(request("POST", "/api/app/100/memberMoney/updateMoneypwdByMobile.json",
                    {{"mobileNum", kMember}, {"captcha", code}, {"newPwd", "NEWPAY1"}, {"confirmPwd", "NEWPAY1"}},
                    memberToken_)["success"],
            1);
  EXPECT_EQ(pay("NEWPAY1")["success"], 1);
}

// Gift-card passwords and T码 are guessed a few times only: the member's wrong ones lock every way
// of typing one (using a card, binding one, an order's card or code) as wrong passwords do, and a
// right one between them clears nothing (the member knows its own card and the public codes).
// A card bound to another member is answered as a wrong password, right or not.
TEST_F(SecurityTest, WrongGiftCardPasswordsAndTCodesLockTheirGuessing) {
  addDefaultAddress(1);
  // The message of a refusal, "ok" for a success.
  const auto outcome = [](const fnd::Value& reply) { return reply["success"] == 1 ? "ok" : message(reply); };
  const auto use = [&](const std::string& card, const std::string& token) {
    return outcome(request("POST", "/api/app/100/memberGiftcard/submitGiftCard.json",
                           {{"bindFlag", "0"}, {"cardPassword", card}, {"payPwd", "123456"}}, token));
  };
  const auto bind = [&](const std::string& card, const std::string& mobile, const std::string& code,
                        const std::string& token) {
    return outcome(request("POST", "/api/app/100/memberGiftcard/binduser.json",
                           {{"mobileNum", mobile}, {"captcha", code}, {"cardPassword", card}}, token));
  };
  const auto verify = [&](const std::string& code) {
    return outcome(request("POST", "/api/app/100/memberCouponCode/verifyCoupons.json",
                           {{"productIds", "5001"}, {"numbers", "1"}, {"couponCode", code}}, memberToken_));
  };
  const auto order = [&](const std::string& key, const std::string& value) {
    return outcome(request("POST", "/api/app/100/order/submitOrder.json",
                           {{"paymentCode", "alipaymobile"},
                            {"invoiceType", "0"},
                            {"productIds", "5001"},
                            {"numbers", "1"},
                            {"payPwd", "123456"},
                            {key, value}},
                           memberToken_));
  };
  const std::string cardLocked = "卡密码错误次数过多，请稍后再试";

  // Another member's card, its password right or wrong, binding or paying.
  auto other = store_->members().registerMember(kNewcomer, "other_1");
  ASSERT_TRUE(other);
  const std::string otherToken = store_->members().issueToken(other->mid);
  sample::GiftCardStore::of(*store_).setPayPassword(other->mid, store_->members().hashPassword("123456", {}));
  const std::string otherCode = sendCode(
      {Kind::GiftCard, "gift card", kNewcomer, "/api/app/100/memberGiftcard/sendGiftcardCaptcha.json", otherToken});
  for (const char* card : {"P3NW-8DKE-5YTA-6GQS", "P3NW-8DKE-5YTA-XXXX"}) {
    EXPECT_EQ(bind(card, kNewcomer, otherCode, otherToken), "卡密码错误") << card;
    EXPECT_EQ(use(card, otherToken), "卡密码错误") << card;
  }

  for (int i = 0; i < sample::AttemptGuard::kFreeTries - 1; ++i) {
    EXPECT_EQ(use("WRNG-0000-0000-000" + std::to_string(i), memberToken_), "卡密码错误") << i;
    EXPECT_EQ(verify("TMGUESS" + std::to_string(i)), "T码不存在") << i;
  }
  EXPECT_EQ(use("TRVM-2026-GIFT-CARD", memberToken_), "ok");
  EXPECT_EQ(verify("TM50NEW"), "ok");
  EXPECT_EQ(order("giftCardPassword", "WRNG-0000-0000-0009"), "卡密码错误");
  EXPECT_EQ(order("couponCode", "TMGUESS9"), "T码不存在");

  EXPECT_EQ(use("TRVM-2026-GIFT-CARD", memberToken_), cardLocked);
  EXPECT_EQ(order("giftCardPassword", "8801000000000014"), cardLocked);
  const std::string code = sendCode(codeKinds()[3]);
  EXPECT_EQ(bind("ABCD-EFGH-JKMN-PQRS", kMember, code, memberToken_), cardLocked);
  EXPECT_EQ(verify("TM50NEW"), "T码错误次数过多，请1分钟后再试");
  EXPECT_EQ(order("couponCode", "TM50NEW"), "T码错误次数过多，请1分钟后再试");

  // A minute on, one more wrong one locks again, for two.
  elapsed_ += std::chrono::seconds(61);
  EXPECT_EQ(verify("TM50NEW"), "ok");
  EXPECT_EQ(verify("TMGUESSX"), "T码不存在");
  EXPECT_EQ(verify("TM50NEW"), "T码错误次数过多，请2分钟后再试");
  EXPECT_EQ(bind("ABCD-EFGH-JKMN-PQRS", kMember, code, memberToken_), "ok");

  // A quiet day: the count starts again.
  elapsed_ += std::chrono::hours(25);
  EXPECT_EQ(verify("TMGUESSY"), "T码不存在");
  EXPECT_EQ(verify("TM50NEW"), "ok");
}

// What a member (or an address, without a login) adds is bounded: 20 delivery addresses, one
// arrival notice per product from each member or address, and an hour's feedback, review replies,
// story comments and notices, of which a post refused once counted (a reply to no review, a
// product's second notice) uses none.
TEST_F(SecurityTest, WhatAMemberOrAnAddressAddsIsBounded) {
  const auto kept = [this] { return store_->members().addresses(1).size(); };
  const fnd::HttpPairs address = {{"consignee", "塔沃会员"},     {"mobileNum", kMember},
                                  {"provinceId", "2"},           {"cityId", "2445"},
                                  {"regionId", "2446"},          {"regionName", "北京 北京 东城区"},
                                  {"address", "东直门南大街1号"}};
  while (kept() < std::size_t(sample::MemberStore::kMaxAddresses))
    ASSERT_EQ(request("POST", "/api/app/100/memberAddress/addAddr.json", address, memberToken_)["success"], 1);
  EXPECT_EQ(message(request("POST", "/api/app/100/memberAddress/addAddr.json", address, memberToken_)),
            "最多只能保存20个收货地址，请删除不用的地址后再添加");
  EXPECT_EQ(kept(), 20u);

  const auto notice = [this](const std::string& product, const std::string& token) {
    return request("POST", "/api/app/100/item/inform/" + product + ".json", {{"name", "张三"}, {"mobileNum", kMember}},
                   token);
  };
  EXPECT_EQ(notice("5003", "")["success"], 1);
  EXPECT_EQ(message(notice("5003", "")), "您已提交过该商品的到货通知");
  EXPECT_EQ(notice("5003", memberToken_)["success"], 1) << "the member's own";
  EXPECT_EQ(requestFrom("127.0.0.2", "POST", "/api/app/100/item/inform/5003.json", "name=a&mobileNum=13800138000")
                .value("success", 0),
            1)
      << "another address's";
  EXPECT_EQ(store_->catalogue().arrivalNotices(5003).size(), 3u);

  struct Kind {
    const char* name;
    std::size_t perHour;
    std::function<fnd::Value(std::size_t)> post;
    // A post refused after it was counted, and its refusal (none where nothing is refused so late).
    std::function<fnd::Value()> refusedLate = {};
    std::string lateRefusal = {};
  };
  const std::string commentId =
      get("/api/app/100/item/comments/list/5001.json?commentType=0&page=1")["data"][0].value("commentId", "");
  std::vector<std::string> products;
  for (const auto& p : store_->catalogue().products()) products.push_back(fnd::textForm(p, "productId"));
  const Kind kinds[] = {
      {"feedback", 10,
       [&](std::size_t) {
         return request("POST", "/api/app/100/member/feedback.json", {{"contact", kMember}, {"content", "好"}},
                        memberToken_);
       }},
      {"review replies", 30,
       [&](std::size_t) {
         return request("POST", "/api/app/100/item/comments/commentReply/" + commentId + ".json",
                        {{"commentReply", "同款"}}, memberToken_);
       },
       [&] {
         return request("POST", "/api/app/100/item/comments/commentReply/999999999.json", {{"commentReply", "同款"}},
                        memberToken_);
       },
       "评价不存在"},
      {"story comments", 30,
       [&](std::size_t) {
         fnd::HttpRequest r("POST", "/community/story/saveComment.html");
         r.addHeader("Authorization", "Bearer api " + memberToken_);
         r.addForm("storyId", "1").addForm("inputval", "好");
         r.multipart = true;
         fnd::Value reply = send(r);
         reply["success"] = reply.value("msg", "") == "success" ? 1 : 0;
         return reply;
       }},
      {"arrival notices", 10, [&](std::size_t i) { return notice(products.at(i + 10), ""); },
       [&] { return notice("5003", ""); }, "您已提交过该商品的到货通知"},
  };
  for (const Kind& k : kinds) {
    SCOPED_TRACE(k.name);
    if (k.refusedLate) {
      for (std::size_t i = 0; i < k.perHour; ++i) ASSERT_EQ(message(k.refusedLate()), k.lateRefusal) << i;
    }
    // The notices' hour counts the one kept from this address above.
    const std::size_t before = std::string(k.name) == "arrival notices" ? 1 : 0;
    for (std::size_t i = before; i < k.perHour; ++i) ASSERT_EQ(k.post(i)["success"], 1) << i;
    EXPECT_EQ(message(k.post(k.perHour)), "提交过于频繁，请稍后再试");
  }
  elapsed_ += std::chrono::hours(1);
  for (const Kind& k : kinds) EXPECT_EQ(k.post(k.perHour + 1)["success"], 1) << k.name;
}

// A post is counted as it is taken, so the hour's last one goes to one of two posts at once; one
// not kept (refused later, or not stored) is given back.
TEST(PostQuotaHour, APostIsCountedWhenTakenAndGivenBackUnlessKept) {
  sample::PostQuota quota(sample::PostQuota::Kind::Feedback);
  const auto now = std::chrono::steady_clock::now();
  for (std::size_t i = 1; i < sample::PostQuota::perHour(sample::PostQuota::Kind::Feedback); ++i)
    quota.take("member:1", now).keep();
  {
    auto first = quota.take("member:1", now);
    ASSERT_TRUE(first);
    EXPECT_FALSE(quota.take("member:1", now)) << "the last one is the first's";
    EXPECT_TRUE(quota.take("member:2", now)) << "another key's hour";
  }
  auto again = quota.take("member:1", now);
  ASSERT_TRUE(again) << "the first was not kept";
  again.keep();
  EXPECT_FALSE(quota.take("member:1", now));
  EXPECT_TRUE(quota.take("member:1", now + sample::PostQuota::kWindow));
}

// 300 clients that send a header byte now and then, from ten other addresses, leave a normal
// request answered within a second.
TEST_F(SecurityTest, ThreeHundredSlowClientsLeaveANormalRequestAnsweredWithinASecond) {
  std::vector<std::unique_ptr<Client>> slow;
  for (int i = 0; i < 300; ++i) {
    slow.push_back(std::make_unique<Client>(port_, "127.0.0." + std::to_string(2 + i % 10)));
    ASSERT_TRUE(slow.back()->connected()) << i;
    slow.back()->send("GET /api/app/100/auth/token.json HTTP/1.1\r\nX-Slow: ");
  }
  std::atomic<bool> stop{false};
  std::thread trickle([&] {
    while (!stop) {
      for (auto& c : slow) c->send("x");
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
  });
  for (int i = 0; i < 5; ++i) {
    const auto started = Clock::now();
    fnd::HttpRequest r("GET", storeUrl_ + "/api/app/100/auth/token.json");
    r.timeoutSeconds = 5;
    const auto reply = fnd::HttpClient::shared().sendSync(r);
    EXPECT_TRUE(reply.isSuccess()) << i;
    EXPECT_LT(secondsSince(started), 1.0) << i;
  }
  stop = true;
  trickle.join();
}

// A request must arrive whole within its deadline, and a connection must begin one within its idle
// time; connections per client address are capped (one past the cap is answered 503).
TEST_F(SecurityTest, DeadlinesAndTheCapPerAddressHold) {
  sample::ServerLimits limits;
  limits.idle = std::chrono::seconds(1);
  limits.request = std::chrono::seconds(2);
  limits.connectionsPerAddress = 4;
  sample::Server strict(*store_, limits);
  const int port = strict.bind("127.0.0.1", 0);
  ASSERT_GT(port, 0);
  strict.start();

  Client slow(port, "127.0.0.2");
  ASSERT_TRUE(slow.send("GET /api/app/100/auth/token.json HTTP/1.1\r\nX-Slow: "));
  const auto started = Clock::now();
  while (secondsSince(started) < 8 && slow.send("x") && !slow.closedWithin(0.1)) {}
  EXPECT_GE(secondsSince(started), 1.5);
  EXPECT_LT(secondsSince(started), 6.0) << "a byte every 0.1 s does not keep a request open";
  Client idle(port, "127.0.0.2");
  EXPECT_TRUE(idle.closedWithin(5.0));

  std::vector<std::unique_ptr<Client>> held;
  for (int i = 0; i < 4; ++i) {
    held.push_back(std::make_unique<Client>(port, "127.0.0.3"));
    ASSERT_TRUE(held.back()->send("GET / HTTP/1.1\r\n"));
  }
  Client fifth(port, "127.0.0.3");
  const std::string refused = fifth.receive(3);
  EXPECT_EQ(refused.rfind("HTTP/1.1 503", 0), 0u) << refused;
  EXPECT_NE(refused.find(R"("success":0)"), std::string::npos) << refused;
  fnd::HttpRequest normal("GET", "http://127.0.0.1:" + std::to_string(port) + "/api/app/100/auth/token.json");
  normal.timeoutSeconds = 5;
  EXPECT_TRUE(fnd::HttpClient::shared().sendSync(normal).isSuccess());
  strict.stop();
}

// Bodies are counted as their bytes arrive: connections that state large bodies and send nothing
// starve nobody, and a real upload of the largest size is served beside them. What arrived is
// bounded per client address and in all: a request whose body cannot fit now is answered 503
// before it is sent (and a small one still fits), one whose bytes pass a bound as they arrive is
// answered 503 then; once a body's request is done, its bytes are free again.
TEST_F(SecurityTest, HeldBodiesAreCountedAsTheyArriveAndBounded) {
  const auto head = [](std::size_t length) {
    return "POST /test/security/fields HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n"
           "Content-Type: application/octet-stream\r\nExpect: 100-continue\r\nContent-Length: " +
           std::to_string(length) + "\r\n\r\n";
  };
  // The first line the store answers a request's header with.
  const auto answer = [&](Client& c, std::size_t length) {
    c.send(head(length));
    const std::string reply = c.receive(5, "\r\n");
    return reply.substr(0, reply.find("\r\n"));
  };
  const auto ok = [](Client& c) { return c.receive(10).rfind("HTTP/1.1 200", 0) == 0; };
  constexpr std::size_t kLargest = sample::Server::kMaxBodyBytes;
  std::vector<std::unique_ptr<Client>> idle;
  for (int i = 0; i < 16; ++i) {
    idle.push_back(std::make_unique<Client>(port_, "127.0.0." + std::to_string(10 + i % 8)));
    ASSERT_EQ(answer(*idle.back(), kLargest), "HTTP/1.1 100 Continue") << i;
  }
  Client upload(port_, "127.0.0.30");
  ASSERT_EQ(answer(upload, kLargest), "HTTP/1.1 100 Continue");
  upload.send(std::string(kLargest, 'u'));
  EXPECT_TRUE(ok(upload));
  idle.clear();

  sample::ServerLimits limits;
  limits.bodyBytesPerAddress = 3 << 20;
  limits.bodyBytes = 5 << 20;
  sample::Server strict(*store_, limits);
  const int strictPort = strict.bind("127.0.0.1", 0);
  ASSERT_GT(strictPort, 0);
  strict.start();
  // Whether a body of that length from `from` is refused before it is sent, once the bodies sent
  // before it have arrived.
  const auto refusedOnceArrived = [&](const std::string& from, std::size_t length) {
    for (const auto start = Clock::now(); secondsSince(start) < 5;) {
      Client c(strictPort, from);
      const std::string first = answer(c, length);
      if (first != "HTTP/1.1 100 Continue") return first == "HTTP/1.1 503 Service Unavailable";
    }
    return false;
  };
  constexpr std::size_t kBody = 2 << 20;
  const std::string body(kBody - 1, 'b');
  Client first(strictPort, "127.0.0.2");
  ASSERT_EQ(answer(first, kBody), "HTTP/1.1 100 Continue");
  first.send(body);
  EXPECT_TRUE(refusedOnceArrived("127.0.0.2", kBody)) << "past the address's bound";
  Client second(strictPort, "127.0.0.3");
  ASSERT_EQ(answer(second, kBody), "HTTP/1.1 100 Continue");
  second.send(body);
  EXPECT_TRUE(refusedOnceArrived("127.0.0.4", kBody)) << "past the bound in all";
  Client small(strictPort, "127.0.0.4");
  ASSERT_EQ(answer(small, 1000), "HTTP/1.1 100 Continue");
  small.send(std::string(1000, 's'));
  EXPECT_TRUE(ok(small));
  first.send("b");
  EXPECT_TRUE(ok(first));

  // Two bodies from one address that fit when stated, but not together as they arrive.
  Client one(strictPort, "127.0.0.5"), other(strictPort, "127.0.0.5");
  ASSERT_EQ(answer(one, kBody), "HTTP/1.1 100 Continue");
  ASSERT_EQ(answer(other, kBody), "HTTP/1.1 100 Continue");
  one.send(body);
  other.send(body);
  std::string replies[2];
  for (const auto start = Clock::now(); replies[0].empty() && replies[1].empty() && secondsSince(start) < 5;) {
    replies[0] += one.receive(0.05, "\r\n");
    replies[1] += other.receive(0.05, "\r\n");
  }
  const int refused = replies[0].empty() ? 1 : 0;
  EXPECT_EQ(replies[refused].rfind("HTTP/1.1 503", 0), 0u) << replies[refused];
  Client& kept = refused == 1 ? one : other;
  kept.send("b");
  EXPECT_TRUE(ok(kept));
  second.send("b");
  EXPECT_TRUE(ok(second));
  strict.stop();
}

// With the connections at the bound, a new one is served: the connection that has waited longest
// for its request is closed to make room. Connections refused are logged once a second, counted.
TEST_F(SecurityTest, AFullServerClosesTheLongestWaitingConnectionAndLogsRefusalsCounted) {
  sample::ServerLimits limits;
  limits.connections = 8;
  limits.connectionsPerAddress = 4;
  limits.idle = limits.request = std::chrono::seconds(30);
  sample::Server strict(*store_, limits);
  const int port = strict.bind("127.0.0.1", 0);
  ASSERT_GT(port, 0);
  strict.start();
  const std::string ok = "GET /test/security/ok HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
  std::vector<std::unique_ptr<Client>> held;
  for (int i = 0; i < 8; ++i) {
    held.push_back(std::make_unique<Client>(port, i < 4 ? "127.0.0.2" : "127.0.0.3"));
    held.back()->send(ok);
    ASSERT_NE(held.back()->receive(5, R"({"success":1})").find(R"({"success":1})"), std::string::npos) << i;
    held.back()->send("G");  // a request begun, never finished
  }
  Client normal(port, "127.0.0.4");
  normal.send(ok);
  EXPECT_NE(normal.receive(5, R"({"success":1})").find(R"({"success":1})"), std::string::npos);
  EXPECT_TRUE(held.front()->closedWithin(5));

  console().clear();
  std::vector<std::unique_ptr<Client>> refused;
  for (int i = 0; i < 20; ++i) {
    refused.push_back(std::make_unique<Client>(port, "127.0.0.3"));
    EXPECT_EQ(refused.back()->receive(5, "\r\n").rfind("HTTP/1.1 503", 0), 0u) << i;
  }
  for (const auto start = Clock::now(); !console().contains("more connections refused") && secondsSince(start) < 5;)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  // The first refusal is logged at once unless the eviction's line came within the second.
  const std::string log = console().text();
  EXPECT_TRUE(std::regex_search(log, std::regex("in the last second (19|20) more connections refused"))) << log;
  EXPECT_LE(std::count(log.begin(), log.end(), '\n'), 2) << log;
  strict.stop();
}

// Replies their clients do not take are bounded in all (to a quarter of the bodies' bound): past
// it, the connection whose reply has waited longest is closed.
TEST_F(SecurityTest, RepliesNotTakenAreBounded) {
  sample::ServerLimits limits;
  limits.bodyBytes = 48 << 20;
  sample::Server strict(*store_, limits);
  const int port = strict.bind("127.0.0.1", 0);
  ASSERT_GT(port, 0);
  strict.start();
  const std::string large = "GET /test/security/large HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
  Client first(port, "127.0.0.2"), second(port, "127.0.0.3");
  first.send(large);
  ASSERT_EQ(first.receive(5, "\r\n").rfind("HTTP/1.1 200", 0), 0u);  // its reply is being written
  second.send(large);
  for (const auto start = Clock::now(); !console().contains("closed (its reply not taken") && secondsSince(start) < 5;)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_TRUE(console().contains("sample-store: 127.0.0.2 closed (its reply not taken"));
  EXPECT_LT(first.receive(5).size(), std::size_t(8 << 20));
  EXPECT_GT(second.receive(10).size(), std::size_t(8 << 20));
  strict.stop();
}

// Header fields are at most 100 and 64 KB in all (431 beyond); a target at most 8 KB (414).
TEST_F(SecurityTest, HeaderFloodsAndLongTargetsAreRefused) {
  const std::string get = "GET /api/app/100/auth/token.json HTTP/1.1\r\nHost: 127.0.0.1\r\n";
  auto fields = [](int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += "X-Field-" + std::to_string(i) + ": v\r\n";
    return out;
  };
  struct Case {
    const char* what;
    std::string request, status;
  };
  const Case cases[] = {
      {"100 fields", get + fields(99) + "\r\n", "HTTP/1.1 200"},
      {"101 fields", get + fields(100) + "\r\n", "HTTP/1.1 431"},
      {"one field of 70 KB", get + "X-Big: " + std::string(70000, 'a') + "\r\n\r\n", "HTTP/1.1 431"},
      {"a target of 9000 bytes", "GET /" + std::string(9000, 'a') + " HTTP/1.1\r\n\r\n", "HTTP/1.1 414"},
      {"a request line of 70 KB", "GET /" + std::string(70000, 'a') + " HTTP/1.1\r\n\r\n", "HTTP/1.1 414"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Client client(port_);
    client.send(c.request);
    const std::string reply = client.receive(3);
    EXPECT_EQ(reply.rfind(c.status, 0), 0u) << reply.substr(0, 200);
  }
  // The refusals are logged with the client's address, which the log's masking leaves whole.
  EXPECT_TRUE(console().contains("sample-store: 127.0.0.1 -> 431 (101 header fields)"));
}

// Sixteen floods of 50 MB of short header lines at once leave the store program under 200 MB.
TEST_F(SecurityTest, SixteenHeaderFloodsLeaveTheStoreSmall) {
  sample::StoreProgram program(sampleStoreProgram(), {"--data", dataDir_.string(), "--hash-cost", "1000"});
  ASSERT_FALSE(program.url().empty());
  const int port = std::stoi(program.url().substr(program.url().rfind(':') + 1));
  std::vector<std::thread> floods;
  std::atomic<int> refused{0};
  for (int i = 0; i < 16; ++i)
    floods.emplace_back([&, i] {
      Client client(port, "127.0.0." + std::to_string(2 + i));
      std::string chunk;
      while (chunk.size() < (1 << 20)) chunk += "X-Flood: 0123456789\r\n";
      client.send("GET /api/app/100/auth/token.json HTTP/1.1\r\n");
      for (std::size_t sent = 0; sent < (50u << 20) && client.send(chunk); sent += chunk.size()) {}
      if (client.receive(5).rfind("HTTP/1.1 431", 0) == 0) ++refused;
    });
  for (auto& t : floods) t.join();
  EXPECT_EQ(refused, 16);
  std::ifstream status("/proc/" + std::to_string(program.pid()) + "/status");
  std::string line;
  long peakKb = -1;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) peakKb = std::stol(line.substr(6));
  ASSERT_GT(peakKb, 0);
  EXPECT_LT(peakKb, 200 * 1024) << "peak resident size " << peakKb << " kB";
}

// A handler's failure answers 500 with the store's message; what failed goes to the log only.
TEST_F(SecurityTest, AnInternalErrorStaysInTheLog) {
  Client client(port_);
  client.send("GET /test/security/fails HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
  const std::string reply = client.receive(5);
  EXPECT_EQ(reply.rfind("HTTP/1.1 500", 0), 0u) << reply;
  EXPECT_NE(reply.find("服务器繁忙，请稍后再试"), std::string::npos) << reply;
  EXPECT_EQ(reply.find("secrets"), std::string::npos) << reply;
  EXPECT_TRUE(console().contains("the table of secrets is locked"));
  EXPECT_TRUE(console().contains("GET /test/security/fails -> 500"));
}

// Page numbers of any size are served (past the last page: nothing), never overflowing.
TEST_F(SecurityTest, HugePageNumbersAreServedEmpty) {
  const std::string huge = "999999999999999999";
  struct Case {
    const char *method, *target;
    fnd::HttpPairs fields;
  };
  for (const Case& c :
       {Case{"POST", "/community/mobileApp/searchJson.html", {{"pageIndex", huge}, {"pageSize", "100"}}},
        Case{"GET", "/api/app/100/item/comments/list/5001.json", {{"commentType", "0"}, {"page", huge}}}}) {
    SCOPED_TRACE(c.target);
    const fnd::Value reply = request(c.method, c.target, c.fields);
    EXPECT_EQ(reply["success"], 1) << reply.dump();
    EXPECT_TRUE(reply["data"].empty()) << reply.dump();
  }
}

// The log keeps the members' personal fields and secrets masked (a WeChat prepay id, which pays
// its order, among them; nicknames and invoice titles, often a person's name); the SMS line shows
// the code a person needs, with the number masked.
TEST_F(SecurityTest, TheLogKeepsPersonalFieldsMasked) {
  fnd::HttpClient::shared().setLogging(false);  // the store's lines only
  console().clear();
  const std::string token = memberToken();
  request("POST", "/api/app/100/memberAddress/addAddr.json",
          {{"consignee", "张三丰"},
           {"mobileNum", "13711112222"},
           {"provinceId", "15"},
           {"cityId", "1213"},
           {"regionId", "1214"},
           {"regionName", "山东 青岛 即墨"},
           {"address", "通济街道幸福路8号"}},
          token);
  request("GET", codeKinds()[0].path, {{"mobileNum", kNewcomer}});
  const std::string code = loggedSmsCode(kNewcomer);
  request("POST", "/api/app/100/member/register.json",
          {{"mobileNum", kNewcomer}, {"password", "secret_77"}, {"captcha", code}});
  request("POST", "/payment-service/wxpay/pay", {{"prepayid", "wx20991231prepay7788"}});
  request("POST", "/api/app/100/member/updateMember.json", {{"nickName", "王小明"}, {"gender", "1"}}, token);
  request("GET", "/api/app/100/member/updateMember.json", {{"nick_name", "李小龙"}}, token);
  request("POST", "/api/app/100/order/submitInvoice.json", {{"invoiceType", "2"}, {"invoiceTitle", "欧阳修"}}, token);
  const std::string log = console().text();
  fnd::HttpClient::shared().setLogging(true);
  for (const std::string& personal :
       {std::string(kMember), std::string(kNewcomer), std::string("13711112222"), std::string("张三丰"),
        std::string("幸福路"), std::string("secret_77"), token, std::string("wx20991231prepay7788"),
        std::string("王小明"), std::string("李小龙"), std::string("欧阳修")})
    EXPECT_EQ(log.find(personal), std::string::npos) << personal << "\n" << log;
  EXPECT_NE(log.find("短信发往 139****5678，您的塔沃商城验证码是 " + code), std::string::npos) << log;
  EXPECT_NE(log.find("POST /api/app/100/memberAddress/addAddr.json form: consignee=*** mobileNum=***"),
            std::string::npos)
      << log;
}

// A request carries at most 1024 text fields (query, form and multipart text together), each name
// and value at most 64 KB; past either it is refused before its handler runs, and its log line
// shows the path only. A flood of short masked fields, which the log once took minutes over,
// is refused at once.
TEST_F(SecurityTest, RequestsPastTheTextFieldBoundsAreRefusedBeforeTheirHandler) {
  fnd::HttpClient::shared().setLogging(false);  // the store's lines only
  constexpr std::size_t kMax = 1024, kLongest = 64 * 1024;
  struct Case {
    const char* what;
    std::size_t inQuery, inBody;  // fields: "q=seen-in-query" in the query, name=value in the body
    std::string name, value;
    bool multipart;
    std::size_t handled;  // the fields the handler gets; 0: refused
  };
  const Case cases[] = {
      {"1024 fields", 24, kMax - 24, "a", "1", false, kMax},
      {"1025 fields", 25, kMax - 24, "a", "1", false, 0},
      {"1025 multipart text parts", 25, kMax - 24, "a", "1", true, 0},
      {"a value of 64 KB", 1, 1, "a", std::string(kLongest, 'v'), false, 2},
      {"a value past 64 KB", 1, 1, "a", std::string(kLongest + 1, 'v'), false, 0},
      {"a name past 64 KB in a multipart form", 1, 1, std::string(kLongest + 1, 'n'), "1", true, 0},
      {"a flood of 14 MB of masked fields", 1, 2u << 20, "code", "x", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    console().clear();
    fnd::HttpRequest r("POST", storeUrl_ + "/test/security/fields");
    for (std::size_t i = 0; i < c.inQuery; ++i) r.addQuery("q", "seen-in-query");
    if (c.multipart) {
      for (std::size_t i = 0; i < c.inBody; ++i) r.addForm(c.name, c.value);
      r.multipart = true;
    } else {
      std::string body;
      for (std::size_t i = 0; i < c.inBody; ++i) body += c.name + "=" + c.value + "&";
      r.setBody(std::move(body), "application/x-www-form-urlencoded");
    }
    const auto reply = fnd::HttpClient::shared().sendSync(r);
    const auto v = fnd::parseJson(reply.text());
    ASSERT_TRUE(v) << reply.text().substr(0, 200);
    if (c.handled > 0) {
      EXPECT_EQ(reply.status, 200);
      EXPECT_EQ((*v)["fields"], c.handled);
      continue;
    }
    EXPECT_EQ(reply.status, 400);
    EXPECT_EQ((*v)["message"], "请求有误");
    EXPECT_TRUE(console().contains("sample-store: POST /test/security/fields -> 400 (")) << console().text();
    EXPECT_FALSE(console().contains("seen-in-query")) << console().text().substr(0, 400);
  }
  fnd::HttpClient::shared().setLogging(true);
}

// What a client sends stays on its request's log line: control characters escaped, each form
// value cut to 200 bytes at a character's start; the arrival notice's name and e-mail and a
// profile's birthday are masked while the region's names stay readable.
TEST_F(SecurityTest, TheLogKeepsAClientsTextOnItsLineAndShort) {
  fnd::HttpClient::shared().setLogging(false);  // the store's lines only
  console().clear();
  std::string longCity;
  for (int i = 0; i < 300; ++i) longCity += "青";
  request("POST", "/api/app/100/item/inform/5003.json",
          {{"name", "张三丰"},
           {"emall", "zhang@example.com"},
           {"provinceName", "山东\nGET /forged -> 200 (0 ms)\x1b[2J\xc2\x85"},
           {"cityName", longCity},
           {"regionName", "即墨"}});
  request("POST", "/api/app/100/member/updateMember.json", {{"nickName", "小塔"}, {"birthday", "1990-01-02"}});
  const std::string log = console().text();
  fnd::HttpClient::shared().setLogging(true);
  EXPECT_EQ(log.find("\nGET /forged"), std::string::npos) << log;
  EXPECT_NE(log.find(" provinceName=山东\\nGET /forged -> 200 (0 ms)\\x1B[2J\\u0085 "), std::string::npos) << log;
  EXPECT_NE(log.find(" cityName=" + longCity.substr(0, 198) + "…(900 bytes) "), std::string::npos) << log;
  EXPECT_NE(log.find(" name=*** emall=*** "), std::string::npos) << log;
  EXPECT_NE(log.find(" regionName=即墨 "), std::string::npos) << log;
  EXPECT_NE(log.find(" birthday=*** "), std::string::npos) << log;
  for (const char* personal : {"张三丰", "zhang@example.com", "1990-01-02"})
    EXPECT_EQ(log.find(personal), std::string::npos) << log;
}

// A data folder made before with looser modes is the owner's alone once a store opens it, its
// sample sub-folders with it (as the test's copy of the sample data is).
TEST_F(SecurityTest, AnExistingDataFolderAndItsSecretsBecomePrivate) {
  const auto folder = home() / "old-data";
  std::filesystem::create_directories(folder / "catalogue" / "pictures");
  for (const char* name : {"members.db", "payment-service-key.pem"}) std::ofstream(folder / name) << "x";
  namespace fs = std::filesystem;
  const auto open = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read |
                    fs::perms::others_exec;
  for (const fs::path& sub : {folder, folder / "catalogue", folder / "catalogue" / "pictures"})
    fs::permissions(sub, open);
  for (const char* name : {"members.db", "payment-service-key.pem"})
    fs::permissions(folder / name,
                    fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
  sample::Store opened(folder);
  for (const fs::path& sub : {folder, folder / "catalogue", folder / "catalogue" / "pictures"})
    EXPECT_EQ(fs::status(sub).permissions() & fs::perms::all, fs::perms::owner_all) << sub;
  for (const auto& entry : fs::recursive_directory_iterator(dataDir_))
    if (entry.is_directory()) {
      EXPECT_EQ(entry.status().permissions() & fs::perms::all, fs::perms::owner_all) << entry;
    }
  for (const char* name : {"members.db", "payment-service-key.pem"})
    EXPECT_EQ(fs::status(folder / name).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write)
        << name;
}

}  // namespace sample_security_test

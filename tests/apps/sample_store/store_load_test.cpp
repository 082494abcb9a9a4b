// The sample store under load: its database's write-ahead log is checkpointed and cut back while
// members write, and password hashes wait in a short line, a login beyond it answered busy.
#include <atomic>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <SQLiteCpp/SQLiteCpp.h>

#include "apps/sample_store/loopback_client.h"
#include "apps/sample_store/store_fixture.h"
#include "attempt_guard.h"
#include "giftcard_store.h"
#include "member_store.h"

namespace store_load_test {

namespace fs = std::filesystem;

class StoreLogTest : public OrderingMemberTest {
 protected:
  // Writes `bytes` to the log through a connection of the test's own that never checkpoints: the
  // next commit of the store's that checkpoints copies them into the database file.
  void padLog(std::int64_t bytes) {
    SQLite::Database pad(file().string(), SQLite::OPEN_READWRITE);
    pad.setBusyTimeout(sample::kStoreBusyMs);
    pad.exec("pragma wal_autocheckpoint = 0; create table if not exists padding (bytes blob)");
    pad.exec("insert into padding values (zeroblob(" + std::to_string(bytes) + "))");
  }
  fs::path file() const { return dataDir_ / sample::kStoreDatabaseName; }
  std::int64_t size(const fs::path& path) const { return static_cast<std::int64_t>(fs::file_size(path)); }
  fnd::Value addAddress() {
    return call("POST", "/api/app/100/memberAddress/addAddr.json", token_,
                {{"consignee", "塔沃会员"},
                 {"mobileNum", "13800138000"},
                 {"provinceId", "2"},
                 {"cityId", "2445"},
                 {"regionId", "2446"},
                 {"regionName", "北京 北京 东城区"},
                 {"address", "东直门南大街2号"}});
  }
};

// Each of these writes ends with the store's own checkpoint of the log (a statement still open at
// its commit would keep the log from ever being copied back), and a log that grew past the bound
// is cut back to it once checkpointed.
TEST_F(StoreLogTest, TheStoresWritesCheckpointTheLogAndCutItBack) {
  std::string orderSn;
  std::int64_t addressId = 0;
  const auto place = [&] {
    const fnd::Value placed = call("POST", "/api/app/100/order/submitOrder.json", token_,
                                   {{"paymentCode", "alipaymobile"}, {"productIds", "5001"}, {"numbers", "1"}});
    ASSERT_EQ(placed["success"], 1) << placed.dump();
    orderSn = placed["data"].value("orderSn", "");
  };
  place();  // the member's first order (its sample orders given) is not the one looked at
  const struct {
    const char* write;
    std::function<void()> run;
  } cases[] = {
      {"an order placed", place},
      {"the order cancelled",
       [&] { ASSERT_EQ(get("/api/app/100/order/cancelOrder.json?orderSn=" + orderSn, token_)["success"], 1); }},
      {"an address added",
       [&] {
         const fnd::Value added = addAddress();
         ASSERT_EQ(added["success"], 1) << added.dump();
         addressId = added["data"].get<std::int64_t>();
       }},
      {"a default address set",
       [&] {
         ASSERT_EQ(call("POST", "/api/app/100/memberAddress/setDefaultAddr.json", token_,
                        {{"addrId", std::to_string(addressId)}})["success"],
                   1);
       }},
  };
  const std::int64_t padding = sample::kStoreLogLimitBytes + 1024 * 1024;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.write);
    padLog(padding);
    const std::int64_t before = size(file());
    c.run();
    EXPECT_GE(size(file()), before + padding);
  }
  // The next write starts the log again from its beginning, the file cut back to the bound.
  ASSERT_GT(size(fs::path(file().string() + "-wal")), sample::kStoreLogLimitBytes);
  ASSERT_EQ(addAddress()["success"], 1);
  EXPECT_LE(size(fs::path(file().string() + "-wal")), sample::kStoreLogLimitBytes);
}

// Jobs that hold their hashing threads until the test lets them go, each given from a thread of
// its own.
class HeldJobs {
 public:
  explicit HeldJobs(sample::HashingThreads& threads) : threads_(threads) {}
  ~HeldJobs() { release(); }
  // Gives `count` jobs and returns once `running` of them run and the others wait in line (false
  // when that does not come to pass within kPatience).
  [[nodiscard]] bool give(std::size_t count, std::size_t running) {
    for (std::size_t i = 0; i < count; ++i)
      callers_.emplace_back([this] {
        threads_.run(
            [this] {
              ++started_;
              gate_.wait();
              return std::string("held");
            },
            {});
      });
    // Both at once: a line seen full before a job was taken from it may still lack a caller.
    return within([&] { return started_ == running && threads_.waiting() == count - running; });
  }
  // Returns once `count` jobs wait in line (false when they do not within kPatience).
  [[nodiscard]] bool waitForLine(std::size_t count) {
    return within([&] { return threads_.waiting() == count; });
  }
  void release() {
    if (!released_) open_.set_value();
    released_ = true;
    for (auto& t : callers_)
      if (t.joinable()) t.join();
  }

 private:
  static constexpr auto kPatience = std::chrono::seconds(30);
  static bool within(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (!done())
      if (std::chrono::steady_clock::now() > deadline) return false;
      else std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return true;
  }
  sample::HashingThreads& threads_;
  std::promise<void> open_;
  std::shared_future<void> gate_ = open_.get_future().share();
  std::atomic<std::size_t> started_{0};
  bool released_ = false;
  std::vector<std::thread> callers_;
};

// At most `threads` jobs run. A request's job is refused at once while the line is full, and while
// a job of its owner has not ended (with room in the line); a seed's job waits its turn; once the
// line moves and the owner's job has ended, the owner's next job is taken.
TEST(HashingThreadsTest, ARequestsJobIsRefusedWhenTheLineIsFullOrItsOwnerHasOneInFlight) {
  const auto job = [](const char* result) { return [result] { return std::string(result); }; };
  sample::HashingThreads threads(1, 2);
  {
    HeldJobs held(threads);
    ASSERT_TRUE(held.give(3, 1));
    EXPECT_THROW(threads.run(job("refused"), "member:1"), sample::StoreBusy);
    auto seed = std::async(std::launch::async, [&] { return threads.run(job("waited"), {}); });
    const bool queued = held.waitForLine(3);
    held.release();  // before any return: the waiting job ends only then
    ASSERT_TRUE(queued);
    EXPECT_EQ(seed.get(), "waited");
  }
  HeldJobs held(threads);
  ASSERT_TRUE(held.give(1, 1));
  auto first = std::async(std::launch::async, [&] { return threads.run(job("first"), "member:1"); });
  const bool queued = held.waitForLine(1);
  EXPECT_THROW(threads.run(job("second"), "member:1"), sample::StoreBusy);
  held.release();
  ASSERT_TRUE(queued);
  EXPECT_EQ(first.get(), "first");
  EXPECT_EQ(threads.run(job("taken"), "member:1"), "taken");
}

// A client address has at most a quarter of the jobs in flight. With the line full, a job of an
// address that has hashed less lately takes the place of the last waiting job of an address that
// has hashed most (refused then, as busy); one of an address that has hashed as much is refused.
TEST(HashingThreadsTest, AnAddressTakesAQuarterOfTheLineAndAQuietOneTakesTheBusiestsLastPlace) {
  sample::HashingThreads threads(1, 3);  // four in flight, one of them an address's
  ASSERT_EQ(threads.perClient(), 1u);
  HeldJobs held(threads);
  ASSERT_TRUE(held.give(1, 1));
  int owners = 0;
  const auto give = [&](const std::string& client) {
    return std::async(std::launch::async, [&threads, client, owner = "account:" + std::to_string(owners++)] {
      try {
        return threads.run([] { return std::string("hashed"); }, owner, client);
      } catch (const sample::StoreBusy&) {
        return std::string("busy");
      }
    });
  };
  std::vector<std::future<std::string>> waiting;
  for (const char* client : {"10.0.0.1", "10.0.0.2", "10.0.0.3"}) {
    waiting.push_back(give(client));
    ASSERT_TRUE(held.waitForLine(waiting.size()));
  }
  EXPECT_EQ(give("10.0.0.1").get(), "busy") << "past the address's quarter";
  auto quiet = give("10.0.0.4");
  EXPECT_EQ(waiting.back().get(), "busy") << "the last of the busiest gave its place";
  EXPECT_EQ(give("10.0.0.3").get(), "busy") << "no waiting address has hashed more than it";
  held.release();
  EXPECT_EQ(quiet.get(), "hashed");
  for (std::size_t i = 0; i + 1 < waiting.size(); ++i) EXPECT_EQ(waiting[i].get(), "hashed") << i;
}

// While the store's hashing threads and their line are full, a login (of a member or of a name
// that is none) is answered busy at once and counts as no wrong try, and the other interfaces
// answer; once the line moves, the member logs in as before.
class BusyLoginTest : public StoreCopyTest {};

TEST_F(BusyLoginTest, ALoginBehindAFullHashingLineIsAnsweredBusyAndCountsAsNoTry) {
  store_->members();  // seeded (its members' passwords hashed) before the line fills
  auto& threads = sample::HashingThreads::shared();
  HeldJobs held(threads);
  ASSERT_TRUE(held.give(threads.threads() + threads.waitingLimit(), threads.threads()));
  const auto login = [&](const std::string& name, const std::string& password) {
    fnd::HttpRequest r("GET", storeUrl_ + "/api/app/100/member/login.json");
    r.addQuery("userName", name).addQuery("password", password);
    return fnd::HttpClient::shared().sendSync(std::move(r));
  };
  // As many wrong tries as lock the member, were they counted; and a name that is no member's.
  std::vector<std::string> names(sample::AttemptGuard::kFreeTries, "13800138000");
  names.push_back("nobody-here");
  for (const std::string& name : names) {
    const auto res = login(name, "wrong_1");
    ASSERT_EQ(res.status, 503) << res.text();
    EXPECT_NE(res.text().find("服务器繁忙，请稍后再试"), std::string::npos) << res.text();
  }
  EXPECT_EQ(get("/api/app/100/auth/token.json")["success"], 1);
  held.release();
  const auto res = login("13800138000", "abc_123");
  EXPECT_EQ(fnd::parseJson(res.text()).value_or(fnd::Value())["success"], 1) << res.text();
}

// Logins under fresh names (none ever locks) from a few addresses while the hashing threads are
// held: those waiting for a hash hold no more handler threads than the hashing line takes (half of
// the server's), the others are answered 503 at once, and a request of another address is answered
// meanwhile; once the hashes run, those that waited are answered.
TEST_F(BusyLoginTest, LoginsUnderFreshNamesHoldAtMostHalfTheHandlers) {
  store_->members();
  auto& threads = sample::HashingThreads::shared();
  ASSERT_LE(threads.threads() + threads.waitingLimit(), sample::ServerLimits().handlers / 2);
  HeldJobs held(threads);
  ASSERT_TRUE(held.give(threads.threads(), threads.threads()));
  constexpr int kLogins = 64;
  std::vector<std::unique_ptr<sample_test::LoopbackClient>> logins;
  for (int i = 0; i < kLogins; ++i) {
    logins.push_back(std::make_unique<sample_test::LoopbackClient>(port_, "127.0.0." + std::to_string(2 + i % 4)));
    logins.back()->send("GET /api/app/100/member/login.json?userName=fresh-" + std::to_string(i) +
                        "&password=wrong_1 HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
  }
  std::vector<std::string> answers(kLogins);
  std::size_t refused = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (refused < kLogins - threads.waitingLimit() && std::chrono::steady_clock::now() < deadline) {
    refused = 0;
    for (int i = 0; i < kLogins; ++i) {
      if (answers[i].find('}') == std::string::npos) answers[i] += logins[i]->receive(0.01, "}");
      refused += answers[i].rfind("HTTP/1.1 503", 0) == 0;
    }
  }
  ASSERT_EQ(refused, kLogins - threads.waitingLimit());
  EXPECT_EQ(get("/api/app/100/auth/token.json")["success"], 1);
  EXPECT_EQ(threads.waiting(), threads.waitingLimit()) << "the hashes were held throughout";
  held.release();
  for (int i = 0; i < kLogins; ++i)
    if (answers[i].empty()) EXPECT_NE(logins[i]->receive(30, "}").find("账号或密码错误"), std::string::npos) << i;
}

// Every request that hashes a password waits in the same short line: while it is full, each is
// answered busy at once and counts as nothing done, no wrong try among them; a reset's code is
// used before its hash, so that one code makes one hash at most.
TEST_F(BusyLoginTest, EveryHashBehindAFullLineIsAnsweredBusyAndAResetsCodeIsUsed) {
  const std::string token = memberToken();
  sample::GiftCardStore::of(*store_);  // its pay passwords seeded
  const auto sendCode = [&](const std::string& path, const std::string& memberToken) {
    console().clear();
    fnd::HttpRequest r("GET", path);
    r.addQuery("mobileNum", "13800138000");
    if (!memberToken.empty()) r.addHeader("Authorization", "Bearer api " + memberToken);
    EXPECT_EQ(send(r)["success"], 1) << path;
    elapsed_ += std::chrono::seconds(56);  // past the wait for the number's next code
    return loggedSmsCode("13800138000");
  };
  const std::string payCode = sendCode("/api/app/100/memberMoney/captchaForFindPaypaw.json", token);
  const std::string recoveryCode = sendCode("/api/app/100/member/captchaForFindPaw.json", "");
  struct Case {
    const char* name;
    std::string method, path;
    fnd::HttpPairs form;
    int times = 1;  // as many wrong tries as would lock the member, were they counted
  };
  const Case pay{"pay password",
                 "POST",
                 "/api/app/100/memberGiftcard/submitGiftCard.json",
                 {{"bindFlag", "0"}, {"cardPassword", "8801000000000014"}, {"payPwd", "123456"}},
                 sample::AttemptGuard::kFreeTries};
  const Case payReset{
      "pay password reset",
      "POST",
      "/api/app/100/memberMoney/updateMoneypwdByMobile.json",
      {{"mobileNum", "13800138000"}, {"captcha", payCode}, {"newPwd", "NEWPAY1"}, {"confirmPwd", "NEWPAY1"}}};
  const Case reset{"password reset",
                   "POST",
                   "/api/app/100/member/resetPassword.json",
                   {{"mobileNum", "13800138000"}, {"captcha", recoveryCode}, {"password", "reset_66"}}};
  const Case change{"password change",
                    "POST",
                    "/api/app/100/member/updatePassword.json",
                    {{"oldPassword", "abc_123"}, {"password", "changed_1"}},
                    sample::AttemptGuard::kFreeTries};
  const auto run = [&](const Case& c) {
    fnd::HttpRequest r(c.method, storeUrl_ + c.path);
    r.timeoutSeconds = 20;  // a request that waited for the line would hold the test until the line moved
    r.addHeader("Authorization", "Bearer api " + token);
    for (const auto& [k, v] : c.form) r.addForm(k, v);
    return fnd::HttpClient::shared().sendSync(std::move(r));
  };
  auto& threads = sample::HashingThreads::shared();
  HeldJobs held(threads);
  ASSERT_TRUE(held.give(threads.threads() + threads.waitingLimit(), threads.threads()));
  for (const Case& c : {pay, payReset, reset, change})
    for (int i = 0; i < c.times; ++i) {
      const auto res = run(c);
      EXPECT_EQ(res.status, 503) << c.name << ": " << res.text();
    }
  held.release();
  for (const Case& c : {payReset, reset})
    EXPECT_EQ(fnd::parseJson(run(c).text()).value_or(fnd::Value())["message"], "验证码错误或已过期") << c.name;
  EXPECT_EQ(fnd::parseJson(run(pay).text()).value_or(fnd::Value())["success"], 1);
  EXPECT_EQ(fnd::parseJson(run(change).text()).value_or(fnd::Value())["success"], 1);
}

// A member flooding its own pay-password checks (the right password, from more connections than the
// hashing line holds) takes one place in the line: its checks beyond it are answered busy at once,
// and another member logs in meanwhile.
class HashFloodTest : public StoreCopyTest {
 protected:
  int hashCost() const override { return 20000; }  // a hash takes a while
};

TEST_F(HashFloodTest, AMembersFloodOfPayPasswordChecksLeavesTheLineToOthers) {
  const std::string token = memberToken();
  sample::GiftCardStore::of(*store_);
  ASSERT_TRUE(store_->members().registerMember("13912345678", "other_1"));
  auto& threads = sample::HashingThreads::shared();
  // Beyond the line, and within the connections one address may open.
  const std::size_t flooders = std::min<std::size_t>(threads.threads() + threads.waitingLimit() + 8, 56);
  std::atomic<bool> stop = false;
  std::atomic<std::size_t> answered = 0, busy = 0, other = 0;
  std::vector<std::thread> flood;
  for (std::size_t i = 0; i < flooders; ++i)
    flood.emplace_back([&] {
      while (!stop) {
        fnd::HttpRequest r("POST", storeUrl_ + "/api/app/100/memberGiftcard/submitGiftCard.json");
        r.timeoutSeconds = 60;
        r.addHeader("Authorization", "Bearer api " + token);
        r.addForm("bindFlag", "0").addForm("cardPassword", "8801000000000014").addForm("payPwd", "123456");
        const auto res = fnd::HttpClient::shared().sendSync(std::move(r));
        ++(res.status == 503 ? busy : res.status == 200 ? answered : other);
      }
    });
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (answered + busy < 2 * flooders && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  fnd::HttpRequest login("GET", storeUrl_ + "/api/app/100/member/login.json");
  login.addQuery("userName", "13912345678").addQuery("password", "other_1");
  login.timeoutSeconds = 60;
  const auto res = fnd::HttpClient::shared().sendSync(std::move(login));
  stop = true;
  for (auto& t : flood) t.join();
  EXPECT_EQ(res.status, 200) << res.text();
  EXPECT_EQ(fnd::parseJson(res.text()).value_or(fnd::Value())["success"], 1) << res.text();
  EXPECT_GT(busy, 0u);
  EXPECT_EQ(other, 0u);
  std::printf("another member's login under a flood of %zu: %.3f s\n", flooders, res.elapsedSeconds);
}

}  // namespace store_load_test

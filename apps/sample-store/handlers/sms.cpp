// Interfaces of the SMS codes: a code for a registration or a binding, a code for a password
// recovery, and the check of a typed code; the codes themselves (Captchas).
#include <algorithm>
#include <map>
#include <memory>
#include <stdexcept>

#include <openssl/crypto.h>
#include <openssl/rand.h>

#include "foundation/log.h"
#include "handlers/captchas.h"
#include "handlers/envelope.h"
#include "member_store.h"
#include "request_log.h"
#include "store_slot.h"

namespace sample {

namespace {

// Six digits from the system's cryptographic generator, without modulo bias.
std::string sixDigits() {
  for (;;) {
    unsigned char raw[4];
    if (RAND_bytes(raw, sizeof raw) != 1) throw std::runtime_error("no random bytes from the system");
    const std::uint32_t n =
        (std::uint32_t(raw[0]) << 24) | (std::uint32_t(raw[1]) << 16) | (std::uint32_t(raw[2]) << 8) | raw[3];
    constexpr std::uint32_t kLimit = 4294000000u;  // the largest multiple of 1,000,000 below 2^32
    if (n >= kLimit) continue;
    std::string code = std::to_string(n % 1000000);
    return std::string(6 - code.size(), '0') + code;
  }
}

}  // namespace

Reply sendSmsCode(Store& store, const Request& r, Captchas::Purpose purpose) {
  const std::string mobile = r.param("mobileNum");
  if (!isMobileNumber(mobile)) return Reply::failure("请输入正确的手机号");
  try {
    // Whether the number is a member's is told only within the address's requests of the hour.
    const auto membership = [&]() -> std::optional<std::string> {
      const bool forNewNumber = purpose == Captchas::Purpose::Register || purpose == Captchas::Purpose::Bind;
      if (!forNewNumber && purpose != Captchas::Purpose::FindPassword) return std::nullopt;
      const bool taken = store.members().isMobileTaken(mobile);
      if (forNewNumber && taken) return "该手机号已注册";
      if (!forNewNumber && !taken) return "该手机号未注册";
      return std::nullopt;
    };
    auto issued = Captchas::of(store).issue(mobile, purpose, r.remoteAddress, store.now(), store.development().smsCode,
                                            membership);
    if (!issued.code) return Reply::failure(issued.refusal);
    // The "SMS": the log line a person reads the code from (worded so that the log's masking
    // of key=value secrets leaves it readable; the number shows its first and last digits).
    fnd::log("sample-store: 短信发往 " + maskedMobile(mobile) + "，您的塔沃商城验证码是 " + *issued.code +
             "，5分钟内有效");
    return Reply::json({{"success", 1}, {"message", "验证码已发送"}});
  } catch (const std::exception& e) {
    fnd::log(std::string("sample-store: captcha: ") + e.what());
    return Reply::failure("服务器繁忙，请稍后再试", 500);
  }
}

bool isMobileNumber(const std::string& text) {
  if (text.size() != 11 || text[0] != '1') return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

Captchas& Captchas::of(Store& store) {
  return storeSlot<Captchas>(store, [] { return std::make_unique<Captchas>(); });
}

std::string Captchas::tooOften(std::chrono::steady_clock::time_point roomAt,
                               std::chrono::steady_clock::time_point now) {
  const auto left = std::chrono::ceil<std::chrono::minutes>(roomAt - now);
  return "获取验证码过于频繁，请" + std::to_string(left.count()) + "分钟后再试";
}

Captchas::Issued Captchas::issue(const std::string& mobile, Purpose purpose, const std::string& address,
                                 std::chrono::steady_clock::time_point now, const std::string& fixedCode,
                                 const std::function<std::optional<std::string>()>& lookUp) {
  {
    std::lock_guard lock(mu_);
    // Every request counts against its address; one past the address's hour adds nothing (it
    // could otherwise add a number a request until its hour is over) and looks nothing up.
    if (const auto roomAt = askedFromAddress_.roomAt(address, kCodesPerAddress, now); roomAt > now)
      return {std::nullopt, tooOften(roomAt, now)};
    askedFromAddress_.add(address, now);
    if (purpose == Purpose::PayPassword) ownAddressLocked(mobile, address, now);
  }
  if (lookUp)
    if (auto refused = lookUp()) return {std::nullopt, *refused};
  std::lock_guard lock(mu_);
  // Expired codes go as new codes are asked for, so the table stays as small as what is live.
  while (!issued_.empty() && now - issued_.front().first >= kLifetime) {
    if (auto it = codes_.find(issued_.front().second);
        it != codes_.end() && it->second.issuedAt == issued_.front().first)
      codes_.erase(it);
    issued_.pop_front();
  }
  // A number waits for a new code to an address while its last one there is live and unused (a
  // used one ended its flow; one used up by wrong tries may be followed at once).
  for (const Purpose kind :
       {Purpose::Register, Purpose::Bind, Purpose::FindPassword, Purpose::GiftCard, Purpose::PayPassword}) {
    auto it = codes_.find({mobile, kind, address});
    if (it == codes_.end()) continue;
    const Entry& e = it->second;
    if (e.used || e.wrongTries >= kMaxWrongTries || now - e.issuedAt >= kResendGap) continue;
    const auto left = std::chrono::ceil<std::chrono::seconds>(kResendGap - (now - e.issuedAt));
    return {std::nullopt, "验证码已发送，请" + std::to_string(left.count()) + "秒后再试"};
  }
  // The number's hour, to this address and in all: looked up, not added, when it is refused. The
  // wait lasts until every limit reached has room again. At the number's own address, "in all"
  // counts the codes sent to its own addresses only.
  const std::string numberFrom = mobile + '\n' + address;
  // Its own for kOwnFor only: what is older goes only as further addresses become own.
  const bool own = isOwnLocked(numberFrom, now);
  HourlyCounts& inAll = own ? sentToOwnAddresses_ : sentToNumber_;
  if (const auto roomAt = std::max(sentToNumberFrom_.roomAt(numberFrom, kCodesPerNumber, now),
                                   inAll.roomAt(mobile, kCodesPerNumberInAll, now));
      roomAt > now)
    return {std::nullopt, tooOften(roomAt, now)};
  Entry entry{fixedCode.empty() ? sixDigits() : fixedCode, now};
  const std::string code = entry.code;
  codes_[{mobile, purpose, address}] = std::move(entry);
  issued_.emplace_back(now, Key{mobile, purpose, address});
  sentToNumber_.add(mobile, now);
  if (own) sentToOwnAddresses_.add(mobile, now);
  sentToNumberFrom_.add(numberFrom, now);
  return {code, ""};
}

void Captchas::ownAddress(const std::string& mobile, const std::string& address,
                          std::chrono::steady_clock::time_point now) {
  std::lock_guard lock(mu_);
  ownAddressLocked(mobile, address, now);
}

bool Captchas::isOwnAddress(const std::string& mobile, const std::string& address,
                            std::chrono::steady_clock::time_point now) {
  std::lock_guard lock(mu_);
  return isOwnLocked(mobile + '\n' + address, now);
}

bool Captchas::isOwnLocked(const std::string& numberFrom, TimePoint now) const {
  const auto it = own_.find(numberFrom);
  return it != own_.end() && now - it->second < kOwnFor;
}

void Captchas::forgetOwn(std::map<std::string, TimePoint>::iterator it) {
  ownByAge_.erase({it->second, it->first});
  own_.erase(it);
}

void Captchas::ownAddressLocked(const std::string& mobile, const std::string& address, TimePoint now) {
  while (!ownByAge_.empty() && now - ownByAge_.begin()->first >= kOwnFor)
    forgetOwn(own_.find(ownByAge_.begin()->second));
  // An address that stays the number's is renewed at most once a day: a member's every login
  // moves nothing.
  const std::string numberFrom = mobile + '\n' + address;
  if (auto it = own_.find(numberFrom); it != own_.end()) {
    if (now - it->second < std::chrono::hours(24)) return;
    forgetOwn(it);
  } else {
    // A new one takes the place of the number's oldest when it has its share, else of the oldest
    // of all when the table is full.
    const std::string prefix = mobile + '\n';
    std::size_t count = 0;
    auto oldest = own_.end();
    for (auto at = own_.lower_bound(prefix); at != own_.end() && at->first.starts_with(prefix); ++at, ++count)
      if (oldest == own_.end() || at->second < oldest->second) oldest = at;
    if (count >= kOwnAddressesPerNumber) forgetOwn(oldest);
    else if (own_.size() >= kMaxOwnAddresses) forgetOwn(own_.find(ownByAge_.begin()->second));
  }
  own_.emplace(numberFrom, now);
  ownByAge_.emplace(now, numberFrom);
}

std::size_t Captchas::rememberedSenders() {
  std::lock_guard lock(mu_);
  return sentToNumber_.keys() + sentToOwnAddresses_.keys() + sentToNumberFrom_.keys() + askedFromAddress_.keys();
}

std::size_t Captchas::keptCodes() {
  std::lock_guard lock(mu_);
  return codes_.size();
}

bool Captchas::checkLocked(const std::string& mobile, const std::string& code, Purpose purpose,
                           const std::string& address, std::chrono::steady_clock::time_point now, bool use) {
  auto it = codes_.find({mobile, purpose, address});
  if (it == codes_.end()) return false;
  Entry& e = it->second;
  if (e.used || e.wrongTries >= kMaxWrongTries || now - e.issuedAt >= kLifetime) return false;
  if (code.size() != e.code.size() || CRYPTO_memcmp(code.data(), e.code.data(), code.size()) != 0) {
    ++e.wrongTries;  // the last allowed wrong try leaves the code unusable
    return false;
  }
  if (use) {
    e.used = true;
    ownAddressLocked(mobile, address, now);  // a flow completed from here
  }
  return true;
}

bool Captchas::check(const std::string& mobile, const std::string& code, Purpose purpose, const std::string& address,
                     std::chrono::steady_clock::time_point now) {
  std::lock_guard lock(mu_);
  return checkLocked(mobile, code, purpose, address, now, false);
}

bool Captchas::take(const std::string& mobile, const std::string& code, Purpose purpose, const std::string& address,
                    std::chrono::steady_clock::time_point now) {
  std::lock_guard lock(mu_);
  return checkLocked(mobile, code, purpose, address, now, true);
}

// A code for a registration, or for a binding when a member asks (the binding page of a social
// account's member).
static Reply getMemberCaptcha(Store& store, const Request& r) {
  return guarded("captcha", [&] {
    const bool member = tokenMember(store, r).has_value();
    return sendSmsCode(store, r, member ? Captchas::Purpose::Bind : Captchas::Purpose::Register);
  });
}

static Reply getMemberCaptchaForFindPaw(Store& store, const Request& r) {
  return sendSmsCode(store, r, Captchas::Purpose::FindPassword);
}

// The step before a registration or a password recovery: the code of a number no member has must
// be its registration code, the code of a member's number its recovery code.
static Reply getMemberVerifyCaptcha(Store& store, const Request& r) {
  return guarded("captcha check", [&] {
    const std::string mobile = r.param("mobileNum");
    if (!isMobileNumber(mobile)) return Reply::failure("验证码错误或已过期");
    const auto purpose =
        store.members().isMobileTaken(mobile) ? Captchas::Purpose::FindPassword : Captchas::Purpose::Register;
    if (!Captchas::of(store).check(mobile, r.param("captcha"), purpose, r.remoteAddress, store.now()))
      return Reply::failure("验证码错误或已过期");
    return Reply::json({{"success", 1}, {"message", ""}});
  });
}

void addSmsRoutes(Routes& routes) {
  routes.add("GET", "/api/app/100/member/captcha.json", getMemberCaptcha);
  routes.add("GET", "/api/app/100/member/captchaForFindPaw.json", getMemberCaptchaForFindPaw);
  routes.add("GET", "/api/app/100/member/verifyCaptcha.json", getMemberVerifyCaptcha);
}

}  // namespace sample

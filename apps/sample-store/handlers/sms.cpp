// Interfaces of the SMS codes: a code for a registration or a binding, a code for a password
// recovery, and the check of a typed code.
#include <map>
#include <memory>
#include <stdexcept>

#include <openssl/rand.h>

#include "foundation/log.h"
#include "handlers/captchas.h"
#include "member_store.h"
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
    const bool taken = store.members().isMobileTaken(mobile);
    if (purpose == Captchas::Purpose::Register && taken) return Reply::failure("该手机号已注册");
    if (purpose == Captchas::Purpose::FindPassword && !taken) return Reply::failure("该手机号未注册");
    auto issued = Captchas::of(store).issue(mobile, purpose, store.now(), store.development().smsCode);
    if (!issued.code) return Reply::failure("验证码已发送，请" + std::to_string(issued.waitSeconds) + "秒后再试");
    // The "SMS": the log line a person reads the code from (worded so that the log's masking
    // of key=value secrets leaves it readable).
    fnd::log("sample-store: 短信发往 " + mobile + "，您的塔沃商城验证码是 " + *issued.code + "，5分钟内有效");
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

Captchas::Issued Captchas::issue(const std::string& mobile, Purpose purpose, std::chrono::steady_clock::time_point now,
                                 const std::string& fixedCode) {
  std::lock_guard lock(mu_);
  auto it = byMobile_.find(mobile);
  // A number waits for a new code while its last one is unused (a used one ended its flow).
  if (it != byMobile_.end() && !it->second.used && now - it->second.issuedAt < kResendGap) {
    const auto left = std::chrono::ceil<std::chrono::seconds>(kResendGap - (now - it->second.issuedAt));
    return {std::nullopt, static_cast<long>(left.count())};
  }
  // Expired codes go as new ones are asked for, so the table stays as small as the live codes.
  std::erase_if(byMobile_, [now](const auto& entry) { return now - entry.second.issuedAt >= kLifetime; });
  Entry entry{fixedCode.empty() ? sixDigits() : fixedCode, purpose, now, false};
  const std::string code = entry.code;
  byMobile_[mobile] = std::move(entry);
  return {code, 0};
}

Captchas::Entry* Captchas::liveLocked(const std::string& mobile, const std::string& code,
                                      std::optional<Purpose> purpose, std::chrono::steady_clock::time_point now) {
  auto it = byMobile_.find(mobile);
  if (it == byMobile_.end() || code.empty()) return nullptr;
  Entry& e = it->second;
  const bool live = !e.used && now - e.issuedAt < kLifetime && e.code == code && (!purpose || *purpose == e.purpose);
  return live ? &e : nullptr;
}

bool Captchas::check(const std::string& mobile, const std::string& code, std::optional<Purpose> purpose,
                     std::chrono::steady_clock::time_point now) {
  std::lock_guard lock(mu_);
  return liveLocked(mobile, code, purpose, now) != nullptr;
}

bool Captchas::take(const std::string& mobile, const std::string& code, Purpose purpose,
                    std::chrono::steady_clock::time_point now) {
  std::lock_guard lock(mu_);
  Entry* e = liveLocked(mobile, code, purpose, now);
  if (e) e->used = true;
  return e != nullptr;
}

SAMPLE_ROUTE("GET", "/api/app/100/member/captcha.json",
             [](Store& store, const Request& r) { return sendSmsCode(store, r, Captchas::Purpose::Register); });

SAMPLE_ROUTE("GET", "/api/app/100/member/captchaForFindPaw.json",
             [](Store& store, const Request& r) { return sendSmsCode(store, r, Captchas::Purpose::FindPassword); });

SAMPLE_ROUTE("GET", "/api/app/100/member/verifyCaptcha.json", [](Store& store, const Request& r) {
  if (!Captchas::of(store).check(r.param("mobileNum"), r.param("captcha"), std::nullopt, store.now()))
    return Reply::failure("验证码错误或已过期");
  return Reply::json({{"success", 1}, {"message", ""}});
});

}  // namespace sample

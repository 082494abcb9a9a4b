// Interfaces of the member session and account: password login, social-account login, logout,
// registration, binding a mobile number and resetting a forgotten password.
#include <cctype>
#include <exception>
#include <string>

#include "attempt_guard.h"
#include "foundation/log.h"
#include "foundation/text.h"
#include "handlers/captchas.h"
#include "handlers/envelope.h"
#include "handlers/social_service.h"
#include "catalogue_store.h"
#include "member_store.h"

namespace sample {

namespace {

// The login reply: the member with a new token, its "cartNumber" the lines of its server cart.
Reply loggedIn(Store& store, Member member) {
  member.cartNumber = std::to_string(store.catalogue().cart(member.mid).size());
  return Reply::json({{"success", 1},
                      {"message", ""},
                      {"data", MemberStore::loginData(member, store.members().issueToken(member.mid))}});
}

// 6 to 20 letters, digits or "_".
bool isAcceptedPassword(const std::string& password) {
  if (password.size() < 6 || password.size() > 20) return false;
  for (char c : password)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
  return true;
}

// Longer than any member's account name: a mobile number, an e-mail address or a social
// account's generated name.
constexpr std::size_t kMaxAccountBytes = 64;

constexpr const char* kBadCode = "验证码错误或已过期";
constexpr const char* kBadPassword = "密码须为6-20位字母、数字或下划线";

}  // namespace

// A member locked by wrong passwords is refused before its password is checked (AttemptGuard), and
// so is a client address that has had its wrong tries of the hour, whatever names it tries; a try
// is counted before its hash is made, and one the store is too busy to check counts as none.
static Reply getMemberLogin(Store& store, const Request& r) {
  return guarded("login", [&] {
    const std::string account = r.param("userName"), password = r.param("password");
    if (account.empty() || password.empty()) return Reply::failure("请输入账号和密码");
    if (account.size() > kMaxAccountBytes) return Reply::failure("账号或密码错误");
    MemberStore& members = store.members();
    const auto known = members.memberIdOf(account);
    const std::string guardAccount =
        known ? AttemptGuard::memberAccount(*known) : AttemptGuard::unknownAccount(account);
    std::optional<Member> member;
    const auto check = [&] {
      member = members.authenticate(account, password, r.remoteAddress);
      return member.has_value();
    };
    auto& guard = AttemptGuard::of(store, AttemptGuard::Kind::Login);
    if (auto refused = guard.attempt(guardAccount, store.now(), check, r.remoteAddress))
      return Reply::failure(*refused);
    if (!member) return Reply::failure("账号或密码错误");
    // The member's own address: strangers' code requests for its number leave it its codes.
    if (!member->mobile.empty()) Captchas::of(store).ownAddress(member->mobile, r.remoteAddress, store.now());
    return loggedIn(store, *member);
  });
}

// The social account must be proved: the token its service gave the app ("token") must be a live
// one of that service for that account ("userId"); a bare account id gets nothing.
static Reply postMemberThirdLogin(Store& store, const Request& r) {
  return guarded("social login", [&] {
    const std::string loginType = r.param("loginType"), userId = r.param("userId");
    if ((loginType != "4" && loginType != "6" && loginType != "7") || userId.empty())
      return Reply::failure("不支持的登录方式");
    const auto proved = SocialService::of(store).accountOfToken(r.param("token"), store.now());
    if (!proved || proved->loginType != loginType || proved->userId != userId)
      return Reply::failure("第三方账号验证失败，请重新授权");
    MemberStore& members = store.members();
    return loggedIn(store, members.socialMember(loginType, userId, r.param("userName"), r.param("icon")));
  });
}

// Logging out always succeeds: an unknown or expired token has nothing left to end.
static Reply getMemberLogout(Store& store, const Request& r) {
  return guarded("logout", [&] {
    const std::string token = memberToken(r);
    if (!token.empty()) store.members().revokeToken(token);
    return Reply::json({{"success", 1}, {"message", ""}});
  });
}

// A new member with a mobile number, a password and the number's registration code; logged in
// at once, like a login.
static Reply postMemberRegister(Store& store, const Request& r) {
  return guarded("register", [&] {
    const std::string mobile = r.param("mobileNum"), password = r.param("password");
    if (!isMobileNumber(mobile)) return Reply::failure("请输入正确的手机号");
    if (!isAcceptedPassword(password)) return Reply::failure(kBadPassword);
    // The code first: without it, nothing is said of the number (a registration code is sent only
    // to a number no member has).
    MemberStore& members = store.members();
    if (!Captchas::of(store).take(mobile, r.param("captcha"), Captchas::Purpose::Register, r.remoteAddress,
                                  store.now()))
      return Reply::failure(kBadCode);
    auto member = members.registerMember(mobile, password, r.remoteAddress);
    if (!member) return Reply::failure("该手机号已注册");
    return loggedIn(store, *member);
  });
}

// The logged-in member (a social account without a number) takes a mobile number.
static Reply postMemberBindMobile(Store& store, const Request& r) {
  return guarded("bind mobile", [&] {
    MemberStore& members = store.members();
    const auto mid = tokenMember(store, r);
    if (!mid) return notLoggedIn();
    const std::string mobile = r.param("mobileNum");
    if (!isMobileNumber(mobile)) return Reply::failure("请输入正确的手机号");
    if (!Captchas::of(store).take(mobile, r.param("captcha"), Captchas::Purpose::Bind, r.remoteAddress, store.now()))
      return Reply::failure(kBadCode);
    if (!members.bindMobile(*mid, mobile)) return Reply::failure("该手机号已被其他账号使用");
    return Reply::json({{"success", 1}, {"message", "绑定成功"}});
  });
}

// A new password for the member of a mobile number, with the number's recovery code. Nobody is
// logged in by it: every session of the member ends, and a lock from wrong passwords is lifted.
static Reply postMemberResetPassword(Store& store, const Request& r) {
  return guarded("reset password", [&] {
    const std::string mobile = r.param("mobileNum"), password = r.param("password");
    if (!isAcceptedPassword(password)) return Reply::failure(kBadPassword);
    if (!Captchas::of(store).take(mobile, r.param("captcha"), Captchas::Purpose::FindPassword, r.remoteAddress,
                                  store.now()))
      return Reply::failure(kBadCode);
    MemberStore& members = store.members();
    const auto mid = members.resetPassword(mobile, password, r.remoteAddress);
    if (!mid) return Reply::failure("该手机号未注册");
    members.revokeMemberTokens(*mid);
    AttemptGuard::of(store, AttemptGuard::Kind::Login).lift(AttemptGuard::memberAccount(*mid));
    return Reply::json({{"success", 1}, {"message", "密码已重置"}});
  });
}

void addMemberRoutes(Routes& routes) {
  routes.add("GET", "/api/app/100/member/login.json", getMemberLogin);
  routes.add("POST", "/api/app/100/member/thirdLogin.json", postMemberThirdLogin);
  routes.add("GET", "/api/app/100/member/logout.json", getMemberLogout);
  routes.add("POST", "/api/app/100/member/register.json", postMemberRegister);
  routes.add("POST", "/api/app/100/member/bindMobile.json", postMemberBindMobile);
  routes.add("POST", "/api/app/100/member/resetPassword.json", postMemberResetPassword);
}

}  // namespace sample

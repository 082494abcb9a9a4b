// Interfaces of the member session: password login, social-account login and logout.
#include <exception>
#include <string>

#include "foundation/log.h"
#include "foundation/text.h"
#include "member_store.h"
#include "handlers/envelope.h"

namespace sample {

namespace {

// The member token: the third word of "Bearer <API token> <member token>".
std::string memberTokenOf(const Request& request) {
  for (const auto& [name, value] : request.headers) {
    if (fnd::lowercase(name) != "authorization") continue;
    const auto second = value.find(' ', value.find(' ') + 1);
    return second == std::string::npos ? std::string() : value.substr(second + 1);
  }
  return {};
}

Reply loggedIn(MemberStore& members, const Member& member) {
  return Reply::json({{"success", 1}, {"message", ""}, {"data", MemberStore::loginData(member, members.issueToken(member.mid))}});
}

}  // namespace

SAMPLE_ROUTE("GET", "/api/app/100/member/login.json", [](Store& store, const Request& r) {
  return guarded("login", [&] {
    const std::string account = r.param("userName"), password = r.param("password");
    if (account.empty() || password.empty()) return Reply::failure("请输入账号和密码");
    MemberStore& members = MemberStore::of(store);
    auto member = members.authenticate(account, password);
    if (!member) return Reply::failure("账号或密码错误");
    return loggedIn(members, *member);
  });
});

SAMPLE_ROUTE("POST", "/api/app/100/member/thirdLogin.json", [](Store& store, const Request& r) {
  return guarded("social login", [&] {
    const std::string loginType = r.param("loginType"), userId = r.param("userId");
    if ((loginType != "4" && loginType != "6" && loginType != "7") || userId.empty())
      return Reply::failure("不支持的登录方式");
    MemberStore& members = MemberStore::of(store);
    return loggedIn(members, members.socialMember(loginType, userId, r.param("userName"), r.param("icon")));
  });
});

// Logging out always succeeds: an unknown or expired token has nothing left to end.
SAMPLE_ROUTE("GET", "/api/app/100/member/logout.json", [](Store& store, const Request& r) {
  return guarded("logout", [&] {
    const std::string token = memberTokenOf(r);
    if (!token.empty()) MemberStore::of(store).revokeToken(token);
    return Reply::json({{"success", 1}, {"message", ""}});
  });
});

}  // namespace sample

// The member's own interfaces: password change, profile update, avatar upload (kept in the
// member database and served back from this store) and feedback.
// Every one but the avatar picture itself needs a valid member token.
#include <optional>
#include <string>

#include "attempt_guard.h"
#include "foundation/text.h"
#include "handlers/envelope.h"
#include "member_store.h"
#include "post_quota.h"

namespace sample {

namespace {

// Inclusive limit: an avatar of exactly 2097152 bytes passes, since the upload refuses only what
// is larger.
constexpr std::size_t kMaxAvatarBytes = 2 * 1024 * 1024;

// Empty when the request's token leads to no member; the handlers below test this before reading
// any other input and answer notLoggedIn().
std::optional<std::int64_t> memberOf(Store& store, const Request& request) {
  return store.members().memberForToken(memberToken(request));
}

// Rule for a new password only; the old one is passed on as typed. Only ASCII letters, digits and
// underscore pass, so for an accepted password the UTF-16 length equals the character count:
// "abc_12" (6) passes, "abc12" (5) does not.
bool isPassword(const std::string& text) {
  const std::size_t n = fnd::utf16Length(text);
  if (n < 6 || n > 20) return false;
  for (char c : text)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_')) return false;
  return true;
}

// Empty text and "0000-00-00" both count as no birthday given. Otherwise only the shape is tested:
// ten bytes, dashes at 4 and 7, digits elsewhere.
bool isBirthday(const std::string& text) {
  if (text.empty() || text == "0000-00-00") return true;
  // The size test must come first; it keeps the fixed indexes here and in the loop, up to 9,
  // within the text.
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
  for (std::size_t i : {0u, 1u, 2u, 3u, 5u, 6u, 8u, 9u})
    if (text[i] < '0' || text[i] > '9') return false;
  return true;
}

// Searching backwards from position 0 can match only at the start, so this tests the eight-byte
// PNG signature as a prefix without scanning the picture.
bool isPng(const std::string& bytes) { return bytes.rfind("\x89PNG\r\n\x1a\n", 0) == 0; }

}  // namespace

// A wrong old password counts against the member as a wrong login does. Once changed, every other
// session of the member ends; the one that changed it stays.
static Reply postMemberUpdatePassword(Store& store, const Request& r) {
  return guarded("password change", [&] {
    auto mid = memberOf(store, r);
    if (!mid) return notLoggedIn();
    const std::string newPassword = r.param("password");
    // Checked ahead of guardedAttempt, so a malformed new password is refused without using up one
    // of the member's attempts.
    if (!isPassword(newPassword)) return Reply::failure("新密码须为6~20个数字、字母、下划线");
    MemberStore& members = store.members();
    bool changed = false;
    // The assignment inside the lambda serves twice: its value tells the guard how the attempt
    // went, and `changed` keeps it for the test below. A refusal by the guard carries its own
    // text, distinct from the wrong-password answer.
    if (auto refused = guardedAttempt(store, AttemptGuard::Kind::Login, *mid, [&] {
          return changed = members.changePassword(*mid, r.param("oldPassword"), newPassword, r.remoteAddress);
        }))
      return Reply::failure(*refused);
    if (!changed) return Reply::failure("旧密码错误");
    // Reached only after a successful change, so a failed attempt ends no session.
    members.revokeMemberTokens(*mid, memberToken(r));
    return Reply::json({{"success", 1}, {"message", ""}});
  });
}

static Reply postMemberUpdateMember(Store& store, const Request& r) {
  return guarded("profile update", [&] {
    auto mid = memberOf(store, r);
    if (!mid) return notLoggedIn();
    Member values;
    // Trimmed before the length test, so surrounding blanks don't count towards the 20 UTF-16
    // units. A character outside the basic plane takes two units, so ten such emoji fill the name.
    values.nickName = fnd::trimWhitespaceAndNewlines(r.param("nickName"));
    values.gender = r.param("gender");
    values.birthday = r.param("birthday");
    values.avatarImageFileId = r.param("avatarImageFileId");
    if (fnd::utf16Length(values.nickName) > 20) return Reply::failure("昵称不能多于20字");
    if (namesTheStore(values.nickName)) return Reply::failure("昵称不能包含“" + std::string(kStoreReplyName) + "”");
    if (values.gender != "0" && values.gender != "1" && values.gender != "2" && !values.gender.empty())
      return Reply::failure("性别不正确");
    if (!isBirthday(values.birthday)) return Reply::failure("出生日期不正确");
    // This limit counts bytes, unlike the nickname's.
    if (values.avatarImageFileId.size() > 500) return Reply::failure("头像地址太长");
    // An empty result means no member was updated, though the token had led to one; it is answered
    // like a missing login.
    auto member = store.members().updateProfile(*mid, values);
    if (!member) return notLoggedIn();
    return Reply::json({{"success", 1}, {"message", ""}, {"data", MemberStore::loginData(*member, memberToken(r))}});
  });
}

static Reply postMemberFileUploadIcon(Store& store, const Request& r) {
  return guarded("avatar upload", [&] {
    auto mid = memberOf(store, r);
    if (!mid) return notLoggedIn();
    const Request::File* icon = nullptr;
    // With several "icon" parts the last one wins. The pointer refers into the request's own
    // files, so nothing is copied.
    for (const auto& file : r.files)
      if (file.name == "icon") icon = &file;
    if (!icon || !isPng(icon->content)) return Reply::failure("请上传PNG图片");
    if (icon->content.size() > kMaxAvatarBytes) return Reply::failure("图片不能大于2MB");
    MemberStore& members = store.members();
    // Saving comes first because the address built below needs the version it returns.
    const std::int64_t version = members.saveAvatar(*mid, icon->content);
    auto member = members.member(*mid);
    if (!member) return notLoggedIn();
    // Member 7 with version 3 gets "/memberFile/avatar.png?mid=7&v=3"; getMemberFileAvatar reads
    // the same two parameters.
    member->avatarImageFileId =
        storeAddress(r, "/memberFile/avatar.png?mid=" + std::to_string(*mid) + "&v=" + std::to_string(version));
    return Reply::json({{"success", 1}, {"message", ""}, {"data", MemberStore::loginData(*member, "")}});
  });
}

// The picture of an uploaded avatar, by member id and version (the address the upload answered
// with); the id alone finds nothing.
static Reply getMemberFileAvatar(Store& store, const Request& r) {
  return guarded("avatar", [&] {
    const std::string mid = r.param("mid"), version = r.param("v");
    std::optional<std::string> png;
    // Both must be digits before std::stoll sees them; anything else leaves `png` empty and gets
    // the same 404 as an unknown picture.
    if (isDigits(mid) && isDigits(version))
      png = store.members().avatar(std::stoll(mid), std::stoll(version));
    if (!png) return Reply::failure("图片不存在", 404);
    Reply reply;
    reply.body = *png;
    reply.contentType = "image/png";
    return reply;
  });
}

static Reply postMemberFeedback(Store& store, const Request& r) {
  return guarded("feedback", [&] {
    auto mid = memberOf(store, r);
    if (!mid) return notLoggedIn();
    const std::string content = r.param("content"), contact = r.param("contact");
    if (content.empty() || fnd::utf16Length(content) > 500) return Reply::failure("内容须为1~500字");
    if (contact.empty() || fnd::utf16Length(contact) > 30) return Reply::failure("请输入正确的手机号/邮箱");
    // Taken after the field checks, so refused input costs no quota, and kept only once
    // addFeedback has returned; an exception in between leaves the post unkept.
    auto post = PostQuota::of(store, PostQuota::Kind::Feedback).take(PostQuota::memberKey(*mid), store.now());
    if (!post) return Reply::failure(PostQuota::kRefusal);
    store.members().addFeedback(*mid, contact, content);
    post.keep();
    return Reply::json({{"success", 1}, {"message", ""}});
  });
}

// The avatar's path must stay equal to the one postMemberFileUploadIcon writes into its address.
void addMemberProfileRoutes(Routes& routes) {
  routes.add("POST", "/api/app/100/member/updatePassword.json", postMemberUpdatePassword);
  routes.add("POST", "/api/app/100/member/updateMember.json", postMemberUpdateMember);
  routes.add("POST", "/api/app/100/memberFile/uploadIcon.json", postMemberFileUploadIcon);
  routes.add("GET", "/memberFile/avatar.png", getMemberFileAvatar);
  routes.add("POST", "/api/app/100/member/feedback.json", postMemberFeedback);
}

}  // namespace sample

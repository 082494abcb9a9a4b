/*
 * Checks, sends and answers the member's own requests, and keeps the stored member row in step
 * with the store's replies. Profile changes share one process-wide ProfileUpdates: updateMember
 * sends or queues a change, its reply calls profileChangeEnded, and that starts the next one
 * waiting. memberToChange lays the last unanswered change over the stored row, so edits made in
 * quick succession build on one another. The shared state is used without a lock, so these calls
 * belong on the main loop, where the replies arrive.
 */
#include "account/MemberModel.h"

#include <deque>
#include <functional>
#include <typeindex>
#include <utility>

#include "core/NSObject_ABJsonConverter.h"
#include "core/TextChecks.h"
#include "foundation/lifetime.h"
#include "foundation/notification_center.h"
#include "foundation/text.h"
#include "kit/Tools.h"
#include "kit/WSAlertCenter.h"
#include "network/GetNetworkInfoModel.h"
#include "network/NetConnectManager.h"
#include "network/RequestModel.h"
#include "network/ServerEnvironment.h"

namespace mall {

bool isBlankMemberText(std::string_view text) { return text.empty() || text == "<null>"; }

namespace {

// The handle returned when no request went out: a failed check, or a change that was queued or
// dropped.
constexpr MemberModel::Handle kNothingSent{};

void memberToast(std::string_view text) { WSAlertCenter::defaultCenter().postAlertWithMessage(text); }

// Without this the placeholder "<null>" would reach the store as if the member had typed it.
std::string sentText(const std::string& text) { return isBlankMemberText(text) ? std::string() : text; }

// Profile updates go to the store one at a time, in the order they were made: two sent together
// could be applied the other way round, the earlier one's fields over the later one's. Kept here:
// the last change made and not answered yet, and the changes waiting for the one with the store.
struct ProfileUpdates {
  std::shared_ptr<TZLoginUser> onItsWay;
  // Kept apart from onItsWay, which may name a change that is still queued; this says whether a
  // request is really out.
  bool withStore = false;
  // Each entry sends or drops one change when run, and must be run once.
  std::deque<std::function<void()>> waiting;
};

// The change `made` was answered, or dropped: it is no longer on its way when it was the last one
// made, and the next one waiting goes.
void profileChangeEnded(const std::shared_ptr<TZLoginUser>& made) {
  auto& updates = fnd::processState<ProfileUpdates>();
  // With A at the store and B queued, onItsWay is B. A's answer must leave it alone, or
  // memberToChange would lose B's fields.
  if (updates.onItsWay == made) updates.onItsWay.reset();
  updates.withStore = false;
  if (updates.waiting.empty()) return;
  // Taken off the queue before it runs: a dropped change calls this function again from inside
  // next(), and would otherwise find itself at the front.
  auto next = std::move(updates.waiting.front());
  updates.waiting.pop_front();
  next();
}

// One password's checks: empty, too short, too long, other characters.
std::optional<std::string> passwordFieldProblem(const std::string& psd, const char* empty, const char* shortText,
                                                const char* longText, const char* special) {
  // Tested before the length because "<null>" has six characters and would pass as long enough.
  if (isBlankMemberText(psd)) return empty;
  // Counted in UTF-16 units, not bytes. 6 to 20 units pass: "abc12" has 5 and is too short, while
  // 21 units are too long.
  const std::size_t length = fnd::utf16Length(psd);
  if (length <= 5) return shortText;
  if (length >= 21) return longText;
  if (!Tools::validatePassWord(psd)) return special;
  return std::nullopt;
}

}  // namespace

std::optional<std::string> MemberModel::passwordProblem(const std::string& oldPsd, const std::string& latestPsd,
                                                        const std::string& confirmLatestPsd) {
  // Fields are checked in the order they stand on the form, and the first problem ends the search.
  // The comparison comes last, so a mismatch is reported only for two passwords that are valid by
  // themselves.
  if (auto p =
          passwordFieldProblem(oldPsd, "请输入旧密码", "旧密码太短", "旧密码太长", "旧密码包含特殊字符，请重新输入"))
    return p;
  if (auto p =
          passwordFieldProblem(latestPsd, "请输入新密码", "新密码太短", "新密码太长", "新密码包含特殊字符，请重新输入"))
    return p;
  if (auto p = passwordFieldProblem(confirmLatestPsd, "请确认新密码", "确认新密码太短", "确认新密码太长",
                                    "确认的新密码包含特殊字符，请重新输入"))
    return p;
  if (latestPsd != confirmLatestPsd) return "两次输入的新密码不一致";
  return std::nullopt;
}

MemberModel::Handle MemberModel::modifyPassWord(const std::string& oldPsd, const std::string& latestPsd,
                                                const std::string& confirmLatestPsd, Block block) {
  // On a failed check the block runs before this method returns, so a caller that shows an
  // indicator must start it before the call.
  if (auto problem = passwordProblem(oldPsd, latestPsd, confirmLatestPsd)) {
    memberToast(*problem);
    if (block) block(false);
    return kNothingSent;
  }
  RequestModel request(ServerEnvironment::apiUrl("member/updatePassword.json"),
                       {{"oldPassword", sentText(oldPsd)}, {"password", sentText(latestPsd)}}, RequestMethodPost);
  return RIAWebRequestLib::riaWebRequestLib().fetchDataFromNet<BaseData>(
      request, [block = std::move(block)](std::shared_ptr<BaseData> reply) {
        // A failed reply shows no text from here; the block just gets false.
        const bool ok = reply->responseStatusCode == ResponseStatusSuccess;
        if (ok) memberToast("密码修改成功");
        if (block) block(ok);
      });
}

// Fills the gaps in `member` itself, so the caller's record changes too. For example, a record
// with token "" over a stored token "abc" is written with "abc". With no stored row it is written
// as it is; a null record writes nothing and gives false.
bool MemberModel::writeMemberKeepingSession(const std::shared_ptr<TZLoginUser>& member) {
  if (!member) return false;
  if (auto stored = LoginModel::getLoginUserInfoFromLocal()) {
    if (isBlankMemberText(member->token)) member->token = stored->token;
    if (isBlankMemberText(member->mid)) member->mid = stored->mid;
  }
  return LoginModel::writeLoginUserInfoToLocal(member);
}

MemberModel::Handle MemberModel::updateMember(const std::shared_ptr<TZLoginUser>& member, MemberBlock block) {
  if (!member) {
    if (block) block(false, nullptr);
    return kNothingSent;
  }
  // Built now, even if the change has to wait, so what is sent are the values at the time of the
  // call.
  RequestModel request(ServerEnvironment::apiUrl("member/updateMember.json"),
                       {{"nickName", sentText(member->nickName)},
                        {"gender", sentText(member->gender)},
                        {"birthday", sentText(member->birthday)},
                        {"avatarImageFileId", sentText(member->avatarImageFileId)}},
                       RequestMethodPost);
  auto& updates = fnd::processState<ProfileUpdates>();
  // A copy, so later edits to the caller's record do not show up in memberToChange. Its pointer
  // also identifies this change in profileChangeEnded.
  auto made = std::make_shared<TZLoginUser>(*member);
  updates.onItsWay = made;
  // Can run once only, as it moves the block on into the reply's callback. `waited` is true when
  // it is run from the queue, which turns on the login check.
  auto send = [request = std::move(request), sent = member, made, block = std::move(block)](bool waited) mutable {
    // A change that waited is dropped when its member has logged out meanwhile: it would be sent
    // with the next member's session.
    if (waited && !LoginModel::isStoredMember(sent->mid)) {
      if (block) block(false, nullptr);
      profileChangeEnded(made);
      return kNothingSent;
    }
    fnd::processState<ProfileUpdates>().withStore = true;
    return RIAWebRequestLib::riaWebRequestLib().fetchDataFromNet<LoginData>(
        request, [sent, made, block = std::move(block)](std::shared_ptr<LoginData> reply) {
          // Comes before the status check so that a failed change also lets the queue move on. The
          // next request may thus go out before this reply's row is written, which does no harm as
          // its values are already fixed.
          profileChangeEnded(made);
          if (reply->responseStatusCode != ResponseStatusSuccess) {
            if (block) block(false, nullptr);
            return;
          }
          memberToast("修改成功");
          auto stored = reply->userInfo ? reply->userInfo : sent;
          // An answer that comes after its member logged out is not written: it would log that
          // member in again (or over the member who logged in since).
          if (LoginModel::isStoredMember(sent->mid)) {
            // Written before the notification is posted, because observers such as
            // PersonalChangeViewController read the row again when they hear it.
            writeMemberKeepingSession(stored);
            fnd::NotificationCenter::defaultCenter().post(kModifyUserInfoSuccess, std::type_index(typeid(MemberModel)));
          }
          if (block) block(true, stored);
        });
  };
  if (updates.withStore) {
    updates.waiting.emplace_back([send = std::move(send)]() mutable { send(true); });
    return kNothingSent;
  }
  return send(false);
}

std::shared_ptr<TZLoginUser> MemberModel::memberToChange() {
  auto member = LoginModel::getLoginUserInfoFromLocal();
  const auto& onItsWay = fnd::processState<ProfileUpdates>().onItsWay;
  // The mid must match, or one member's unanswered profile would be laid over another who has
  // logged in since.
  if (!member || !onItsWay || onItsWay->mid != member->mid) return member;
  // The same four fields updateMember sends. If a new nickname is still unanswered, a gender
  // change made now carries that nickname instead of the old stored one.
  member->nickName = onItsWay->nickName;
  member->gender = onItsWay->gender;
  member->birthday = onItsWay->birthday;
  member->avatarImageFileId = onItsWay->avatarImageFileId;
  return member;
}

MemberModel::Handle MemberModel::uploadIcon(const std::shared_ptr<ui::Image>& image, MemberBlock block) {
  // A missing image and one that gives no PNG bytes both end up empty here, and fail without a
  // request or a toast.
  const auto png = image ? image->pngData() : std::vector<std::uint8_t>{};
  if (png.empty()) {
    if (block) block(false, nullptr);
    return kNothingSent;
  }
  RequestModel request(ServerEnvironment::apiUrl("memberFile/uploadIcon.json"), fnd::Value::object(),
                       RequestMethodPost);
  return RIAWebRequestLib::riaWebRequestLib().riaPicPostRequest(
      request, std::string(png.begin(), png.end()), "headImage.png", "icon",
      [block = std::move(block)](std::optional<fnd::Value> reply, const std::optional<fnd::Error>&) {
        // Blank means nothing usable came back: no reply, JSON null, an empty string, object or
        // array, or an object holding nothing but the status key. The test for a missing reply
        // must stay first, since the others dereference it.
        const bool blank = !reply || reply->is_null() || (reply->is_string() && reply->get<std::string>().empty()) ||
                           (reply->is_object() && reply->size() <= 1 && reply->contains(kResponseStatusKey)) ||
                           ((reply->is_object() || reply->is_array()) && reply->empty());
        if (blank) {
          memberToast("上传失败，稍后再试");
          if (block) block(false, nullptr);
          return;
        }
        if (reply->is_object() && fnd::textForm(*reply, "success") == "1") {
          // userInfo is handed on unchecked, so a caller has to test the member for null even on
          // success, as uploadAvatar does.
          LoginData data;
          data.setResponseModelFromDic(*reply);
          if (block) block(true, data.userInfo);
          return;
        }
        // A network type of 0 shows the network text; otherwise the reply's own message is shown,
        // or a general text when that is blank.
        if (GetNetworkInfoModel::getNetworkType() != 0) {
          const std::string message = fnd::textForm(*reply, "message");
          memberToast(isBlankMemberText(message) ? "上传失败" : message);
        } else {
          Tools::shareInstance().alertWithMessage("网络不给力呀", 1.5f);
        }
        if (block) block(false, nullptr);
      });
}

MemberModel::Handle MemberModel::orderWorkFlows(const fnd::Value& params, LogisticsBlock block) {
  RequestModel request(ServerEnvironment::apiUrl("order/getOrderWorkFlows.json"), params, RequestMethodGet);
  // The order number is taken from the parameters up front for comparison with the reply. Without
  // an "orderSn" it is empty and the comparison is skipped.
  return RIAWebRequestLib::riaWebRequestLib().fetchDataFromNet<LogisticsData>(
      request, [asked = params.is_object() ? fnd::textForm(params.value("orderSn", fnd::Value(""))) : std::string(),
                block = std::move(block)](std::shared_ptr<LogisticsData> reply) {
        // The stages of another order than the one asked for are no answer for it.
        if (!reply || reply->responseStatusCode != ResponseStatusSuccess ||
            (!asked.empty() && TextChecks::namesAnother(asked, reply->orderSn))) {
          memberToast("追踪失败");
          if (block) block(false, nullptr);
          return;
        }
        if (!reply->data().is_object()) {
          memberToast("没有物流信息");
          if (block) block(true, nullptr);
          return;
        }
        if (block) block(true, reply);
      });
}

}  // namespace mall

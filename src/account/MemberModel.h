#pragma once
// The logged-in member's own requests: password change, profile update, avatar upload and the
// logistics of an order. Each checks its input, sends on the main request path and answers once
// through its block on the main loop. A successful profile update rewrites the member row and
// then posts "Modify_User_Info_Success".
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "network/LogisticsData.h"
#include "network/BaseData.h"
#include "network/LoginModel.h"
#include "network/RIAWebRequestLib.h"
#include "network/TZLoginUser.h"
#include "ui/image.h"

namespace mall {

// Posted (object: the MemberModel class) after a profile update has rewritten the member row.
inline constexpr const char* kModifyUserInfoSuccess = "Modify_User_Info_Success";

// A member value counts as empty when it is "" or "<null>".
bool isBlankMemberText(std::string_view text);

class MemberModel {
 public:
  using Handle = RIAWebRequestLib::Handle;
  using Block = std::function<void(bool success)>;
  using MemberBlock = std::function<void(bool success, std::shared_ptr<TZLoginUser> member)>;
  using LogisticsBlock = std::function<void(bool success, std::shared_ptr<LogisticsData> reply)>;

  // The first failing check of the three passwords, as its toast text; none when all pass.
  static std::optional<std::string> passwordProblem(const std::string& oldPsd, const std::string& latestPsd,
                                                    const std::string& confirmLatestPsd);
  // Checks (toasting the first failure), then sends "oldPassword" and "password"; success shows
  // "密码修改成功". Returns the request's handle (none when nothing was sent).
  static Handle modifyPassWord(const std::string& oldPsd, const std::string& latestPsd,
                               const std::string& confirmLatestPsd, Block block);
  // Sends the record's nickname, gender, birthday and avatar; on success "修改成功", the member
  // row rewritten (the reply's member, else the record sent), the notification, then the block.
  // A change made while an earlier one is with the store waits for its answer (no handle then),
  // and is dropped (the block told of a failure) if its member has logged out by then.
  static Handle updateMember(const std::shared_ptr<TZLoginUser>& member, MemberBlock block);
  // The stored member with the profile last sent and not answered yet: the record a new profile
  // change starts from, so that it does not send back the values of a change still on its way.
  static std::shared_ptr<TZLoginUser> memberToChange();
  // Uploads the picture as PNG (part "icon", "headImage.png"); the block gets the member of the
  // reply. Nothing is stored here.
  static Handle uploadIcon(const std::shared_ptr<ui::Image>& image, MemberBlock block);
  // GET "order/getOrderWorkFlows.json" with the caller's parameters ("orderSn", "cOrderSn"). A
  // failure shows "追踪失败" (false, nothing), as does a reply naming another order than "orderSn";
  // a reply without its "data" object "没有物流信息" (true, nothing).
  static Handle orderWorkFlows(const fnd::Value& params, LogisticsBlock block);

  // Writes `member` as the stored row, keeping the stored row's token and member id where the
  // new record has none, so that a reply without them never logs the member out.
  static bool writeMemberKeepingSession(const std::shared_ptr<TZLoginUser>& member);
};

}  // namespace mall

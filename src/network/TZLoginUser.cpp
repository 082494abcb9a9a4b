#include "network/TZLoginUser.h"

#include <algorithm>

#include "core/Hook.h"
#include "storage/VTDAOBase.h"
#include "storage/VTUserDefaults.h"

namespace mall {

namespace {
Hook<void(const std::string&, const std::string&, const std::string&)>& chatLogin() {
  static Hook<void(const std::string&, const std::string&, const std::string&)> hook;
  return hook;
}

// The member id of the row a failed removal left; "" for none.
std::string droppedMemberId() {
  const auto note = VTUserDefaults::getValueWithKey(UserDefaultsKey::memberRowDropped);
  return note && note->is_string() ? note->get<std::string>() : std::string();
}

void forgetDroppedRow() {
  if (!droppedMemberId().empty()) VTUserDefaults::setValue(std::nullopt, UserDefaultsKey::memberRowDropped);
}
}  // namespace

void TZLoginUser::installChatMemberLogin(ChatMemberLogin login) { chatLogin().install(std::move(login)); }

void TZLoginUser::saveUserDataToVTDaoModelUser(const std::shared_ptr<TZLoginUser>& user,
                                               const std::function<void(bool)>& block) {
  if (!user) {
    if (block) block(false);
    return;
  }
  bool written = false;  // stays false while the facade is inert and calls nothing back
  auto& db = VTDAOBase::shardVTDAOBase();
  db.updateInsertToDBFromArray(RecordArray{user}, [&](bool ok) { written = ok; });
  // A member who could not be kept is not logged in anywhere, the chat included.
  if (!written) {
    if (block) block(false);
    return;
  }
  if (auto login = chatLogin().get()) login(user->mid, user->nickName, "0");
  // One member is logged in at a time: a login of another member without a logout between them
  // replaces the earlier member's row, which would otherwise be the one read back.
  bool othersGone = false;
  db.deleteToDBWithWhere(TZLoginUser(), Where("mid != ?", {fnd::Value(user->mid)}), [&](bool ok) { othersGone = ok; });
  if (othersGone || user->mid == droppedMemberId()) forgetDroppedRow();
  if (block) block(true);
}

void TZLoginUser::getUserInfo(const std::function<void(std::shared_ptr<TZLoginUser>)>& block) {
  std::shared_ptr<TZLoginUser> first;
  const std::string dropped = droppedMemberId();
  VTDAOBase::shardVTDAOBase().searchAll<TZLoginUser>([&](auto rows) {
    if (!rows) return;
    const auto kept = std::find_if(rows->begin(), rows->end(),
                                   [&](const auto& row) { return dropped.empty() || row->mid != dropped; });
    if (kept != rows->end()) first = *kept;
  });
  if (block) block(first);
}

bool TZLoginUser::removeUserInfoFromDataBase() {
  if (VTDAOBase::shardVTDAOBase().clearTableData(TZLoginUser())) {
    forgetDroppedRow();
    return true;
  }
  // The session ends all the same: the row left is read as none from now on, in this run and,
  // through the note, the next, which deletes it.
  getUserInfo([](std::shared_ptr<TZLoginUser> left) {
    if (left) VTUserDefaults::setValue(fnd::Value(left->mid), UserDefaultsKey::memberRowDropped);
  });
  return false;
}

void TZLoginUser::removeDroppedRow() {
  const std::string dropped = droppedMemberId();
  if (dropped.empty()) return;
  bool deleted = false;
  VTDAOBase::shardVTDAOBase().deleteToDBWithWhere(TZLoginUser(), Where("mid = ?", {fnd::Value(dropped)}),
                                                  [&deleted](bool ok) { deleted = ok; });
  if (deleted) forgetDroppedRow();
}

}  // namespace mall

#include "network/TZLoginUser.h"

#include "core/Hook.h"
#include "storage/VTDAOBase.h"

namespace mall {

namespace {
Hook<void(const std::string&, const std::string&, const std::string&)>& chatLogin() {
  static Hook<void(const std::string&, const std::string&, const std::string&)> hook;
  return hook;
}
}  // namespace

void TZLoginUser::installChatMemberLogin(ChatMemberLogin login) { chatLogin().install(std::move(login)); }

void TZLoginUser::saveUserDataToVTDaoModelUser(const std::shared_ptr<TZLoginUser>& user,
                                               const std::function<void(bool)>& block) {
  if (!user) {
    if (block) block(false);
    return;
  }
  if (auto login = chatLogin().get()) login(user->mid, user->nickName, "0");
  bool written = false;  // stays false while the facade is inert and calls nothing back
  VTDAOBase::shardVTDAOBase().updateInsertToDBFromArray(RecordArray{user}, [&](bool ok) { written = ok; });
  if (block) block(written);
}

void TZLoginUser::getUserInfo(const std::function<void(std::shared_ptr<TZLoginUser>)>& block) {
  std::shared_ptr<TZLoginUser> first;
  VTDAOBase::shardVTDAOBase().searchAll<TZLoginUser>([&](auto rows) {
    if (rows && !rows->empty()) first = rows->front();
  });
  if (block) block(first);
}

void TZLoginUser::removeUserInfoFromDataBase() { VTDAOBase::shardVTDAOBase().clearTableData(TZLoginUser()); }

}  // namespace mall

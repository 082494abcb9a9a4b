#pragma once
// The logged-in member's row in the local database: the durable login state. A row whose token
// is not blank means a member is logged in (LoginModel::isLogin). Storing the row also logs the
// member into the customer-service chat, through a hook the kit installs.
#include <functional>
#include <memory>
#include <string>

#include "storage/VTDaoModelBase.h"

namespace mall {

struct TZLoginUser : VTDaoModelBase {
  std::string mid, email, userName, gender, birthday, mobile, rankName, nickName, token, avatarImageFileId, cartNumber;

  TZLoginUser() {
    primaryArray = {"mid"};
    rowid = 1;
  }
  // Rows are the same member when their member ids are equal.
  bool operator==(const TZLoginUser& other) const { return mid == other.mid; }

  // Inserts the row, or updates the row of the same member, then logs the member into the chat
  // (id, nickname, level "0"). The callback, run before this returns, gets true when the row was
  // written (false also while the database is not open: nothing was stored, the chat untouched).
  static void saveUserDataToVTDaoModelUser(const std::shared_ptr<TZLoginUser>& user,
                                           const std::function<void(bool)>& block);
  // The first stored row, or none (also while the database is not open); called back before this
  // returns.
  static void getUserInfo(const std::function<void(std::shared_ptr<TZLoginUser>)>& block);
  // Empties the member table; false when the device refused. The member row left then is read as
  // none from then on (noted under UserDefaultsKey::memberRowDropped), until a login rewrites it or
  // removeDroppedRow deletes it.
  static bool removeUserInfoFromDataBase();
  // Deletes the row a failed removal left, if any (at launch).
  static void removeDroppedRow();

  // The chat's member login (user id, user name, level), installed by the kit; none: no chat.
  using ChatMemberLogin = std::function<void(const std::string&, const std::string&, const std::string&)>;
  static void installChatMemberLogin(ChatMemberLogin login);

  MALL_RECORD(TZLoginUser, mid, email, userName, gender, birthday, mobile, rankName, nickName, token, avatarImageFileId,
              cartNumber)
};

}  // namespace mall

#pragma once
// The logged-in member as an in-memory record (the session mirror's copy), filled from the login
// reply's "data"; keys that name no field are ignored.
#include <string>

#include "core/FieldTable.h"

namespace mall {

struct UserInfoModel : Fielded {
  std::string mid, mobile, userName, nickName, rankName, token, birthday, avatarImageFileId, cartNumber, email, gender;

  MALL_FIELDS(UserInfoModel, mid, mobile, userName, nickName, rankName, token, birthday, avatarImageFileId, cartNumber,
              email, gender)
};

}  // namespace mall

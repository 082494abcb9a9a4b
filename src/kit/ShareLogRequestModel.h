#pragma once
// A share-log record, sent by InterfaceManager::saveShareLog to the platform interface
// "app/saveShareLog" (its fields that hold a value, as parameters).
#include <string>

#include "core/FieldTable.h"

namespace mall {

struct ShareLogRequestModel : Fielded {
  std::string userName, shareType, shareContext, shortUrl;
  MALL_FIELDS(ShareLogRequestModel, userName, shareType, shareContext, shortUrl)
};

}  // namespace mall

#pragma once
// A share-log record for the platform interface "app/saveShareLog" (nothing creates one yet).
#include <string>

#include "core/FieldTable.h"

namespace mall {

struct ShareLogRequestModel : Fielded {
  std::string userName, shareType, shareContext, shortUrl;
  MALL_FIELDS(ShareLogRequestModel, userName, shareType, shareContext, shortUrl)
};

}  // namespace mall

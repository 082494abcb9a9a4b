#pragma once
// Records of the home data and the paged home goods as the community interfaces send them.
#include <memory>
#include <string>
#include <vector>

#include "core/JsonModel.h"

namespace mall {

// One item of a home section (banner, menu entry, promotion, ...).
class HomeInfoModel : public JSONModel {
 public:
  std::string url, image, title, detail, price, deadline;
  MALL_FIELDS(HomeInfoModel, url, image, title, detail, price, deadline)
  MALL_OPTIONAL_FIELDS(HomeInfoModel, title, detail, price, deadline)
};

class HomeInfoArrayModel : public JSONModel {
 public:
  std::vector<std::shared_ptr<HomeInfoModel>> banner, menu, promotions, recommend, hotshow;
  MALL_FIELDS(HomeInfoArrayModel, banner, menu, promotions, recommend, hotshow)
};

// One goods item of the paged home list.
class HomeProductInfoModel : public JSONModel {
 public:
  std::string productId, sku, title, mobileImageUrl, price;
  MALL_FIELDS(HomeProductInfoModel, productId, sku, title, mobileImageUrl, price)
};

// A titled link with a picture (a home section's heading).
class CollectionHeadModel : public JSONModel {
 public:
  std::string title, image, url;
  MALL_FIELDS(CollectionHeadModel, title, image, url)
};

}  // namespace mall

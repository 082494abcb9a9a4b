#pragma once
// The mall home channel's reply ("item/homePage.json"): the banners, the new-goods pictures and
// the recommended products, each record filled from its dictionary by field name (other keys
// ignored, null as the empty text, numbers in their text form).
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/FieldTable.h"
#include "network/BaseData.h"
#include "network/RIAWebRequestLib.h"

namespace mall {

// A banner: its picture and its link (a web address or a product id).
struct SliderList : Fielded {
  std::string bannerImageUrl, bannerLinkUrl;
  MALL_FIELDS(SliderList, bannerImageUrl, bannerLinkUrl)
};

// A new-goods picture, with the same meaning.
struct LatestPlaceList : Fielded {
  std::string bannerImageUrl, bannerLinkUrl;
  MALL_FIELDS(LatestPlaceList, bannerImageUrl, bannerLinkUrl)
};

// A recommended product; `productType` is the name shown, `type` the key of its group.
struct ProductIndexList : Fielded {
  std::string productId, productType, brandAndCateName, imageUrl, price, type;
  MALL_FIELDS(ProductIndexList, productId, productType, brandAndCateName, imageUrl, price, type)
};

// A group of recommended products of one type; its first product is the head of the row.
using ProductGroup = std::vector<std::shared_ptr<ProductIndexList>>;

class HomePageData : public BaseData {
 public:
  // The base's status and message, then the three lists from the dictionary "data" (a list that
  // is missing or not an array stays empty; elements that are not dictionaries are skipped).
  void setResponseModelFromDic(const fnd::Value& dic) override;

  std::vector<std::shared_ptr<SliderList>> sliderList;
  std::vector<std::shared_ptr<LatestPlaceList>> latest;
  // The products in the reply's order; MallHomeModel::integrationDataForProductList moves them
  // into productGroups.
  std::vector<std::shared_ptr<ProductIndexList>> productList;
  std::vector<ProductGroup> productGroups;
};

// The mall home channel's request.
class MallHomeModel {
 public:
  // (success, the reply on success, none otherwise).
  using HomePageInfoBlock = std::function<void(bool success, std::shared_ptr<HomePageData> reply)>;
  // GET of "item/homePage.json" without parameters on the main request path (JSON variant). A
  // status other than 0 gives (false, none) after the reply model's toast; otherwise the products
  // are grouped (integrationDataForProductList) and the block gets (true, reply).
  static RIAWebRequestLib::Handle getHomePageInfo(HomePageInfoBlock block);
  // Groups the reply's products by their `type` text: each group starts with the first product not
  // yet grouped and takes every later product of the same type, in the reply's order; the groups
  // come in the order of their first product and replace the flat list.
  static void integrationDataForProductList(HomePageData& data);
};

}  // namespace mall

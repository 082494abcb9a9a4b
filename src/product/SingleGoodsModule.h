#pragma once
// The product detail's requests on the main request path and their reply models: the base
// information, the picture-and-text pictures, the product parameters and the stock in one
// delivery district. Product ids go into the address only when they are digits (they arrive from
// links and replies): another id sends nothing and the block runs on the main loop with a failure.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/FieldTable.h"
#include "network/BaseData.h"
#include "network/RIAWebRequestLib.h"
#include "product/SGCommAndOderModule.h"

namespace mall {

// Which interface getGoodsInfoWithId asks.
enum GoodsInfoType : std::int32_t {
  GoodsInfoTypeBase = 0,     // the base information, SingleGoodsData
  GoodsInfoTypeImgText = 1,  // the picture-and-text pictures, GoodsImgAndTexInfo
  GoodsInfoTypeStanders = 2, // the product parameters, GoodsStanders
};

// The base information, taken from the reply's "data" object (none: every field stays empty).
class SingleGoodsData : public BaseData, public Fielded {
 public:
  std::string productId, productName, categoryName, productActivityInfo, productTitle, price;
  std::vector<std::string> subImages;  // the first is the main picture
  std::string praiseCount, sku, collectCount, goodCount, consultCount, totalCount, star;
  std::string commentCount;  // number of reviews
  std::string goodRate;      // share of good reviews in percent
  fnd::Value productAttrs;
  std::string activityType;  // 1 and above: sold at an activity price
  std::string advance;       // a whole deposit above 0: a deposit product
  CommentItems commentViewAs;  // the reviews the product page shows, in server order
  MALL_FIELDS(SingleGoodsData, productId, productName, categoryName, productActivityInfo, productTitle, price,
              subImages, praiseCount, sku, collectCount, goodCount, consultCount, totalCount, star, commentCount,
              goodRate, productAttrs, activityType, advance, commentViewAs)
  void setResponseModelFromDic(const fnd::Value& dic) override;
};

// The description pictures, top to bottom (the reply's "data").
class GoodsImgAndTexInfo : public BaseData {
 public:
  void setResponseModelFromDic(const fnd::Value& dic) override;
  std::vector<std::string> data;
};

// One product parameter.
class GoodsStanderItem : public Fielded {
 public:
  std::string attrName, attrValue;
  MALL_FIELDS(GoodsStanderItem, attrName, attrValue)
};

// The product parameters in display order (the reply's "data").
class GoodsStanders : public BaseData {
 public:
  void setResponseModelFromDic(const fnd::Value& dic) override;
  std::vector<std::shared_ptr<GoodsStanderItem>> data;
};

// The stock of one district, taken from the reply's "data" object.
class SingleGoodsStock : public BaseData, public Fielded {
 public:
  std::string expectTime;  // expected delivery date, "" when none
  std::string hasStock;    // "1" in stock, "0" not
  std::string supportCOD;  // "1": cash on delivery
  std::string minisite;    // the nearby authorised stores' page, "" when none
  std::string canBook;     // "1": bookable without stock
  MALL_FIELDS(SingleGoodsStock, expectTime, hasStock, supportCOD, minisite, canBook)
  void setResponseModelFromDic(const fnd::Value& dic) override;
  // "预计送达时间=…  是否有库存 =…  是否支持货到付款 =… "
  std::string description() const;
};

class SingleGoodsModule {
 public:
  using Handle = RIAWebRequestLib::Handle;
  // The model is the type's reply class (cast it). Type 0 hands its model on failure too, so the
  // caller can read "errorCode" ("1201"); types 1 and 2 hand none on failure. A refused id hands none,
  // and so does a type 0 reply naming another product id than the one asked for.
  using DataBlock = std::function<void(bool success, std::shared_ptr<BaseData> model)>;
  using StockBlock = std::function<void(bool success, std::shared_ptr<SingleGoodsStock> stock)>;

  // GET ApiBaseUrl + "100/item/<id>.json", "100/item/details/<id>.json" or
  // "100/item/attrs/<id>.json" by type; another type sends nothing and never calls the block.
  static Handle getGoodsInfoWithId(const std::string& productId, std::int32_t type, DataBlock block);
  // GET ApiBaseUrl + "100/item/checkStock/<id>.json" with "regionId" (the district; its empty
  // forms, "<null>" too, are sent as the empty text).
  static Handle getGoodsStockWithId(const std::string& productId, const std::string& regionId, StockBlock block);
};

}  // namespace mall

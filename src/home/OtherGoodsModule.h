#pragma once
// The goods list of one product category for a city and a district, its reply model and the
// goods record. The reply model also orders and filters the goods on the phone by the conditions
// of the sort and filter panel:
//   - a one-character condition is a code: "1" most sold first, "2" dearest first, "3" cheapest
//     first, "4" newest first, "5" most reviewed first, "7" only goods in stock; others change
//     nothing;
//   - any longer condition is a price range: "-1-0" any price, "<from>XX-0" (two characters of
//     wording after the bound) at least the bound, "<low>-<high>" from low up to but not
//     including high.
// Conditions apply one after another, each to the result of the one before.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/FieldTable.h"
#include "core/ReplyText.h"
#include "foundation/error.h"
#include "foundation/value.h"
#include "network/BaseData.h"
#include "network/RIAWebRequestLib.h"

namespace mall {

// One goods of a category list; every value as the reply gave it (see ReplyText).
class GoodsInfo : public Fielded {
 public:
  ReplyText productNameFirst, productNameSecond, productTitle, imageUrl, totalCommentCount, goodCommentRate, sku,
      productId, id, price, stock, saleNumber, addTime;
  MALL_FIELDS(GoodsInfo, productNameFirst, productNameSecond, productTitle, imageUrl, totalCommentCount,
              goodCommentRate, sku, productId, id, price, stock, saleNumber, addTime)

  // A record filled from one goods dictionary of a reply (keys by field name, others ignored).
  static std::shared_ptr<GoodsInfo> withDictionary(const fnd::Value& goods);
  // Whether the stock flag reads as true (a number other than 0, a text such as "1").
  bool inStock() const;
};

using GoodsList = std::vector<std::shared_ptr<GoodsInfo>>;

class OtherGoodsData : public BaseData {
 public:
  // The base sets the status (and shows a failure's message); then each dictionary of the reply's
  // "data" array becomes a GoodsInfo, in the server's order. A "data" that is no array gives no
  // goods; elements that are no dictionaries are left out.
  void setResponseModelFromDic(const fnd::Value& dic) override;

  // Sets sortOriData to a copy of `dataArray`, applies each condition in order and returns the
  // result; `dataArray` itself is not changed.
  GoodsList sortWithConditions(const std::vector<std::string>& conditions, const GoodsList& dataArray);
  // One order or filter code applied to sortOriData.
  void sortWithCondition(std::int32_t code);
  // One price range applied to sortOriData. A range without "-", or whose bound is shorter than
  // its two characters of wording, changes nothing.
  void sortWithConditionString(const std::string& range);

  GoodsList data;         // the reply's goods in the server's order
  GoodsList sortOriData;  // the working list of the last ordering, and its result
};

class OtherGoodsModule {
 public:
  // (success, the reply on success, an error that is always none).
  using Block =
      std::function<void(bool success, std::shared_ptr<OtherGoodsData> reply, const std::optional<fnd::Error>& error)>;
  // GET ApiBaseUrl + "100/item/list/<categoryId>.json" with "cityId" and "regionId" (a missing id
  // leaves its key out) on the main request path; the block runs once on the main loop: (true,
  // reply) when the reply's status is 0, else (false, none) after the reply model's message. A
  // category id that is not all digits sends nothing and completes with (false, none).
  static RIAWebRequestLib::Handle getOtherGoodsListWithCategoryId(const std::string& categoryId,
                                                                  const std::optional<std::string>& cityId,
                                                                  const std::optional<std::string>& regionId,
                                                                  Block block);
};

}  // namespace mall

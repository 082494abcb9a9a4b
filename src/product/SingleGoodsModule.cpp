/*
 * Asks the server for one part of a product and hands the parsed reply to the caller's block. The
 * id is checked first, then the address is built from a prefix and that id, and fetchProductPart
 * sends the request and decides whether a failed reply still reaches the block. Each reply model
 * lets BaseData read the reply before it fills its own fields from the data BaseData holds.
 */
#include "product/SingleGoodsModule.h"

#include <utility>

#include "core/TextChecks.h"
#include "network/ServerEnvironment.h"

namespace mall {

namespace {

// Sends one GET of the product detail and hands the block its model: on failure the model itself
// when `keepFailed`, else none.
template <class ReplyModel, class Block>
RIAWebRequestLib::Handle fetchProductPart(const std::string& url, fnd::Value params, bool keepFailed, Block block) {
  RequestModel request(url, params, RequestMethodGet);
  return RIAWebRequestLib::riaWebRequestLib().fetchDataFromNet<ReplyModel>(
      request, [block = std::move(block), keepFailed](std::shared_ptr<ReplyModel> reply) {
        if (!block) return;
        const bool ok = reply->responseStatusCode == ResponseStatusSuccess;
        // The block still learns of the failure through ok; keepFailed only decides whether it
        // also gets the model, for instance to read an error code.
        if (!ok && !keepFailed) reply = nullptr;
        block(ok, std::move(reply));
      });
}

}  // namespace

void SingleGoodsData::setResponseModelFromDic(const fnd::Value& dic) {
  BaseData::setResponseModelFromDic(dic);
  // A reply whose data is missing or is not an object skips the fill, so the fields keep the
  // values they had.
  if (BaseData::data().is_object()) safeSetValuesForKeysWithDictionary(BaseData::data());
}

void GoodsImgAndTexInfo::setResponseModelFromDic(const fnd::Value& dic) {
  BaseData::setResponseModelFromDic(dic);
  // The member data hides the inherited data(), so the parsed value has to be named through
  // BaseData.
  fields_detail::Traits<std::vector<std::string>>::set(data, BaseData::data());
}

void GoodsStanders::setResponseModelFromDic(const fnd::Value& dic) {
  BaseData::setResponseModelFromDic(dic);
  data = fields_detail::makeFilledArray<GoodsStanderItem>(BaseData::data());
}

void SingleGoodsStock::setResponseModelFromDic(const fnd::Value& dic) {
  BaseData::setResponseModelFromDic(dic);
  if (BaseData::data().is_object()) safeSetValuesForKeysWithDictionary(BaseData::data());
}

std::string SingleGoodsStock::description() const {
  return "预计送达时间=" + expectTime + "  是否有库存 =" + hasStock + "  是否支持货到付款 =" + supportCOD + " ";
}

RIAWebRequestLib::Handle SingleGoodsModule::getGoodsInfoWithId(const std::string& productId, std::int32_t type,
                                                              DataBlock block) {
  const char* prefix = nullptr;
  // The type is settled before the id is looked at, so an unknown type with a bad id also returns
  // 0 without a callback.
  switch (type) {
    case GoodsInfoTypeBase:
      prefix = "item/";
      break;
    case GoodsInfoTypeImgText:
      prefix = "item/details/";
      break;
    case GoodsInfoTypeStanders:
      prefix = "item/attrs/";
      break;
    default:
      return 0;  // no such interface: nothing is sent and the block is never called
  }
  if (!TextChecks::isIdDigits(productId)) return RIAWebRequestLib::notSent(std::move(block), false, nullptr);
  const std::string url = ServerEnvironment::apiUrlWithId(prefix, productId);
  const fnd::Value none = fnd::Value::object();
  if (type == GoodsInfoTypeBase) {
    // The base information of another product than the one asked for is no answer for it.
    return fetchProductPart<SingleGoodsData>(
        url, none, true, DataBlock([productId, block = std::move(block)](bool ok, std::shared_ptr<BaseData> reply) {
          if (!block) return;
          // The cast holds because this wrapper is given only to
          // fetchProductPart<SingleGoodsData>.
          auto goods = std::static_pointer_cast<SingleGoodsData>(reply);
          // A mismatch is reported as a failure without a model, even when the request itself
          // succeeded.
          if (goods && TextChecks::namesAnother(productId, goods->productId)) return block(false, nullptr);
          block(ok, std::move(reply));
        }));
  }
  if (type == GoodsInfoTypeImgText) return fetchProductPart<GoodsImgAndTexInfo>(url, none, false, std::move(block));
  return fetchProductPart<GoodsStanders>(url, none, false, std::move(block));
}

RIAWebRequestLib::Handle SingleGoodsModule::getGoodsStockWithId(const std::string& productId,
                                                               const std::string& regionId, StockBlock block) {
  if (!TextChecks::isIdDigits(productId)) return RIAWebRequestLib::notSent(std::move(block), false, nullptr);
  const std::string district = regionId == "<null>" ? std::string() : regionId;
  return fetchProductPart<SingleGoodsStock>(ServerEnvironment::apiUrlWithId("item/checkStock/", productId),
                                            {{"regionId", district}}, false, std::move(block));
}

}  // namespace mall

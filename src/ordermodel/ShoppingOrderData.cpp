/*
 * Fills the reply records in two steps: the base reads the whole reply, then the fields are set
 * from "data" if it is an object.
 */
#include "ordermodel/ShoppingOrderData.h"

namespace mall {

void ShoppingOrderData::setResponseModelFromDic(const fnd::Value& dic) {
  BaseData::setResponseModelFromDic(dic);
  if (BaseData::data().is_object()) safeSetValuesForKeysWithDictionary(BaseData::data());
}

void PaymentInfoData::setResponseModelFromDic(const fnd::Value& dic) {
  BaseData::setResponseModelFromDic(dic);
  if (BaseData::data().is_object()) safeSetValuesForKeysWithDictionary(BaseData::data());
}

}  // namespace mall

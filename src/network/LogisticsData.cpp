/*
 * Fills the reply's base part first, then its own fields, which stay untouched when "data" is no
 * object.
 */
#include "network/LogisticsData.h"

namespace mall {

void LogisticsData::setResponseModelFromDic(const fnd::Value& dic) {
  BaseData::setResponseModelFromDic(dic);
  if (data().is_object()) safeSetValuesForKeysWithDictionary(data());
}

}  // namespace mall

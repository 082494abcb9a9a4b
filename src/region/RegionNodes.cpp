/*
 * Reads a reply's status through the base, then its district list.
 */
#include "region/RegionNodes.h"

namespace mall {

void RegionsDataNode::setResponseModelFromDic(const fnd::Value& dic) {
  BaseData::setResponseModelFromDic(dic);
  safeSetValuesForKeysWithDictionary(data());
}

}  // namespace mall

#pragma once
// One node of the platform's region tree (province, city or district) with its child regions.
#include <memory>
#include <string>
#include <vector>

#include "core/JsonModel.h"

namespace mall {

class AreaModel : public JSONModel {
 public:
  int id = 0;
  std::string regionName;
  int parentId = 0;
  std::vector<std::shared_ptr<AreaModel>> childs;
  MALL_FIELDS(AreaModel, id, regionName, parentId, childs)
};

// A list of nodes, for exporting it as dictionaries (its "array" entry).
class AreaModelArray : public JSONModel {
 public:
  std::vector<std::shared_ptr<AreaModel>> array;
  MALL_FIELDS(AreaModelArray, array)
};

}  // namespace mall

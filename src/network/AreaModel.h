#pragma once
// A region of the region tree (province, city or district) with its children. The interface
// table's region list returns these, and the session mirror keeps the one the city chooser picked.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/FieldTable.h"

namespace mall {

struct AreaModel : Fielded {
  std::int32_t id = 0;
  std::string regionName;
  std::int32_t parentId = 0;
  std::vector<std::shared_ptr<AreaModel>> childs;

  MALL_FIELDS(AreaModel, id, regionName, parentId, childs)
};

}  // namespace mall

#pragma once
// The look-ups by name over a list of region nodes in hand, which UserManager runs over its stored
// platform copy. Results are new nodes.
#include <memory>
#include <string_view>
#include <vector>

#include "core/AreaModel.h"

namespace mall {

std::shared_ptr<AreaModel> areaByCityName(const std::vector<std::shared_ptr<AreaModel>>& areas,
                                          std::string_view cityName);
std::shared_ptr<AreaModel> areaByNames(const std::vector<std::shared_ptr<AreaModel>>& areas,
                                       std::string_view provinceName, std::string_view cityName,
                                       std::string_view areaName);

}  // namespace mall

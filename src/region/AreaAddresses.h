#pragma once
// The platform copy of the region tree, kept in memory and in the platform user defaults, and the
// look-ups by name over it.
#include <memory>
#include <string_view>
#include <vector>

#include "core/AreaModel.h"

namespace mall {

class AreaAddresses {
 public:
  // Keeps a copy of the tree in memory at once, where every read after finds it, and stores it
  // under "key_address_area" of the platform user defaults from a background job; an empty list
  // is ignored.
  static void saveAreaAddressData(const std::vector<std::shared_ptr<AreaModel>>& areas);
  // The tree kept (new nodes each call): the one saved last, else what the user defaults hold, whose
  // nodes the mapper rejects are skipped with a console line. Empty when nothing is stored.
  static std::vector<std::shared_ptr<AreaModel>> getAreaAddresses();
  // The province of the last city whose name contains `cityName` (without case), narrowed to that
  // city with all its districts; none when no city matches.
  static std::shared_ptr<AreaModel> getAreaAddresInfoByCityName(std::string_view cityName);
  // The first province whose name `provinceName` contains, narrowed to the first of its cities
  // whose name `cityName` contains and to that city's first district whose name `areaName`
  // contains; a level with an empty name or no match keeps all its nodes. None for an empty
  // province name or when no province matches.
  static std::shared_ptr<AreaModel> getAreaAddressInfoByProvinceName(std::string_view provinceName,
                                                                     std::string_view cityName,
                                                                     std::string_view areaName);
};

}  // namespace mall

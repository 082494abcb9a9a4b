#pragma once
// One node of the region tree ("id", "regionName", "parentId", "childs") as a record with its
// level (cellType: 1 province, 2 city, 3 district) and the expansion flag of a node in a list:
// reply records on the reply model base and database rows on the row base. The database makes
// no table for the rows (they are not registered).
//
// Child lists are typed: filling a province fills its cities and their districts as records at
// once (a child that is not a dictionary gives no record and is left out); the district nodes
// and the province row keep their "childs" as received.
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "core/FieldTable.h"
#include "foundation/value.h"
#include "network/BaseData.h"
#include "storage/VTDaoModelBase.h"

namespace mall {

// The fields every node record has; ids are kept as text (numbers become their text form).
template <class Childs>
struct RegionNodeFields {
  std::string id, regionName, parentId;
  Childs childs = [] {
    if constexpr (std::is_same_v<Childs, fnd::Value>) return fnd::Value::array();
    else return Childs{};
  }();
  bool isOpen = false;
};

// Same class and equal ids.
template <class T>
bool sameRegionNode(const T& self, const Fielded& other) {
  const auto* node = dynamic_cast<const T*>(&other);
  return node && node->id == self.id;
}

class AreaDataNode : public BaseData, public Fielded, public RegionNodeFields<fnd::Value> {
 public:
  std::int32_t cellType = 3;
  MALL_FIELDS(AreaDataNode, id, regionName, parentId, childs, cellType, isOpen)
};

class CityDataNode : public BaseData,
                     public Fielded,
                     public RegionNodeFields<std::vector<std::shared_ptr<AreaDataNode>>> {
 public:
  std::int32_t cellType = 2;
  MALL_FIELDS(CityDataNode, id, regionName, parentId, childs, cellType, isOpen)
  // The districts are records once the node is filled; the reply is left aside (no status, no
  // toast).
  void setResponseModelFromDic(const fnd::Value&) override {}
};

class ProvinceDataNode : public BaseData,
                         public Fielded,
                         public RegionNodeFields<std::vector<std::shared_ptr<CityDataNode>>> {
 public:
  std::int32_t cellType = 1;
  MALL_FIELDS(ProvinceDataNode, id, regionName, parentId, childs, cellType, isOpen)
  // The cities are records once the node is filled; the reply is left aside.
  void setResponseModelFromDic(const fnd::Value&) override {}
};

// A reply whose "data" carries "regions", a list of district nodes.
class RegionsDataNode : public BaseData, public Fielded {
 public:
  std::vector<std::shared_ptr<AreaDataNode>> regions;
  MALL_FIELDS(RegionsDataNode, regions)
  // The base's status and message, then the fields from "data".
  void setResponseModelFromDic(const fnd::Value& dic) override;
};

// Province row, keyed by "id"; its "childs" stay as received.
class VTDaoModelProvince : public VTDaoModelBase, public RegionNodeFields<fnd::Value> {
 public:
  VTDaoModelProvince() { primaryArray = {"id"}; }
  MALL_RECORD(VTDaoModelProvince, id, regionName, parentId, childs, isOpen)
  bool isEqual(const Fielded& other) const { return sameRegionNode(*this, other); }
};

// A row below the province level; its children are rows of the same class.
class VTDaoModelRegions : public VTDaoModelBase,
                          public RegionNodeFields<std::vector<std::shared_ptr<VTDaoModelRegions>>> {
 public:
  std::int32_t cellType = 0;
  MALL_RECORD(VTDaoModelRegions, id, regionName, parentId, childs, cellType, isOpen)
  bool isEqual(const Fielded& other) const { return sameRegionNode(*this, other); }
};

class VTDaoModelCity : public VTDaoModelBase, public RegionNodeFields<std::vector<std::shared_ptr<VTDaoModelRegions>>> {
 public:
  std::int32_t cellType = 0;
  MALL_RECORD(VTDaoModelCity, id, regionName, parentId, childs, cellType, isOpen)
  bool isEqual(const Fielded& other) const { return sameRegionNode(*this, other); }
};

}  // namespace mall

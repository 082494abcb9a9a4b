#pragma once
// A small region tree for the region tests: 山东 with 青岛 (市南, 即墨) and 东营 (no districts),
// 北京 with 北京 (东城), and 台湾 without cities; ids are numbers as the store sends them.
namespace region_test {

inline constexpr const char* kSampleRegionTree = R"([
  {"id":16,"regionName":"山东","parentId":0,"childs":[
    {"id":173,"regionName":"青岛","parentId":16,"childs":[
      {"id":2440,"regionName":"市南","parentId":173,"childs":[]},
      {"id":2446,"regionName":"即墨","parentId":173,"childs":[]}]},
    {"id":3705,"regionName":"东营","parentId":16,"childs":[]}]},
  {"id":11,"regionName":"北京","parentId":0,"childs":[
    {"id":1101,"regionName":"北京","parentId":11,"childs":[{"id":110101,"regionName":"东城","parentId":1101,"childs":[]}]}]},
  {"id":71,"regionName":"台湾","parentId":0,"childs":[]}
])";

}  // namespace region_test

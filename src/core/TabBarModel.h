#pragma once
// The tab-bar configuration as the community interface sends it.
#include <memory>
#include <string>
#include <vector>

#include "core/JsonModel.h"

namespace mall {

class TabBarItemModel : public JSONModel {
 public:
  std::string title, url, imagePressed, imageReleased;
  MALL_FIELDS(TabBarItemModel, title, url, imagePressed, imageReleased)
};

class TabBarModel : public JSONModel {
 public:
  std::vector<std::shared_ptr<TabBarItemModel>> bottomTab;
  MALL_FIELDS(TabBarModel, bottomTab)
};

}  // namespace mall

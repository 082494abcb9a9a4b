#pragma once
// The tab-bar configuration as the community interface sends it, and the guide pictures' record.
#include <memory>
#include <string>
#include <vector>

#include "foundation/value.h"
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

// The guide pictures: a list that may be missing, its elements as they came.
class GuidePhotoModel : public JSONModel {
 public:
  fnd::Value photos = fnd::Value::array();
  MALL_FIELDS(GuidePhotoModel, photos)
  MALL_OPTIONAL_FIELDS(GuidePhotoModel, photos)
};

}  // namespace mall

#pragma once
// The Home tab's records: one header item (banner, menu entry, flash sale, strip item) and one
// goods item of the paged grid, each filled from a reply dictionary by key (other keys ignored);
// and the goods-grid cell.
#include <memory>
#include <string>

#include "foundation/value.h"
#include "ui/collection_view.h"
#include "ui/controls.h"

namespace mall {

// Values keep their text form ("1765000000" for a number); a null value reads as empty.
struct HeaderModel {
  std::string picurl, deadline, title, image, url;
  // Sets the fields named by the dictionary's keys; other keys are ignored.
  void setValuesForKeysWithDictionary(const fnd::Value& item);
  static std::shared_ptr<HeaderModel> withDictionary(const fnd::Value& item);
  // A banner item: picurl from "image", url and title; image stays empty.
  static std::shared_ptr<HeaderModel> bannerWithDictionary(const fnd::Value& item);
};

struct YXListModel {
  std::string productId, mobileImageUrl, title, price, sku;
  void setValuesForKeysWithDictionary(const fnd::Value& item);
  static std::shared_ptr<YXListModel> withDictionary(const fnd::Value& item);
};

struct bannerModel {
  std::string picurl;
};

// Width of a grid column: two columns with 10 points around and between them.
double homeGridItemWidth();

class HomeListCollectionViewCell : public ui::CollectionViewCell {
 public:
  explicit HomeListCollectionViewCell(ui::Rect frame = {});
  void configData(const YXListModel& goods);

  std::shared_ptr<ui::ImageView> imageView;
  std::shared_ptr<ui::Label> nameLabel, priceLabel;

 private:
  void setTarvoUI();
};

}  // namespace mall

#pragma once
// "促销商品": the goods a product-scoped coupon applies to, handed over by its opener; a row opens
// the product page.
#include <memory>
#include <string>
#include <vector>

#include "coupon/CouponEventModel.h"
#include "kit/BaseViewController.h"
#include "ui/controls.h"
#include "ui/table_view.h"

namespace mall {

class CouponSearchGoodsTableCell : public ui::TableViewCell {
 public:
  static constexpr const char* kIdentifier = "CouponSearchGoodsTableCell";
  CouponSearchGoodsTableCell(ui::TableViewCellStyle style, std::string reuseIdentifier);
  void setModel(const CouponEventGoodsModel& goods);
  std::shared_ptr<ui::ImageView> GoodsImage;
  std::shared_ptr<ui::Label> Name, Price, TabLabel;
};

class CouponSearchGoodsController : public BaseViewController,
                                    public ui::TableViewDataSource,
                                    public ui::TableViewDelegate {
 public:
  static constexpr const char* kTitle = "促销商品";
  static constexpr double kRowHeight = 110;

  // The goods dictionaries to show (entries that are not dictionaries are left out).
  void setDataArr(const fnd::Value& goods) { given_ = goods; }
  void viewDidLoad() override;

  int numberOfRowsInSection(ui::TableView&, int) override;
  std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView&, ui::IndexPath) override;
  std::optional<double> heightForRowAtIndexPath(ui::TableView&, ui::IndexPath) override { return kRowHeight; }
  void didSelectRowAtIndexPath(ui::TableView&, ui::IndexPath) override;

  std::vector<std::shared_ptr<CouponEventGoodsModel>> dataArr;
  std::shared_ptr<ui::TableView> tableView;

 private:
  fnd::Value given_;
};

}  // namespace mall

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

// The page also carries a keyword filter over its goods (handlers of a search field, the search,
// and the switch of the rows to the matches), though it never makes the field: the rows are the
// whole list unless a test or a later screen starts a search.
class CouponSearchGoodsController : public BaseViewController,
                                    public ui::TableViewDataSource,
                                    public ui::TableViewDelegate,
                                    public ui::TextFieldDelegate {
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

  // The filter: Return searches for the field's text; a change that empties the field, or its
  // clear button, shows the whole list again.
  bool textFieldShouldReturn(ui::TextField& field) override;
  bool textFieldShouldClear(ui::TextField& field) override;
  void textFieldDidChange(ui::TextField& field);
  // The rows become the goods whose full name holds `keyword`; an empty keyword shows them all.
  void searchGoods(const std::string& keyword);

  bool isSearch = false;
  std::vector<std::shared_ptr<CouponEventGoodsModel>> dataArr;
  std::shared_ptr<ui::TextField> searchTextField;  // never made by the page
  std::string searchKey;
  std::shared_ptr<ui::TableView> tableView;
  std::vector<std::shared_ptr<CouponEventGoodsModel>> searchArr;

 private:
  // The rows shown: the matches while searching, else the whole list.
  const std::vector<std::shared_ptr<CouponEventGoodsModel>>& shownGoods() const { return isSearch ? searchArr : dataArr; }
  fnd::Value given_;
};

}  // namespace mall

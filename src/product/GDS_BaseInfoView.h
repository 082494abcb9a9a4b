#pragma once
// The product's information block under the picture strip: one grouped table that never scrolls
// by itself and is always exactly as high as its rows (the pager scrolls it). Four sections: the
// product (name, price or deposit, activity text, delivery district with stock, badges), "商品介绍",
// "商品评价" (summary and the reviews of the product reply) and "附近门店", which shows only while the
// latest stock reply names a nearby-stores page. Every change of its height is posted as
// "singleGoodsTableHeightChanged" with {"height": the height written with "%f"}.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/value.h"
#include "product/SingleGoodsModule.h"
#include "ui/table_view.h"

namespace mall {

class AreaSelectedAlertView;
class SingleGoodsCtr;
class SingleGoodsDetailCell_addressAndStock;

inline constexpr const char* kSingleGoodsTableHeightChanged = "singleGoodsTableHeightChanged";

// A price or deposit of the product reply as the price row shows it: "￥" and the amount in the
// device's decimal style ("￥12,999" in zh_CN, "￥12.999" in de_DE); "￥" alone for no amount.
std::string goodsPriceText(const std::string& amount);

class GDS_BaseInfoView : public ui::View, public ui::TableViewDataSource, public ui::TableViewDelegate {
 public:
  // Builds the table for the product and sizes itself to tableHeight.
  static std::shared_ptr<GDS_BaseInfoView> initWithFrame(ui::Rect frame, std::shared_ptr<SingleGoodsData> goods,
                                                         const std::shared_ptr<SingleGoodsCtr>& parent);
  explicit GDS_BaseInfoView(ui::Rect frame = {}) : ui::View(frame) {}

  std::shared_ptr<SingleGoodsData> goodsBaseInfo;
  std::weak_ptr<SingleGoodsCtr> parentCtr;
  std::shared_ptr<ui::TableView> singleDetailTable;
  std::vector<std::string> allCellTypeArray;   // the row classes, also the reuse identifiers
  std::vector<std::string> headerTitleArray;   // "", "商品介绍", "商品评价", "附近门店"
  std::vector<std::string> commentCellState;   // per review: "0" folded, "1" unfolded
  std::shared_ptr<SingleGoodsStock> goodsStock;
  std::string storeUrl;
  bool tableCellNoUpdate = false;  // the district row has been filled once
  std::shared_ptr<AreaSelectedAlertView> areaAltV;
  fnd::Value regionsArray = fnd::Value::array();

  static double heightForHeader() { return 25; }
  // Without the nearby-stores section.
  double tableHeight() const;
  // Sizes the table and the view (with the section when `withStore`) and posts the height.
  void tableHeightWithStore(bool withStore);
  // Asks the page for the district's stock and fills the district and badge rows from it.
  void updateSendInfoWithRegion(const std::string& regionId);
  // Opens the district chooser, or closes it when it is open.
  void chooseRegion();
  void setFullAddressInfoWithCell(SingleGoodsDetailCell_addressAndStock& cell);
  // Folds or unfolds the review of the row.
  void cellTextShowChanged(ui::IndexPath path);
  // The review's pictures in the photo browser from `index`.
  void cellCommentImageClickWithIndex(long index, ui::IndexPath path);
  void goodsCommAndOdersCtr();
  void goToWebView(const std::string& url, const std::string& title);
  void storeAroundMethod();

  // The reviews the table shows: the dictionaries of the product reply, in order.
  const CommentItems& comments() const { return goodsBaseInfo->commentViewAs; }

  int numberOfSectionsInTableView(ui::TableView&) override { return 4; }
  int numberOfRowsInSection(ui::TableView&, int section) override;
  std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, ui::IndexPath path) override;
  std::optional<double> heightForRowAtIndexPath(ui::TableView&, ui::IndexPath path) override;
  std::optional<double> heightForHeaderInSection(ui::TableView&, int section) override;
  std::optional<double> heightForFooterInSection(ui::TableView&, int) override { return 15; }
  std::shared_ptr<ui::View> viewForHeaderInSection(ui::TableView&, int section) override;
  std::shared_ptr<ui::View> viewForFooterInSection(ui::TableView&, int) override;
  void didSelectRowAtIndexPath(ui::TableView& table, ui::IndexPath path) override;

 private:
  double rowHeight(ui::IndexPath path) const;
  bool unfolded(std::size_t review) const;
  std::shared_ptr<ui::TableViewCell> getCellWithTable(ui::TableView& table, ui::IndexPath path);
  void setCellWithTable(ui::TableViewCell& cell, ui::IndexPath path);
  void fillStock(const SingleGoodsStock& stock);
  bool withStore_ = false;
};

// Reading the activity text's link "<a href='ADDRESS'>TITLE</a>" (or with double quotes).
struct ActivityLink {
  std::string shown;     // the text before the link followed by its text (the whole text without a link)
  std::string linkText;  // the link's text as shown, "" without a link
  std::string address;   // the http or https address a tap opens, "" for none
  std::string title;     // the title of the page a tap opens
};
ActivityLink readActivityLink(const std::string& text);

}  // namespace mall

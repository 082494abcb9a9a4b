#pragma once
// The two pages of the product page's lower part: the picture-and-text page (the description
// pictures down the page, each as tall as its proportions ask) and the parameter page (names and
// values in two columns). Both derive from SGCI_BaseCtr: a full-page table with the hint
// "下拉查看商品信息" above its top; pulling the table down more than 60 points and letting go runs
// backBlock (back to the product information). A page loads its data the first time it is shown
// (showGoodsInfo) and keeps it.
#include <functional>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "foundation/lifetime.h"
#include "kit/BaseViewController.h"
#include "product/SingleGoodsModule.h"
#include "services/progress_hud.h"
#include "ui/table_view.h"

namespace mall {

class IndicateView : public ui::View {
 public:
  explicit IndicateView(ui::Rect frame);
  std::shared_ptr<ui::Label> indicateLab;
};

class SGCI_BaseCtr : public BaseViewController, public ui::TableViewDataSource, public ui::TableViewDelegate {
 public:
  std::shared_ptr<ui::TableView> categoryTable;
  bool showIndicate = false;  // a full-height table with the pull-down hint
  std::shared_ptr<IndicateView> indicateView;
  std::function<void()> backBlock;
  std::string goodsId;
  std::shared_ptr<sdk::ProgressHUD> hud;

  void viewDidLoad() override;
  // Loads and shows the page's data (nothing here).
  virtual void showGoodsInfo() {}
  void goBackToGoodsBaseInfo();

  int numberOfRowsInSection(ui::TableView&, int) override { return 0; }
  std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView&, ui::IndexPath) override { return nullptr; }
  void scrollViewDidEndDragging(ui::ScrollView& scrollView, bool willDecelerate) override;

 protected:
  // The HUD made on the first load; true when the data are already there (nothing to send).
  bool beginLoading(bool loaded);
  void endLoading();
  // Asks for the product's part of `type`; the reply (none on failure) reaches Page::loaded.
  template <class Page, class Reply>
  void requestPart(std::int32_t type) {
    auto handle = SingleGoodsModule::getGoodsInfoWithId(
        goodsId, type,
        fnd::weakly(self<Page>(), [](const std::shared_ptr<Page>& page, bool success, std::shared_ptr<BaseData> reply) {
          page->loaded(success, std::dynamic_pointer_cast<Reply>(reply));
        }));
    keep(RIAWebRequestLib::cancelling(handle));
  }
};

// One description picture.
class SGIAT_Cell : public ui::TableViewCell {
 public:
  SGIAT_Cell(ui::TableViewCellStyle style, std::string reuseIdentifier);
  std::shared_ptr<ui::ImageView> imgAndTextView;
};

// One parameter: the name column, a vertical rule, the value column.
class SGS_Cell : public ui::TableViewCell {
 public:
  SGS_Cell(ui::TableViewCellStyle style, std::string reuseIdentifier);
  std::shared_ptr<ui::Label> standerNameLab, standerLab, line;
  // The taller of the two wrapped texts, plus 20.
  double getCellHWithStanderName(const std::string& name, const std::string& value) const;
  // Sizes and places both labels for the pair.
  void updataCellWithStanderName(const std::string& name, const std::string& value);
};

class GoodsImgAndIntroduceCtr : public SGCI_BaseCtr {
 public:
  std::shared_ptr<GoodsImgAndTexInfo> goodsInfo;
  std::vector<std::string> cellHeightArray;  // one row height per picture, written with "%g"
  std::shared_ptr<ui::ImageView> backgroundImageView;

  void viewDidLoad() override;
  void showGoodsInfo() override;
  void handleCellHeightArray();
  // The screen's width times the picture's height over its width.
  static float getCellHeightWithImage(const ui::Image& image);
  // Records the picture's height for the row and reloads it; a missing picture keeps the row's height.
  void updateCellWithIndexPath(ui::IndexPath path, const std::shared_ptr<ui::Image>& image);

  int numberOfRowsInSection(ui::TableView&, int) override;
  std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, ui::IndexPath path) override;
  std::optional<double> heightForRowAtIndexPath(ui::TableView&, ui::IndexPath path) override;
  void loaded(bool success, std::shared_ptr<GoodsImgAndTexInfo> info);

 private:
  std::set<std::string> requested_;          // pictures fetched for their rows
  std::vector<fnd::Subscription> pictures_;  // their loads, which end with the page
};

class GoodsStanderParCtr : public SGCI_BaseCtr {
 public:
  std::shared_ptr<GoodsStanders> goodsInfo;

  void viewDidLoad() override;
  void showGoodsInfo() override;

  int numberOfRowsInSection(ui::TableView&, int) override;
  std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, ui::IndexPath path) override;
  std::optional<double> heightForRowAtIndexPath(ui::TableView&, ui::IndexPath path) override;
  void loaded(bool success, std::shared_ptr<GoodsStanders> info);

 private:
  std::shared_ptr<SGS_Cell> measuringCell_;
};

}  // namespace mall

#pragma once
// Choosing a delivery region from the region file: the three-column wheel (province, city,
// district) with its 取消/完成 toolbar, the region table that shows the current region and
// carries the wheel, and the region alert that drops down over a screen and hands the chosen
// region to its caller (who stores it).
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "foundation/value.h"
#include "region/AreaTreeView.h"
#include "region/HomePageModel.h"
#include "ui/controls.h"
#include "ui/picker.h"
#include "ui/table_view.h"

namespace mall {

class CustomPickerV;

// Told how the picker closed: 0 取消 or closed by the owner, 1 完成, 3 closed without a choice.
class CustomPickerVDelegate {
 public:
  virtual ~CustomPickerVDelegate() = default;
  virtual void actionSheet(CustomPickerV& picker, int clickedButtonAtIndex) = 0;
};

class CustomPickerV : public ui::View, public ui::PickerViewDataSource, public ui::PickerViewDelegate {
 public:
  static constexpr double kHeight = 289;
  static constexpr double kToolbarHeight = 44;
  // (province id, province name, city id, city name, district id, district name).
  using RegionBlock = std::function<void(const fnd::Value& pID, const std::string& pName, const fnd::Value& cID,
                                         const std::string& cName, const fnd::Value& rID, const std::string& rName)>;

  // A picker of `pickerType` 0 (the region wheel; any other kind stays empty) over the region file,
  // preset to the rows whose ids have the text forms of the given ones. The title is not shown;
  // `dataArray` is not used (the picker reads the region file itself).
  static std::shared_ptr<CustomPickerV> initWithTitle(const std::string& title,
                                                      std::weak_ptr<CustomPickerVDelegate> delegate,
                                                      unsigned pickerType, const fnd::Value& dataArray,
                                                      const fnd::Value& defaultProvinceID,
                                                      const fnd::Value& defaultCityID,
                                                      const fnd::Value& defaultRegionID);
  CustomPickerV();

  // Shown at the bottom of `view` with a push from the top.
  void showInView(ui::View& view);
  void configureBlockPickerRegionBlock(RegionBlock block) { blockRegionViewBlock = std::move(block); }
  void toolBarCanelClick() { hiddenPicker(0); }
  void toolBarDoneClick() { hiddenPicker(1); }
  void hiddenInView() { hiddenPicker(0); }
  void noSelectedHiddenView() { hiddenPicker(3); }
  // Closes it (a push to the bottom; removed 0.3 s later unless shown again meanwhile), tells the
  // delegate, and then, with a delegate and an index other than 0 and 3, the completion.
  void hiddenPicker(int index);

  // The wheel's data: provinces, cities of the chosen province, districts of the chosen city.
  int numberOfComponentsInPickerView(ui::PickerView&) override { return columns; }
  int numberOfRowsInComponent(ui::PickerView&, int component) override;
  std::optional<std::string> titleForRow(ui::PickerView&, int row, int component) override;
  void didSelectRow(ui::PickerView&, int row, int component) override;
  // Takes the row's node as the level's choice when the row is inside the array.
  void getProvince(const fnd::Value& array, int row);
  void getCity(const fnd::Value& array, int row);
  void getRegion(const fnd::Value& array, int row);

  unsigned pickerType_ = 0;
  int columns = 0;
  fnd::Value dataArray = fnd::Value::array(), cityArray = fnd::Value::array(), regionArray = fnd::Value::array();
  fnd::Value pID, cID, rID;  // the nodes' "id" values (null: none)
  std::string pName, cName, rName;
  int pIndexDefault = 0, cIndexDefault = 0, rIndexDefault = 0;
  bool isShowP = false;
  std::shared_ptr<ui::PickerView> locatePicker;
  std::shared_ptr<ui::Toolbar> pickerDateToolbar;
  RegionBlock blockRegionViewBlock;
  std::weak_ptr<CustomPickerVDelegate> delegate;

 private:
  void build();
  void addPicker();  // the wheel in the footer, over the region tree
};

// The row showing the current region.
class RegionTableViewCell : public ui::TableViewCell {
 public:
  RegionTableViewCell(ui::TableViewCellStyle style, std::string reuseIdentifier);
  std::shared_ptr<ui::Label> titleLabel, contentLabel;
};

// The current region above the embedded wheel (preset to the first history entry, else the
// default region; none without a region file).
class ScreenTableView : public ui::View,
                        public ui::TableViewDataSource,
                        public ui::TableViewDelegate,
                        public CustomPickerVDelegate {
 public:
  static std::shared_ptr<ScreenTableView> initWithFrame(const ui::Rect& frame, const fnd::Value& nodes);
  explicit ScreenTableView(const ui::Rect& frame);

  int numberOfRowsInSection(ui::TableView&, int) override { return 1; }
  std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView&, ui::IndexPath) override;
  std::optional<double> heightForRowAtIndexPath(ui::TableView&, ui::IndexPath) override { return 34; }
  std::optional<double> heightForHeaderInSection(ui::TableView&, int) override { return 0.1; }
  std::optional<double> heightForFooterInSection(ui::TableView&, int) override { return 0.1; }
  void actionSheet(CustomPickerV&, int) override {}

  std::shared_ptr<ui::TableView> tabelView;
  std::shared_ptr<CustomPickerV> pickerV;
  std::shared_ptr<ui::View> footV;
  std::string currentSelectyRegion;
  HomePageModel::Regions regionArray;

 private:
  void build();
  void addPicker();  // the wheel in the footer, over the region tree
};

// The region alert: a panel dropping from the top of a screen over a dimmed background. A region
// a tree view reports to it is handled like a choice of its own.
class AreaSelectedAlertView : public ui::View, public AreaTreeDelegate {
 public:
  static constexpr double kTableHeight = 193.5;
  static constexpr double kPanelHeight = 241.5;
  static constexpr double kDuration = 0.5;
  using SelectionBlock = std::function<void(const UserRegionInfo& region)>;

  static std::shared_ptr<AreaSelectedAlertView> tableAlertWithContent(const fnd::Value& regionArray,
                                                                      const std::shared_ptr<ui::View>& rootView);
  static std::shared_ptr<AreaSelectedAlertView> tableAlertWithContent(const fnd::Value& regionArray) {
    return tableAlertWithContent(regionArray, nullptr);
  }

  void configureSelectionBlock(SelectionBlock block) { completionBlock = std::move(block); }
  void show();
  void removeSelectedAlertView();
  // Hands `region` to the completion when its district is not the current one, then closes.
  void callBackRegion(const std::optional<UserRegionInfo>& region);
  // 确定: the wheel's six values (empty forms as ""); without a region file nothing happens.
  void clickFinishButton();
  void clickHistoryOneButton() { callBackRegion(HomePageModel::getFirstHistoryRegion()); }
  void clickHistoryTwoButton() { callBackRegion(HomePageModel::getSecondHistoryRegion()); }
  void dynamicTree(AreaTreeView&, const UserRegionInfo& node) override { callBackRegion(node); }

  std::weak_ptr<ui::View> rootView;
  fnd::Value regionArray;
  SelectionBlock completionBlock;
  bool isOpen = false;
  std::shared_ptr<ui::View> alertBg;
  std::shared_ptr<ScreenTableView> screenTableView;
  std::shared_ptr<ui::Button> finishButton;
};

}  // namespace mall

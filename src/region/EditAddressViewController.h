#pragma once
// The address form "编辑收货地址": receiver, mobile number, the region from the three-column
// picker and the detailed address. "完成" adds or updates the address through AddressModel and
// closes the page on success; other pages learn of it from "OperatingAddressSuccess". Shown as
// the root of a navigation controller presented modally.
#include <memory>
#include <string>
#include <vector>

#include "region/AddressModel.h"
#include "kit/BaseViewController.h"
#include "region/RegionPickers.h"
#include "ui/controls.h"
#include "ui/gesture.h"
#include "ui/table_view.h"

namespace mall {

class EditAddressCell : public ui::TableViewCell {
 public:
  EditAddressCell(ui::TableViewCellStyle style, std::string reuseIdentifier);
  std::shared_ptr<ui::Label> titleLabel;
  std::shared_ptr<ui::TextField> inputTField;
  std::shared_ptr<ui::TextView> addressTextView;
};

class EditAddressViewController : public BaseViewController,
                                  public ui::TableViewDataSource,
                                  public ui::TableViewDelegate,
                                  public ui::TextFieldDelegate,
                                  public ui::TextViewDelegate,
                                  public CustomPickerVDelegate {
 public:
  static constexpr double kSmallScreenShift = 120;

  void setIsEditAddress(bool edit) { isEditAddress = edit; }
  void setIsHaveAddress(bool have) { isHaveAddress = have; }
  void setAddressData(std::shared_ptr<AddressSingleData> data) { addressData = std::move(data); }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  void backAction(ui::Control* sender) override;

  void clickFinish();
  void viewTapped();
  void createPickerRegion();
  void getUserInputInfo();
  void initAllData(const AddressSingleData& data);
  // A band 16 high in "f2f2f2" as wide as the table (the page does not install it).
  std::shared_ptr<ui::View> createHeadViewForTable() const;
  // On a 640 × 960 screen: up by 120 points, or back down when the page is up.
  void changeViewFrame(bool up);
  void cellInputHeightChange(ui::IndexPath path, ui::TextField& field, ui::TextView& textView);

  int numberOfRowsInSection(ui::TableView&, int) override { return static_cast<int>(titleArray.size()); }
  std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView&, ui::IndexPath) override;
  std::optional<double> heightForRowAtIndexPath(ui::TableView&, ui::IndexPath path) override {
    return path.row == 3 ? 88 : 44;
  }
  void didSelectRowAtIndexPath(ui::TableView&, ui::IndexPath) override;
  bool shouldChangeCharactersInRange(ui::TextField&, ui::Range, const std::string&) override;
  void textFieldDidBeginEditing(ui::TextField&) override;
  bool textFieldShouldReturn(ui::TextField&) override;
  bool shouldChangeTextInRange(ui::TextView&, ui::Range, const std::string&) override;
  void textViewDidBeginEditing(ui::TextView&) override;
  void textViewDidEndEditing(ui::TextView&) override { isTextView = false; }
  void actionSheet(CustomPickerV& picker, int clickedButtonAtIndex) override;

  std::shared_ptr<ui::TableView> addressTableView;
  std::vector<std::string> titleArray;
  std::shared_ptr<ui::TextField> nameField, telField, regionField;
  std::shared_ptr<ui::TextView> addressInfoField;
  HomePageModel::Regions regionArray;
  std::shared_ptr<CustomPickerV> pickerV;
  bool isTextView = false;
  bool isEditAddress = false;
  bool isHaveAddress = false;
  std::string addressInfo, nameStr, telStr;
  std::string provinceName, cityName;
  std::string provinceID, cityID, regionID;
  std::string regionName;
  std::shared_ptr<AddressSingleData> addressData;

 private:
  void closePickerWithoutChoice();
  std::shared_ptr<ui::TapGestureRecognizer> tap_;
  // The region row was tapped before the region tree was there: the picker opens when it comes,
  // unless the person has gone on to something else meanwhile.
  bool awaitingRegions_ = false;
  bool keyboardManagerWasOn_ = true;
};

}  // namespace mall

#pragma once
// "到货通知": for a product out of stock in the chosen district, the shopper leaves a name and a
// mobile number or an e-mail address, and the store is asked to tell that contact when the
// product is back in the current delivery region. No login is needed.
//
// Made by the product page with the product's id.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kit/BaseViewController.h"
#include "network/RIAWebRequestLib.h"
#include "ui/controls.h"
#include "ui/table_view.h"

namespace mall {

class HaveGoodsNoticeModel {
 public:
  // Checks the input in order (name; a contact; the mobile number; the e-mail address), showing
  // the first failure as a toast; then POSTs ApiBaseUrl + "100/item/inform/<productId>.json" with
  // the contact and the current region. The block runs once: false after a failed check (nothing
  // sent) or a failed request, true after success ("信息提交成功").
  static RIAWebRequestLib::Handle commitHaveGoodsNoticeInfo(const std::string& productId, const std::string& name,
                                                           const std::string& tel, const std::string& email,
                                                           std::function<void(bool success)> block);
};

// A form row: its title and its text field.
class HaveGoodsNoticeCell : public ui::TableViewCell {
 public:
  static constexpr const char* kReuseIdentifier = "HaveGoodsNoticeCell";
  HaveGoodsNoticeCell(ui::TableViewCellStyle style, std::string reuseIdentifier);
  std::shared_ptr<ui::Label> titleLabel;
  std::shared_ptr<ui::TextField> contentTextField;
};

class HaveGoodsNoticeViewController : public BaseViewController,
                                      public ui::TableViewDataSource,
                                      public ui::TableViewDelegate,
                                      public ui::TextFieldDelegate {
 public:
  std::string productId;
  std::shared_ptr<ui::TableView> table;
  std::vector<std::string> dataArray;  // the row titles
  std::string nameStr, phoneStr, emailStr;
  std::weak_ptr<ui::TextField> nameField, telField, emailField;  // remembered on their first change

  void setProductId(std::string id) { productId = std::move(id); }
  void viewDidLoad() override;
  // Reads the three fields and sends the notice; pops on success, keeps the input otherwise.
  void clickCommit();

  int numberOfRowsInSection(ui::TableView&, int) override { return static_cast<int>(dataArray.size()); }
  std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView&, ui::IndexPath) override;
  std::optional<double> heightForRowAtIndexPath(ui::TableView&, ui::IndexPath) override { return 44; }
  void didSelectRowAtIndexPath(ui::TableView& table, ui::IndexPath path) override;

  bool textFieldShouldBeginEditing(ui::TextField&) override { return true; }
  void textFieldDidEndEditing(ui::TextField& field) override { storeText(field, field.text()); }
  bool textFieldShouldReturn(ui::TextField& field) override;
  bool shouldChangeCharactersInRange(ui::TextField& field, ui::Range, const std::string&) override;

 private:
  void storeText(const ui::TextField& field, const std::string& text);
  std::shared_ptr<ui::View> footerView();
};

}  // namespace mall

#pragma once
// "修改密码": the old password, the new one and its confirmation, and "提交". The checks and the
// request are MemberModel's; a successful change pops the page.
#include <memory>
#include <string>
#include <vector>

#include "core/FieldTable.h"
#include "kit/BaseViewController.h"
#include "ui/controls.h"
#include "ui/table_view.h"

namespace mall {

class PsdChangeTableViewCell : public ui::TableViewCell {
 public:
  PsdChangeTableViewCell(ui::TableViewCellStyle style, std::string reuseIdentifier);
  std::shared_ptr<ui::Label> titleLabel;
  std::shared_ptr<ui::TextField> contentTextField;
};

// A record of the password fields the server knows; nothing builds requests from it.
struct PasswordRequestModel : Fielded {
  std::string token, oldPassword, password, userName;
  MALL_FIELDS(PasswordRequestModel, token, oldPassword, password, userName)
};

class PasswordChangeViewController : public BaseViewController,
                                     public ui::TableViewDataSource,
                                     public ui::TableViewDelegate,
                                     public ui::TextFieldDelegate {
 public:
  static constexpr const char* kPlaceholder = "6~20个数字、字母、下划线、区分大小写";

  void viewDidLoad() override;
  void clickCommit(ui::Control* sender);

  int numberOfRowsInSection(ui::TableView&, int) override { return static_cast<int>(dataArray.size()); }
  std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView&, ui::IndexPath) override;
  std::optional<double> heightForRowAtIndexPath(ui::TableView&, ui::IndexPath) override { return 44; }
  void didSelectRowAtIndexPath(ui::TableView& table, ui::IndexPath path) override {
    table.deselectRowAtIndexPath(path, false);
  }
  bool shouldChangeCharactersInRange(ui::TextField&, ui::Range, const std::string&) override;
  void textFieldDidEndEditing(ui::TextField& field) override { remember(field); }
  bool textFieldShouldReturn(ui::TextField& field) override;

  std::shared_ptr<ui::TableView> table;
  std::vector<std::string> dataArray;
  std::string oldPsd, latestPsd, confirmLatestPsd;
  std::shared_ptr<ui::TextField> oldPsdField, latestPsdField, confirmLatestPsdField;

 private:
  void remember(ui::TextField& field);
  std::string* textOf(long tag);
};

}  // namespace mall

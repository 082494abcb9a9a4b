#pragma once
// The phone binding ("绑定手机号"), pushed by the login page after a social-account login whose
// member has no mobile number; the member is already logged in. The page asks for a number and
// an SMS code, binds them on the store, writes the number into the stored member row and closes
// the login stack. "跳过" and back close it without binding.
#include <cstdint>
#include <memory>
#include <string>

#include "kit/BaseViewController.h"
#include "account/AccountViews.h"
#include "ui/table_view.h"

namespace mall {

// A form row: 0 the phone ("register_phone", "您的手机号"), 1 the code ("register_messCode",
// "短信验证码", hidden text). The binding page lays its form out in its header instead.
class BindingTableViewCell : public FormRowCell {
 public:
  explicit BindingTableViewCell(std::string reuseIdentifier = {});
  std::shared_ptr<ui::ImageView> titleImageView;
  std::shared_ptr<ui::TextField> titleField;
  void setInfo(std::int64_t row);
};

class BindingPhoneViewController : public BaseViewController,
                                   public ui::TableViewDataSource,
                                   public ui::TableViewDelegate {
 public:
  BindingPhoneViewController();

  std::shared_ptr<ui::TableView> tableView;
  std::shared_ptr<ui::TextField> inputPhoneTextField, codeTextField;
  std::shared_ptr<ui::Button> codeButton, bindingBtn;
  std::int32_t timerNum() const { return countdown_.timerNum; }
  const std::shared_ptr<fnd::Timer>& timer() const { return countdown_.timer; }

  // The form (0, 0, W, 200), built on first use.
  const std::shared_ptr<ui::View>& headTable();
  void viewDidLoad() override;

  // "获取验证码": checks the number ("请填写绑定的手机号码", "请输入正确的手机号码"), starts the
  // countdown and asks for a code; a refused request stops the countdown ("重新获取").
  void clickGetCode(ui::Button* sender);
  void timerScheduleMethod(std::int32_t left);
  // "绑定": binds the number; on success the stored member gets it and the login stack closes.
  void clickBinding(ui::Button* sender);
  // "跳过".
  void clickPass(ui::Button* sender);
  // Back: the login stack closes as after "跳过".
  void backAction(ui::Control* sender) override;

  int numberOfRowsInSection(ui::TableView&, int) override { return 0; }
  std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView&, ui::IndexPath) override { return nullptr; }
  void scrollViewWillBeginDragging(ui::ScrollView&) override;

 private:
  // Dismisses the navigation controller, then pops it to its root.
  void closeLoginStack();
  std::shared_ptr<ui::View> headTable_;
  SmsCountdown countdown_;
};

}  // namespace mall

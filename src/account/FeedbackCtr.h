#pragma once
// "意见反馈": the member's problem or suggestion (up to 500 characters) and a mobile number or
// e-mail address, posted to the store; the page closes 2 s after "提交成功！".
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "kit/BaseViewController.h"
#include "kit/TextInputs.h"
#include "network/BaseData.h"
#include "network/RIAWebRequestLib.h"
#include "ui/controls.h"
#include "ui/gesture.h"

namespace mall {

class FeedbackModel : public BaseData {
 public:
  // POST "member/feedback.json" with "contact" and "content"; the block gets the success once.
  static RIAWebRequestLib::Handle feedbackWithPhone(const std::string& contact, const std::string& content,
                                                    std::function<void(bool success)> block);
};

class FeedbackCtr : public BaseViewController, public ui::TextFieldDelegate, public ui::TextViewDelegate {
 public:
  // The first failing check of the cleaned content and contact, as its toast text.
  static std::optional<std::string> feedbackProblem(const std::string& content, const std::string& contact);

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  bool infoValidate();
  void submit();
  void hideKeyboard();
  void backMethod();

  void textFieldDidBeginEditing(ui::TextField&) override;
  bool textFieldShouldReturn(ui::TextField&) override { return true; }
  void textViewDidBeginEditing(ui::TextView&) override;

  std::shared_ptr<TextViewWithLimitText> customTextView;
  std::shared_ptr<ui::TextField> textField;
  std::shared_ptr<ui::Button> but_submit;
  std::string feedbackContent, feedbackPhone;
  float viewHeight = 0;

 private:
  void moveViewTo(double y);
  std::shared_ptr<ui::TapGestureRecognizer> tap_;
  bool keyboardManagerWasOn_ = true;
};

}  // namespace mall

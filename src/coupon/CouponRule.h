#pragma once
// The rules pop-up: a dimmed cover over the whole window with a white card holding a title, a
// text and "我知道了", which closes it. Type 0 shows the coupon rules, type 1 the gift-card
// rules, type 2 ("增值税发票") a text its caller gives.
#include <functional>
#include <memory>
#include <string>

#include "ui/controls.h"
#include "ui/view_controller.h"

namespace mall {

class CouponRule : public ui::View {
 public:
  static constexpr const char* kCloseTitle = "我知道了";

  // Types 0 and 1.
  CouponRule(ui::Rect frame, int type);
  // Type 2, with the caller's text.
  CouponRule(ui::Rect frame, int type, std::string contentStr);

  // A pop-up of the screen's size over everything in the key window.
  static std::shared_ptr<CouponRule> showInKeyWindow(int type, std::string contentStr = {});

  // The title and text of a type (type 2 takes its text from the caller).
  static const char* titleFor(int type);
  static const std::string& rulesText(int type);

  void yesBtnClick();

  std::shared_ptr<ui::View> containerView;
  std::shared_ptr<ui::Label> couponRuleTitle, couponRuleContent;
  std::shared_ptr<ui::Button> yesBtn;
  std::string contentStr;
  // The line spacing of the text's paragraph style.
  double contentLineSpacing = 0;

 private:
  void build(int type);
  void setupUI(int type);
  void configConstraint();
};

// The coupon pages' bar: a "返回" button on the left and the grey "使用规则" on the right.
void addCouponBarButtons(ui::ViewController& page, std::function<void()> back, std::function<void()> rules);
// The coupon pages' back action: no spinner left, and a pop unless the page is its stack's only one.
void leaveCouponPage(ui::ViewController& page);

}  // namespace mall

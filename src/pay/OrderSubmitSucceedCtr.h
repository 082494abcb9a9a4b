#pragma once
// "订单信息": the page after an order was submitted that needs no online payment (cash on delivery
// or nothing to pay): the order's number and amount and "查看订单", which opens the order list.
#include <functional>
#include <memory>

#include "foundation/value.h"
#include "kit/BaseViewController.h"
#include "kit/TextInputs.h"
#include "ui/controls.h"

namespace mall {

class OrderSubmitSucceedView : public ui::View {
 public:
  using ActionBlock = std::function<void(bool payNow)>;
  // Laid out in `frame` (the page's width and usable height) from the submit reply's data
  // ("orderSn", "orderAmount").
  OrderSubmitSucceedView(ui::Rect frame, const fnd::Value& par, ActionBlock actionBlock);
  // The target of but_action: the block with false.
  void checkAction();

  std::shared_ptr<ui::ImageView> img_successSign;
  std::shared_ptr<ui::Label> lab_successTitle, lab_greeting, lab_notice, lab_orderCode, lab_orderCash;
  std::shared_ptr<DetailTextView> lab_mess;
  std::shared_ptr<ui::Button> but_action;
  ActionBlock actionBlock;
};

class OrderSubmitSucceedCtr : public BaseViewController {
 public:
  fnd::Value succeedPar;  // the submit reply's "data"
  std::shared_ptr<OrderSubmitSucceedView> successView;

  void viewDidLoad() override;
  void loadUI();
  // Pushes the order list (OrderListRoute).
  void actionWithPayNow(bool payNow);
  // Pushes a new pay-success page.
  void notice();
  // Pops to the page two below this one (where the checkout was opened); to the root when the
  // stack is shorter.
  void backAction(ui::Control* sender) override;
};

}  // namespace mall

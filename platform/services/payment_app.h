#pragma once
// The outside payment apps' own screen, as the app sees it while a payment is under way: the
// paying app's name, the amount and what is bought, with "付款" and "取消". It covers the whole
// window until the payment is answered (by a tap here, or by a test through the client). The
// screen only reports the shopper's choice; the client that showed it decides the result.
#include <functional>
#include <memory>
#include <string>

#include "ui/controls.h"
#include "ui/view_controller.h"

namespace sdk {

class PaymentAppViewController : public ui::ViewController {
 public:
  // `choice` is told true for "付款", false for "取消"; the first tap counts, later ones do nothing.
  PaymentAppViewController(std::string appName, std::string amount, std::string subject,
                           std::function<void(bool pay)> choice);
  void viewDidLoad() override;

  // Shows `screen` over whatever the key window shows; nothing without a key window.
  static void show(const std::shared_ptr<PaymentAppViewController>& screen);
  // Takes the screen away at once (no animation), if it is shown.
  void close();

 private:
  std::string appName_, amount_, subject_;
  std::function<void(bool)> choice_;
  std::shared_ptr<ui::Label> state_;
  bool chosen_ = false;
};

}  // namespace sdk

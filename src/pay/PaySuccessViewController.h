#pragma once
// "支付结果": shown after a payment succeeded. Its back button leaves the whole purchase road: the
// stack it was pushed on goes back to its root and the Home tab shows.
#include <memory>

#include "kit/BaseViewController.h"
#include "ui/controls.h"

namespace mall {

class PaySuccessViewController : public BaseViewController {
 public:
  void viewDidLoad() override;
  // Builds the picture and the two texts (once, from viewDidLoad).
  void loadUI();
  // Pops to the root without animation, then selects the Home tab of the tab root.
  void backAction(ui::Control* sender) override;

  std::shared_ptr<ui::ImageView> imageView;
  std::shared_ptr<ui::Label> titleLabel, messageLabel;
};

// Pushes a new pay-success page, animated, on the navigation controller of `from`.
void pushPaySuccessPage(ui::ViewController& from);

}  // namespace mall

#pragma once
// The Cart tab's root screen, as far as the tab root needs it: while nobody is logged in it pushes
// the login page onto its own stack whenever it is shown (and tells the application delegate,
// flagLoginVC); every change of the local cart table and every submitted order recounts the cart
// badge; a login shows the cart count the login reply carried.
#include <memory>

#include "kit/BaseViewController.h"

namespace mall {

// Posted when an order was submitted.
inline constexpr const char* kSubmitGoodsSucceed = "submitGoodsSucceed";

class ShoppingCartViewController : public BaseViewController {
 public:
  void viewDidLoad() override;
  void viewDidAppear(bool animated) override;
  // Reloads the cart from the local rows and recounts the badge.
  void productCartChange();

 private:
  std::weak_ptr<ui::ViewController> login_;  // the login page this screen pushed
};

// Registers the Cart screens by class name ("ShoppingCartViewController").
void registerCartScreens();

}  // namespace mall

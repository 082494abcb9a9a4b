#pragma once
// The T码 page (storyboard "GiftCardAndHStoryboard", identifier "MyTYardController"): the shopper
// types a T码, the store's discount code, for the order being confirmed; the store checks it
// against the order's goods. An accepted code is posted as "TMarNotification" (userInfo
// "couponCode" and "couponValue", std::string, as the store wrote them) with the order page as
// its object, and the page goes back. A refusal shows the store's message and keeps the code for
// another try. Once the person went back from the page, the check's answer does nothing: a code
// they walked away from is not applied, nor its refusal shown over the order page.
//
// Opened by TCodeRoute with the order's goods and the order page.
#include <memory>
#include <string>

#include "foundation/value.h"
#include "giftcard/GiftCardModel.h"
#include "kit/BaseViewController.h"
#include "ui/controls.h"

namespace mall {

class MyTYardController : public BaseViewController, public ui::TextFieldDelegate {
 public:
  static constexpr const char* kStoryboard = "GiftCardAndHStoryboard";
  static constexpr const char* kIdentifier = "MyTYardController";
  static constexpr const char* kEmptyCodeText = "请填写T码";

  // The order: "productIds", "numbers", "regionId".
  fnd::Value diction = fnd::Value::object();
  void setDiction(fnd::Value order) { diction = std::move(order); }
  // The order page that hears the accepted code.
  std::weak_ptr<ui::ViewController> orderPage;

  // Outlets of the scene.
  std::shared_ptr<ui::TextField> textField;
  std::shared_ptr<ui::Button> submitBut;
  // The code the store accepted last.
  std::shared_ptr<TYardModel> tYard;

  void viewDidLoad() override;
  // The submit button: the typed code, exactly as typed, with the order to the store.
  void SubmitTMa();
  void fingerTapped();
};

// The scene of the storyboard and the page by class name.
void registerTYardScreens();

}  // namespace mall

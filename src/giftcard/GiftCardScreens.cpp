/*
 * Registers the gift-card pages in one call, so that a route or a class name is enough to open
 * them. The card list is made anew each time GiftCardRoute is asked for, the detail page goes by
 * its class-name text, and the checkout, new-card and password-reset pages add themselves through
 * their own functions.
 */
#include "giftcard/GiftCardScreens.h"

#include "giftcard/GiftCardBindingController.h"
#include "giftcard/GiftCardController.h"
#include "giftcard/GiftCardDetailsController.h"
#include "giftcard/EmployNewCardController.h"
#include "giftcard/ForgetPasswordController.h"
#include "giftcard/MyGiftCardController.h"
#include "kit/ScreenRegistry.h"
#include "kit/routes/GiftCardRoute.h"
#include "kit/Router.h"

namespace mall {

void registerGiftCardScreens() {
  registerGiftCardListHeadNib();
  registerGiftCardStoryboard();
  Router::implement<GiftCardRoute>(
      [](const GiftCardRoute&) -> std::shared_ptr<ui::ViewController> { return ui::make<GiftCardController>(); });
  ScreenRegistry::registerScreen<GiftCardDetailsController>("GiftCardDetailsController");
  registerGiftCardCheckoutScreens();
  registerEmployNewCardScene();
  registerForgetPasswordScene();
}

}  // namespace mall

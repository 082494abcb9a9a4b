#include "giftcard/GiftCardScreens.h"

#include "giftcard/GiftCardBindingController.h"
#include "giftcard/GiftCardController.h"
#include "giftcard/GiftCardDetailsController.h"
#include "giftcard/EmployNewCardController.h"
#include "giftcard/ForgetPasswordController.h"
#include "giftcard/MyGiftCardController.h"
#include "kit/ScreenRegistry.h"

namespace mall {

void registerGiftCardScreens() {
  registerGiftCardListHeadNib();
  registerGiftCardStoryboard();
  ScreenRegistry::registerScreen<GiftCardController>("GiftCardController");
  ScreenRegistry::registerScreen<GiftCardDetailsController>("GiftCardDetailsController");
  registerGiftCardCheckoutScreens();
  registerEmployNewCardScene();
  registerForgetPasswordScene();
}

}  // namespace mall

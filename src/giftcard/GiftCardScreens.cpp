#include "giftcard/GiftCardScreens.h"

#include "giftcard/GiftCardBindingController.h"
#include "giftcard/GiftCardController.h"
#include "giftcard/GiftCardDetailsController.h"
#include "kit/ScreenRegistry.h"

namespace mall {

void registerGiftCardScreens() {
  registerGiftCardListHeadNib();
  registerGiftCardStoryboard();
  ScreenRegistry::registerScreen<GiftCardController>("GiftCardController");
  ScreenRegistry::registerScreen<GiftCardDetailsController>("GiftCardDetailsController");
}

}  // namespace mall

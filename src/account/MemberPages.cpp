#include "account/MemberPages.h"

#include "account/CollectProductsViewController.h"
#include "account/FeedbackCtr.h"
#include "account/PasswordChangeViewController.h"
#include "account/PersonalChangeViewController.h"
#include "kit/ScreenRegistry.h"

namespace mall {

void registerMemberPageScreens() {
  ScreenRegistry::registerScreen<PasswordChangeViewController>("PasswordChangeViewController");
  ScreenRegistry::registerScreen<FeedbackCtr>("FeedbackCtr");
  ScreenRegistry::registerScreen<PersonalChangeViewController>("PersonalChangeViewController");
  ScreenRegistry::registerScreen<CollectProductsViewController>("CollectProductsViewController");
}

}  // namespace mall

#pragma once
// The Mine tab's root screen, as far as the tab root needs it: a login shows the cart count the
// login reply carried on the cart badge.
#include "kit/BaseViewController.h"

namespace mall {

class MemberCenterViewController : public BaseViewController {
 public:
  void viewDidLoad() override;
};

}  // namespace mall

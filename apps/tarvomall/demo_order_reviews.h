#pragma once
// Until the order list opens them: the sample member's orders, each with "评价" (the review
// composer), "追评" (the follow-up to its review) and "物流" (the logistics page).
#include <memory>

#include "ui/view_controller.h"

namespace tarvomall {

std::shared_ptr<ui::ViewController> makeOrderReviewsDemoList();

}  // namespace tarvomall

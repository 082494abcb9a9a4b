#pragma once
// A product's reviews and the arrival notice, until the product page opens them: a menu whose
// rows open the reviews page of a sample product and the arrival notice of one out of stock in
// the current district.

#include <memory>

#include "ui/view_controller.h"

namespace tarvomall {

std::shared_ptr<ui::ViewController> makeReviewsDemoList();

}  // namespace tarvomall

#pragma once
// The WeChat payment awaiting the WeChat app's answer, and the page that started it. The
// application delegate posts kGotoSuccessPage after a paid WeChat response and kGotoFaildPage after
// any other; only the page holding the pending payment acts on them, and only once.
#include <functional>

#include "ui/view_controller.h"

namespace mall {

// Posted (no object, no user information) on a WeChat payment response: error code 0, and any other.
inline constexpr const char* kGotoSuccessPage = "gotoSuccessPage";
inline constexpr const char* kGotoFaildPage = "gotoFaildPage";

class WeChatPayment {
 public:
  // `page` has handed a payment to the WeChat app (taking over from any page before it).
  static void start(ui::ViewController& page);
  static bool isPendingFor(const ui::ViewController& page);
  // Observes both notifications for `page` while it lives: a success for its pending payment ends
  // the payment and runs `paid`; a failure ends it.
  static void observe(ui::ViewController& page, std::function<void()> paid);
};

}  // namespace mall

#pragma once
// What the account pages take from the app's screen base until that base is shared by the
// shell: content below the navigation bar, a white bar, the "返回" back button on a pushed page,
// the usable height and the bold bar title.
#include <string>

#include "ui/controls.h"
#include "ui/view_controller.h"

namespace mall {

class AccountPage : public ui::ViewController {
 public:
  // Content below the bar, the back button when the page is not the first of its stack, a white
  // bar, viewH. A subclass runs this first.
  void viewDidLoad() override;
  // The back button's action: removes the shared spinner and pops the page when the stack holds
  // more than one page.
  virtual void backAction(ui::Control* sender);
  // A bold 17 title label, colour "2e3033", sized to the text, as the bar's title view.
  void setNavigationBarTitle(const std::string& title);

  float viewH = 0;  // the screen height less the status and navigation bars
};

}  // namespace mall

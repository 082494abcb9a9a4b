#pragma once
// The part of the app's screen base that the address pages use, until the shared screen base
// takes their place: the page starts below the navigation bar, the bar is white, a back button
// shows when the page is not the first of its stack, the title is a label, and viewH is the
// usable height.
#include <memory>
#include <string>

#include "ui/controls.h"
#include "ui/view_controller.h"

namespace mall {

class AddressScreenBase : public ui::ViewController {
 public:
  AddressScreenBase();
  void viewDidLoad() override;

  // A centred label in the bold system font of 17, colour "2e3033", as the bar's title.
  void setNavigationBarTitle(const std::string& title);
  // Removes the shared spinner and pops this page when the stack holds more than one.
  virtual void backAction();

  // The screen height less the bars (64).
  double viewH = 0;
};

}  // namespace mall

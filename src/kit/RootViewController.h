#pragma once
// The base of the first-launch intro pages: the patterned background of the bundle image "bg".
#include "ui/view_controller.h"

namespace mall {

class RootViewController : public ui::ViewController {
 public:
  void viewDidLoad() override;
  // Pops the top screen (no recogniser is bound to it).
  void handleSwipeGesture();
};

}  // namespace mall

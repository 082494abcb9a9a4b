#pragma once
// The terminal shell: shows the rendered key window after every step and runs commands
//   tap N          taps element [N] of the screen shown
//   type N TEXT    types TEXT into element [N] (a field or text view)
//   back           the back button of the showing navigation bar
//   tab N          a tap on tab N (1 is the first)
//   scroll N DY    scrolls the scroll view holding element [N] (0: the first one) by DY points
//   alert N|TITLE  presses button N (1 is the first) or the button titled TITLE of the top alert
//   wait S         lets S seconds pass on the real clock, running what falls due
//   screen         shows the screen again
//   expect TEXT    fails unless TEXT is on the screen (scripts)
//   quit
// Blank lines and lines starting with # are skipped.

#include <iosfwd>
#include <string>

#include "ui/render.h"

namespace tarvomall {

class Shell {
 public:
  enum class Result { Ok, Failed, Quit };

  explicit Shell(std::ostream& out) : out_(out) {}
  // Runs commands until quit or the end of the input. A script (not interactive) stops at the
  // first failed command. Returns the exit code: 0, or 1 after a failure in a script.
  int run(std::istream& in, bool interactive);
  Result execute(const std::string& line);
  void showScreen();

 private:
  Result fail(const std::string& message);
  std::shared_ptr<ui::View> element(const std::string& number);
  std::ostream& out_;
  ui::RenderedScreen shown_;
};

}  // namespace tarvomall

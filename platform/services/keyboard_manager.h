#pragma once
// Stand-in for the app-wide keyboard manager (it moves screens out of the keyboard's way): only
// its switch, which screens turn off and on. Main thread only.

namespace sdk {

class KeyboardManager {
 public:
  static KeyboardManager& sharedManager();
  bool enable = true;

 private:
  KeyboardManager() = default;
};

}  // namespace sdk

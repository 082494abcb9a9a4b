#pragma once
// The login page.
namespace mall {

struct LoginRoute {
  bool hiddenBack = false;  // no back button: the page stands in for the screen under it (the cart)
};

}  // namespace mall

#pragma once
// How the request paths show a server's message or a network failure to the shopper. The network
// layer only reports the text; the layer that owns the toasts installs the presenter. Without one,
// the message goes to the log.
#include <functional>
#include <string_view>

namespace mall {

class MessagePresenter {
 public:
  using Present = std::function<void(std::string_view message)>;
  // Replaces the presenter (an empty one restores the log).
  static void install(Present present);
  static void show(std::string_view message);
};

}  // namespace mall

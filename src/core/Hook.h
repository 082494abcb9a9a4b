#pragma once
// A function a higher layer installs so that a lower one can reach it (a toast, the chat, the
// cart badge). Installing and calling are safe from any thread; the function runs unlocked.
#include <functional>
#include <mutex>
#include <utility>

namespace mall {

template <class Signature>
class Hook {
 public:
  // Replaces the installed function (an empty one uninstalls it).
  void install(std::function<Signature> f) {
    std::lock_guard lock(mu_);
    f_ = std::move(f);
  }
  // The installed function, empty when none.
  std::function<Signature> get() const {
    std::lock_guard lock(mu_);
    return f_;
  }

 private:
  mutable std::mutex mu_;
  std::function<Signature> f_;
};

}  // namespace mall

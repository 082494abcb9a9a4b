#pragma once
// The screens of outside components (the image picker, the image cropper) shown over a screen of
// the app: each kind keeps the ones showing, and every present and dismiss goes into one log in
// order, for tests and the terminal. Transitions complete at once: a dismissal's completion runs
// before the call returns. Main thread only.

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/view.h"

namespace sdk {

struct PresentationEvent {
  std::string component;   // "picker", "cropper"
  bool presenting = true;  // false: taken away
  bool animated = false;
  bool operator==(const PresentationEvent&) const = default;
};

// Every present and dismiss so far, oldest first.
const std::vector<PresentationEvent>& presentationLog();
void logPresentation(PresentationEvent event);
void clearPresentationLog();

// The controllers of one component showing now, oldest first.
template <class T>
class Presentations {
 public:
  struct Entry {
    std::weak_ptr<ui::ViewControllerBase> presenter;
    std::shared_ptr<T> controller;
    bool animated = false;
  };

  explicit Presentations(std::string component) : component_(std::move(component)) {}

  void present(ui::ViewControllerBase& presenter, std::shared_ptr<T> controller, bool animated) {
    std::weak_ptr<ui::ViewControllerBase> weak =
        std::static_pointer_cast<ui::ViewControllerBase>(presenter.shared_from_this());
    entries_.push_back({weak, std::move(controller), animated});
    logPresentation({component_, true, animated});
  }
  // Takes `controller` off the screen (nothing when it is not showing), then runs the completion.
  void dismiss(const T* controller, bool animated, const std::function<void()>& completion) {
    auto it = std::find_if(entries_.begin(), entries_.end(),
                           [&](const Entry& e) { return e.controller.get() == controller; });
    std::shared_ptr<T> keep;  // the list may hold the last reference to the caller
    if (it != entries_.end()) {
      keep = it->controller;
      entries_.erase(it);
      logPresentation({component_, false, animated});
    }
    if (completion) completion();
  }
  const std::vector<Entry>& entries() const { return entries_; }
  void clear() { entries_.clear(); }

 private:
  std::string component_;
  std::vector<Entry> entries_;
};

}  // namespace sdk

#pragma once
// The responder chain: views, their controllers, windows and the application all answer
// nextResponder(); touches not handled by a view go up the chain. The application tracks one
// first responder (the control holding the keyboard).

#include <memory>
#include <vector>

#include "ui/geometry.h"

namespace ui {

class View;

struct Touch {
  Point windowLocation;  // where the finger is, in window coordinates
  Point previousWindowLocation;
  int tapCount = 1;
  std::weak_ptr<View> view;  // the view hit when the touch began
  double timestamp = 0;
  // The location in `v`'s coordinates (window coordinates for nullptr).
  Point locationInView(const View* v) const;
  Point previousLocationInView(const View* v) const;
};
using Touches = std::vector<Touch>;

class Responder : public std::enable_shared_from_this<Responder> {
 public:
  virtual ~Responder();

  // The next object up the chain (not owned), or nullptr at the end.
  virtual Responder* nextResponder() const { return nullptr; }
  virtual bool isViewController() const { return false; }

  virtual bool canBecomeFirstResponder() const { return false; }
  // Becomes the application's first responder (the current one is asked to resign first).
  virtual bool becomeFirstResponder();
  virtual bool resignFirstResponder();
  virtual bool canResignFirstResponder() const { return true; }
  bool isFirstResponder() const;

  // Touch handling; the defaults pass the touches up the chain.
  virtual void touchesBegan(const Touches& touches);
  virtual void touchesMoved(const Touches& touches);
  virtual void touchesEnded(const Touches& touches);
  virtual void touchesCancelled(const Touches& touches);

  // The first object up the chain (this one included) of type T, or nullptr.
  template <class T>
  T* findResponder() {
    for (Responder* r = this; r; r = r->nextResponder())
      if (auto* t = dynamic_cast<T*>(r)) return t;
    return nullptr;
  }

 protected:
  // Called when this object stops being the first responder by any road.
  virtual void didResignFirstResponder() {}
};

}  // namespace ui

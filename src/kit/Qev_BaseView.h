#pragma once
// The base of the app's own custom views. Such a view gets its field defaults when it is made
// (its constructor runs its own initView) and builds its subviews from its fields in drawView,
// which the view itself or its user calls once the fields are set.

#include "ui/view.h"

namespace mall {

class Qev_BaseView : public ui::View {
 public:
  explicit Qev_BaseView(ui::Rect frame = {}) : ui::View(frame) {}
  // Field defaults (nothing here).
  virtual void initView() {}
  // Builds the subviews (nothing here).
  virtual void drawView() {}
};

}  // namespace mall

#pragma once
// Views built on Qev_BaseView: the empty-state picture with its text, and a button with a caption
// under it.
#include <memory>
#include <optional>
#include <string>

#include "kit/Qev_BaseView.h"
#include "ui/controls.h"
#include "ui/font.h"

namespace mall {

// A picture, horizontally centred, with a centred text wrapping under it; placed behind lists
// that have nothing to show. Set the fields, then call drawView once (every call adds a further
// picture and text).
class Qev_backgroundAlertImageView : public Qev_BaseView {
 public:
  explicit Qev_backgroundAlertImageView(ui::Rect frame = {}) : Qev_BaseView(frame) {
    Qev_backgroundAlertImageView::initView();
  }

  float imageWidth = 0, imageHeight = 0;  // 0 in either: the named image's size, else half the screen's width
  float imageTopSpace = 0;                // the picture's distance from the view's top
  float labelLeftSpace = 0;               // left and right margin of the text
  float labelTopSpace = 0;                // the text's distance from the picture's bottom
  std::optional<std::string> imageName;
  std::string labelText;
  ui::Font labelFont;
  std::shared_ptr<ui::ImageView> imageView;
  std::shared_ptr<ui::Label> label;

  // The empty text in the system font of 14.
  void initView() override;
  void drawView() override;
};

// A 50 × 50 button centred 30 points below the top and a caption at y 60, 20 high.
class UnitView : public ui::View {
 public:
  explicit UnitView(ui::Rect frame = {}) : ui::View(frame) { setUI(); }

  std::shared_ptr<ui::Button> btn;
  std::shared_ptr<ui::Label> title;

  void setUI();
  // The button's action: nothing.
  void btnAction(ui::Control&) {}
};

}  // namespace mall

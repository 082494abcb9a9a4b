#pragma once
// The toast box: a black rounded box at 80 % opacity (corner radius 8) with the text in white
// bold 14-point type, word-wrapped and centred within messageRect, and an optional image above
// it. The view itself has a clear background; drawRect() paints the rounded box, and the text and
// image are a label in messageRect and an image view in imageRect, so the rendered screen shows
// the toast. adjust() sizes the box for its text and image.
#include <memory>
#include <optional>
#include <string>

#include "ui/color.h"
#include "ui/controls.h"
#include "ui/font.h"
#include "ui/image.h"
#include "ui/image_context.h"
#include "ui/view.h"

namespace mall {

class WSAlertView : public ui::View {
 public:
  static constexpr double kCornerRadius = 8;
  static constexpr double kMaxTextWidth = 160;
  static constexpr double kMaxTextHeight = 200;

  // 100 × 100 at the origin, messageRect the bounds inset by 10, clear background.
  WSAlertView();

  static ui::Font textFont() { return ui::Font::boldSystemFont(14); }
  static ui::Color fillColor() { return ui::Color::white(0, 0.8); }

  void setMessageText(std::string text);
  void setImage(std::shared_ptr<ui::Image> image);
  const std::string& text() const { return text_; }
  const std::shared_ptr<ui::Image>& image() const { return image_; }
  const ui::Rect& messageRect() const { return messageRect_; }
  // The image's frame in the box: its own size, centred, 15 points below the top.
  std::optional<ui::Rect> imageRect() const;

  // Paints the box into `context`: `rect` filled with a rounded rectangle of kCornerRadius in
  // fillColor().
  void drawRect(ui::ImageContext& context, ui::Rect rect) const;

  // Sizes the box: the text measured within 160 × 200; width text + 40, height text + 30 and
  // the image's height + 7 when there is one.
  void adjust();

  std::string_view kindName() const override { return "Toast"; }

 private:
  ui::Rect messageRect_;
  std::shared_ptr<ui::Label> label_;
  std::shared_ptr<ui::ImageView> imageView_;
  std::string text_;
  std::shared_ptr<ui::Image> image_;
};

}  // namespace mall

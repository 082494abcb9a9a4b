/*
 * Builds two small views from frames worked out once, with no later layout. The empty-state view
 * takes its measures from the screen and its fields when drawView runs, placing the picture first
 * because the text hangs from its bottom edge. UnitView builds itself in its constructor and
 * centres its button by the width it has then, so its frame must be given at construction.
 */
#include "kit/BaseViews.h"

#include <limits>

#include "kit/Tools.h"
#include "ui/application.h"

namespace mall {

void Qev_backgroundAlertImageView::initView() {
  labelText.clear();
  labelFont = ui::Font::systemFont(14);
}

void Qev_backgroundAlertImageView::drawView() {
  const double screenWidth = ui::Screen::main().bounds().width();
  // One 0 replaces both measures: a width of 100 with a height of 0 loses the 100. The result
  // stays in the fields, so a later call keeps it even under another imageName.
  if (imageWidth == 0 || imageHeight == 0) {
    if (imageName) {
      const ui::Size size = ui::Image::named(*imageName)->size();
      imageWidth = static_cast<float>(size.width);
      imageHeight = static_cast<float>(size.height);
    } else {
      imageWidth = imageHeight = static_cast<float>(screenWidth / 2);
    }
  }
  imageView = ui::make<ui::ImageView>(ui::Rect((screenWidth - imageWidth) / 2, imageTopSpace, imageWidth, imageHeight));
  if (imageName) imageView->setImageNamed(*imageName);
  else imageView->setBackgroundColor(ui::Color::lightGrayColor());
  addSubview(imageView);

  const double textWidth = screenWidth - 2.0 * labelLeftSpace;
  // The width is fixed and the height left open, so the result is the height of the wrapped text.
  const double textHeight =
      Tools::sizeForText(labelText, labelFont, {textWidth, std::numeric_limits<double>::max()}).height();
  label =
      Tools::labelWithFrame(ui::Rect(labelLeftSpace, imageView->frame().maxY() + labelTopSpace, textWidth, textHeight),
                            labelText, ui::Color::blackColor(), ui::TextAlignment::Center, labelFont);
  // 0 lifts the limit on lines; otherwise the label would show one line in a frame measured for
  // several.
  label->setNumberOfLines(0);
  label->setLineBreakMode(ui::LineBreakMode::WordWrapping);
  addSubview(label);
}

void UnitView::setUI() {
  btn = ui::make<ui::Button>(ui::ButtonType::System, ui::Rect(0, 0, 50, 50));
  btn->setBackgroundColor(ui::Color::clearColor());
  // The button spans y 5 to 55, which leaves 5 points above the caption.
  btn->setCenter({width() / 2, 30});
  btn->addTarget(
      this, [this](ui::Control& sender) { btnAction(sender); }, ui::ControlEvent::TouchUpInside);
  addSubview(btn);
  title = ui::make<ui::Label>(ui::Rect(0, 60, width(), 20));
  title->setFont(ui::Font::systemFont(13));
  title->setTextAlignment(ui::TextAlignment::Center);
  addSubview(title);
}

}  // namespace mall

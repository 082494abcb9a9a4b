/*
 * Fits a message box to its content each time that content changes. The two setters store their
 * value and then run the same measuring pass, so text and image may be given in either order and
 * the last call leaves the box right for both. The pass sets the bounds first, because the image
 * frame is worked out from them.
 */
#include "kit/WSAlertView.h"

#include "kit/ViewQMCategory.h"
#include "ui/text_metrics.h"

namespace mall {

WSAlertView::WSAlertView() : ui::View(ui::Rect(0, 0, 100, 100)) {
  messageRect_ = bounds().insetBy(10, 10);
  setBackgroundColor(ui::Color::clearColor());
  setOpaque(false);
  label_ = ui::make<ui::Label>(messageRect_);
  label_->setFont(textFont());
  label_->setTextColor(ui::Color::whiteColor());
  label_->setTextAlignment(ui::TextAlignment::Center);
  label_->setNumberOfLines(0);
  label_->setLineBreakMode(ui::LineBreakMode::WordWrapping);
  label_->setBackgroundColor(ui::Color::clearColor());
  addSubview(label_);
  imageView_ = ui::make<ui::ImageView>();
  imageView_->setHidden(true);
  addSubview(imageView_);
}

void WSAlertView::setMessageText(std::string text) {
  text_ = std::move(text);
  adjust();
}

void WSAlertView::setImage(std::shared_ptr<ui::Image> image) {
  image_ = std::move(image);
  adjust();
}

std::optional<ui::Rect> WSAlertView::imageRect() const {
  if (!image_) return std::nullopt;
  ui::Size size = image_->size();
  return ui::Rect((bounds().width() - size.width) / 2, 15, size.width, size.height);
}

void WSAlertView::drawRect(ui::ImageContext& context, ui::Rect rect) const {
  drawRoundRectangleInRect(context, rect, kCornerRadius, fillColor());
}

void WSAlertView::adjust() {
  ui::Rect text = ui::boundingRect(text_, {kMaxTextWidth, kMaxTextHeight}, ui::DrawingOptions::UsesLineFragmentOrigin,
                                   textFont(), ui::LineBreakMode::WordWrapping);
  const double textWidth = text.width();
  const double textHeight = text.height();
  // The 7 is the gap between image and text. With text 17 high and an image 30 high the allowance
  // is 37: the box is 84 high, the image spans 15 to 45 and the label starts at 52.
  const float imageAllowance = image_ ? static_cast<float>(image_->size().height + 7) : 0.0f;
  setBounds(ui::Rect(0, 0, textWidth + 40, textHeight + 15 + 15 + imageAllowance));
  messageRect_ = ui::Rect(20, imageAllowance + 15, textWidth, textHeight + 5);
  label_->setText(text_);
  label_->setFrame(messageRect_);
  imageView_->setImage(image_);
  imageView_->setHidden(!image_);
  // imageRect() centres within the current bounds, so this has to come after setBounds().
  if (auto frame = imageRect()) imageView_->setFrame(*frame);
  setNeedsLayout();
  setNeedsDisplay();
}

}  // namespace mall

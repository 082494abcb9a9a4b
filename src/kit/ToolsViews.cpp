// Tools: view factories, layer styling, text measuring and picture sizing.
#include "kit/Tools.h"

#include <algorithm>

#include "ui/alert.h"
#include "ui/application.h"
#include "ui/bar_item.h"

namespace mall {

namespace {
// Size of system font for labels given no other font and for the titles of customNavButton.
constexpr double kDefaultFontSize = 16;
// Longest side a picture may have before fitSmallImage scales it down.
constexpr double kSmallImageSide = 320;
}  // namespace

// A missing title shows as the literal "aLabel", so a caller who wants a blank label must pass an
// empty string rather than nothing.
std::shared_ptr<ui::Label> Tools::labelWithFrame(const ui::Rect& frame, const std::optional<std::string>& title,
                                                 const std::optional<ui::Color>& titleColor) {
  auto label = ui::make<ui::Label>(frame);
  label->setText(title.value_or("aLabel"));
  label->setTextColor(titleColor.value_or(ui::Color::blackColor()));
  label->setFont(ui::Font::systemFont(kDefaultFontSize));
  return label;
}

std::shared_ptr<ui::Label> Tools::labelWithFrame(const ui::Rect& frame, const std::optional<std::string>& title,
                                                 const std::optional<ui::Color>& titleColor,
                                                 ui::TextAlignment alignment, const std::optional<ui::Font>& font) {
  // The shorter overload supplies the title and colour defaults; the font it sets is replaced
  // below.
  auto label = labelWithFrame(frame, title, titleColor);
  label->setTextAlignment(alignment);
  label->setBackgroundColor(ui::Color::clearColor());
  label->setFont(font.value_or(ui::Font::systemFont(kDefaultFontSize)));
  label->setLineBreakMode(ui::LineBreakMode::TruncatingTail);
  return label;
}

// As with labels, a missing title becomes visible text, here "aButton", and a missing colour
// becomes black.
std::shared_ptr<ui::Button> Tools::buttonWithFrame(const ui::Rect& frame, const std::optional<std::string>& title,
                                                   const std::optional<ui::Color>& titleColor) {
  auto button = ui::make<ui::Button>(ui::ButtonType::Custom, frame);
  button->setTitle(title.value_or("aButton"), ui::ControlState::Normal);
  button->setTitleColor(titleColor.value_or(ui::Color::blackColor()), ui::ControlState::Normal);
  return button;
}

std::shared_ptr<ui::Button> Tools::buttonWithFrame(const ui::Rect& frame, const std::optional<std::string>& title,
                                                   const std::optional<ui::Color>& titleColor,
                                                   const std::optional<std::string>& norImage,
                                                   const std::optional<std::string>& hiImage) {
  auto button = buttonWithFrame(frame, title, titleColor);
  // The two pictures are independent: a missing name skips the setter, leaving that state as the
  // button was created.
  if (norImage) button->setImage(ui::Image::named(*norImage), ui::ControlState::Normal);
  if (hiImage) button->setImage(ui::Image::named(*hiImage), ui::ControlState::Highlighted);
  return button;
}

void Tools::setView(ui::View& view, double radius, double borderWidth, const ui::Color& borderColor) {
  view.layer().cornerRadius = radius;
  view.layer().borderWidth = borderWidth;
  view.layer().borderColor = borderColor;
  // Without masking, content such as a picture would still show square corners outside the rounded
  // border.
  view.layer().masksToBounds = true;
}

std::shared_ptr<ui::Button> Tools::customNavButton(ui::NavigationItem& navigationItem, std::string_view leftAndRight,
                                                   const std::string& title, const std::optional<std::string>& image,
                                                   const ui::Color& textColor, const ui::Color& backgroundColor) {
  const bool left = leftAndRight == "left";
  // The side must be exactly "left" or "right". Anything else returns null before the navigation
  // item is touched, so callers must check the result.
  if (!left && leftAndRight != "right") return nullptr;
  auto button = ui::make<ui::Button>(ui::ButtonType::Custom, ui::Rect(0, 0, left ? 44 : 65, 44));
  button->setBackgroundColor(backgroundColor);
  if (image) {
    button->setImage(ui::Image::named(*image), ui::ControlState::Normal);
    // The same picture is set for the pressed state, so a tap does not swap it.
    button->setImage(ui::Image::named(*image), ui::ControlState::Highlighted);
  }
  button->setTitle(title, ui::ControlState::Normal);
  button->titleLabel().setFont(ui::Font::systemFont(kDefaultFontSize));
  button->setTitleColor(textColor, ui::ControlState::Normal);
  // The content hugs the outer edge of the bar on either side.
  button->contentHorizontalAlignment =
      left ? ui::ContentHorizontalAlignment::Left : ui::ContentHorizontalAlignment::Right;
  ui::BarButtonItems items{ui::BarButtonItem::fixedSpace(0), ui::BarButtonItem::withCustomView(button)};
  if (left) navigationItem.setLeftBarButtonItems(std::move(items));
  else navigationItem.setRightBarButtonItems(std::move(items));
  // The bar item and the caller share this one button. No action is attached here, so the caller
  // does that on the returned pointer.
  return button;
}

void Tools::customNavTitle(ui::NavigationItem& navigationItem, const std::string& title, double fontMax,
                           const ui::Color& textColor, const ui::Color& backgroundColor) {
  const ui::Font font = ui::Font::boldSystemFont(fontMax);
  // The frame is exactly the measured text, so measuring and drawing must use the same font.
  // fontMax is used as given; a long title is not shrunk to fit.
  auto label = ui::make<ui::Label>(ui::Rect({0, 0}, ui::sizeOfText(title, font)));
  label->setFont(font);
  label->setTextColor(textColor);
  label->setText(title);
  label->setBackgroundColor(backgroundColor);
  navigationItem.setTitleView(label);
}

std::shared_ptr<ui::Button> Tools::createNavButton(const std::string& title, ui::View& /*view*/) {
  const ui::Font font = ui::Font::boldSystemFont(18);
  // The width is taken once, at creation: a screen 375 wide gives a button 255 wide.
  const double width = ui::Screen::main().bounds().width() - 120;
  auto button = ui::make<ui::Button>(ui::ButtonType::Custom, ui::Rect(0, 0, width, 44));
  button->setBackgroundColor(ui::Color::clearColor());
  button->titleLabel().setFont(font);
  auto image = ui::Image::named("sanjiao_right_r1_c1");
  // Every state gets the same title, colour and picture, so pressing or selecting the button does
  // not change its look.
  for (unsigned state : {ui::ControlState::Normal, ui::ControlState::Highlighted, ui::ControlState::Selected}) {
    button->setTitle(title, state);
    button->setTitleColor(ui::Color::whiteColor(), state);
    button->setImage(image, state);
  }
  // The image goes right of the title: past the title and half of the width the title leaves.
  const double titleWidth = ui::sizeOfText(title, font).width;
  // With a button 255 wide and a title 95 wide, the left inset is 95 + 160 / 2 + 10 = 185.
  button->setImageEdgeInsets({0, titleWidth + (width - titleWidth) / 2 + 10, 0, 0});
  // A button lays its image out before its title, so the title is pulled back by the image's width
  // to make up for the room the image takes.
  button->setTitleEdgeInsets({0, -image->size().width, 0, 0});
  return button;
}

// Starts from the label's attributed text when it has one, so calls for different ranges add up
// instead of wiping earlier styling. The plain text is only the fallback.
void Tools::setLabel(ui::Label& label, const ui::Font& font, const ui::Color& color, ui::Range range) {
  ui::AttributedString text = label.attributedText().value_or(ui::AttributedString(label.text()));
  text.addAttributes(range, ui::TextAttributes{font, color, false});
  label.setAttributedText(std::move(text));
}

// Measures an empty string, so the result depends on the font alone.
double Tools::heightForFont(const ui::Font& font) { return ui::sizeOfText("", font).height; }

ui::Size Tools::sizeForText(const std::string& text, const ui::Font& font) { return ui::sizeOfText(text, font); }

// Unlike the overload above, this one breaks the text into lines within the limit and returns the
// whole bounding rectangle.
ui::Rect Tools::sizeForText(const std::string& text, const ui::Font& font, ui::Size limit) {
  return ui::boundingRect(text, limit, ui::DrawingOptions::UsesLineFragmentOrigin, font);
}

ui::Size Tools::getStringwidthAndHeight(const std::optional<std::string>& text, double fontSize, double width,
                                        double height) {
  // A null value turned into text reads "<null>"; it counts as no text, and the caller gets a zero
  // size.
  if (!text || text->empty() || *text == "<null>") return {};
  return ui::boundingRect(*text, {width, height},
                          ui::DrawingOptions::UsesLineFragmentOrigin | ui::DrawingOptions::UsesFontLeading |
                              ui::DrawingOptions::TruncatesLastVisibleLine,
                          ui::Font::systemFont(fontSize))
      .size;
}

// Dividing both sides by the larger ratio keeps the proportions and makes both fit. 640 x 480 into
// 320 x 320 has ratios 2 and 1.5, giving 320 x 240. A smaller picture is enlarged: 160 x 80 has
// ratio 0.5 and becomes 320 x 160.
ui::Size Tools::fitsize(ui::Size size, ui::Size objectiveSize) {
  // Both ratios would be 0 here, and the division below would be 0 / 0.
  if (size.width == 0 && size.height == 0) return {};
  const double ratio = std::max(size.width / objectiveSize.width, size.height / objectiveSize.height);
  return {size.width / ratio, size.height / ratio};
}

std::shared_ptr<ui::Image> Tools::fitSmallImage(const std::shared_ptr<ui::Image>& image) {
  if (!image) return nullptr;
  const ui::Size size = image->size();
  // This check keeps small pictures from being enlarged by fitsize; the caller gets the same
  // object back, not a copy.
  if (size.width <= kSmallImageSide && size.height <= kSmallImageSide) return image;
  return image->scaledTo(fitsize(size, {kSmallImageSide, kSmallImageSide}));
}

// The result is just that of fitSmallImage: null for null, and possibly the very object passed in.
std::shared_ptr<ui::Image> Tools::compressedTakingImageAndSaveTheLocal(const std::shared_ptr<ui::Image>& image) {
  return fitSmallImage(image);
}

}  // namespace mall

/*
 * Collects helpers for checking text, editing addresses, recolouring and resizing pictures, and
 * building small controls. The functions here keep no state between calls, so they need no set-up
 * or order. Escaping, pattern matching and picture scaling are passed on to the shared foundation,
 * network and image code, while the address editing, the tinting and the button layout are worked
 * out here. Functions that build a control return it without adding it to a bar or form; the two
 * progress displays do attach themselves to the given view.
 */
#include "kit/GlobalUtil.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <vector>

#include "foundation/numbers.h"
#include "foundation/regex.h"
#include "foundation/sandbox.h"
#include "foundation/text.h"
#include "core/DictionaryExtensions.h"
#include "network/NetworkErrorText.h"
#include "network/UrlEncoder.h"
#include "kit/ImageExtensions.h"

namespace mall {

namespace fs = std::filesystem;

// The type is tested first because the string reference may only be taken from a value that holds
// a string; numbers, null and objects give false.
bool GlobalUtil::isNotEmptyString(const fnd::Value& value) {
  return value.is_string() && !value.get_ref<const std::string&>().empty();
}

// The first argument is the text looked for and the second the text searched, ignoring case:
// ("AB", "xaby") is true. An empty text on either side gives false.
bool GlobalUtil::isContainString(std::string_view string, std::string_view inString) {
  if (string.empty() || inString.empty()) return false;
  return fnd::containsString(fnd::lowercase(inString), fnd::lowercase(string));
}

// An absent text stays absent and does not turn into an empty one.
std::optional<std::string> GlobalUtil::trimString(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  return fnd::trimBlanksAndTabs(*text);
}

std::string GlobalUtil::getNetworkErrorCodeDescription(std::int64_t code) { return networkErrorCodeDescription(code); }

// For example, "?x=1&y=2#top" with x set to 5 becomes "?x=5&y=2#top": a replaced pair keeps its
// place, and the fragment stays last. The result is empty if the finished text does not parse as
// an address.
std::optional<fnd::URL> GlobalUtil::setURL(const fnd::URL& url, const fnd::Value& params) {
  // The address's own pairs stay as written and in order (they are escaped already); only the
  // values added here are escaped, each replacing the pair of its name or appended.
  std::string text = url.absoluteString();
  // The fragment comes off before the query is split; otherwise it would stick to the last pair,
  // and appended pairs would land behind it.
  std::string fragment;
  if (const auto hash = text.find('#'); hash != std::string::npos) {
    fragment = text.substr(hash);
    text.resize(hash);
  }
  std::vector<std::string> pairs;
  if (const auto mark = text.find('?'); mark != std::string::npos) {
    // Empty pieces, as in "a=1&&b=2", are dropped so that joining does not bring the doubled "&"
    // back.
    for (std::string& piece : fnd::componentsSeparatedBy(text.substr(mark + 1), "&"))
      if (!piece.empty()) pairs.push_back(std::move(piece));
    text.resize(mark);
  }
  if (params.is_object()) {
    for (const auto& item : params.items()) {
      const std::string& key = item.key();
      const auto& value = item.value();
      std::string pair = fnd::percentEncode(key, fnd::kURLLegacyAllowedSet) + "=" +
                         fnd::percentEncode(fnd::textForm(value), fnd::kURLLegacyAllowedSet);
      // The name is what stands before the first "="; a piece without one counts as all name, so a
      // bare "flag" can be replaced too. Only the first match changes.
      const auto same = std::find_if(pairs.begin(), pairs.end(), [&key](const std::string& piece) {
        return piece.substr(0, piece.find('=')) == key;
      });
      if (same != pairs.end()) *same = std::move(pair);
      else pairs.push_back(std::move(pair));
    }
  }
  return fnd::URL::parse(text + "?" + fnd::joined(pairs, "&") + fragment);
}

// No query, or an empty one, gives no value at all, which differs from the empty object returned
// when no piece qualifies.
std::optional<fnd::Value> GlobalUtil::parseURLQueryParamters(const fnd::URL& url) {
  const auto& query = url.query();
  if (!query || query->empty()) return std::nullopt;
  fnd::Value pairs = fnd::Value::object();
  for (const std::string& piece : fnd::componentsSeparatedBy(*query, "&")) {
    auto parts = fnd::componentsSeparatedBy(piece, "=");
    // A piece counts only if it splits into exactly a name and a value, so a bare "flag" is
    // skipped. A repeated name keeps its last value.
    if (parts.size() == 2) pairs[parts[0]] = parts[1];
  }
  return pairs;
}

void GlobalUtil::deepCleanCollection(fnd::Value& collection) { replaceNullsWithEmptyText(collection); }

std::optional<std::string> GlobalUtil::dictionaryToJson(const fnd::Value& dict) { return convertToJsonString(dict); }

bool GlobalUtil::validateMobile(std::string_view text) { return fnd::matchesPattern("^1[\\d]{10}$", text); }
// The whole text must be of one kind, either characters of the Chinese range or Latin letters; a
// mix, a digit, a space or an empty text fails.
bool GlobalUtil::validateUserName(std::string_view text) {
  return fnd::matchesPattern("^[一-鿿]+$", text) || fnd::matchesPattern("^[A-Za-z]+$", text);
}
bool GlobalUtil::validatePassword(std::string_view text) { return fnd::matchesPattern("^[a-zA-Z0-9]{6,20}+$", text); }
bool GlobalUtil::validateNickname(std::string_view text) { return fnd::matchesPattern("^[一-龥]{4,8}$", text); }
// Accepts 15 or 18 characters: 14 or 17 digits and then a digit or an x in either case. Only this
// shape is tested.
bool GlobalUtil::validateIdentityCard(std::string_view text) {
  return !text.empty() && fnd::matchesPattern("^(\\d{14}|\\d{17})(\\d|[xX])$", text);
}

std::string GlobalUtil::changeUrlToUTF(std::string_view text) {
  return fnd::percentEncode(text, fnd::kURLLegacyAllowedSet);
}
std::string GlobalUtil::encodeToPercentEscapeString(std::string_view text) {
  return UrlEncoder::encodeToPercentEscapeString(text);
}
std::optional<std::string> GlobalUtil::decodeFromPercentEscapeString(std::string_view text) {
  return UrlEncoder::decodeFromPercentEscapeString(text);
}

// A path that is not a file gives 0, the same answer as for an empty file.
std::uint64_t GlobalUtil::fileSizeAtPath(std::string_view path) {
  return fnd::Sandbox::isFile(fs::path(path)) ? fnd::Sandbox::size(fs::path(path)) : 0;
}

// The amount is a whole number of hundredths, so 1250 stands for 12.50.
std::string GlobalUtil::getMoneyString(std::int64_t fen) {
  return "￥" + fnd::Money::fromCents(fen).wholeOrTwoDecimals();
}

void GlobalUtil::borderView(ui::View& view, double cornerRadius, double width, const ui::Color& color) {
  ui::Layer& layer = view.layer();
  layer.shadowPath = view.bounds();
  layer.shadowOffset = {-4, 0};
  layer.cornerRadius = cornerRadius;
  layer.masksToBounds = true;
  layer.borderWidth = width;
  layer.borderColor = color;
}

// Differs from scaleToSize only in the scale the picture is given before resizing, 2 here and 1
// there.
std::shared_ptr<ui::Image> GlobalUtil::scaleImage(const ui::Image& image, ui::Size size) {
  return imageWithScale(image, 2)->scaledTo(size);
}

std::shared_ptr<ui::Image> GlobalUtil::scaleToSize(const ui::Image& image, ui::Size size) {
  return imageWithScale(image, 1)->scaledTo(size);
}

// Paints the whole picture in one colour and keeps its shape through the alpha channel: the old
// red, green and blue are overwritten, and the old alpha is multiplied by the tint's. A pixel of
// alpha 200 under a tint of alpha 0.5 ends at 100.
std::shared_ptr<ui::Image> GlobalUtil::setImage(const ui::Image& image, const ui::Color& tintColor) {
  auto up = image.normalized();
  std::vector<std::uint8_t> px = up->pixels();
  // Clamping comes before the conversion because a component outside 0 to 1 would not fit in a
  // byte.
  auto byte = [](double v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
  const std::uint8_t r = byte(tintColor.red), g = byte(tintColor.green), b = byte(tintColor.blue);
  // Four bytes make a pixel; testing i + 3 keeps the last write inside the buffer and also copes
  // with an empty one.
  for (std::size_t i = 0; i + 3 < px.size(); i += 4) {
    px[i] = r;
    px[i + 1] = g;
    px[i + 2] = b;
    px[i + 3] = byte(px[i + 3] / 255.0 * tintColor.alpha);
  }
  return ui::Image::fromPixels(up->pixelWidth(), up->pixelHeight(), std::move(px), up->scale());
}

std::shared_ptr<ui::Image> GlobalUtil::blurryImage(const ui::Image& image, double level) {
  return image.blurred(level);
}

std::shared_ptr<ui::Button> GlobalUtil::createButton(const std::string& title, ui::Rect frame,
                                                     const ui::Color& titleColor, const ui::Color& backgroundColor,
                                                     const ui::Font& font, double cornerRadius, const void* target,
                                                     ui::Control::Action action) {
  auto button = ui::make<ui::Button>(ui::ButtonType::Custom, frame);
  button->setTitle(title, ui::ControlState::Normal);
  button->setTitleColor(titleColor, ui::ControlState::Normal);
  button->setBackgroundColor(backgroundColor);
  button->titleLabel().setFont(font);
  button->layer().cornerRadius = cornerRadius;
  // An empty action leaves the button without a handler, so the caller can add one later.
  if (action) button->addTarget(target, std::move(action), ui::ControlEvent::TouchUpInside);
  return button;
}

std::shared_ptr<ui::TextField> GlobalUtil::createTextField(const std::string& placeholder, ui::Rect frame,
                                                           const ui::Color& placeholderColor, const ui::Font& font,
                                                           const ui::Color& /*textColor*/, bool secure) {
  auto field = ui::make<ui::TextField>(frame);
  field->borderStyle = ui::TextBorderStyle::None;
  // The placeholder's colour travels in an attributed string, separate from the colour of the
  // typed text set below.
  ui::TextAttributes attributes;
  attributes.color = placeholderColor;
  field->setAttributedPlaceholder(ui::AttributedString(placeholder, attributes));
  field->font = font;
  field->textColor = ui::Color::blackColor();
  field->setSecureTextEntry(secure);
  return field;
}

std::shared_ptr<ui::BarButtonItem> GlobalUtil::createBarButtonItemWithTitle(const std::string& title,
                                                                            ui::BarButtonItem::Action action) {
  auto item = ui::BarButtonItem::withTitle(title, std::move(action), ui::BarButtonItemStyle::Plain);
  item->titleTextAttributes[ui::ControlState::Normal].color = ui::Color::darkGrayColor();
  return item;
}

std::shared_ptr<ui::BarButtonItem> GlobalUtil::createBarButtonItemWithImage(const std::string& imageName,
                                                                            const void* target,
                                                                            ui::Control::Action action, long tag) {
  auto button = ui::make<ui::Button>(ui::ButtonType::Custom, ui::Rect(0, 5, 28, 28));
  auto image = ui::Image::named(imageName);
  button->setImage(image, ui::ControlState::Normal);
  // The same picture serves both states, so a press does not swap it.
  button->setImage(image, ui::ControlState::Highlighted);
  button->setTag(tag);
  button->contentHorizontalAlignment = ui::ContentHorizontalAlignment::Center;
  button->contentVerticalAlignment = ui::ContentVerticalAlignment::Center;
  if (action) button->addTarget(target, std::move(action), ui::ControlEvent::TouchUpInside);
  return ui::BarButtonItem::withCustomView(button);
}

// Stacks the picture above the title by shifting both through insets. With a button 100 wide, a 20
// × 20 picture, a 40 × 10 title and spacing 5, the total is 35: the picture gets top −15 and left
// 40, the title left −20 and bottom −25.
void GlobalUtil::centerImageAndTitleInButton(ui::Button& button, double spacing) {
  // The frames read next are only current after a layout pass, so set the title, picture and font
  // before calling this.
  button.layoutIfNeeded();
  const ui::Size imageSize = button.imageView().frame().size;
  const ui::Size titleSize = button.titleLabel().frame().size;
  const double total = imageSize.height + titleSize.height + spacing;
  button.setImageEdgeInsets({-(total - imageSize.height), button.width() / 2 - imageSize.width / 2, 0, 0});
  button.setTitleEdgeInsets({0, -imageSize.width, -(total - titleSize.height), 0});
}

std::shared_ptr<sdk::ProgressHUD> GlobalUtil::HUDShowMessage(const std::string& text, ui::View& view) {
  auto hud = sdk::ProgressHUD::showHUDAddedTo(view, true);
  hud->setMode(sdk::ProgressHUDMode::Text);
  hud->setLabelText(text);
  hud->setAlpha(0.8);
  // Schedules the animated removal after one second, so the caller need not dismiss the message.
  hud->hide(true, 1.0);
  return hud;
}

// No removal is scheduled here, unlike in HUDShowMessage: the caller hides the returned display
// when the work ends, on failure as well.
std::shared_ptr<sdk::ProgressHUD> GlobalUtil::HUDShowLoadingInView(ui::View& view) {
  return sdk::ProgressHUD::showHUDAddedTo(view, true);
}

}  // namespace mall

#pragma once
// The second app-wide toolbox: text tests, the user-facing text of a network error, page-address
// query merging and parsing, null cleaning of parsed replies, JSON text, validators, percent
// coding, file sizes, money text, a layer border, picture helpers, small view factories and two
// HUD shortcuts. Class operations only.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/url.h"
#include "foundation/value.h"
#include "services/progress_hud.h"
#include "kit/Tools.h"
#include "ui/bar_item.h"
#include "ui/controls.h"

namespace mall {

class GlobalUtil {
 public:
  // True for a text other than the empty text; false for no value, "" and a value that is not text.
  static bool isNotEmptyString(const fnd::Value& value);
  static bool isNotEmptyString(const std::string& text) { return !text.empty(); }
  static bool isNotEmptyString(const char* text) { return text && *text; }
  static bool isNotEmptyString(const std::optional<std::string>& text) { return text && !text->empty(); }
  // Both texts not empty and `inString`, lower-cased, contains `string`, lower-cased.
  static bool isContainString(std::string_view string, std::string_view inString);
  // Blanks and tabs removed at both ends (line breaks stay); nothing for nothing.
  static std::optional<std::string> trimString(const std::optional<std::string>& text);

  // The text shown for a failed request, by the platform's URL error code.
  static std::string getNetworkErrorCodeDescription(std::int64_t code);

  // The address with `params` merged into its query (a parameter replaces a pair of the same
  // name), the whole text escaped for a URL; nothing when the result is not a valid address.
  static std::optional<fnd::URL> setURL(const fnd::URL& url, const fnd::Value& params);
  // The query's "name=value" pairs as written (not unescaped); pieces without exactly one "="
  // are skipped, a later pair replaces an earlier one. Nothing when there is no query or it is empty.
  static std::optional<fnd::Value> parseURLQueryParamters(const fnd::URL& url);
  // Replaces every null value inside the dictionaries and arrays of `collection`, at any depth,
  // by the empty text.
  static void deepCleanCollection(fnd::Value& collection);
  // Compact JSON text; nothing when the dictionary holds something JSON can't express.
  static std::optional<std::string> dictionaryToJson(const fnd::Value& dict);

  static bool validateEmail(std::string_view text) { return Tools::validateMail(text); }
  static bool validateMobile(std::string_view text);        // "1" and ten digits
  static bool validateUserName(std::string_view text);      // Chinese characters only, or Latin letters only
  static bool validatePassword(std::string_view text);      // 6 to 20 letters or digits
  static bool validateNickname(std::string_view text);      // 4 to 8 Chinese characters
  static bool validateIdentityCard(std::string_view text);  // 15 or 18 characters, the last may be x or X

  // Percent-escaped UTF-8: characters a URL may not hold (and "%" and "#"); for a query value
  // also each of "!*'();:@&=+$,/?%#[]". Decoding turns "+" into a blank first; nothing when an
  // escape is malformed.
  static std::string changeUrlToUTF(std::string_view text);
  static std::string encodeToPercentEscapeString(std::string_view text);
  static std::optional<std::string> decodeFromPercentEscapeString(std::string_view text);

  // Bytes of the item; 0 when there is none.
  static std::uint64_t fileSizeAtPath(std::string_view path);
  // The sizes of every item below the folder in binary megabytes; 0 when it does not exist.
  static float folderSizeAtPath(std::string_view path) {
    return static_cast<float>(Tools::getSizeForFolderAtPath(std::filesystem::path(path)));
  }

  // "￥12" for a whole amount in fen, else "￥12.50".
  static std::string getMoneyString(std::int64_t fen);

  // On the view's layer: a shadow path of its bounds with offset (-4, 0) (the shadow's opacity
  // stays 0), the corner radius with clipping, the border width and colour.
  static void borderView(ui::View& view, double cornerRadius, double width, const ui::Color& color);
  // The image stretched into a new picture of `size` points at scale 2 (scaleImage) or 1 (scaleToSize).
  static std::shared_ptr<ui::Image> scaleImage(const ui::Image& image, ui::Size size);
  static std::shared_ptr<ui::Image> scaleToSize(const ui::Image& image, ui::Size size);
  // setImage:WithTintColor: the image's alpha mask filled with the colour (size and scale kept).
  static std::shared_ptr<ui::Image> setImage(const ui::Image& image, const ui::Color& tintColor);
  // A Gaussian blur of radius `level`; the picture grows by the blur.
  static std::shared_ptr<ui::Image> blurryImage(const ui::Image& image, double level);

  // A button with the title and title colour for the normal state, the background colour, the
  // title font and the corner radius; `action` runs on touch-up inside.
  static std::shared_ptr<ui::Button> createButton(const std::string& title, ui::Rect frame, const ui::Color& titleColor,
                                                  const ui::Color& backgroundColor, const ui::Font& font,
                                                  double cornerRadius, const void* target, ui::Control::Action action);
  // A borderless text field with the placeholder in its colour, the font, the dark text colour
  // (the given text colour is not used) and secure entry from the flag.
  static std::shared_ptr<ui::TextField> createTextField(const std::string& placeholder, ui::Rect frame,
                                                        const ui::Color& placeholderColor, const ui::Font& font,
                                                        const ui::Color& textColor, bool secure);
  // Image above title, both centred, `spacing` points apart (6 by default).
  static void centerImageAndTitleInButton(ui::Button& button, double spacing = 6);

  // The checks of Tools, returning the message instead of showing it; nothing when the text
  // passes. The show flag is not used.
  static std::optional<std::string> checkStringLength(std::string_view text, int min, int max,
                                                      std::string_view alertStr) {
    return Tools::checkStringLengthMessage(text, min, max, alertStr);
  }
  static std::optional<std::string> checkStringSpecial(std::string_view text, std::string_view alertStr,
                                                       bool /*needShow*/) {
    return Tools::checkStringSpecialMessage(text, alertStr);
  }

  // The same as the Tools operations of the same names.
  static fnd::TextRange returnRegExpWithString(std::string_view text) { return Tools::returnRegExpWithString(text); }
  static ui::Size sizeForText(const std::string& text, const ui::Font& font) { return Tools::sizeForText(text, font); }
  static ui::Size getStringwidthAndHeight(const std::optional<std::string>& text, double fontSize, double width,
                                          double height) {
    return Tools::getStringwidthAndHeight(text, fontSize, width, height);
  }
  static std::shared_ptr<ui::Label> labelWithFrame(const ui::Rect& frame, const std::optional<std::string>& title,
                                                   const std::optional<ui::Color>& titleColor) {
    return Tools::labelWithFrame(frame, title, titleColor);
  }
  static std::shared_ptr<ui::Label> labelWithFrame(const ui::Rect& frame, const std::optional<std::string>& title,
                                                   const std::optional<ui::Color>& titleColor,
                                                   ui::TextAlignment alignment, const std::optional<ui::Font>& font) {
    return Tools::labelWithFrame(frame, title, titleColor, alignment, font);
  }
  static std::shared_ptr<ui::Button> buttonWithFrame(const ui::Rect& frame, const std::optional<std::string>& title,
                                                     const std::optional<ui::Color>& titleColor) {
    return Tools::buttonWithFrame(frame, title, titleColor);
  }
  static std::shared_ptr<ui::Button> buttonWithFrame(const ui::Rect& frame, const std::optional<std::string>& title,
                                                     const std::optional<ui::Color>& titleColor,
                                                     const std::optional<std::string>& norImage,
                                                     const std::optional<std::string>& hiImage) {
    return Tools::buttonWithFrame(frame, title, titleColor, norImage, hiImage);
  }

  static std::shared_ptr<ui::Button> customNavButton(ui::NavigationItem& navigationItem, std::string_view leftAndRight,
                                                     const std::string& title, const std::optional<std::string>& image,
                                                     const ui::Color& textColor, const ui::Color& backgroundColor) {
    return Tools::customNavButton(navigationItem, leftAndRight, title, image, textColor, backgroundColor);
  }
  static void customNavTitle(ui::NavigationItem& navigationItem, const std::string& title, double fontMax,
                             const ui::Color& textColor, const ui::Color& backgroundColor) {
    Tools::customNavTitle(navigationItem, title, fontMax, textColor, backgroundColor);
  }

  // A plain bar item with the title and the action; its normal title colour dark grey.
  static std::shared_ptr<ui::BarButtonItem> createBarButtonItemWithTitle(const std::string& title,
                                                                         ui::BarButtonItem::Action action);
  // A bar item showing a 28 × 28 button at (0, 5) with the named bundle image for the normal and
  // highlighted states, the tag and centred content; `action` runs on touch-up inside.
  static std::shared_ptr<ui::BarButtonItem> createBarButtonItemWithImage(const std::string& imageName,
                                                                         const void* target, ui::Control::Action action,
                                                                         long tag);

  // A text-only HUD at alpha 0.8 over the view, removed after one second.
  static std::shared_ptr<sdk::ProgressHUD> HUDShowMessage(const std::string& text, ui::View& view);
  // A spinner HUD over the view, removed when hidden.
  static std::shared_ptr<sdk::ProgressHUD> HUDShowLoadingInView(ui::View& view);
};

}  // namespace mall

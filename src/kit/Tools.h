#pragma once
// The app-wide toolbox: toasts, emptiness tests, input checks with their fixed wording, dates in
// Beijing time, amounts as text, and records from arrays of reply dictionaries. Class operations
// only, apart from the shared instance's two. Later subsystems add their own operations to this
// class in source files of their own folders.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/text.h"
#include "foundation/value.h"
#include "core/FieldTable.h"
#include "ui/color.h"
#include "ui/controls.h"
#include "ui/font.h"
#include "ui/geometry.h"
#include "ui/image.h"
#include "ui/text_metrics.h"

namespace ui {
class AlertView;
class NavigationItem;
}  // namespace ui

namespace mall {

class Tools {
 public:
  // ---- Messages ----
  // Posts the text to the toast centre; an empty text shows nothing.
  static void alertWithMessage(std::string_view message);
  static void alertWithMessage(const std::optional<std::string>& message);
  static void alertWithMessage(const std::string& message) { alertWithMessage(std::string_view(message)); }
  static void alertWithMessage(const char* message) { alertWithMessage(std::string_view(message ? message : "")); }
  static Tools& shareInstance();
  // The same as the class operation; the toast centre's own timing applies.
  void alertWithMessage(std::string_view message, float interval);
  // Dismisses the alert view as if its button 0 was tapped (animated); nothing for no alert.
  void hideAlert(const std::shared_ptr<ui::AlertView>& alert);
  // An alert view titled "提示" with the text and one button "确定", no delegate.
  static void thePopUpView(const std::string& message);

  // ---- View factories and styling ----
  // A label with the text (else "aLabel"), the colour (else black) and the system font of 16.
  static std::shared_ptr<ui::Label> labelWithFrame(const ui::Rect& frame, const std::optional<std::string>& title,
                                                   const std::optional<ui::Color>& titleColor);
  // The label above with the alignment, a clear background, the font (else the system font of
  // 16) and lines truncated at the tail.
  static std::shared_ptr<ui::Label> labelWithFrame(const ui::Rect& frame, const std::optional<std::string>& title,
                                                   const std::optional<ui::Color>& titleColor,
                                                   ui::TextAlignment alignment, const std::optional<ui::Font>& font);
  // A custom-type button with the normal title (else "aButton") and title colour (else black).
  static std::shared_ptr<ui::Button> buttonWithFrame(const ui::Rect& frame, const std::optional<std::string>& title,
                                                     const std::optional<ui::Color>& titleColor);
  // The button above with the named bundle images for the normal and highlighted states.
  static std::shared_ptr<ui::Button> buttonWithFrame(const ui::Rect& frame, const std::optional<std::string>& title,
                                                     const std::optional<ui::Color>& titleColor,
                                                     const std::optional<std::string>& norImage,
                                                     const std::optional<std::string>& hiImage);
  // Corner radius, border width and colour of the view's layer, content clipped to it.
  static void setView(ui::View& view, double radius, double borderWidth, const ui::Color& borderColor);
  // On side "left" a 44 × 44 button, on "right" a 65 × 44 one, with the background colour, the
  // bundle image for the normal and highlighted states, the title in the system font of 16 and
  // the colour, its content against that edge; a zero fixed space and the button become the
  // item's items on that side. Any other side: nothing changes and nothing is returned.
  static std::shared_ptr<ui::Button> customNavButton(ui::NavigationItem& navigationItem, std::string_view leftAndRight,
                                                     const std::string& title, const std::optional<std::string>& image,
                                                     const ui::Color& textColor, const ui::Color& backgroundColor);
  // A label in the bold system font of `fontMax`, sized to the title's one line at the origin,
  // becomes the item's title view.
  static void customNavTitle(ui::NavigationItem& navigationItem, const std::string& title, double fontMax,
                             const ui::Color& textColor, const ui::Color& backgroundColor);
  // A clear button as wide as the screen less 120 and 44 high: the title in white bold 18 and the
  // image "sanjiao_right_r1_c1" for the normal, highlighted and selected states, the image moved
  // to the right of the title. The view is not used.
  static std::shared_ptr<ui::Button> createNavButton(const std::string& title, ui::View& view);
  // Gives a range (UTF-16 units) of the label's text the font and the colour.
  static void setLabel(ui::Label& label, const ui::Font& font, const ui::Color& color, ui::Range range);

  // ---- Text measuring (points) ----
  // One line's height for the empty text.
  static double heightForFont(const ui::Font& font);
  // The text's size on one line.
  static ui::Size sizeForText(const std::string& text, const ui::Font& font);
  // The bounding rectangle wrapped to the limit's width, from the line-fragment origin.
  static ui::Rect sizeForText(const std::string& text, const ui::Font& font, ui::Size limit);
  // Zero for the empty forms; else the bounding size in the system font of `fontSize` within
  // width × height, the last visible line truncated.
  static ui::Size getStringwidthAndHeight(const std::optional<std::string>& text, double fontSize, double width,
                                          double height);

  // ---- Emptiness ----
  // True for nothing, the null value or the text "null"; values of other kinds are not empty.
  static bool stringIsInvalid(const fnd::Value& value);
  static bool stringIsInvalid(const std::optional<std::string>& value);
  static bool stringIsInvalid(const char* value);
  // stringIsInvalid, or the empty text.
  static bool stringIsEmpty(const fnd::Value& value);
  static bool stringIsEmpty(const std::optional<std::string>& value);
  static bool stringIsEmpty(const char* value);
  // True for a value that is not an array; arrayIsEmpty also for an array without elements.
  static bool arrayIsInvalid(const fnd::Value& value) { return !value.is_array(); }
  static bool arrayIsEmpty(const fnd::Value& value) { return !value.is_array() || value.empty(); }
  template <class T>
  static bool arrayIsEmpty(const std::vector<T>& value) {
    return value.empty();
  }

  // ---- Input checks (patterns match the whole text) ----
  static bool validateMobile(std::string_view mobile);
  static bool validateMail(std::string_view mail);
  static bool isCorrectEmail(std::string_view mail) { return validateMail(mail); }
  static bool validatePassWord(std::string_view password);  // one or more letters, digits, "_"
  static bool isDigitalAll(std::string_view text);          // letters, digits and "-" only, "" too
  // Length in UTF-16 units within [min, max]; otherwise a toast ("%@不能为空", "%@不能少于%d位",
  // "%@不能多于%d位" with the field name) and false.
  static bool checkStringLength(std::string_view text, int min, int max, std::string_view alertStr);
  // 0 to 16 letters, digits or "_"; otherwise false and, when needShow, "%@不能包含特殊字符".
  static bool checkStringSpecial(std::string_view text, std::string_view alertStr, bool needShow);
  // The message the two checks above would show; nothing when the text passes.
  static std::optional<std::string> checkStringLengthMessage(std::string_view text, int min, int max,
                                                             std::string_view alertStr);
  static std::optional<std::string> checkStringSpecialMessage(std::string_view text, std::string_view alertStr);
  static fnd::TextRange returnRegExpWithString(std::string_view text);
  // Trimmed of white space and line breaks, then without any "\r" or "\n" inside.
  static std::string deleteSpaceAnReturnChatacter(std::string_view text);
  static bool isPureInt(std::string_view text);
  static bool isPureFloat(std::string_view text);
  // "" for the empty forms; more than 10 characters: the first 9 and "...".
  static std::string layoutTitleForNavigation(const std::optional<std::string>& title);

  // ---- Dates (Beijing time, zh_CN); instants are seconds since 1970 ----
  // Nothing without a pattern; "" for 0 ms; else the whole seconds written with the pattern.
  static std::optional<std::string> getFullDateWithIntvDateTime(std::int64_t milliseconds,
                                                                const std::optional<std::string>& format);
  // Calendar days from the begin date's day to the end date's day.
  static std::int64_t calcDaysFromBeginDate(double begin, double end);
  static bool isCurrentYear(double date);
  static bool isMoreThanSevenDays(std::string_view milliseconds);
  static std::string timeTransForServiceFrom(std::string_view milliseconds);
  static std::string timeTransForMsgFrom(std::string_view seconds);
  // Whole minutes between the whole seconds of both dates, held to the range of an int (0 for
  // a date that is not a number).
  static int calcMinsFromBeginDate(double begin, double end);
  static bool newRulesGetDateFormatFrom(std::string_view seconds, std::string_view lastMessageTime);
  static std::string weekdayStringFromDate(double date);

  // ---- Numbers, records, identifiers ----
  // A number, or a text of one as the store writes it ("3999.00"), written with grouping and at
  // most 9 significant digits in the device locale ("3,999" in zh_CN, "3.999" in de_DE); "" for
  // the empty forms; nothing for a text that is not such a number.
  static std::optional<std::string> stringSegmentation(const fnd::Value& value);
  // Each dictionary of the array as a record of class T (other elements are skipped).
  template <class T>
  static std::vector<std::shared_ptr<T>> arrayToClass(const fnd::Value& array) {
    return fields_detail::makeFilledArray<T>(array);
  }
  static std::string md5HexDigest(std::string_view text);
  static std::string identifierString();
  static std::optional<std::string> base64Encode(const std::optional<std::string>& text);
  static std::optional<std::string> base64Decode(const std::optional<std::string>& text);
  static std::vector<std::string> birthdayYear();
  static std::vector<std::string> birthdayMonth();
  static std::vector<std::string> birthdayDay() { return {}; }

  // ---- Pictures and camera ----
  // Runs the completion at once: true while the camera permission is not determined or granted,
  // false when it is restricted or denied. The shopper is not asked here.
  static void requestCameraAccess(const std::function<void(bool)>& completion);
  // 0 × 0 when both sides are 0; else both sides divided by the larger of the two ratios.
  static ui::Size fitsize(ui::Size size, ui::Size objectiveSize);
  // An image of at most 320 × 320 points as it is; a larger one redrawn at fitsize of 320 × 320;
  // no image gives none.
  static std::shared_ptr<ui::Image> fitSmallImage(const std::shared_ptr<ui::Image>& image);
  static std::shared_ptr<ui::Image> compressedTakingImageAndSaveTheLocal(const std::shared_ptr<ui::Image>& image);

  // ---- Files ----
  // Megabytes of everything below the folder; 0 when it does not exist.
  static double getSizeForFolderAtPath(const std::filesystem::path& folder);

 private:
  Tools() = default;
};

}  // namespace mall

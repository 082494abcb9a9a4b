/*
 * Answers the screens' small questions about texts, dates and reply values, and words their
 * failures. Two input checks are split in two: a function ending in Message decides and returns
 * the wording, and its bool partner shows that wording as a toast. Dates are seconds since 1970;
 * millisecond input is cut to whole seconds first, and days, years and weekdays are taken in
 * Beijing time so that tests and printed text agree. The shared instance and the compiled pattern
 * are built on first use and kept.
 */
#include "kit/Tools.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <limits>

#include "core/TextChecks.h"
#include "kit/WSAlertCenter.h"
#include "foundation/dates.h"
#include "foundation/digest.h"
#include "foundation/numbers.h"
#include "foundation/regex.h"
#include "foundation/run_loop.h"
#include "foundation/sandbox.h"
#include "services/camera_authorization.h"
#include "ui/alert.h"

namespace mall {

namespace {

constexpr const char* kBeijing = fnd::kBeijingTimeZone;
constexpr const char* kChinese = "zh_CN";
// The two %d are the least and greatest length; with 0 and 16 the pattern ends in {0,16}$.
constexpr const char* kSpecialTemplate = "^[a-zA-Z0-9_]{%d,%d}$";

double now() { return fnd::RunLoop::main().wallNow(); }

std::string beijing(double seconds, std::string_view pattern) {
  return fnd::formatDate(seconds, pattern, kBeijing, kChinese);
}

// Matches "<null>", whereas stringIsInvalid matches "null"; the two tests are not interchangeable.
bool isEmptyText(std::string_view s) { return s.empty() || s == "<null>"; }

// Skips white space; then an optional sign.
std::size_t skipBlanksAndSign(std::string_view s) {
  // The cast to unsigned char matters for UTF-8 text: isspace and isdigit are undefined for the
  // negative values a plain char can hold.
  std::size_t i = 0;
  while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  return i;
}

// Returns i unchanged when no digit stands there, which is how callers detect a missing digit run.
std::size_t skipDigits(std::string_view s, std::size_t i) {
  while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i;
  return i;
}

}  // namespace

// ---- Messages ----

void Tools::alertWithMessage(std::string_view message) { WSAlertCenter::defaultCenter().postAlertWithMessage(message); }

void Tools::alertWithMessage(const std::optional<std::string>& message) {
  if (message) alertWithMessage(std::string_view(*message));
}

Tools& Tools::shareInstance() {
  static Tools tools;
  return tools;
}

// The interval is ignored; the one-argument overload does the work.
void Tools::alertWithMessage(std::string_view message, float) { Tools::alertWithMessage(message); }

void Tools::hideAlert(const std::shared_ptr<ui::AlertView>& alert) {
  if (alert) alert->dismissWithClickedButtonIndex(0, true);
}

void Tools::thePopUpView(const std::string& message) {
  ui::make<ui::AlertView>("提示", message, std::weak_ptr<ui::AlertViewDelegate>(), "确定")->show();
}

// ---- Emptiness ----

bool Tools::stringIsInvalid(const fnd::Value& value) {
  // is_string is tested first so that a string reference is only requested from a value that holds
  // a string.
  return value.is_null() || (value.is_string() && value.get_ref<const std::string&>() == "null");
}
bool Tools::stringIsInvalid(const std::optional<std::string>& value) { return !value || *value == "null"; }
bool Tools::stringIsInvalid(const char* value) { return !value || std::string_view(value) == "null"; }

bool Tools::stringIsEmpty(const fnd::Value& value) {
  return stringIsInvalid(value) || (value.is_string() && value.get_ref<const std::string&>().empty());
}
// stringIsInvalid is already true for an absent value, so the dereference after || is never
// reached without one.
bool Tools::stringIsEmpty(const std::optional<std::string>& value) { return stringIsInvalid(value) || value->empty(); }
bool Tools::stringIsEmpty(const char* value) { return stringIsInvalid(value) || *value == '\0'; }

// ---- Input checks ----

bool Tools::validateMobile(std::string_view mobile) { return TextChecks::validateMobile(mobile); }

bool Tools::validateMail(std::string_view mail) { return TextChecks::validateMail(mail); }

bool Tools::validatePassWord(std::string_view password) { return TextChecks::validatePassWord(password); }

bool Tools::isDigitalAll(std::string_view text) { return TextChecks::isDigitalAll(text); }

std::optional<std::string> Tools::checkStringLengthMessage(std::string_view text, int min, int max,
                                                           std::string_view alertStr) {
  // The signed type keeps the comparisons below signed; against an unsigned length, a negative min
  // would turn into a huge number.
  const auto length = static_cast<long long>(fnd::utf16Length(text));
  // Comes before the range tests, so an empty text fails even when min is 0.
  if (length == 0) return fnd::stringWithFormat("%@不能为空", alertStr);
  if (length < min) return fnd::stringWithFormat("%@不能少于%d位", alertStr, min);
  if (length > max) return fnd::stringWithFormat("%@不能多于%d位", alertStr, max);
  return std::nullopt;
}

bool Tools::checkStringLength(std::string_view text, int min, int max, std::string_view alertStr) {
  auto message = checkStringLengthMessage(text, min, max, alertStr);
  if (message) alertWithMessage(*message);
  return !message;
}

fnd::TextRange Tools::returnRegExpWithString(std::string_view text) {
  // Length is part of the match: 17 plain letters are not found, just as a text with a blank is
  // not.
  static const auto regex = fnd::Regex::compile(fnd::stringWithFormat(kSpecialTemplate, 0, 16));
  return regex->firstMatch(text);
}

std::optional<std::string> Tools::checkStringSpecialMessage(std::string_view text, std::string_view alertStr) {
  if (returnRegExpWithString(text).found()) return std::nullopt;
  return fnd::stringWithFormat("%@不能包含特殊字符", alertStr);
}

bool Tools::checkStringSpecial(std::string_view text, std::string_view alertStr, bool needShow) {
  auto message = checkStringSpecialMessage(text, alertStr);
  // needShow only controls the toast; the result is the same either way.
  if (message && needShow) alertWithMessage(*message);
  return !message;
}

std::string Tools::deleteSpaceAnReturnChatacter(std::string_view text) {
  std::string s = fnd::trimWhitespaceAndNewlines(text);
  // Blanks and tabs inside the text stay: " a b\r\nc " becomes "a bc".
  std::erase_if(s, [](char c) { return c == '\r' || c == '\n'; });
  return s;
}

bool Tools::isPureInt(std::string_view text) {
  std::size_t i = skipBlanksAndSign(text);
  std::size_t end = skipDigits(text, i);
  // Needs at least one digit and nothing after the digits: " +12" passes, while "", "-" and "12 "
  // fail. Size is not checked, so a passing text may still be too large for an int.
  return end > i && end == text.size();
}

bool Tools::isPureFloat(std::string_view text) {
  std::size_t i = skipBlanksAndSign(text);
  std::size_t end = skipDigits(text, i);
  bool digits = end > i;
  if (end < text.size() && text[end] == '.') {
    std::size_t fraction = skipDigits(text, end + 1);
    // Digits on either side of the point are enough: "5." and ".5" pass, "." does not.
    digits = digits || fraction > end + 1;
    end = fraction;
  }
  if (!digits) return false;
  if (end < text.size() && (text[end] == 'e' || text[end] == 'E')) {
    std::size_t e = end + 1;
    if (e < text.size() && (text[e] == '+' || text[e] == '-')) ++e;
    std::size_t exponent = skipDigits(text, e);
    // The exponent counts only if it has digits. For "1e", end stays at 1 while the size is 2, so
    // the text fails.
    if (exponent > e) end = exponent;
  }
  return end == text.size();
}

std::string Tools::layoutTitleForNavigation(const std::optional<std::string>& title) {
  if (!title || isEmptyText(*title)) return {};
  // Measured in UTF-16 units: a title of 10 stays whole, one of 11 is cut to 9 plus the dots.
  if (fnd::utf16Length(*title) > 10) return fnd::substringToIndex(*title, 9) + "...";
  return *title;
}

// ---- Dates ----

std::optional<std::string> Tools::getFullDateWithIntvDateTime(std::int64_t milliseconds,
                                                              const std::optional<std::string>& format) {
  if (!format) return std::nullopt;
  // Zero stands for no date; without this test it would print as a day in 1970.
  if (milliseconds == 0) return std::string();
  return beijing(fnd::wholeSecondsFromMilliseconds(milliseconds), *format);
}

std::int64_t Tools::calcDaysFromBeginDate(double begin, double end) {
  // Counts calendar days, not spans of 24 hours: 23:59 to 00:01 the next day is 1.
  return fnd::calendarDaysBetween(begin, end, kBeijing);
}

bool Tools::isCurrentYear(double date) {
  return fnd::dateComponents(date, kBeijing).year == fnd::dateComponents(now(), kBeijing).year;
}

bool Tools::isMoreThanSevenDays(std::string_view milliseconds) {
  return calcDaysFromBeginDate(fnd::wholeSecondsFromMilliseconds(fnd::longLongValue(milliseconds)), now()) > 7;
}

std::string Tools::timeTransForServiceFrom(std::string_view milliseconds) {
  double moment = fnd::wholeSecondsFromMilliseconds(fnd::longLongValue(milliseconds));
  // From 0 to 6 days back each weekday name is unique; at 7 days today's name would repeat, so a
  // date is printed instead, with the year only when it differs from the current one.
  if (calcDaysFromBeginDate(moment, now()) > 6) return beijing(moment, isCurrentYear(moment) ? "MM-dd" : "yyyy MM-dd");
  return weekdayStringFromDate(moment);
}

std::string Tools::timeTransForMsgFrom(std::string_view seconds) {
  // This text holds seconds, unlike the milliseconds timeTransForServiceFrom takes.
  double moment = fnd::doubleValue(seconds);
  std::int64_t days = calcDaysFromBeginDate(moment, now());
  if (days == 0) return beijing(moment, "HH:mm");
  if (days > 6) return beijing(moment, isCurrentYear(moment) ? "MM月dd日 HH:mm" : "yyyy年MM月dd日 HH:mm");
  return weekdayStringFromDate(moment) + beijing(moment, " HH:mm");
}

int Tools::calcMinsFromBeginDate(double begin, double end) {
  const double minutes = std::trunc((std::trunc(end) - std::trunc(begin)) / 60);
  // Must precede the cast, since converting NaN to int is undefined and clamp does not remove it.
  // The clamp guards the same cast against values out of range.
  if (std::isnan(minutes)) return 0;
  // Dates far apart (or not dates at all) give the nearest minutes an int holds.
  return static_cast<int>(
      std::clamp(minutes, double(std::numeric_limits<int>::min()), double(std::numeric_limits<int>::max())));
}

bool Tools::newRulesGetDateFormatFrom(std::string_view seconds, std::string_view lastMessageTime) {
  if (seconds.empty()) return true;
  // Minutes are cut, not rounded: a gap of 5 min 59 s gives 5 and false, 6 min gives 6 and true. A
  // lastMessageTime earlier than seconds gives false.
  return calcMinsFromBeginDate(fnd::doubleValue(seconds), fnd::doubleValue(lastMessageTime)) > 5;
}

std::string Tools::weekdayStringFromDate(double date) {
  static constexpr std::array<const char*, 7> names = {"星期日", "星期一", "星期二", "星期三",
                                                       "星期四", "星期五", "星期六"};
  // weekday counts from 1 for Sunday, hence the minus 1; the unsigned cast and % 7 keep the index
  // inside the array.
  return names[static_cast<std::size_t>(fnd::dateComponents(date, kBeijing).weekday - 1) % 7];
}

// ---- Numbers, identifiers ----

std::optional<std::string> Tools::stringSegmentation(const fnd::Value& value) {
  if (value.is_null()) return std::string();
  // The store writes numbers with a "." before the fraction whatever the device's locale: a text
  // is read that way and only written in the device locale's style.
  if (value.is_number()) return fnd::decimalStyleString(value.get<double>());
  std::string text = fnd::textForm(value);
  if (isEmptyText(text)) return std::string();
  return fnd::decimalStyleString(text);
}

std::string Tools::md5HexDigest(std::string_view text) { return fnd::md5Hex(text); }

std::string Tools::identifierString() { return fnd::uppercase(fnd::uuidString()); }

std::optional<std::string> Tools::base64Encode(const std::optional<std::string>& text) {
  // An absent text stays absent, distinct from an empty one, which is encoded.
  if (!text) return std::nullopt;
  return fnd::base64Encode(*text);
}

std::optional<std::string> Tools::base64Decode(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  return fnd::base64Decode(*text);
}

std::vector<std::string> Tools::birthdayYear() {
  std::vector<std::string> years;
  // Both ends are included, giving 131 entries; entry i is the year 1970 + i.
  for (int y = 1970; y <= 2100; ++y) years.push_back(std::to_string(y));
  return years;
}

std::vector<std::string> Tools::birthdayMonth() {
  std::vector<std::string> months;
  for (int m = 1; m <= 12; ++m) months.push_back(fnd::stringWithFormat("%02d", m));
  return months;
}

// ---- Files ----

void Tools::requestCameraAccess(const std::function<void(bool)>& completion) {
  // Calling an empty std::function would throw.
  if (!completion) return;
  using Status = sdk::CameraAuthorizationStatus;
  const Status status = sdk::CameraAuthorization::status();
  completion(status == Status::NotDetermined || status == Status::Authorized);
}

double Tools::getSizeForFolderAtPath(const std::filesystem::path& folder) {
  if (!fnd::Sandbox::isFolder(folder)) return 0;
  // Converted to double before dividing by 1024 × 1024, so fractions survive: 524288 bytes give
  // 0.5.
  return static_cast<double>(fnd::Sandbox::size(folder)) / 1048576.0;
}

}  // namespace mall

#pragma once
// Dates with ICU: formatting and parsing with Unicode date patterns in a named time zone or the
// device's, in a chosen locale or the device's; calendar-day differences. Instants are seconds
// since 1970 (UTC) as double.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace fnd {

inline constexpr const char* kBeijingTimeZone = "Asia/Shanghai";

// The device zone: the one set with setDeviceTimeZone, else the process's TZ, else the host's.
std::string deviceTimeZone();
// Sets the device zone ("" goes back to TZ / the host). An unknown id is refused (false).
bool setDeviceTimeZone(std::string_view zoneId);
// The device locale: the one set with setDeviceLocale, else ICU's default (from LANG / LC_*).
std::string deviceLocale();
void setDeviceLocale(std::string_view localeId);

// `seconds` written with `pattern` ("yyyy-MM-dd HH:mm:ss", "EEEE", ...) in `zone` ("" = device
// zone) and `locale` ("" = device locale). An unknown zone gives "".
std::string formatDate(double seconds, std::string_view pattern, std::string_view zone = {},
                       std::string_view locale = {});
// Reads `text` written with `pattern` in `zone` and `locale`; the whole text must match.
std::optional<double> parseDate(std::string_view text, std::string_view pattern, std::string_view zone = {},
                                std::string_view locale = {});

// Whole calendar days from the day of `begin` to the day of `end` in `zone` (time of day
// dropped): 0 the same day, 1 the next, negative when `end`'s day comes first.
std::int64_t calendarDaysBetween(double begin, double end, std::string_view zone = kBeijingTimeZone);

struct DateComponents {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  int weekday = 0;  // 1 Sunday ... 7 Saturday
};
DateComponents dateComponents(double seconds, std::string_view zone = {});

// Conversions of server times.
// Whole seconds of a millisecond count (truncated toward zero).
inline double wholeSecondsFromMilliseconds(std::int64_t ms) { return static_cast<double>(ms / 1000); }
inline std::int64_t millisecondsFromSeconds(double seconds) { return static_cast<std::int64_t>(seconds * 1000.0); }

}  // namespace fnd

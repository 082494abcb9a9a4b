/*
 * Formats, parses and compares instants through ICU, whose UDate counts milliseconds where the
 * callers use seconds. An empty zone or locale is first resolved to the device's, and the resolved
 * text is part of the cache key, so a changed device setting takes effect on the next call without
 * any flush. Formatters and calendars are kept per thread and can be changed without a lock. The
 * zone and locale overrides are shared between threads and are reached under deviceMutex.
 */
#include "foundation/dates.h"

#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <tuple>

#include <unicode/calendar.h>
#include <unicode/gregocal.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

#include "foundation/icu_text.h"

namespace fnd {

namespace {
std::mutex& deviceMutex() {
  static std::mutex m;
  return m;
}
std::string& zoneOverride() {
  static std::string s;
  return s;
}
std::string& localeOverride() {
  static std::string s;
  return s;
}

using icu_text::toUnicode;
using icu_text::toUtf8;

bool isKnownZone(const icu::TimeZone& tz) { return tz != icu::TimeZone::getUnknown(); }

std::string zoneIdOf(const icu::TimeZone& tz) {
  icu::UnicodeString id;
  tz.getID(id);
  return toUtf8(id);
}

// The zone id to use for `zone` ("" = the device's).
std::string resolveZone(std::string_view zone) { return zone.empty() ? deviceTimeZone() : std::string(zone); }
std::string resolveLocale(std::string_view locale) { return locale.empty() ? deviceLocale() : std::string(locale); }

// Formatters and calendars are costly to build; each thread keeps the ones it used.
icu::SimpleDateFormat* formatter(const std::string& pattern, const std::string& zone, const std::string& locale) {
  thread_local std::map<std::tuple<std::string, std::string, std::string>, std::unique_ptr<icu::SimpleDateFormat>>
      cache;
  auto key = std::make_tuple(pattern, zone, locale);
  // The cache owns the formatter, so the pointer is good only until a later call on this thread
  // clears the cache. Failures are not stored and are tried again next time.
  if (auto it = cache.find(key); it != cache.end()) return it->second.get();
  std::unique_ptr<icu::TimeZone> tz(icu::TimeZone::createTimeZone(toUnicode(zone)));
  if (!isKnownZone(*tz)) return nullptr;
  UErrorCode status = U_ZERO_ERROR;
  auto fmt = std::make_unique<icu::SimpleDateFormat>(toUnicode(pattern), icu::Locale(locale.c_str()), status);
  if (U_FAILURE(status)) return nullptr;
  fmt->adoptTimeZone(tz.release());
  // Strict parsing refuses a date such as February 30 where lenient parsing would roll it over
  // into March.
  fmt->setLenient(false);
  // Emptied before the insertion, so the entry about to be returned is not lost.
  if (cache.size() > 256) cache.clear();
  return cache.emplace(key, std::move(fmt)).first->second.get();
}

icu::Calendar* calendar(const std::string& zone) {
  thread_local std::map<std::string, std::unique_ptr<icu::Calendar>> cache;
  if (auto it = cache.find(zone); it != cache.end()) return it->second.get();
  std::unique_ptr<icu::TimeZone> tz(icu::TimeZone::createTimeZone(toUnicode(zone)));
  if (!isKnownZone(*tz)) return nullptr;
  UErrorCode status = U_ZERO_ERROR;
  // The calendar adopts the zone, hence the release().
  std::unique_ptr<icu::Calendar> cal(new icu::GregorianCalendar(tz.release(), icu::Locale::getRoot(), status));
  if (U_FAILURE(status)) return nullptr;
  if (cache.size() > 64) cache.clear();
  return cache.emplace(zone, std::move(cal)).first->second.get();
}
}  // namespace

std::string deviceTimeZone() {
  {
    // The lock covers just the override and is gone before the slower zone lookup below.
    std::lock_guard lock(deviceMutex());
    if (!zoneOverride().empty()) return zoneOverride();
  }
  // Resolving TZ costs a zone lookup; each thread keeps its last answer while TZ stays the same.
  thread_local std::string lastTz = "\x01", lastId;
  const char* tz = std::getenv("TZ");
  std::string tzText = tz ? tz : "";
  // lastTz starts as "\x01" so that an unset TZ, read as "", does not match on the first call.
  // While TZ stays the same, a change of the host's zone goes unnoticed by this thread.
  if (tzText == lastTz) return lastId;
  std::string id;
  if (!tzText.empty()) {
    // POSIX allows a leading colon: ":Asia/Shanghai" means "Asia/Shanghai". An id ICU does not
    // know is cleared and falls through to the host's zone.
    id = tzText[0] == ':' ? tzText.substr(1) : tzText;
    std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createTimeZone(toUnicode(id)));
    if (!isKnownZone(*zone)) id.clear();
  }
  if (id.empty()) {
    std::unique_ptr<icu::TimeZone> host(icu::TimeZone::detectHostTimeZone());
    id = zoneIdOf(*host);
  }
  lastTz = tzText;
  lastId = id;
  return id;
}

bool setDeviceTimeZone(std::string_view zoneId) {
  if (!zoneId.empty()) {
    // Checked before anything is stored, so a refused id leaves the earlier override in place.
    std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createTimeZone(toUnicode(zoneId)));
    if (!isKnownZone(*zone)) return false;
  }
  std::lock_guard lock(deviceMutex());
  zoneOverride() = std::string(zoneId);
  return true;
}

std::string deviceLocale() {
  std::lock_guard lock(deviceMutex());
  return localeOverride().empty() ? std::string(icu::Locale::getDefault().getName()) : localeOverride();
}

void setDeviceLocale(std::string_view localeId) {
  std::lock_guard lock(deviceMutex());
  localeOverride() = std::string(localeId);
}

std::string formatDate(double seconds, std::string_view pattern, std::string_view zone, std::string_view locale) {
  icu::SimpleDateFormat* fmt = formatter(std::string(pattern), resolveZone(zone), resolveLocale(locale));
  // An unusable pattern ends here as well as an unknown zone; both give "".
  if (!fmt) return {};
  icu::UnicodeString out;
  fmt->format(static_cast<UDate>(seconds * 1000.0), out);
  return toUtf8(out);
}

std::optional<double> parseDate(std::string_view text, std::string_view pattern, std::string_view zone,
                                std::string_view locale) {
  icu::SimpleDateFormat* fmt = formatter(std::string(pattern), resolveZone(zone), resolveLocale(locale));
  if (!fmt) return std::nullopt;
  icu::UnicodeString input = toUnicode(text);
  icu::ParsePosition pos(0);
  UDate when = fmt->parse(input, pos);
  // ICU stops at the first character it cannot use without calling that an error: "2024-01-02x"
  // with "yyyy-MM-dd" ends at index 10 of 11, so the length has to be compared too.
  if (pos.getErrorIndex() >= 0 || pos.getIndex() != input.length()) return std::nullopt;
  return when / 1000.0;
}

std::int64_t calendarDaysBetween(double begin, double end, std::string_view zone) {
  icu::Calendar* cal = calendar(resolveZone(zone));
  if (!cal) return 0;
  UErrorCode status = U_ZERO_ERROR;
  cal->setTime(static_cast<UDate>(begin * 1000.0), status);
  // The Julian day number changes at local midnight. In Asia/Shanghai, 57540 is 23:59 and 57660 is
  // 00:01 the next day, so two minutes apart gives 1. The first day is read before setTime moves
  // the same calendar to `end`.
  std::int64_t a = cal->get(UCAL_JULIAN_DAY, status);
  cal->setTime(static_cast<UDate>(end * 1000.0), status);
  std::int64_t b = cal->get(UCAL_JULIAN_DAY, status);
  // A failure also gives 0, which a caller cannot tell from the same day.
  return U_FAILURE(status) ? 0 : b - a;
}

DateComponents dateComponents(double seconds, std::string_view zone) {
  DateComponents c;
  icu::Calendar* cal = calendar(resolveZone(zone));
  if (!cal) return c;
  UErrorCode status = U_ZERO_ERROR;
  cal->setTime(static_cast<UDate>(seconds * 1000.0), status);
  // The extended year runs on through zero and below, so years before 1 need no separate era.
  c.year = cal->get(UCAL_EXTENDED_YEAR, status);
  // ICU counts months from 0 for January.
  c.month = cal->get(UCAL_MONTH, status) + 1;
  c.day = cal->get(UCAL_DATE, status);
  c.hour = cal->get(UCAL_HOUR_OF_DAY, status);
  c.minute = cal->get(UCAL_MINUTE, status);
  c.second = cal->get(UCAL_SECOND, status);
  c.weekday = cal->get(UCAL_DAY_OF_WEEK, status);
  // ICU calls do nothing once status holds a failure, so one check at the end covers them all; the
  // caller then gets all zeros, with month 0 as the sign.
  return U_FAILURE(status) ? DateComponents{} : c;
}

}  // namespace fnd

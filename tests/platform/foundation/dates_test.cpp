/*
 * Checks date formatting, parsing and calendar-day counting, mostly around one instant, 1480001234
 * seconds, which is 23:27:14 in Beijing. The zone comes from an explicit argument, else from a set
 * device zone, else from the TZ variable. TZ and the device settings are process-wide, so the
 * fixture saves the first and clears the others after each test.
 */
#include <cstdlib>

#include <gtest/gtest.h>

#include "foundation/dates.h"

using namespace fnd;

namespace {
// 2016-11-24 15:27:14.999 UTC
constexpr std::int64_t kMillis = 1480001234999;

class DatesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* tz = std::getenv("TZ");
    // An optional keeps an unset TZ apart from an empty one, so TearDown can restore either state.
    savedTz_ = tz ? std::optional<std::string>(tz) : std::nullopt;
  }
  void TearDown() override {
    if (savedTz_) ::setenv("TZ", savedTz_->c_str(), 1);
    else ::unsetenv("TZ");
    setDeviceTimeZone("");
    setDeviceLocale("");
  }
  std::optional<std::string> savedTz_;
};
}  // namespace

TEST_F(DatesTest, BeijingTimeWhateverTheProcessZone) {
  // The 999 milliseconds are dropped; rounding would give second 15 instead of 14.
  const double t = wholeSecondsFromMilliseconds(kMillis);
  for (const char* tz : {"America/New_York", "UTC", "Asia/Tokyo", "Pacific/Kiritimati"}) {
    ::setenv("TZ", tz, 1);
    EXPECT_EQ(deviceTimeZone(), tz);
    EXPECT_EQ(formatDate(t, "yyyy-MM-dd HH:mm:ss", kBeijingTimeZone, "zh_CN"), "2016-11-24 23:27:14") << tz;
  }
  ::setenv("TZ", "America/New_York", 1);
  // An empty zone name means the device zone, here New York at UTC-5 in November: 15:27 UTC
  // becomes 10:27.
  EXPECT_EQ(formatDate(t, "yyyy-MM-dd HH:mm:ss", "", "zh_CN"), "2016-11-24 10:27:14") << "the device zone";
  ASSERT_TRUE(setDeviceTimeZone("Asia/Shanghai"));
  EXPECT_EQ(formatDate(t, "HH:mm"), "23:27") << "a set device zone wins over TZ";
  EXPECT_FALSE(setDeviceTimeZone("Mars/Olympus"));
  // An unknown zone gives empty text, not a fallback to the device zone set above.
  EXPECT_EQ(formatDate(t, "HH:mm", "Mars/Olympus"), "");
}

TEST_F(DatesTest, PatternsWeekdaysAndLocales) {
  const double t = 1480001234;  // a Thursday
  struct Case {
    const char *pattern, *locale, *expected;
  };
  const std::vector<Case> cases = {
      {"yyyy-MM-dd", "zh_CN", "2016-11-24"},         {"yyyy.MM.dd", "zh_CN", "2016.11.24"},
      {"yyyyMMddHHmmss", "zh_CN", "20161124232714"}, {"EEEE", "zh_CN", "星期四"},
      {"MM月dd日 HH:mm", "zh_CN", "11月24日 23:27"}, {"EEEE", "en_US", "Thursday"},
      {"yyyy年MM月dd日", "zh_CN", "2016年11月24日"},
  };
  for (const auto& c : cases) EXPECT_EQ(formatDate(t, c.pattern, kBeijingTimeZone, c.locale), c.expected) << c.pattern;
  // With the locale argument left out, the next call takes the device locale.
  setDeviceLocale("zh_CN");
  EXPECT_EQ(formatDate(t, "EEEE", kBeijingTimeZone), "星期四");
}

TEST_F(DatesTest, ParsingIsExactAndRoundTrips) {
  EXPECT_EQ(parseDate("2016-11-24 23:27:14", "yyyy-MM-dd HH:mm:ss", kBeijingTimeZone, "zh_CN"), 1480001234.0);
  EXPECT_EQ(parseDate("20161124232714", "yyyyMMddHHmmss", kBeijingTimeZone, "zh_CN"), 1480001234.0);
  // Midnight UTC of that day, 55634 seconds (15:27:14) before the instant used above.
  EXPECT_EQ(parseDate("2016-11-24", "yyyy-MM-dd", "UTC", "en_US"), 1479945600.0);
  // The whole text must fit the pattern: missing seconds, a trailing character, month 13 and empty
  // text each give no date.
  for (std::string bad : {"2016-11-24 23:27", "2016-11-24 23:27:14x", "2016-13-01 00:00:00", "", "yesterday"})
    EXPECT_FALSE(parseDate(bad, "yyyy-MM-dd HH:mm:ss", kBeijingTimeZone, "zh_CN")) << bad;
}

TEST_F(DatesTest, CalendarDaysInBeijing) {
  // The result is dereferenced unchecked, so the texts in the table must parse.
  auto at = [](const char* text) { return *parseDate(text, "yyyy-MM-dd HH:mm", kBeijingTimeZone, "zh_CN"); };
  struct Case {
    const char *begin, *end;
    std::int64_t days;
  };
  // Midnights passed are counted, not spans of 24 hours: two minutes across midnight make 1,
  // nearly a full day within one date makes 0, and a reversed pair is negative. The last case
  // crosses 29 February.
  const std::vector<Case> cases = {
      {"2016-11-24 23:59", "2016-11-25 00:01", 1}, {"2016-11-24 00:01", "2016-11-24 23:59", 0},
      {"2016-12-30 12:00", "2017-01-02 01:00", 3}, {"2017-01-02 01:00", "2016-12-30 12:00", -3},
      {"2016-02-28 10:00", "2016-03-01 10:00", 2},
  };
  ::setenv("TZ", "America/Los_Angeles", 1);
  // With TZ in Los Angeles, the first pair falls at 07:59 and 08:01 of one local day, so counting
  // in the process zone would give 0 instead of 1.
  for (const auto& c : cases) EXPECT_EQ(calendarDaysBetween(at(c.begin), at(c.end)), c.days) << c.begin << " " << c.end;
  auto parts = dateComponents(1480001234, kBeijingTimeZone);
  EXPECT_EQ(parts.year, 2016);
  EXPECT_EQ(parts.month, 11);
  EXPECT_EQ(parts.day, 24);
  EXPECT_EQ(parts.hour, 23);
  // Weekdays count from Sunday as 1, so Thursday is 5.
  EXPECT_EQ(parts.weekday, 5);
  // Truncation goes towards zero; flooring would give -2.
  EXPECT_EQ(wholeSecondsFromMilliseconds(-1500), -1.0);
}

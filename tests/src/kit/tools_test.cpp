/*
 * Runs the Tools helpers that check input, format amounts and dates, and convert records. Pure
 * checks use plain TEST cases, while those that touch the toast centre, the camera status, the
 * device locale or the virtual clock run in a fixture based on AppTest. Toasts are read back from
 * the shared alert centre in the order they were queued. Locale and time zone are settings outside
 * the fixture, so a test that changes one sets it back with an empty name. Most cases are tables
 * or pairs on both sides of a limit.
 */
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kit/WSAlertCenter.h"
#include "foundation/dates.h"
#include "services/camera_authorization.h"
#include "kit/Tools.h"
#include "support/app_test.h"

namespace {

using mall::Tools;

class ToolsTest : public AppTest {
 protected:
  // Texts queued at the toast centre, in order.
  static std::vector<std::string> toasts() {
    std::vector<std::string> out;
    for (const auto& e : mall::WSAlertCenter::defaultCenter().alerts()) out.push_back(e.text);
    return out;
  }
};

TEST(ToolsChecks, MobileNumbers) {
  const std::pair<const char*, bool> cases[] = {{"13800138000", true},   {"15012345678", true},
                                                {"152123456", true},     {"17001234567", true},
                                                {"17712345678", true},   {"12312345678", false},
                                                {"17012345678", false},  {"1380013800", false},
                                                {"138001380000", false}, {"", false},
                                                {"1380013800a", false}};
  // The number is streamed so that a failure names its row. The prefixes matter as well as the
  // length: 1700 is accepted here and 1701 is not.
  for (auto [number, valid] : cases) EXPECT_EQ(Tools::validateMobile(number), valid) << number;
}

TEST(ToolsChecks, MailPasswordDigits) {
  EXPECT_TRUE(Tools::validateMail("ab.c@mail.cn"));
  EXPECT_TRUE(Tools::isCorrectEmail("x_y+z@a-b.info"));
  // The part after the last dot has to exist and have a fitting length: "cn" and "info" pass, one
  // letter or five do not.
  EXPECT_FALSE(Tools::validateMail("ab@mailcn"));
  EXPECT_FALSE(Tools::validateMail("ab@mail.c"));
  EXPECT_FALSE(Tools::validateMail("ab@mail.abcde"));
  EXPECT_TRUE(Tools::validatePassWord("abc_123"));
  EXPECT_FALSE(Tools::validatePassWord(""));
  EXPECT_FALSE(Tools::validatePassWord("abc 123"));
  // Despite the name, letters and hyphens pass as well as digits, and so does an empty text; the
  // underscore does not.
  EXPECT_TRUE(Tools::isDigitalAll(""));
  EXPECT_TRUE(Tools::isDigitalAll("AB-12"));
  EXPECT_FALSE(Tools::isDigitalAll("AB_12"));
  // A leading blank and a sign are allowed, but digits must follow and nothing may remain after
  // them.
  EXPECT_TRUE(Tools::isPureInt(" -12"));
  EXPECT_FALSE(Tools::isPureInt("12a"));
  EXPECT_FALSE(Tools::isPureInt("-"));
  EXPECT_TRUE(Tools::isPureFloat("1.5e3"));
  EXPECT_TRUE(Tools::isPureFloat(".5"));
  EXPECT_FALSE(Tools::isPureFloat("1.5.2"));
  // Line breaks go everywhere, blanks and tabs only at the ends, so the blank between b and c
  // stays.
  EXPECT_EQ(Tools::deleteSpaceAnReturnChatacter(" \n a\r\nb c \t"), "ab c");
  EXPECT_EQ(Tools::layoutTitleForNavigation("<null>"), "");
  // The limit is ten characters, not bytes. Eleven are cut to the first nine plus three dots.
  EXPECT_EQ(Tools::layoutTitleForNavigation("一二三四五六七八九十"), "一二三四五六七八九十");
  EXPECT_EQ(Tools::layoutTitleForNavigation("一二三四五六七八九十A"), "一二三四五六七八九...");
}

TEST(ToolsChecks, Emptiness) {
  // The text "null" counts as empty only in this lower-case form. A number, even 0, is a value and
  // not empty.
  EXPECT_TRUE(Tools::stringIsEmpty("null"));
  EXPECT_TRUE(Tools::stringIsEmpty(fnd::Value()));
  EXPECT_TRUE(Tools::stringIsEmpty(std::optional<std::string>()));
  EXPECT_TRUE(Tools::stringIsEmpty(""));
  EXPECT_FALSE(Tools::stringIsEmpty("NULL"));
  EXPECT_FALSE(Tools::stringIsEmpty(" "));
  EXPECT_FALSE(Tools::stringIsEmpty(fnd::Value(0)));
  // The "invalid" checks are looser than the "empty" ones: an empty text or array is still valid.
  EXPECT_FALSE(Tools::stringIsInvalid(""));
  EXPECT_TRUE(Tools::arrayIsEmpty(fnd::Value::object()));
  EXPECT_TRUE(Tools::arrayIsEmpty(fnd::Value::array()));
  EXPECT_FALSE(Tools::arrayIsInvalid(fnd::Value::array()));
}

TEST_F(ToolsTest, LengthAndSpecialCharacterChecksToastTheirTexts) {
  EXPECT_FALSE(Tools::checkStringLength("", 0, 20, "密码"));
  EXPECT_FALSE(Tools::checkStringLength("abc", 6, 20, "密码"));
  EXPECT_FALSE(Tools::checkStringLength(std::string(21, 'a'), 6, 20, "密码"));
  EXPECT_TRUE(Tools::checkStringLength("abcdef", 6, 20, "密码"));
  // Lengths are counted in characters: these six take 18 bytes in UTF-8 and still fit a limit of
  // 6. Both limits are inclusive.
  EXPECT_TRUE(Tools::checkStringLength("密码密码密码", 6, 6, "密码"));
  EXPECT_TRUE(Tools::checkStringSpecial("", "昵称", true));
  EXPECT_TRUE(Tools::checkStringSpecial(std::string(16, 'a'), "昵称", true));
  EXPECT_FALSE(Tools::checkStringSpecial("a-b", "昵称", false));
  EXPECT_FALSE(Tools::checkStringSpecial(std::string(17, 'a'), "昵称", true));
  // Five checks failed but four texts are expected: the last two failures give the same text, and
  // it appears once.
  EXPECT_EQ(toasts(),
            (std::vector<std::string>{"密码不能为空", "密码不能少于6位", "密码不能多于20位", "昵称不能包含特殊字符"}));
}

TEST_F(ToolsTest, CameraAccessAnswersAtOnceFromTheStatus) {
  using Status = sdk::CameraAuthorizationStatus;
  // A status that is not yet determined is answered with yes, like an authorized one.
  const std::pair<Status, bool> cases[] = {
      {Status::NotDetermined, true}, {Status::Authorized, true}, {Status::Restricted, false}, {Status::Denied, false}};
  for (auto [status, expected] : cases) {
    sdk::CameraAuthorization::setStatus(status);
    std::vector<bool> answers;
    Tools::requestCameraAccess([&](bool granted) { answers.push_back(granted); });
    // Comparing the whole list proves that the callback ran exactly once, and before the call
    // returned.
    EXPECT_EQ(answers, std::vector<bool>{expected}) << static_cast<int>(status);
  }
  EXPECT_EQ(sdk::CameraAuthorization::pendingRequests(), 0u) << "the shopper is not asked";
  Tools::requestCameraAccess({});
}

TEST_F(ToolsTest, AmountsAreReadAsTheStoreWritesThemAndWrittenInTheDeviceLocale) {
  struct Case {
    const char* locale;
    fnd::Value value;
    // An empty text means there was no amount to show; nullopt means the text could not be read as
    // a number.
    std::optional<std::string> expected;
  };
  // At most two decimals are kept and closing zeros are dropped. Reading does not depend on the
  // locale, writing does, as in French, which groups with a narrow no-break space.
  const Case cases[] = {
      {"zh_CN", 1234.5, "1,234.5"},
      {"zh_CN", "3999.00", "3,999"},
      {"zh_CN", "1234567.891", "1,234,567.89"},
      {"zh_CN", "<null>", ""},
      {"zh_CN", fnd::Value(), ""},
      {"zh_CN", "", ""},
      {"zh_CN", "12abc", std::nullopt},
      {"zh_CN", "1,234.5", std::nullopt},
      // A decimal comma and points for grouping: the store's text still has a decimal point.
      {"de_DE", 1234.5, "1.234,5"},
      {"de_DE", "1234.5", "1.234,5"},
      {"de_DE", "3999.00", "3.999"},
      {"de_DE", "1234,5", std::nullopt},
      {"fr_FR", "2569.70", "2\u202f569,7"},
      {"en_US", "-12.50", "-12.5"},
      // Groups of two after the first three.
      {"en_IN", 1234567.5, "12,34,567.5"},
      {"en_IN", "1234567.891", "12,34,567.89"},
  };
  for (const Case& c : cases) {
    fnd::setDeviceLocale(c.locale);
    EXPECT_EQ(Tools::stringSegmentation(c.value), c.expected) << c.locale << " " << c.value.dump();
  }
  fnd::setDeviceLocale("");
}

TEST_F(ToolsTest, DatesInBeijingTime) {
  // A device zone far from Beijing shows that the result does not follow the device: 15:27:14 UTC
  // must come out as 23:27:14. The 999 milliseconds are cut off, not rounded up.
  fnd::setDeviceTimeZone("America/New_York");
  EXPECT_EQ(Tools::getFullDateWithIntvDateTime(1480001234999, "yyyy-MM-dd HH:mm:ss"), "2016-11-24 23:27:14");
  EXPECT_EQ(Tools::getFullDateWithIntvDateTime(0, "yyyy"), "");
  EXPECT_EQ(Tools::getFullDateWithIntvDateTime(1480001234999, std::nullopt), std::nullopt);
  fnd::setDeviceTimeZone("");

  // Days are counted by the midnights crossed, not by 24-hour spans: two minutes over midnight
  // make 1, and almost 24 hours within one date make 0.
  EXPECT_EQ(Tools::calcDaysFromBeginDate(1764950340, 1764950460), 1);  // 23:59 -> 00:01
  EXPECT_EQ(Tools::calcDaysFromBeginDate(1764950460, 1765036740), 0);  // 00:01 -> 23:59
  EXPECT_EQ(Tools::calcDaysFromBeginDate(1735531200, 1735790400), 3);  // 30 Dec -> 2 Jan
  EXPECT_EQ(Tools::calcDaysFromBeginDate(1735790400, 1735531200), -3);

  // The virtual clock stands at 2025-12-06 13:46:40 Beijing time, a Saturday.
  ASSERT_DOUBLE_EQ(loop().wallNow(), 1765000000);
  // As a double it makes std::to_string write decimals, "1764827200.000000" for two days back, so
  // the helpers must read such texts too.
  const double day = 86400;
  // The text grows with the distance: time alone for today, weekday within the week, month and day
  // within the year, then the full date.
  EXPECT_EQ(Tools::timeTransForMsgFrom(std::to_string(1765000000 - 3600)), "12:46");
  EXPECT_EQ(Tools::timeTransForMsgFrom(std::to_string(1765000000 - 2 * day)), "星期四 13:46");
  EXPECT_EQ(Tools::timeTransForMsgFrom(std::to_string(1765000000 - 10 * day)), "11月26日 13:46");
  EXPECT_EQ(Tools::timeTransForMsgFrom("1735531200"), "2024年12月30日 12:00");
  // The service variant takes milliseconds, hence the factor 1000 below, while the message variant
  // above takes seconds.
  EXPECT_EQ(Tools::timeTransForServiceFrom("1735531200000"), "2024 12-30");
  EXPECT_EQ(Tools::timeTransForServiceFrom(std::to_string((1765000000 - 10 * day) * 1000)), "11-26");
  EXPECT_EQ(Tools::timeTransForServiceFrom(std::to_string((1765000000 - 2 * day) * 1000)), "星期四");
  EXPECT_TRUE(Tools::isMoreThanSevenDays(std::to_string((1765000000 - 8 * day) * 1000)));
  // Exactly seven days is not yet more than seven.
  EXPECT_FALSE(Tools::isMoreThanSevenDays(std::to_string((1765000000 - 7 * day) * 1000)));
  // The distance is 359.2 seconds, about 5.99 minutes, and must give 6 rather than be cut to 5.
  EXPECT_EQ(Tools::calcMinsFromBeginDate(100.9, 460.1), 6);
  EXPECT_EQ(Tools::calcMinsFromBeginDate(460.1, 100.9), -6);
  // Dates far apart (or not numbers) stay within an int instead of overflowing the cast.
  EXPECT_EQ(Tools::calcMinsFromBeginDate(0, 1e18), std::numeric_limits<int>::max());
  EXPECT_EQ(Tools::calcMinsFromBeginDate(1e18, 0), std::numeric_limits<int>::min());
  EXPECT_EQ(Tools::calcMinsFromBeginDate(0, std::numeric_limits<double>::infinity()), std::numeric_limits<int>::max());
  // Converting NaN to an int is undefined in C++, so it needs a result of its own, 0.
  EXPECT_EQ(Tools::calcMinsFromBeginDate(0, std::nan("")), 0);
  EXPECT_TRUE(Tools::newRulesGetDateFormatFrom("100", "1e30"));
  EXPECT_TRUE(Tools::newRulesGetDateFormatFrom("", "0"));
  // A gap of 300 seconds is still too short and one of 361 is enough; an empty first time, as
  // above, also gives true.
  EXPECT_FALSE(Tools::newRulesGetDateFormatFrom("100", "400"));
  EXPECT_TRUE(Tools::newRulesGetDateFormatFrom("100", "461"));
}

struct Row : mall::Fielded {
  std::string id;
  MALL_FIELDS(Row, id)
};

TEST(ToolsRecords, ArrayToClassAndSmallHelpers) {
  auto rows = Tools::arrayToClass<Row>(fnd::Value::parse(R"([{"id":"1"},"x",{"id":2}])"));
  ASSERT_EQ(rows.size(), 2u);
  // The text "x" in the middle is no object and is skipped, so index 1 is the third element. Its
  // number 2 is stored as text because the field is a string.
  EXPECT_EQ(rows[1]->id, "2");
  EXPECT_TRUE(Tools::arrayToClass<Row>(fnd::Value()).empty());
  EXPECT_EQ(Tools::birthdayYear().size(), 131u);
  EXPECT_EQ(Tools::birthdayYear().back(), "2100");
  EXPECT_EQ(Tools::birthdayMonth().front(), "01");
  EXPECT_EQ(Tools::md5HexDigest("abc"), "900150983cd24fb0d6963f7d28e17f72");
  std::string id = Tools::identifierString();
  EXPECT_EQ(id.size(), 36u);
  EXPECT_EQ(id, fnd::uppercase(id));
  EXPECT_EQ(Tools::base64Decode(Tools::base64Encode("塔沃")), "塔沃");
  EXPECT_EQ(Tools::base64Encode(std::nullopt), std::nullopt);
}

}  // namespace

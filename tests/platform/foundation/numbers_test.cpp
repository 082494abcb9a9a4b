/*
 * Runs tables of number texts through locale-aware formatting and through Money, which is compared
 * in whole cents. An empty optional in a row means the text must be refused. The money tests go on
 * from parsing to arithmetic and printing, where counting in cents keeps results exact.
 */
#include <gtest/gtest.h>

#include "foundation/dates.h"
#include "foundation/numbers.h"

using namespace fnd;

TEST(DecimalStyle, GroupingSignificantDigitsAndLocales) {
  struct Case {
    const char *text, *locale;
    std::optional<std::string> expected;
  };
  // 123456789.87 comes out with nine significant digits, so 789.87 rounds to 790 and the fraction
  // goes; 1234567890 has nine before its closing zero and is unchanged.
  const std::vector<Case> cases = {
      {"1299.90", "en_US", "1,299.9"},
      {"3999.00", "en_US", "3,999"},
      {"1234.5", "zh_CN", "1,234.5"},
      {"3999.00", "zh_CN", "3,999"},
      // The text is read as programs write numbers, whatever the locale; the locale writes it.
      {"1299.90", "de_DE", "1.299,9"},
      {"2569.70", "de_DE", "2.569,7"},
      {"2569.70", "fr_FR", "2\u202f569,7"},
      {"1299,90", "de_DE", std::nullopt},
      {"+.5", "en_US", "0.5"},
      {"-.5", "en_US", "-0.5"},
      {"12.", "en_US", "12"},
      {".", "en_US", std::nullopt},
      {" 12", "en_US", std::nullopt},
      {"0.5", "en_US", "0.5"},
      {"1234567890", "en_US", "1,234,567,890"},
      {"123456789.87", "en_US", "123,456,790"},
      {"-12.50", "en_US", "-12.5"},
      {"1,299.9", "en_US", std::nullopt},
      {"0", "zh_CN", "0"},
      {"<null>", "en_US", std::nullopt},
      {"12abc", "en_US", std::nullopt},
      {"", "en_US", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(decimalStyleString(c.text, c.locale), c.expected) << c.text << " " << c.locale;
  EXPECT_EQ(decimalStyleString(1234.5, "en_US"), "1,234.5");
  // The sum is 0.30000000000000004 in binary floating point; rounding in the output hides the
  // tail.
  EXPECT_EQ(decimalStyleString(0.1 + 0.2, "en_US"), "0.3");
  // The call without a locale argument uses the locale set here. The setting outlives that call,
  // so it is set again before the test ends.
  setDeviceLocale("zh_CN");
  EXPECT_EQ(decimalStyleString("1299.90"), "1,299.9");
  setDeviceLocale("");
}

TEST(Money, ParsesServerTextsExactly) {
  struct Case {
    std::string text;
    std::optional<std::int64_t> cents;
  };
  // Decimals past the second are rounded: 0.995 is 99.5 cents and gives 100, 0.994 gives 99.
  // Twenty nines would need about 10^22 cents, beyond the 9.2 * 10^18 that a signed 64-bit count
  // holds.
  const std::vector<Case> cases = {
      {"1999.50", 199950},
      {"1999.5", 199950},
      {"751.98", 75198},
      {"3999", 399900},
      {"0.01", 1},
      {"-3.5", -350},
      {" 12 ", 1200},
      {".5", 50},
      {"12.", 1200},
      {"0.995", 100},
      {"0.994", 99},
      {"+7", 700},
      {"", std::nullopt},
      {"abc", std::nullopt},
      {"1e5", std::nullopt},
      {"1,299", std::nullopt},
      {"-", std::nullopt},
      {".", std::nullopt},
      {"99999999999999999999", std::nullopt},
  };
  for (const auto& c : cases) {
    auto m = Money::parse(c.text);
    // Stopping here on a mismatch keeps *c.cents below from reading an empty optional.
    ASSERT_EQ(m.has_value(), c.cents.has_value()) << c.text;
    if (m) {
      EXPECT_EQ(m->cents(), *c.cents) << c.text;
    }
  }
  EXPECT_EQ(Money::fromValue(Value(12))->cents(), 1200);
  EXPECT_EQ(Money::fromValue(Value(0.1))->cents(), 10);
  // 19.99 * 100 is 1998.9999999999998 as a double, so cutting off the fraction would lose a cent;
  // the conversion has to round.
  EXPECT_EQ(Money::fromValue(Value(19.99))->cents(), 1999);
  EXPECT_FALSE(Money::fromValue(Value()));
}

TEST(Money, ArithmeticIsExactAndPrintsAsRequired) {
  // 0.1 + 0.2 in binary floating point is not 0.3; in cents it is.
  Money sum = *Money::parse("0.1") + *Money::parse("0.2");
  EXPECT_EQ(sum, *Money::parse("0.3"));
  Money subtotal = *Money::parse("250.66") * 3;
  EXPECT_EQ(subtotal.twoDecimals(), "751.98");
  EXPECT_EQ(subtotal.wholeOrTwoDecimals(), "751.98");
  // -5 cents has a whole part of 0, which carries no sign, so the minus must come from the amount
  // and not from the quotient.
  const std::vector<std::tuple<std::int64_t, std::string, std::string>> cases = {
      {199950, "1999.50", "1999.50"}, {399900, "3999.00", "3999"}, {0, "0.00", "0"},
      {-5, "-0.05", "-0.05"},         {-1200, "-12.00", "-12"},    {7, "0.07", "0.07"},
  };
  for (const auto& [cents, two, whole] : cases) {
    EXPECT_EQ(Money::fromCents(cents).twoDecimals(), two);
    EXPECT_EQ(Money::fromCents(cents).wholeOrTwoDecimals(), whole);
  }
  // A default Money must start at zero for this to hold: 0 + 150 - 50 = 100.
  Money m;
  m += Money::fromCents(150);
  m -= Money::fromCents(50);
  EXPECT_EQ(m.cents(), 100);
  EXPECT_TRUE(Money::fromCents(1) < Money::fromCents(2));
}

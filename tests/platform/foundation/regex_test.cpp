/*
 * These tests pin two ways of using a pattern: matching a whole text, and finding the first match
 * inside one. Offsets and lengths are counted in UTF-16 units, and a pattern that does not compile
 * gives an empty result instead of an error.
 */
#include <gtest/gtest.h>

#include "foundation/regex.h"

using namespace fnd;

TEST(Regex, WholeTextMatchTable) {
  struct Case {
    const char* pattern;
    std::string text;
    bool matches;
  };
  const std::vector<Case> cases = {
      {"^1[\\d]{10}$", "13812345678", true},
      {"^1[\\d]{10}$", "1381234567", false},
      {"\\d{3}", "a123", false},  // a partial match does not count
      {"\\d{3}", "123", true},
      {"^[a-zA-Z0-9]{6,20}+$", "abc123", true},
      {"^[a-zA-Z0-9]{6,20}+$", "abc12", false},
      {"^[一-鿿]+$", "塔沃商城", true},
      {"^[一-鿿]+$", "塔沃mall", false},
      {"^[一-龥]{4,8}$", "一二三四", true},
      {"[A-Z0-9a-z._%+-]+@[A-Za-z0-9.-]+\\.[A-Za-z]{2,4}", "a.b@mail.cn", true},
      {"[A-Z0-9a-z._%+-]+@[A-Za-z0-9.-]+\\.[A-Za-z]{2,4}", "a.b@mail.c", false},
      {"[A-Z0-9a-z._%+-]+@[A-Za-z0-9.-]+\\.[A-Za-z]{2,4}", "a.b@mailcn", false},
      {"^(\\d{14}|\\d{17})(\\d|[xX])$", "11010519491231002X", true},
      {"^[A-Za-z0-9-]*$", "", true},
      {"^[a-zA-Z0-9_]{0,16}$", std::string(17, 'a'), false},
      {"^1(52|45|71|75|49|73)\\d{6}$", "152123456", true},
  };
  for (const auto& c : cases) EXPECT_EQ(matchesPattern(c.pattern, c.text), c.matches) << c.pattern << " " << c.text;
  EXPECT_FALSE(matchesPattern("([", "x")) << "a bad pattern matches nothing";
  EXPECT_FALSE(Regex::compile("(["));
}

TEST(Regex, FirstMatchInUtf16Units) {
  auto r = Regex::compile("\\d+");
  ASSERT_TRUE(r);
  // The two Chinese characters take units 0 and 1, the emoji 2 and 3, the space 4 and the x 5, so
  // "42" starts at 6. The later "7" is ignored.
  EXPECT_EQ(r->firstMatch("冰箱😀 x42y7"), (TextRange{6, 2}));
  EXPECT_FALSE(r->firstMatch("none").found());
  auto special = Regex::compile("^[a-zA-Z0-9_]{0,16}$");
  // A match of length zero still counts as found, unlike the result for "none" above.
  EXPECT_EQ(special->firstMatch(""), (TextRange{0, 0})) << "the empty text matches";
}

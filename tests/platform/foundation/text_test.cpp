/*
 * These tests pin the text helpers: lengths and ranges, trimming, case, splitting and replacing,
 * escaping of control characters, reading quoted pairs, and formatting. Texts are UTF-8, but
 * lengths and offsets count UTF-16 units, so a result can differ from both the byte count and the
 * number of characters seen. Most checks are tables of input and expected output, with the edge
 * cases beside the plain ones: empty text, broken bytes and missing arguments.
 */
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/text.h"

using namespace fnd;

TEST(Text, Utf16LengthsAndRanges) {
  // A character beyond the basic plane takes two units, so "a😀冰" is 1 + 2 + 1 = 4. A byte that is
  // not valid UTF-8 counts as one.
  const std::vector<std::pair<std::string, std::size_t>> lengths = {{"", 0},     {"abc", 3},  {"冰箱", 2}, {"😀", 2},
                                                                    {"a😀冰", 4}, {"\xff", 1}, {"é", 1}};
  for (const auto& [s, n] : lengths) EXPECT_EQ(utf16Length(s), n) << s;

  // The match starts at 3 because the letter takes one unit and the emoji two.
  EXPECT_EQ(rangeOfString("a😀冰箱b", "冰箱"), (TextRange{3, 2}));
  EXPECT_FALSE(rangeOfString("abc", "d").found());
  EXPECT_FALSE(rangeOfString("abc", "").found());
  EXPECT_EQ(substringWithRange("a😀冰箱b", {3, 2}), "冰箱");
  // A range that runs past the end is cut to what is there, and one that starts past the end gives
  // an empty text.
  EXPECT_EQ(substringWithRange("冰箱", {1, 99}), "箱");
  EXPECT_EQ(substringWithRange("冰箱", {5, 1}), "");
  EXPECT_EQ(substringToIndex("塔沃商城欢迎你", 4), "塔沃商城");
  EXPECT_EQ(substringFromIndex("塔沃商城欢迎你", 4), "欢迎你");

  // Prefixes end between whole characters: an emoji across the limit is left out.
  const std::string invalid = "a\xff";  // a byte that starts no UTF-8 sequence counts one unit
  // With a limit of 2, "a😀b" keeps just "a", since the emoji would end at unit 3. A limit of 3
  // lets it in.
  const std::vector<std::tuple<std::string, std::size_t, std::string>> prefixes = {
      {"a😀b", 2, "a"},   {"a😀b", 3, "a😀"}, {"a😀b", 9, "a😀b"},
      {"冰箱", 1, "冰"}, {"😀", 1, ""},     {invalid + "b", 2, invalid},
      {"", 3, ""}};
  for (const auto& [text, units, prefix] : prefixes) EXPECT_EQ(prefixWithinUtf16(text, units), prefix) << text;
}

TEST(Text, TrimmingSets) {
  EXPECT_EQ(trimBlanksAndTabs(" \t a b \t"), "a b");
  EXPECT_EQ(trimBlanksAndTabs("x \n"), "x \n") << "a line break stops the trim";
  // The ideographic space and the no-break space are trimmed like ordinary blanks.
  EXPECT_EQ(trimBlanksAndTabs("\u3000全角\u00a0"), "全角");
  EXPECT_EQ(trimWhitespaceAndNewlines("\r\n\t x y \n\u3000\u2028"), "x y");
  EXPECT_EQ(trimWhitespaceAndNewlines(" \n "), "");
  EXPECT_EQ(trimWhitespaceAndNewlines(""), "");
}

TEST(Text, CaseContainmentSplitReplace) {
  EXPECT_EQ(lowercase("ABC Ä"), "abc ä");
  // Changing case can change the length: one letter becomes two here. Folding is what makes both
  // spellings compare equal.
  EXPECT_EQ(uppercase("straße"), "STRASSE");
  EXPECT_EQ(caseFold("Straße"), caseFold("STRASSE"));
  EXPECT_TRUE(containsCaseInsensitive("the iPhone case", "IPHONE"));
  // An empty search text is contained in nothing, and the same holds for the case-sensitive form
  // below.
  EXPECT_FALSE(containsCaseInsensitive("abc", ""));
  EXPECT_TRUE(containsString("冰箱洗衣机", "洗衣"));
  EXPECT_FALSE(containsString("abc", ""));
  EXPECT_TRUE(hasPrefix("https://x", "https://"));
  EXPECT_TRUE(hasSuffix("a.json", ".json"));
  // Empty pieces are kept, so three separators give four pieces, and an empty text gives one empty
  // piece.
  EXPECT_EQ(componentsSeparatedBy("a,,b,", ","), (std::vector<std::string>{"a", "", "b", ""}));
  EXPECT_EQ(componentsSeparatedBy("", ","), (std::vector<std::string>{""}));
  EXPECT_EQ(componentsSeparatedBy("a&sign_type=\"RSA\"&sign=\"x\"", "&sign_type=\""),
            (std::vector<std::string>{"a", "RSA\"&sign=\"x\""}));
  EXPECT_EQ(joined({"a", "b"}, "&"), "a&b");
  // Matches are taken from the left and do not overlap: the first two letters become "b" and the
  // third stays.
  EXPECT_EQ(replaceOccurrences("aaa", "aa", "b"), "ba");
  EXPECT_EQ(replaceOccurrences("a+b+c", "+", " "), "a b c");
  EXPECT_EQ(replaceOccurrences("abc", "", "x"), "abc");
}

// Control characters show in a visible form, whatever else the text holds; a text without any
// stays as it is.
TEST(Text, ControlCharactersAreEscapedVisibly) {
  // The price literal is split after its escape because a C++ hex escape takes in every hex digit
  // that follows, and would swallow the zeros. The row starting with a zero byte gives its length,
  // or the string would end there. A backslash already in the text is not escaped, so the output
  // cannot be turned back for certain.
  const std::pair<std::string, std::string> cases[] = {
      {"好\x1B]0;PWNED\x07\x1B[2J\x1B[H很安静\x1B[0m", "好\\x1B]0;PWNED\\x07\\x1B[2J\\x1B[H很安静\\x1B[0m"},
      {"a\tb\nc\rd", "a\\tb\\nc\\rd"},
      {std::string("\0\x01\x1F\x7F", 4), "\\x00\\x01\\x1F\\x7F"},
      // C1 controls (U+0080 to U+009F): CSI, NEL; U+00A0 and on are text.
      {"x\xC2\x9B[2Jy\xC2\x85z\xC2\xA0\xC2\xBF", "x\\u009B[2Jy\\u0085z\xC2\xA0\xC2\xBF"},
      {"\xC2\x80\xC2\x9F", "\\u0080\\u009F"},
      // Direction overrides, embeddings and isolates; the marks (U+200E) and U+2030 are text.
      {"价格\xE2\x80\xAE"
       "00.99\xE2\x80\xAC",
       "价格\\u202E00.99\\u202C"},
      {"\xE2\x80\xAA\xE2\x81\xA6x\xE2\x81\xA9", "\\u202A\\u2066x\\u2069"},
      {"\xE2\x80\x8E\xE2\x80\xB0\xE2\x81\xAA", "\xE2\x80\x8E\xE2\x80\xB0\xE2\x81\xAA"},
      {"\xE2\x80", "\xE2\x80"},
      // Bytes that are no character stay as they are (no terminal reads them as controls).
      {"\xC2", "\xC2"},
      {"\x9B\xFF", "\x9B\xFF"},
      {"冰箱 \\x1B \"q\"", "冰箱 \\x1B \"q\""},
      {"", ""},
  };
  for (const auto& [in, out] : cases) {
    EXPECT_EQ(escapeControls(in), out) << in;
    // The check has to agree with the escaping: it is true exactly when escaping would change the
    // text.
    EXPECT_EQ(holdsControls(in), in != out) << in;
  }
  // A message of several lines keeps its line breaks, nothing else.
  EXPECT_EQ(escapeControls("a\nb\x1B[2J\r\n", LineBreaks::Kept), "a\nb\\x1B[2J\\r\n");
  // The carriage return in the message above is still escaped, because the line feed alone counts
  // as a line break here.
  EXPECT_FALSE(holdsControls("a\nb", LineBreaks::Kept));
  std::string out = "Label ";
  appendEscapingControls(out, "\x07");
  EXPECT_EQ(out, "Label \\x07");
}

// The quoted values of a payment order string: a key counts only at the start of a pair.
TEST(Text, QuotedPairValues) {
  // The longer key comes before out_trade_no, so a plain search for the name would wrongly return
  // "X". The last value has no closing quote and reads as empty, as does trade_no, which is just
  // the tail of other keys.
  const std::string order = R"(partner="2088"&xout_trade_no="X"&out_trade_no="TM1"&sign_type="RSA"&sign="c2ln"&open=")";
  const std::pair<const char*, const char*> cases[] = {
      {"partner", "2088"}, {"out_trade_no", "TM1"}, {"sign_type", "RSA"}, {"sign", "c2ln"},
      {"trade_no", ""},    {"missing", ""},         {"open", ""},
  };
  for (const auto& [key, value] : cases) EXPECT_EQ(quotedPairValue(order, key), value) << key;
  EXPECT_EQ(quotedPairValue("", "a"), "");
}

TEST(Text, FormatWithObjectsAndNumbers) {
  Value reply = {{"count", 50}, {"price", 12.5}, {"flag", true}, {"none", nullptr}};
  struct Case {
    std::string got, expected;
  };
  // A stored null prints as <null> and an empty optional as (null). Padding counts characters, not
  // bytes, so one Chinese character at width 4 gets three blanks. 1.005 gives 1.00 because the
  // nearest double lies just below it. A string given to %d yields its leading number, a missing
  // argument prints nothing, and a lone percent sign at the end stays.
  const std::vector<Case> cases = {
      {stringWithFormat("%@/member/login.json", "100"), "100/member/login.json"},
      {stringWithFormat("%@/item/checkStock/%@.json", "100", std::string("A1")), "100/item/checkStock/A1.json"},
      {stringWithFormat("%@|%@|%@|%@", reply["count"], reply["price"], reply["flag"], reply["none"]),
       "50|12.5|1|<null>"},
      {stringWithFormat("%@", std::optional<std::string>()), "(null)"},
      {stringWithFormat("%@不能少于%d位", "密码", 6), "密码不能少于6位"},
      {stringWithFormat("?version=%d", 1), "?version=1"},
      {stringWithFormat("%ldK", 512L), "512K"},
      {stringWithFormat("%0.2fM", 1.005), "1.00M"},
      {stringWithFormat("%.2f|%.2lf|%f|%g", 1999.5, 751.975, 0.5, 0.0001), "1999.50|751.98|0.500000|0.0001"},
      {stringWithFormat("￥%.0f", 3999.0), "￥3999"},
      {stringWithFormat("%d", std::string("2017-08-01")), "2017"},
      {stringWithFormat("%5@|%-4@|", "ab", "冰"), "   ab|冰   |"},
      {stringWithFormat("100%% %@", "sure"), "100% sure"},
      {stringWithFormat("%@ and %@", "one"), "one and "},
      {stringWithFormat("%02d:%02d", 5, 7), "05:07"},
      {stringWithFormat("%x %lld %u", 255, -5LL, 7u), "ff -5 7"},
      {stringWithFormat("tail %"), "tail %"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.expected);
}

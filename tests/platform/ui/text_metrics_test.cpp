#include "ui/text_metrics.h"

#include <gtest/gtest.h>

#include "ui/controls.h"

using namespace ui;

namespace {
const Font H14 = Font::named("Helvetica", 14);
const Font P10 = Font::named("PingFangSC-Regular", 10);
}  // namespace

TEST(TextMetrics, OneLineSizesFollowTheAdvanceTable) {
  struct Case {
    const char* text;
    Font font;
    double width;
  } cases[] = {
      {"", H14, 0},
      {"a", Font::named("Helvetica", 10), 5.56},
      {"iii", Font::named("Helvetica", 10), 6.66},
      {"Wm", Font::named("Helvetica-Bold", 10), 17.77},
      {"12.50", P10, 25.02},          // four digits 5.56 and a period 2.78
      {"购物车", P10, 30},            // CJK: one em each
      {"￥99", P10, 21.12},           // full-width yen: one em
      {"¥9", P10, 11.12},             // half-width yen: 0.556 em
      {"\xF0\x9F\x98\x80", P10, 10},  // an emoji: one em
      {"e\xCC\x81", P10, 5.56},       // a combining accent takes no room
      {"a b", Font::named("STHeitiSC-Light", 20), 27.8},
  };
  for (const auto& c : cases) {
    Size s = sizeOfText(c.text, c.font);
    EXPECT_NEAR(s.width, c.width, 1e-9) << c.text;
    EXPECT_NEAR(s.height, c.font.pointSize * 1.2, 1e-9) << c.text;
  }
}

TEST(TextMetrics, EmptyTextMeasuresOneLine) {
  EXPECT_NEAR(boundingRect("", {100, 0}, DrawingOptions::UsesLineFragmentOrigin, H14).height(), 16.8, 1e-9);
  EXPECT_NEAR(boundingRect("", {100, 0}, DrawingOptions::UsesLineFragmentOrigin, H14).width(), 0, 1e-9);
}

TEST(TextMetrics, WordWrapBreaksAtSpacesAndAroundCjk) {
  // "hello world" at 10pt: "hello" 21.12, space 2.78, "world" 23.89.
  auto l = layoutText("hello world", Font::named("Helvetica", 10), {{40, 0}});
  ASSERT_EQ(l.lines, (std::vector<std::string>{"hello", "world"}));
  EXPECT_NEAR(l.size.width, 23.89, 1e-9);
  EXPECT_NEAR(l.size.height, 24, 1e-9);

  // CJK breaks between any two characters, and a Latin word after it moves whole.
  auto c = layoutText("我的订单abc", P10, {{35, 0}});
  EXPECT_EQ(c.lines, (std::vector<std::string>{"我的订", "单abc"}));

  // A word longer than the line is cut between characters.
  auto w = layoutText("mmmmmm", Font::named("Helvetica", 10), {{20, 0}});
  EXPECT_EQ(w.lines, (std::vector<std::string>{"mm", "mm", "mm"}));

  // A hard line break always breaks, and a trailing one adds an empty line.
  auto n = layoutText("a\nb\n", P10, {{100, 0}});
  EXPECT_EQ(n.lines, (std::vector<std::string>{"a", "b", ""}));
  EXPECT_NEAR(n.size.height, 36, 1e-9);
}

TEST(TextMetrics, CharWrapFillsEachLine) {
  TextLayoutParams params{{40, 0}};
  params.lineBreak = LineBreakMode::CharWrapping;
  auto l = layoutText("hello world", Font::named("Helvetica", 10), params);
  EXPECT_EQ(l.lines, (std::vector<std::string>{"hello wo", "rld"}));
}

TEST(TextMetrics, HeightLimitKeepsWholeLinesAndTruncatesTheLast) {
  const std::string text = "一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十";  // 30 ems
  // 100 wide: 10 a line, 3 lines of 12 each; 30 high holds two.
  Rect cut = boundingRect(text, {100, 30}, DrawingOptions::UsesLineFragmentOrigin, P10);
  EXPECT_NEAR(cut.height(), 24, 1e-9);
  TextLayoutParams params{{100, 30}, DrawingOptions::UsesLineFragmentOrigin | DrawingOptions::TruncatesLastVisibleLine};
  auto l = layoutText(text, P10, params);
  ASSERT_EQ(l.lines.size(), 2u);
  EXPECT_TRUE(l.truncated);
  EXPECT_EQ(l.lines[1], "一二三四五六七八九…");
  EXPECT_LE(l.lineWidths[1], 100);
  // No limit gives all three lines; a limit below one line still shows one.
  EXPECT_NEAR(boundingRect(text, {100, 0}, DrawingOptions::UsesLineFragmentOrigin, P10).height(), 36, 1e-9);
  EXPECT_NEAR(boundingRect(text, {100, 5}, DrawingOptions::UsesLineFragmentOrigin, P10).height(), 12, 1e-9);
  // Without the line-fragment origin the text is one line whatever the width.
  EXPECT_NEAR(boundingRect(text, {100, 0}, 0, P10).width(), 300, 1e-9);
}

TEST(TextMetrics, FirstLineIndentAndMixedFonts) {
  TextLayoutParams params{{30, 0}};
  params.firstLineHeadIndent = 20;
  auto l = layoutText("一二三", P10, params);
  EXPECT_EQ(l.lines, (std::vector<std::string>{"一", "二三"}));

  AttributedString a("价格 ¥99");
  a.addAttributes({3, 3}, {Font::named("Helvetica-Bold", 20), Color::redColor(), false});
  auto m = layoutText(a, P10, {{0, 0}});
  EXPECT_NEAR(m.size.height, 24, 1e-9);  // the taller run sets the line height
  EXPECT_NEAR(m.size.width, 20 + 2.78 + 3 * 11.12, 1e-9);
}

TEST(TextMetrics, Utf16RangesCountSurrogatePairs) {
  std::string s = "a\xF0\x9F\x98\x80中";  // a, 😀 (2 units), 中
  EXPECT_EQ(utf16Length(s), 4u);
  EXPECT_EQ(utf16Substring(s, {1, 2}), "\xF0\x9F\x98\x80");
  std::string t = s;
  ASSERT_TRUE(replaceUtf16Range(t, {1, 2}, "b"));
  EXPECT_EQ(t, "ab中");
  EXPECT_FALSE(replaceUtf16Range(t, {2, 5}, "x"));
  EXPECT_EQ(t, "ab中");
  EXPECT_EQ(lastCharacterRange(s), (Range{3, 1}));
  EXPECT_EQ(lastCharacterRange("x\xF0\x9F\x98\x80"), (Range{1, 2}));
}

TEST(TextMetrics, LabelFitsItsTextWithinItsLines) {
  Label l;
  l.setFont(P10);
  l.setText("一二三四五");
  EXPECT_EQ(l.sizeThatFits({0, 0}), (Size{50, 12}));
  l.setNumberOfLines(0);
  Size two = l.sizeThatFits({30, 0});
  EXPECT_NEAR(two.height, 24, 1e-9);
  EXPECT_NEAR(two.width, 30, 1e-9);
  l.setNumberOfLines(1);
  EXPECT_NEAR(l.sizeThatFits({30, 0}).height, 12, 1e-9);
}

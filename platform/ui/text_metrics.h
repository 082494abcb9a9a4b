#pragma once
// Deterministic text measurement, the same in tests and in the app.
//
// Advances: printable ASCII uses a fixed table of widths in thousandths of an em (the classic
// Helvetica widths: "a" 556, "i" 222, "m" 833, "W" 944, digits 556, space 278); CJK ideographs,
// kana, hangul, full-width forms, the ideographic space and emoji take one em; "…" takes one
// em; combining marks, zero-width joiners, variation selectors and control characters take
// nothing; every other character takes 0.556 em. The em is the font's point size; every font
// uses the same table, whatever its name.
//
// Lines: a line is Font::lineHeight() (1.2 × size) high; a line of mixed fonts takes the
// tallest. The empty text measures one line high and 0 wide.
//
// Wrapping (a width limit with the line-fragment origin): "\n" always breaks. Word wrap breaks
// after spaces and on either side of a wide (CJK, full-width, emoji) character; a word wider than
// the line is broken between characters. Char wrap breaks between any two characters. Spaces at
// the end of a line do not count toward its width. The height limit keeps the lines that fit
// whole (at least one); with truncation of the last visible line, a line followed by hidden text
// ends in "…" within the width (so does the last line a label's truncating mode cuts; head
// and middle truncation are shown at the tail too). A limit of 0 or less, or one of 1e6 or
// more, is no limit.
//
// Without the line-fragment origin option the width and height limits are ignored: only "\n"
// breaks lines (the platform's baseline-origin form).

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "foundation/text.h"
#include "ui/color.h"
#include "ui/font.h"
#include "ui/geometry.h"

namespace ui {

enum class LineBreakMode { WordWrapping, CharWrapping, Clipping, TruncatingHead, TruncatingTail, TruncatingMiddle };

enum class TextAlignment { Left, Center, Right, Justified, Natural };

namespace DrawingOptions {
inline constexpr unsigned UsesLineFragmentOrigin = 1, UsesFontLeading = 2, TruncatesLastVisibleLine = 32;
}

// Lengths, ranges and replacements counted in UTF-16 code units (an emoji outside the basic
// plane counts 2, a CJK character 1).
using fnd::utf16Length;
// The text with the UTF-16 range replaced; false (text unchanged) when the range runs past the
// end.
bool replaceUtf16Range(std::string& utf8, Range range, const std::string& replacement);
std::string utf16Substring(const std::string& utf8, Range range);

// A text with attributes over UTF-16 ranges; a range without a font uses the base font.
struct TextAttributes {
  std::optional<Font> font;
  std::optional<Color> color;
  bool underline = false;
};
struct AttributedString {
  struct Run {
    Range range;
    TextAttributes attributes;
  };
  std::string text;
  std::vector<Run> runs;  // later runs win where they overlap

  AttributedString() = default;
  explicit AttributedString(std::string t, TextAttributes whole = {});
  // Adds attributes over a range (clipped to the text).
  void addAttributes(Range range, TextAttributes attributes);
  // The effective attributes at a UTF-16 offset.
  TextAttributes attributesAt(std::size_t offset) const;
  std::size_t length() const { return utf16Length(text); }
};

struct TextLayoutParams {
  Size limit{0, 0};  // ≤ 0 (or ≥ 1e6) in a dimension: no limit
  unsigned options = DrawingOptions::UsesLineFragmentOrigin;
  LineBreakMode lineBreak = LineBreakMode::WordWrapping;
  int numberOfLines = 0;  // 0: as many as fit
  double firstLineHeadIndent = 0;
};

struct TextLayout {
  std::vector<std::string> lines;  // each as shown (a truncated one ends in "…")
  // After each line but the last: where the next line continues the same paragraph (the text
  // wrapped), the blanks the wrap took out of the text ("" between two characters); nullopt at a
  // line break of the text.
  std::vector<std::optional<std::string>> wraps;
  std::vector<double> lineWidths;
  Size size;               // widest line × total height
  bool truncated = false;  // text was left out
};

double advance(char32_t codePoint, double pointSize);
// One-line size of a text in a font.
Size sizeOfText(const std::string& text, const Font& font);
// The bounding rect (origin 0, 0) of a text in a font within a size.
Rect boundingRect(const std::string& text, Size limit, unsigned options, const Font& font,
                  LineBreakMode mode = LineBreakMode::WordWrapping);
TextLayout layoutText(const std::string& text, const Font& font, const TextLayoutParams& params);
TextLayout layoutText(const AttributedString& text, const Font& baseFont, const TextLayoutParams& params);

}  // namespace ui

/*
 * Measures and breaks text from fixed widths, and edits UTF-8 strings through UTF-16 ranges. Both
 * layoutText overloads decode the string into glyphs carrying width, line height and byte
 * position, then hand them to layoutGlyphs, which picks the breaks, decides how many lines show
 * and cuts the strings back out of the source. sizeOfText and boundingRect go through the same
 * path. Offsets come in two units, bytes for cutting and UTF-16 units for attribute runs, so
 * decode records both.
 */
#include "ui/text_metrics.h"

#include <algorithm>
#include <cmath>

#include <unicode/unistr.h>

#include "foundation/icu_text.h"

namespace ui {

using fnd::icu_text::toUnicode;
using fnd::icu_text::toUtf8;

bool replaceUtf16Range(std::string& utf8, Range range, const std::string& replacement) {
  auto s = toUnicode(utf8);
  // The location is tested first so that the subtraction cannot wrap below zero. A location equal
  // to the length passes with length 0, which appends.
  if (range.location > static_cast<std::size_t>(s.length()) || range.length > s.length() - range.location) return false;
  s.replace(static_cast<int32_t>(range.location), static_cast<int32_t>(range.length), toUnicode(replacement));
  utf8 = toUtf8(s);
  return true;
}

std::string utf16Substring(const std::string& utf8, Range range) {
  auto s = toUnicode(utf8);
  if (range.location >= static_cast<std::size_t>(s.length())) return {};
  // ICU cuts a length that runs past the end, so for lengths that fit int32_t an overlong range is
  // shortened here, where replaceUtf16Range refuses it.
  return toUtf8(s.tempSubString(static_cast<int32_t>(range.location), static_cast<int32_t>(range.length)));
}

// --- Attributed strings ---

AttributedString::AttributedString(std::string t, TextAttributes whole) : text(std::move(t)) {
  // A text without attributes gets no run at all. The member text is filled before the body runs,
  // so length() counts the moved-in string.
  if (whole.font || whole.color || whole.underline) runs.push_back({{0, length()}, std::move(whole)});
}

void AttributedString::addAttributes(Range range, TextAttributes attributes) {
  std::size_t len = length();
  if (range.location >= len || range.length == 0) return;
  // The check above keeps this subtraction from wrapping. In a text of length 10, the range {8, 5}
  // becomes {8, 2}.
  range.length = std::min(range.length, len - range.location);
  runs.push_back({range, std::move(attributes)});
}

TextAttributes AttributedString::attributesAt(std::size_t offset) const {
  TextAttributes out;
  // Runs merge field by field in the order they were added: a font over 0..5 and a color over 2..4
  // both apply at offset 3. A later run replaces just the fields it sets, and none can switch
  // underline off again.
  for (const auto& r : runs) {
    if (offset < r.range.location || offset >= r.range.end()) continue;
    if (r.attributes.font) out.font = r.attributes.font;
    if (r.attributes.color) out.color = r.attributes.color;
    if (r.attributes.underline) out.underline = true;
  }
  return out;
}

// --- Advances ---

namespace {
// Thousandths of an em for ' ' (32) through '~' (126).
constexpr short kAscii[95] = {278, 278, 355, 556, 556, 889, 667,  191, 333, 333, 389, 584, 278,
                              333, 278, 278,                                                     // ' '..'/'
                              556, 556, 556, 556, 556, 556, 556,  556, 556, 556,                 // 0..9
                              278, 278, 584, 584, 584, 556, 1015,                                // ':'..'@'
                              667, 667, 722, 722, 667, 611, 778,  722, 278, 500, 667, 556, 833,  // A..M
                              722, 778, 667, 778, 722, 667, 611,  722, 667, 944, 667, 667, 611,  // N..Z
                              278, 278, 278, 469, 556, 333,                                      // '['..'`'
                              556, 556, 500, 556, 556, 278, 556,  556, 222, 222, 500, 222, 833,  // a..m
                              556, 556, 556, 556, 333, 500, 278,  556, 500, 722, 500, 500, 500,  // n..z
                              334, 260, 334, 584};                                               // '{'..'~'

bool isZeroWidth(char32_t c) {
  return c < 32 || c == 0x7F || (c >= 0x300 && c <= 0x36F) || c == 0x200B || c == 0x200C || c == 0x200D ||
         (c >= 0xFE00 && c <= 0xFE0F) || c == 0xFEFF || (c >= 0x1F3FB && c <= 0x1F3FF) ||
         (c >= 0xE0100 && c <= 0xE01EF);
}

// Decides both the width in advance() and the break points of word wrap in layoutGlyphs, so
// changing a range moves line breaks as well.
bool isWide(char32_t c) {
  return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2600 && c <= 0x27BF) || (c >= 0x2E80 && c <= 0xA4CF) ||
         (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) ||
         (c >= 0xFF00 && c <= 0xFF60) || (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x1F000 && c <= 0x1FAFF) ||
         (c >= 0x20000 && c <= 0x3FFFD);
}

// Newline is left out because layoutGlyphs handles it as a hard break before it asks about spaces.
bool isSpace(char32_t c) { return c == ' ' || c == '\t' || c == 0xA0; }

// Decodes UTF-8 leniently (a bad byte reads as U+FFFD).
struct Decoded {
  char32_t cp;
  std::size_t byte, bytes, u16;  // byte offset and length, UTF-16 offset
};
std::vector<Decoded> decode(const std::string& s) {
  std::vector<Decoded> out;
  std::size_t i = 0, u = 0;
  while (i < s.size()) {
    auto b = static_cast<unsigned char>(s[i]);
    // The lead byte's high bits give the sequence length; 0 marks a byte that cannot start one.
    std::size_t n = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
    char32_t cp = 0xFFFD;
    // A bad lead byte or a sequence cut off by the end uses up one byte, so the loop moves on and
    // byte offsets stay true to the source.
    if (n == 0 || i + n > s.size()) {
      n = 1;
    } else {
      // The mask keeps the lead byte's payload. For C3 A9, n is 2, the mask is 0x1F, C3 gives 3,
      // and (3 << 6) | 0x29 is 0xE9.
      cp = n == 1 ? b : (b & (0x7F >> n));
      for (std::size_t k = 1; k < n; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    }
    out.push_back({cp, i, n, u});
    // Code points from 0x10000 up take a surrogate pair in UTF-16, hence 2.
    u += cp >= 0x10000 ? 2 : 1;
    i += n;
  }
  return out;
}

struct Glyph {
  char32_t cp;
  std::size_t byte, bytes;
  double width, lineHeight;
  double size;  // point size, for the ellipsis
};

constexpr const char* kEllipsis = "\xE2\x80\xA6";
}  // namespace

// The order of tests matters: tab would otherwise count as a zero-width control character, and the
// modifiers 0x1F3FB to 0x1F3FF lie in a wide range too but must take nothing. An "a" at size 12
// gives 556 * 12 / 1000 = 6.672.
double advance(char32_t c, double size) {
  if (c >= 32 && c <= 126) return kAscii[c - 32] * size / 1000.0;
  if (c == '\t') return kAscii[0] * size / 1000.0;
  if (isZeroWidth(c)) return 0;
  if (c == 0x2026 || c == 0x3000 || isWide(c)) return size;
  return 0.556 * size;
}

Size sizeOfText(const std::string& text, const Font& font) {
  TextLayoutParams params;
  // With no wrapping, spaces at the end of a line count toward its width; layoutGlyphs trims them
  // when it wraps.
  params.options = 0;
  return layoutText(text, font, params).size;
}

Rect boundingRect(const std::string& text, Size limit, unsigned options, const Font& font, LineBreakMode mode) {
  TextLayoutParams params;
  params.limit = limit;
  params.options = options;
  params.lineBreak = mode;
  return {{0, 0}, layoutText(text, font, params).size};
}

namespace {

// Works in three stages: split the glyphs into [begin, end) index ranges, choose how many of those
// lines show, then build each shown string and its width. baseLineHeight is the height of a line
// without glyphs.
TextLayout layoutGlyphs(const std::string& text, const std::vector<Glyph>& g, double baseLineHeight,
                        const TextLayoutParams& params) {
  auto unlimited = [](double v) { return v <= 0 || v >= 1e6; };
  const bool wrap = (params.options & DrawingOptions::UsesLineFragmentOrigin) != 0;
  const double maxW = wrap && !unlimited(params.limit.width) ? params.limit.width : 1e300;
  const bool charWrap = params.lineBreak == LineBreakMode::CharWrapping;
  // Truncating and clipping modes keep one line per paragraph when they are the label's mode
  // with a line count of 1; bounding rects wrap by words as the platform does.
  struct Line {
    std::size_t begin, end;
    bool wraps = false;  // the next line continues its paragraph
  };
  std::vector<Line> lines;

  std::size_t i = 0, n = g.size();
  bool first = true;
  // The test is <= so that an empty text still enters once and yields one empty line.
  while (i <= n) {
    double indent = first ? params.firstLineHeadIndent : 0;
    first = false;
    std::size_t begin = i, lastBreak = std::string::npos;
    double w = indent;
    std::size_t j = i;
    bool hardBreak = false;
    for (; j < n; ++j) {
      if (g[j].cp == '\n') {
        hardBreak = true;
        break;
      }
      if (!wrap) {
        w += g[j].width;
        continue;
      }
      if (isSpace(g[j].cp)) {
        // A space is added without testing the limit, so it may hang past the edge; the next
        // visible glyph is what overflows.
        w += g[j].width;
        lastBreak = j + 1;
        continue;
      }
      bool wideHere = isWide(g[j].cp);
      if (wideHere && j > begin) lastBreak = j;  // may break before a wide character
      // Requiring j > begin puts at least one glyph on each wrapped line, so a limit narrower than
      // a glyph cannot loop forever. The 1e-9 absorbs rounding in the sum.
      if (w + g[j].width > maxW + 1e-9 && j > begin) {
        // Word wrap steps back to the last break; a word with none is cut at j. At size 10 and
        // width 20, "aa bb" reaches 13.90 after the space and 19.46 after the first b; the second
        // b would make 25.02, so the line ends at index 3.
        if (!charWrap && lastBreak != std::string::npos && lastBreak > begin) j = lastBreak;
        break;
      }
      w += g[j].width;
      if (wideHere) lastBreak = j + 1;
    }
    lines.push_back({begin, j});
    if (j >= n) break;
    i = hardBreak ? j + 1 : j;
    // A newline at the very end opens one more empty line: "a\n" gives {0, 1} and {2, 2}.
    if (hardBreak && i == n) {
      lines.push_back({n, n});
      break;
    }
    // A soft break swallows the spaces that start the next line.
    if (!hardBreak)
      while (i < n && isSpace(g[i].cp)) ++i;
    if (i >= n && !hardBreak) break;
    lines.back().wraps = !hardBreak;
  }

  auto widthOf = [&](const Line& l, bool trimTrailing) {
    std::size_t e = l.end;
    if (trimTrailing)
      while (e > l.begin && isSpace(g[e - 1].cp)) --e;
    double w = l.begin == 0 ? params.firstLineHeadIndent : 0;
    for (std::size_t k = l.begin; k < e; ++k) w += g[k].width;
    return w;
  };
  auto heightOf = [&](const Line& l) {
    // A line with glyphs starts from 0, so one set wholly in a smaller font is lower than a base
    // line.
    double h = l.begin < l.end ? 0 : baseLineHeight;
    for (std::size_t k = l.begin; k < l.end; ++k) h = std::max(h, g[k].lineHeight);
    return h;
  };

  // How many lines are shown.
  std::size_t shown = lines.size();
  if (params.numberOfLines > 0) shown = std::min<std::size_t>(shown, static_cast<std::size_t>(params.numberOfLines));
  if (wrap && !unlimited(params.limit.height)) {
    double h = 0;
    std::size_t fit = 0;
    for (std::size_t k = 0; k < shown; ++k) {
      h += heightOf(lines[k]);
      if (h > params.limit.height + 1e-9 && fit > 0) break;
      ++fit;
    }
    shown = fit;
  }

  TextLayout out;
  out.truncated = shown < lines.size();
  const bool truncating = params.lineBreak == LineBreakMode::TruncatingTail ||
                          params.lineBreak == LineBreakMode::TruncatingHead ||
                          params.lineBreak == LineBreakMode::TruncatingMiddle;
  const bool ellipsis =
      out.truncated && ((params.options & DrawingOptions::TruncatesLastVisibleLine) != 0 || truncating);
  double height = 0, width = 0;
  for (std::size_t k = 0; k < shown; ++k) {
    Line l = lines[k];
    std::string s;
    double w;
    if (ellipsis && k + 1 == shown) {
      // The ellipsis takes the size of the line's last glyph. An empty line has none, so the size
      // is worked back from the line height, which is 1.2 times it.
      double ew = advance(0x2026, l.end > l.begin ? g[l.end - 1].size : baseLineHeight / 1.2);
      double limitW = maxW;
      // The last line shows as much of the rest of its paragraph as fits before the ellipsis.
      std::size_t e = l.end;
      if (wrap) {
        // Trailing spaces count here because the glyphs pulled in next stand after them.
        double w0 = widthOf({l.begin, l.end}, false);
        while (e < n && g[e].cp != '\n' && w0 + g[e].width + ew <= limitW + 1e-9) w0 += g[e++].width;
      }
      while (e > l.begin && widthOf({l.begin, e}, true) + ew > limitW + 1e-9) --e;
      while (e > l.begin && isSpace(g[e - 1].cp)) --e;
      // When no glyph fits beside it, the ellipsis stands alone. For "aa bb" at size 10, width 20
      // and one line in a truncating mode, "aa" needs 11.12 + 10, which is too wide, so the line
      // becomes "a…" with width 15.56.
      if (e > l.begin) s = text.substr(g[l.begin].byte, g[e - 1].byte + g[e - 1].bytes - g[l.begin].byte);
      s += kEllipsis;
      w = widthOf({l.begin, e}, true) + ew;
    } else {
      if (l.end > l.begin) s = text.substr(g[l.begin].byte, g[l.end - 1].byte + g[l.end - 1].bytes - g[l.begin].byte);
      w = widthOf(l, wrap);
    }
    while (!s.empty() && wrap && s.back() == ' ') s.pop_back();
    if (k + 1 < shown) {
      std::optional<std::string> blanks;
      if (l.wraps) {
        // The shown string is an unbroken slice from the line's first byte, so its size gives
        // where it ends in the source; the gap up to the next line's first glyph is what the wrap
        // removed. For "aa bb" that is bytes 2 to 3, one space.
        const std::size_t end = g[l.begin].byte + s.size();
        blanks = text.substr(end, g[lines[k + 1].begin].byte - end);
      }
      out.wraps.push_back(std::move(blanks));
    }
    out.lines.push_back(std::move(s));
    out.lineWidths.push_back(w);
    width = std::max(width, w);
    height += heightOf(l);
  }
  // A single glyph or a lone ellipsis may be wider than the limit. The total is capped, while
  // lineWidths keeps the real width.
  if (wrap) width = std::min(width, maxW);
  out.size = {width, height};
  return out;
}

}  // namespace

TextLayout layoutText(const std::string& text, const Font& font, const TextLayoutParams& params) {
  auto d = decode(text);
  std::vector<Glyph> g;
  g.reserve(d.size());
  for (auto& c : d)
    g.push_back({c.cp, c.byte, c.bytes, advance(c.cp, font.pointSize), font.lineHeight(), font.pointSize});
  return layoutGlyphs(text, g, font.lineHeight(), params);
}

TextLayout layoutText(const AttributedString& text, const Font& baseFont, const TextLayoutParams& params) {
  auto d = decode(text.text);
  std::vector<Glyph> g;
  g.reserve(d.size());
  for (auto& c : d) {
    // Runs are counted in UTF-16 units, so the lookup uses u16 and not the byte offset. Each
    // character scans the whole run list, so the cost grows with characters times runs.
    Font f = text.attributesAt(c.u16).font.value_or(baseFont);
    g.push_back({c.cp, c.byte, c.bytes, advance(c.cp, f.pointSize), f.lineHeight(), f.pointSize});
  }
  return layoutGlyphs(text.text, g, baseFont.lineHeight(), params);
}

}  // namespace ui

#include <unicode/brkiter.h>

namespace ui {

Range lastCharacterRange(const std::string& text) {
  auto s = toUnicode(text);
  if (s.isEmpty()) return {0, 0};
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::BreakIterator> it(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
  int32_t end = s.length(), start;
  if (U_SUCCESS(status) && it) {
    it->setText(s);
    // Steps back over one user-perceived character: for "a", "e" and a combining U+0301 the range
    // is {1, 2}, so the accent goes with its letter.
    start = it->preceding(end);
    if (start == icu::BreakIterator::DONE) start = 0;
  } else {
    // Without a break iterator, this moves back one code point, which keeps a surrogate pair whole
    // but splits a combining mark from its letter.
    start = s.moveIndex32(end, -1);
  }
  return {static_cast<std::size_t>(start), static_cast<std::size_t>(end - start)};
}

}  // namespace ui

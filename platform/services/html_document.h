#pragma once
// What the small browser core takes from an HTML page: its title, its text blocks, links, buttons
// and forms in reading order, and its scripts in document order. Parsed by an HTML5 parser, so
// any broken page gives a document; a page past the bounds below gives a refusal in its place.
// Parsing takes time in proportion to the page: callers run it off the main loop.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace sdk {

// Bounds of what one page brings. The page's bytes are bounded by fnd::kMaxPageBytes, its
// nesting by fnd::kMaxNestingDepth.
// Text blocks, links, buttons and fields that reach the screen; the rest of the page is left out.
inline constexpr std::size_t kMaxShownBlocks = 1000;
// Bytes of text those blocks hold together.
inline constexpr std::size_t kMaxShownTextBytes = std::size_t(512) << 10;
// Scripts (inline and linked) a page runs, in document order; later ones are left out.
inline constexpr std::size_t kMaxPageScripts = 64;
// Memory and processor time the parser may take for one page before the page is refused.
inline constexpr std::size_t kMaxParseBytes = std::size_t(64) << 20;
inline constexpr double kMaxParseSeconds = 10;

struct HtmlFormField {
  std::string name, value, type;  // type lower case ("text", "hidden", "password", ...)
};

struct HtmlForm {
  std::string action, method;  // method upper case ("GET" when missing)
  std::vector<HtmlFormField> fields;
};

struct HtmlBlock {
  enum class Kind { Text, Link, Button, Field };
  Kind kind = Kind::Text;
  std::string text;     // the visible text (a field: its placeholder or name)
  std::string href;     // Link: the address as written; may be empty
  std::string onclick;  // Link or Button: the script of its onclick attribute
  int form = -1;        // Button: the form it submits (-1: none); Field: its form
  int field = -1;       // Field: its index among the form's fields
};

struct HtmlScript {
  std::string source;  // inline text
  std::string src;     // address of a linked script, as written
};

enum class HtmlRefusal {
  None,
  TooLarge,  // more bytes than fnd::kMaxPageBytes, or more than the parser may hold
  TooDeep,   // elements nested deeper than fnd::kMaxNestingDepth, or more than the parser may take in time
};

struct HtmlDocument {
  std::string title;
  std::vector<HtmlBlock> blocks;
  std::vector<HtmlForm> forms;
  std::vector<HtmlScript> scripts;
  HtmlRefusal refusal = HtmlRefusal::None;  // set: the page was refused and the rest is empty
  bool shortened = false;                   // blocks, text or scripts past the bounds were left out

  // The page's document; refused past the bounds (maxSeconds of the parsing thread's processor time).
  static HtmlDocument parse(std::string_view html, double maxSeconds = kMaxParseSeconds);
  // The document shown in place of a refused page: one line saying why.
  static HtmlDocument refused(HtmlRefusal why);
  // The line a refused page shows.
  static const char* refusalText(HtmlRefusal why);
  // The deepest element nesting a page can reach, as its tags alone tell (implied ends of the
  // common elements included), or kMaxNestingDepth + 1 as soon as it goes past that.
  static int estimatedDepth(std::string_view html);
};

}  // namespace sdk

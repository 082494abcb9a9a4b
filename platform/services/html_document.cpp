/*
 * Turns a page's HTML into a flat list of text, link, button and field blocks, plus its title,
 * forms and scripts, within fixed limits. HtmlDocument::parse first checks the size and a nesting
 * estimate taken from the tags alone, then runs the Gumbo parser on a bounded heap, measures the
 * real tree and lets DocumentBuilder walk it. The order matters, as each check keeps excessive
 * input from the step after it. A failed check gives a document with one line of refusal text.
 * Strings in the result are copies, so the parser's heap can go once the walk ends.
 */
#include "services/html_document.h"

#include <gumbo.h>
#include <setjmp.h>
#include <time.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <initializer_list>
#include <memory>
#include <unordered_map>

#include "foundation/http_client.h"
#include "foundation/text.h"
#include "foundation/value.h"
#include "services/block_arena.h"

namespace sdk {

namespace {

std::string attributeOf(const GumboElement& element, const char* name) {
  const GumboAttribute* a = gumbo_get_attribute(&element.attributes, name);
  return a ? std::string(a->value) : std::string();
}

bool hasAttribute(const GumboElement& element, const char* name) {
  return gumbo_get_attribute(&element.attributes, name) != nullptr;
}

// Appends text with blanks collapsed to single spaces.
void appendCollapsed(std::string& out, std::string_view text) {
  // The last character already in out decides whether a blank is written, so blanks also collapse
  // across calls: "a " followed by " b" gives "a b". Leading blanks are dropped, but one trailing
  // space can remain, which trimmed removes.
  for (char c : text) {
    const bool blank = c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f';
    if (!blank) out += c;
    else if (!out.empty() && out.back() != ' ') out += ' ';
  }
}

std::string trimmed(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  std::size_t start = 0;
  while (start < s.size() && s[start] == ' ') ++start;
  return s.substr(start);
}

// A block element ends the current line of text both when it is entered and when it is left.
// GUMBO_TAG_FORM must stay in this list, because the walk pops formStack_ only when leaving a
// block element.
bool isBlockElement(GumboTag tag) {
  switch (tag) {
    case GUMBO_TAG_P: case GUMBO_TAG_DIV: case GUMBO_TAG_BR: case GUMBO_TAG_H1: case GUMBO_TAG_H2:
    case GUMBO_TAG_H3: case GUMBO_TAG_H4: case GUMBO_TAG_H5: case GUMBO_TAG_H6: case GUMBO_TAG_LI:
    case GUMBO_TAG_UL: case GUMBO_TAG_OL: case GUMBO_TAG_TR: case GUMBO_TAG_TABLE: case GUMBO_TAG_SECTION:
    case GUMBO_TAG_HEADER: case GUMBO_TAG_FOOTER: case GUMBO_TAG_FORM: case GUMBO_TAG_ARTICLE:
    case GUMBO_TAG_NAV: case GUMBO_TAG_DL: case GUMBO_TAG_DT: case GUMBO_TAG_DD: case GUMBO_TAG_HR:
      return true;
    default:
      return false;
  }
}

// The text inside a node (links, buttons, titles), blanks collapsed. Iterative: pages may nest deeply.
std::string textInside(const GumboNode* root) {
  std::string out;
  std::vector<const GumboNode*> stack{root};
  while (!stack.empty()) {
    const GumboNode* node = stack.back();
    stack.pop_back();
    if (node->type == GUMBO_NODE_TEXT || node->type == GUMBO_NODE_WHITESPACE || node->type == GUMBO_NODE_CDATA) {
      appendCollapsed(out, node->v.text.text);
    } else if (node->type == GUMBO_NODE_ELEMENT || node->type == GUMBO_NODE_TEMPLATE) {
      const GumboTag tag = node->v.element.tag;
      if (tag == GUMBO_TAG_SCRIPT || tag == GUMBO_TAG_STYLE) continue;
      const GumboVector& children = node->v.element.children;
      // Pushed in reverse so that the first child is popped first and the text stays in page
      // order. Counting down from length to 1 keeps the unsigned index from wrapping below zero.
      for (unsigned i = children.length; i > 0; --i) stack.push_back(static_cast<const GumboNode*>(children.data[i - 1]));
    }
  }
  return trimmed(out);
}

// Walks the parsed tree once and fills the document it was given. Loose text gathers in line_
// until flush turns it into a block; every link, button and field flushes first, so blocks keep
// page order.
class DocumentBuilder {
 public:
  explicit DocumentBuilder(HtmlDocument& doc) : doc_(doc) {}

  void walk(const GumboNode* root) {
    // Each entry: a node, and whether it is being left (its block ends then).
    std::vector<std::pair<const GumboNode*, bool>> stack{{root, false}};
    while (!stack.empty()) {
      auto [node, leaving] = stack.back();
      stack.pop_back();
      if (leaving) {
        if (node->v.element.tag == GUMBO_TAG_FORM) formStack_.pop_back();
        flush();
        continue;
      }
      if (node->type == GUMBO_NODE_TEXT || node->type == GUMBO_NODE_WHITESPACE || node->type == GUMBO_NODE_CDATA) {
        appendCollapsed(line_, node->v.text.text);
        continue;
      }
      if (node->type != GUMBO_NODE_ELEMENT && node->type != GUMBO_NODE_TEMPLATE && node->type != GUMBO_NODE_DOCUMENT)
        continue;
      const GumboVector& children =
          node->type == GUMBO_NODE_DOCUMENT ? node->v.document.children : node->v.element.children;
      if (node->type != GUMBO_NODE_DOCUMENT && !enter(node)) continue;
      if (node->type != GUMBO_NODE_DOCUMENT && isBlockElement(node->v.element.tag)) {
        flush();
        // Pushed below the children, so it comes up again once all of them are done. A div holding
        // a, a paragraph b and then c therefore gives the lines a, b and c.
        stack.push_back({node, true});
      }
      for (unsigned i = children.length; i > 0; --i)
        stack.push_back({static_cast<const GumboNode*>(children.data[i - 1]), false});
    }
    flush();
  }

 private:
  // Handles an element; false when its children are not to be walked.
  bool enter(const GumboNode* node) {
    const GumboElement& e = node->v.element;
    switch (e.tag) {
      case GUMBO_TAG_TITLE:
        if (doc_.title.empty()) doc_.title = textInside(node);
        return false;
      case GUMBO_TAG_SCRIPT: {
        const std::string type = fnd::asciiLowercase(attributeOf(e, "type"));
        // Data scripts such as application/json are dropped; no type, a type containing
        // "javascript", and "module" are kept.
        if (!type.empty() && type.find("javascript") == std::string::npos && type != "module") return false;
        if (doc_.scripts.size() >= kMaxPageScripts) {
          doc_.shortened = true;
          return false;
        }
        HtmlScript script;
        script.src = attributeOf(e, "src");
        if (script.src.empty()) script.source = rawText(node);
        doc_.scripts.push_back(std::move(script));
        return false;
      }
      case GUMBO_TAG_STYLE: case GUMBO_TAG_HEAD: case GUMBO_TAG_NOSCRIPT: case GUMBO_TAG_TEMPLATE:
        // The head's title and scripts still count.
        if (e.tag == GUMBO_TAG_HEAD) return true;
        return false;
      case GUMBO_TAG_A: {
        flush();
        HtmlBlock link;
        link.kind = HtmlBlock::Kind::Link;
        link.text = textInside(node);
        link.href = attributeOf(e, "href");
        link.onclick = attributeOf(e, "onclick");
        // A link without text, such as one around a picture, shows its address. Without an href or
        // onclick the link is dropped along with its text, since its children are not walked.
        if (link.text.empty()) link.text = link.href;
        if (hasAttribute(e, "href") || !link.onclick.empty()) addBlock(std::move(link));
        return false;
      }
      case GUMBO_TAG_BUTTON: {
        const std::string type = fnd::asciiLowercase(attributeOf(e, "type"));
        addButton(textInside(node), attributeOf(e, "onclick"), type.empty() || type == "submit");
        return false;
      }
      case GUMBO_TAG_FORM: {
        HtmlForm form;
        form.action = attributeOf(e, "action");
        std::string method = attributeOf(e, "method");
        for (char& c : method) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        form.method = method == "POST" ? "POST" : "GET";
        doc_.forms.push_back(std::move(form));
        // Forms are referred to by index, not pointer, since doc_.forms may move its elements as
        // it grows. The stack makes the innermost open form the owner of the fields and submit
        // buttons inside it.
        formStack_.push_back(static_cast<int>(doc_.forms.size()) - 1);
        flush();
        return true;
      }
      case GUMBO_TAG_INPUT: case GUMBO_TAG_TEXTAREA: {
        const std::string type = e.tag == GUMBO_TAG_TEXTAREA ? "text" : fnd::asciiLowercase(attributeOf(e, "type"));
        const std::string name = attributeOf(e, "name");
        const std::string value = e.tag == GUMBO_TAG_TEXTAREA ? textInside(node) : attributeOf(e, "value");
        const int form = currentForm();
        if (type == "submit" || type == "button") {
          addButton(value.empty() ? "提交" : value, attributeOf(e, "onclick"), type == "submit");
          return false;
        }
        // Fields outside a form or without a name are neither stored nor shown.
        if (form < 0 || name.empty()) return false;
        auto& fields = doc_.forms[static_cast<std::size_t>(form)].fields;
        fields.push_back({name, value, type.empty() ? "text" : type});
        // A hidden field is kept with the form's values but gets no block. Shown fields carry both
        // indexes, form and field, so that a block leads back to its entry.
        if (type != "hidden") {
          flush();
          HtmlBlock field;
          field.kind = HtmlBlock::Kind::Field;
          field.text = attributeOf(e, "placeholder");
          if (field.text.empty()) field.text = name;
          field.form = form;
          field.field = static_cast<int>(fields.size()) - 1;
          addBlock(std::move(field));
        }
        return false;
      }
      default:
        return true;
    }
  }

  // Unlike textInside, this keeps line breaks, because in a script they matter: a line comment
  // would otherwise swallow the code after it.
  static std::string rawText(const GumboNode* node) {
    std::string out;
    const GumboVector& children = node->v.element.children;
    for (unsigned i = 0; i < children.length; ++i) {
      const auto* child = static_cast<const GumboNode*>(children.data[i]);
      if (child->type == GUMBO_NODE_TEXT || child->type == GUMBO_NODE_WHITESPACE || child->type == GUMBO_NODE_CDATA)
        out += child->v.text.text;
    }
    return out;
  }

  void addButton(std::string text, std::string onclick, bool submits) {
    flush();
    HtmlBlock button;
    button.kind = HtmlBlock::Kind::Button;
    button.text = std::move(text);
    button.onclick = std::move(onclick);
    if (submits) button.form = currentForm();
    addBlock(std::move(button));
  }

  int currentForm() const { return formStack_.empty() ? -1 : formStack_.back(); }

  void flush() {
    std::string text = trimmed(std::move(line_));
    // Cleared after the move, because a moved-from string has no specified content.
    line_.clear();
    if (text.empty()) return;
    HtmlBlock block;
    block.text = std::move(text);
    addBlock(std::move(block));
  }

  // Adds a block while the screen's bounds allow; its text is cut to the text left.
  void addBlock(HtmlBlock block) {
    // Reaching either limit sets shortened, so a reader can tell a cut page from a short one. Once
    // the text budget is spent, later blocks are refused even when they have no text.
    if (doc_.blocks.size() >= kMaxShownBlocks || textLeft_ == 0) {
      doc_.shortened = true;
      return;
    }
    if (block.text.size() > textLeft_) {
      // Bytes of the form 10xxxxxx continue a UTF-8 character, so the cut moves back to a
      // character's start. With 4 bytes left, "客服" (3 bytes each) has a continuation byte at index
      // 4, so the cut becomes 3 and "客" remains.
      std::size_t cut = textLeft_;
      while (cut > 0 && (static_cast<unsigned char>(block.text[cut]) & 0xC0) == 0x80) --cut;  // not inside a character
      block.text.resize(cut);
      doc_.shortened = true;
      textLeft_ = 0;
      if (block.text.empty()) return;
    } else {
      textLeft_ -= block.text.size();
    }
    doc_.blocks.push_back(std::move(block));
  }

  HtmlDocument& doc_;
  std::string line_;
  std::vector<int> formStack_;
  std::size_t textLeft_ = kMaxShownTextBytes;
};

// The parser's heap for one page, bounded in bytes and time: past either the parse is left
// (the parser is plain C and holds nothing but this heap, so leaving it mid-work loses nothing)
// and the whole heap is freed at once, as it is after every parse. Time is the parsing thread's
// own processor time (the parse runs on one thread): on a busy machine a parse that waits for the
// processor is not one that runs long.
constexpr clockid_t kParseClock = CLOCK_THREAD_CPUTIME_ID;

// The state a parse shares with its allocator callbacks; Gumbo passes it back as userdata. escape
// must be set by setjmp before the parser first allocates, since leave jumps there; exceeded then
// tells the caller why.
struct ParseHeap {
  BlockArena arena{kMaxParseBytes};
  jmp_buf escape;
  timespec deadline{};
  unsigned calls = 0;
  HtmlRefusal exceeded = HtmlRefusal::None;

  [[noreturn]] void leave(HtmlRefusal why) {
    exceeded = why;
    // longjmp runs no destructors, so nothing between here and the setjmp in parse may own a
    // resource.
    longjmp(escape, 1);
  }
  bool pastDeadline() const {
    timespec now{};
    clock_gettime(kParseClock, &now);
    return now.tv_sec > deadline.tv_sec || (now.tv_sec == deadline.tv_sec && now.tv_nsec >= deadline.tv_nsec);
  }
  static void* allocate(void* userdata, std::size_t size) {
    auto* heap = static_cast<ParseHeap*>(userdata);
    // The clock is read on every 256th call only, which keeps most allocations cheap. Running out
    // of time is reported as TooDeep.
    if ((++heap->calls & 255) == 0 && heap->pastDeadline()) heap->leave(HtmlRefusal::TooDeep);
    void* block = heap->arena.allocate(size);
    if (!block) heap->leave(HtmlRefusal::TooLarge);
    return block;
  }
  static void release(void* userdata, void* ptr) { static_cast<ParseHeap*>(userdata)->arena.release(ptr); }
};

// The element nesting of a parsed tree, or kMaxNestingDepth + 1 once it goes past that.
int treeDepth(const GumboNode* root) {
  std::vector<std::pair<const GumboNode*, int>> stack{{root, 0}};
  int deepest = 0;
  while (!stack.empty()) {
    auto [node, depth] = stack.back();
    stack.pop_back();
    if (node->type != GUMBO_NODE_ELEMENT && node->type != GUMBO_NODE_TEMPLATE && node->type != GUMBO_NODE_DOCUMENT)
      continue;
    // Checked on the way down, so the walk of an over-deep tree stops at the first element past
    // the limit. The document node is depth 0 and the html element is depth 1.
    if (depth > fnd::kMaxNestingDepth) return depth;
    deepest = std::max(deepest, depth);
    const GumboVector& children =
        node->type == GUMBO_NODE_DOCUMENT ? node->v.document.children : node->v.element.children;
    for (unsigned i = 0; i < children.length; ++i)
      stack.push_back({static_cast<const GumboNode*>(children.data[i]), depth + 1});
  }
  return deepest;
}

bool isVoidElement(std::string_view name) {
  for (std::string_view v : {"area", "base", "basefont", "bgsound", "br", "col", "embed", "frame", "hr", "img", "input",
                             "keygen", "link", "meta", "param", "source", "track", "wbr"})
    if (name == v) return true;
  return false;
}

// Elements whose content is text up to their own end tag.
bool isRawTextElement(std::string_view name) {
  for (std::string_view v : {"script", "style", "textarea", "title", "xmp", "iframe", "noembed", "noframes"})
    if (name == v) return true;
  return false;
}

// Start tags that end an open <p>.
bool closesParagraph(std::string_view name) {
  for (std::string_view v : {"address", "article", "aside", "blockquote", "center", "details", "dialog", "dir", "div",
                             "dl", "fieldset", "figcaption", "figure", "footer", "form", "h1", "h2", "h3", "h4", "h5",
                             "h6", "header", "hgroup", "main", "menu", "nav", "ol", "p", "pre", "listing", "section",
                             "summary", "table", "ul", "li", "dd", "dt"})
    if (name == v) return true;
  return false;
}

bool isHeading(std::string_view name) {
  return name.size() == 2 && name[0] == 'h' && name[1] >= '1' && name[1] <= '6';
}

// The open elements as the tags alone tell: a stack of names with a count of each.
class OpenElements {
 public:
  std::size_t depth() const { return names_.size(); }
  bool isOpen(const std::string& name) const {
    auto it = counts_.find(name);
    return it != counts_.end() && it->second > 0;
  }
  void push(const std::string& name) {
    names_.push_back(name);
    ++counts_[name];
  }
  // Closes the nearest open element named in `names` (and everything above it), unless one of
  // `boundaries` comes first or it lies deeper than kScanDepth.
  void closeNearest(std::initializer_list<std::string_view> names, std::initializer_list<std::string_view> boundaries) {
    // Looked up in the counts first, so a tag with nothing to close costs no stack scan.
    bool anyOpen = false;
    for (std::string_view n : names) anyOpen = anyOpen || isOpen(std::string(n));
    if (!anyOpen) return;
    const std::size_t lowest = names_.size() > kScanDepth ? names_.size() - kScanDepth : 0;
    for (std::size_t i = names_.size(); i > lowest; --i) {
      const std::string& here = names_[i - 1];
      for (std::string_view n : names)
        if (here == n) return popTo(i - 1);
      for (std::string_view b : boundaries)
        if (here == b) return;
    }
  }
  // An end tag: closes the nearest open element of that name, if any.
  void close(const std::string& name) {
    if (!isOpen(name)) return;
    // No scan limit is needed: each name passed is popped by popTo, so the total work stays in
    // line with the number of pushes.
    for (std::size_t i = names_.size(); i > 0; --i)
      if (names_[i - 1] == name) return popTo(i - 1);
  }

 private:
  // An implied end looks this far down the stack at most (it is a guess that keeps the scan linear).
  static constexpr std::size_t kScanDepth = 64;
  void popTo(std::size_t index) {
    // The counts must fall with each name, or isOpen would report closed elements.
    while (names_.size() > index) {
      --counts_[names_.back()];
      names_.pop_back();
    }
  }
  std::vector<std::string> names_;
  std::unordered_map<std::string, int> counts_;
};

std::string lowerName(std::string_view html, std::size_t start, std::size_t end) {
  return fnd::asciiLowercase(html.substr(start, end - start));
}

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

// Past a tag's attributes: the index after its '>' (or the end), and whether it ends in "/>".
std::pair<std::size_t, bool> skipAttributes(std::string_view html, std::size_t i) {
  const std::size_t n = html.size();
  bool slash = false;
  while (i < n) {
    const char c = html[i];
    if (c == '>') return {i + 1, slash};
    // Overwritten by each character, so only a '/' directly before '>' counts.
    slash = c == '/';
    if (c == '=') {
      ++i;
      while (i < n && isBlank(html[i])) ++i;
      if (i < n && (html[i] == '"' || html[i] == '\'')) {
        // A '>' inside a quoted value does not end the tag, because the quoted part is jumped over
        // here. An unclosed quote takes the rest of the page.
        const std::size_t close = html.find(html[i], i + 1);
        if (close == std::string_view::npos) return {n, false};
        i = close + 1;
        continue;
      }
      continue;
    }
    ++i;
  }
  return {n, false};
}

}  // namespace

// Estimates nesting by scanning the tags, without building a tree, and stops as soon as the limit
// is passed. Ends that HTML implies are imitated: for two unclosed paragraphs in a div, the div is
// level 1 and the first p level 2, then the second p closes the first and reaches 2 again, so the
// result is 2, not 3.
int HtmlDocument::estimatedDepth(std::string_view html) {
  const std::size_t n = html.size();
  OpenElements open;
  int deepest = 0;
  std::size_t i = 0;
  while (i < n) {
    const std::size_t lt = html.find('<', i);
    if (lt == std::string_view::npos || lt + 1 >= n) break;
    i = lt + 1;
    if (html.compare(lt, 4, "<!--") == 0) {
      const std::size_t close = html.find("-->", lt + 4);
      i = close == std::string_view::npos ? n : close + 3;
      continue;
    }
    if (html[i] == '!' || html[i] == '?') {
      const std::size_t close = html.find('>', i);
      i = close == std::string_view::npos ? n : close + 1;
      continue;
    }
    const bool endTag = html[i] == '/';
    const std::size_t nameStart = endTag ? i + 1 : i;
    if (nameStart >= n || !std::isalpha(static_cast<unsigned char>(html[nameStart]))) continue;  // a '<' of text
    std::size_t nameEnd = nameStart;
    while (nameEnd < n && !isBlank(html[nameEnd]) && html[nameEnd] != '/' && html[nameEnd] != '>') ++nameEnd;
    const std::string name = lowerName(html, nameStart, nameEnd);
    const auto [next, selfClosing] = skipAttributes(html, nameEnd);
    i = next;
    if (endTag) {
      open.close(name);
      continue;
    }
    if (name == "plaintext") break;  // the rest of the page is text
    if (isRawTextElement(name)) {
      // Its text runs to the first end tag of its name.
      std::size_t at = i;
      while (at < n) {
        at = html.find("</", at);
        if (at == std::string_view::npos) break;
        if (lowerName(html, at + 2, std::min(n, at + 2 + name.size())) == name) break;
        at += 2;
      }
      // The scan stops at the end tag, not after it. The main loop then reads that tag, and close
      // ignores it because raw text elements are never pushed.
      i = at == std::string_view::npos ? n : at;
      continue;
    }
    if (isVoidElement(name) || selfClosing) continue;
    // A second html, head, body or form tag inside an open one adds no level, as HTML parsing
    // ignores the nested tag.
    if ((name == "html" || name == "head" || name == "body" || name == "form") && open.isOpen(name)) continue;
    if (closesParagraph(name)) open.closeNearest({"p"}, {"button", "table", "td", "th", "html"});
    // The boundaries protect outer lists: an li in a nested ul meets that ul first, so the outer
    // li stays open.
    if (name == "li") open.closeNearest({"li"}, {"ul", "ol", "menu"});
    if (name == "dd" || name == "dt") open.closeNearest({"dd", "dt"}, {"dl"});
    if (name == "tr") open.closeNearest({"tr"}, {"table"});
    if (name == "td" || name == "th") open.closeNearest({"td", "th"}, {"tr", "table"});
    if (name == "option" || name == "optgroup") open.closeNearest({"option"}, {"select"});
    if (name == "optgroup") open.closeNearest({"optgroup"}, {"select"});
    if (isHeading(name)) open.closeNearest({"h1", "h2", "h3", "h4", "h5", "h6"}, {"div", "section", "body"});
    if (name == "a" || name == "nobr" || name == "button") open.closeNearest({name}, {});
    open.push(name);
    deepest = std::max(deepest, static_cast<int>(open.depth()));
    if (deepest > fnd::kMaxNestingDepth) return deepest;
  }
  return deepest;
}

const char* HtmlDocument::refusalText(HtmlRefusal why) {
  switch (why) {
    case HtmlRefusal::TooLarge: return "页面过大，无法显示";
    case HtmlRefusal::TooDeep: return "页面层级过深，无法显示";
    case HtmlRefusal::None: break;
  }
  return "";
}

// The refusal is also a text block, so a caller that just shows blocks displays the reason.
HtmlDocument HtmlDocument::refused(HtmlRefusal why) {
  HtmlDocument doc;
  doc.refusal = why;
  HtmlBlock line;
  line.text = refusalText(why);
  doc.blocks.push_back(std::move(line));
  return doc;
}

HtmlDocument HtmlDocument::parse(std::string_view html, double maxSeconds) {
  if (html.size() > fnd::kMaxPageBytes) return refused(HtmlRefusal::TooLarge);
  if (estimatedDepth(html) > fnd::kMaxNestingDepth) return refused(HtmlRefusal::TooDeep);
  auto heap = std::make_unique<ParseHeap>();
  // The deadline is this thread's processor time now plus maxSeconds. At 0.7 s with 1.5 s allowed,
  // seconds become 0 + 1 and nanoseconds 700 million + 500 million; the carry below turns this
  // into 2 s and 200 million, the normal form pastDeadline compares.
  clock_gettime(kParseClock, &heap->deadline);
  const double whole = std::floor(maxSeconds);
  heap->deadline.tv_sec += static_cast<time_t>(whole);
  heap->deadline.tv_nsec += static_cast<long>((maxSeconds - whole) * 1e9);
  if (heap->deadline.tv_nsec >= 1000000000L) {
    heap->deadline.tv_sec += 1;
    heap->deadline.tv_nsec -= 1000000000L;
  }
  GumboOptions options = kGumboDefaultOptions;
  options.allocator = &ParseHeap::allocate;
  options.deallocator = &ParseHeap::release;
  options.userdata = heap.get();
  options.max_errors = 0;  // the parser's error list is not read
  // volatile, because a local changed after setjmp otherwise has no defined value after a longjmp.
  GumboOutput* volatile output = nullptr;
  if (setjmp(heap->escape) == 0) output = gumbo_parse_with_options(&options, html.data(), html.size());
  if (heap->exceeded != HtmlRefusal::None) return refused(heap->exceeded);
  if (!output) return {};
  // The parser adds and moves elements, so the estimate can be too low and the real tree is
  // measured before it is walked.
  if (treeDepth(output->document) > fnd::kMaxNestingDepth) return refused(HtmlRefusal::TooDeep);
  HtmlDocument doc;
  DocumentBuilder(doc).walk(output->document);
  return doc;  // the tree goes with the heap, whole
}

}  // namespace sdk

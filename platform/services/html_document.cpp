#include "services/html_document.h"

#include <gumbo.h>

#include <cctype>
#include <memory>

namespace sdk {

namespace {

std::string lowerText(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::string attributeOf(const GumboElement& element, const char* name) {
  const GumboAttribute* a = gumbo_get_attribute(&element.attributes, name);
  return a ? std::string(a->value) : std::string();
}

bool hasAttribute(const GumboElement& element, const char* name) {
  return gumbo_get_attribute(&element.attributes, name) != nullptr;
}

// Appends text with blanks collapsed to single spaces.
void appendCollapsed(std::string& out, std::string_view text) {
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
      for (unsigned i = children.length; i > 0; --i) stack.push_back(static_cast<const GumboNode*>(children.data[i - 1]));
    }
  }
  return trimmed(out);
}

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
        const std::string type = lowerText(attributeOf(e, "type"));
        if (!type.empty() && type.find("javascript") == std::string::npos && type != "module") return false;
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
        if (link.text.empty()) link.text = link.href;
        if (hasAttribute(e, "href") || !link.onclick.empty()) doc_.blocks.push_back(std::move(link));
        return false;
      }
      case GUMBO_TAG_BUTTON: {
        const std::string type = lowerText(attributeOf(e, "type"));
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
        formStack_.push_back(static_cast<int>(doc_.forms.size()) - 1);
        flush();
        return true;
      }
      case GUMBO_TAG_INPUT: case GUMBO_TAG_TEXTAREA: {
        const std::string type = e.tag == GUMBO_TAG_TEXTAREA ? "text" : lowerText(attributeOf(e, "type"));
        const std::string name = attributeOf(e, "name");
        const std::string value = e.tag == GUMBO_TAG_TEXTAREA ? textInside(node) : attributeOf(e, "value");
        const int form = currentForm();
        if (type == "submit" || type == "button") {
          addButton(value.empty() ? "提交" : value, attributeOf(e, "onclick"), type == "submit");
          return false;
        }
        if (form < 0 || name.empty()) return false;
        auto& fields = doc_.forms[static_cast<std::size_t>(form)].fields;
        fields.push_back({name, value, type.empty() ? "text" : type});
        if (type != "hidden") {
          flush();
          HtmlBlock field;
          field.kind = HtmlBlock::Kind::Field;
          field.text = attributeOf(e, "placeholder");
          if (field.text.empty()) field.text = name;
          field.form = form;
          field.field = static_cast<int>(fields.size()) - 1;
          doc_.blocks.push_back(std::move(field));
        }
        return false;
      }
      default:
        return true;
    }
  }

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
    doc_.blocks.push_back(std::move(button));
  }

  int currentForm() const { return formStack_.empty() ? -1 : formStack_.back(); }

  void flush() {
    std::string text = trimmed(std::move(line_));
    line_.clear();
    if (text.empty()) return;
    HtmlBlock block;
    block.text = std::move(text);
    doc_.blocks.push_back(std::move(block));
  }

  HtmlDocument& doc_;
  std::string line_;
  std::vector<int> formStack_;
};

}  // namespace

HtmlDocument HtmlDocument::parse(std::string_view html) {
  HtmlDocument doc;
  std::unique_ptr<GumboOutput, void (*)(GumboOutput*)> output(
      gumbo_parse_with_options(&kGumboDefaultOptions, html.data(), html.size()),
      [](GumboOutput* o) { gumbo_destroy_output(&kGumboDefaultOptions, o); });
  if (output) DocumentBuilder(doc).walk(output->document);
  return doc;
}

}  // namespace sdk

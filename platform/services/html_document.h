#pragma once
// What the small browser core takes from an HTML page: its title, its text blocks, links, buttons
// and forms in reading order, and its scripts in document order. Parsed by an HTML5 parser, so
// any page (broken, deeply nested) gives a document.

#include <string>
#include <string_view>
#include <vector>

namespace sdk {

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

struct HtmlDocument {
  std::string title;
  std::vector<HtmlBlock> blocks;
  std::vector<HtmlForm> forms;
  std::vector<HtmlScript> scripts;

  static HtmlDocument parse(std::string_view html);
};

}  // namespace sdk

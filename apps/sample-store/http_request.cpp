/*
 * Turns the raw text of a request into name and value pairs and uploaded files. Both parsers add
 * to the lists they are given, so a query's fields and a body's can gather in one. A form text is
 * split first and decoded after, and stops soon after a bound is broken, while a multipart body is
 * taken whole or not at all. Multipart text is not measured here as it is read, so
 * textFieldsBeyondBounds has to be run on the gathered list.
 */
#include "http_request.h"

#include "foundation/text.h"
#include "foundation/url.h"

namespace sample {

namespace {

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

std::string unquoted(std::string_view s) {
  s = trimmed(s);
  if (s.size() < 2 || s.front() != '"' || s.back() != '"') return std::string(s);
  std::string out;
  for (std::size_t i = 1; i + 1 < s.size(); ++i) {
    // A backslash gives way to the character after it, so "a\"b" yields a"b. One right before the
    // closing quote has nothing left to escape and is kept.
    if (s[i] == '\\' && i + 2 < s.size()) ++i;
    out += s[i];
  }
  return out;
}

// The value of the parameter `name` in a header value "type; a=1; b=\"x\"" ("" when missing).
// Parameters are split at ";" outside quotes.
std::string headerParameter(std::string_view value, std::string_view name) {
  std::size_t start = value.find(';');
  while (start != std::string_view::npos) {
    std::size_t end = start + 1;
    bool quoted = false;
    for (; end < value.size() && (quoted || value[end] != ';'); ++end) {
      // Skipping the escaped character keeps \" from ending the quotes. A backslash at the very
      // end pushes `end` one past the value, hence the std::min below.
      if (value[end] == '\\' && quoted) ++end;
      else if (value[end] == '"') quoted = !quoted;
    }
    std::string_view piece = trimmed(value.substr(start + 1, std::min(end, value.size()) - start - 1));
    const std::size_t eq = piece.find('=');
    // Only the header's side is lowercased, so `name` must be given in lower case.
    if (eq != std::string_view::npos && fnd::lowercase(std::string(trimmed(piece.substr(0, eq)))) == name)
      return unquoted(piece.substr(eq + 1));
    start = end < value.size() ? end : std::string_view::npos;
  }
  return {};
}

// The bound is inclusive: 65536 bytes pass, 65537 do not.
bool tooLong(const std::pair<std::string, std::string>& field) {
  return field.first.size() > kMaxTextFieldBytes || field.second.size() > kMaxTextFieldBytes;
}

}  // namespace

std::string decodeComponent(std::string_view text, bool plusAsSpace) {
  return fnd::percentDecode(text, plusAsSpace).value_or(std::string(text));
}

void appendFormPairs(std::string_view text, Pairs& out) {
  std::size_t start = 0;
  // After the last piece `start` becomes text.size() + 1, which ends the loop. An empty text makes
  // one pass and adds nothing.
  while (start <= text.size()) {
    std::size_t end = text.find('&', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view piece = text.substr(start, end - start);
    if (!piece.empty()) {
      const std::size_t eq = piece.find('=');
      // Splitting comes before decoding, so an escaped separator stays data: "a=1%262" gives the
      // value "1&2".
      out.emplace_back(decodeComponent(piece.substr(0, eq), true),
                       eq == std::string_view::npos ? std::string() : decodeComponent(piece.substr(eq + 1), true));
      // The offending pair stays in `out`, as that is how textFieldsBeyondBounds sees the breach.
      // Pairs already in `out` count too.
      if (out.size() > kMaxTextFields || tooLong(out.back())) return;
    }
    start = end + 1;
  }
}

std::optional<std::string> textFieldsBeyondBounds(const Pairs& fields) {
  if (fields.size() > kMaxTextFields) return "more than " + std::to_string(kMaxTextFields) + " text fields";
  for (const auto& field : fields)
    if (tooLong(field)) return "a text field over " + std::to_string(kMaxTextFieldBytes / 1024) + " KB";
  return std::nullopt;
}

bool parseMultipart(std::string_view contentType, std::string_view body, Pairs& fields,
                    std::vector<Request::File>& files) {
  const std::string boundary = headerParameter(contentType, "boundary");
  if (boundary.empty()) return false;
  const std::string delimiter = "--" + boundary;
  // Parts gather here first, so a failure halfway leaves the caller's lists untouched.
  Pairs newFields;
  std::vector<Request::File> newFiles;
  std::size_t at = body.find(delimiter);
  if (at == std::string_view::npos) return false;
  for (;;) {
    at += delimiter.size();
    if (body.substr(at, 2) == "--") break;  // the closing delimiter
    if (body.substr(at, 2) != "\r\n") return false;
    const std::size_t headersEnd = body.find("\r\n\r\n", at);
    if (headersEnd == std::string_view::npos) return false;
    Request::File part;
    bool formData = false;
    // The block includes the line end of its last header. A part without headers gives an empty
    // block and fails below for want of a content-disposition.
    for (std::string_view headers = body.substr(at + 2, headersEnd + 2 - at - 2); !headers.empty();) {
      const std::size_t eol = headers.find("\r\n");
      const std::string_view line = headers.substr(0, eol);
      headers.remove_prefix(eol == std::string_view::npos ? headers.size() : eol + 2);
      const std::size_t colon = line.find(':');
      if (colon == std::string_view::npos) continue;
      const std::string name = fnd::lowercase(std::string(trimmed(line.substr(0, colon))));
      const std::string_view value = trimmed(line.substr(colon + 1));
      if (name == "content-disposition") {
        formData = true;
        part.name = headerParameter(value, "name");
        part.fileName = headerParameter(value, "filename");
      } else if (name == "content-type") {
        part.contentType = std::string(value);
      }
    }
    const std::size_t contentStart = headersEnd + 4;
    // The line break before a delimiter belongs to the delimiter, so it is not part of the
    // content.
    const std::size_t next = body.find("\r\n" + delimiter, contentStart);
    if (next == std::string_view::npos || !formData) return false;
    // Checked before adding: the 1024th part is kept and a 1025th fails the whole form.
    if (newFields.size() + newFiles.size() >= kMaxMultipartParts) return false;
    part.content = std::string(body.substr(contentStart, next - contentStart));
    if (part.fileName.empty()) newFields.emplace_back(std::move(part.name), std::move(part.content));
    else newFiles.push_back(std::move(part));
    // Skips the line break to land on the delimiter's first "-", where the top of the loop expects
    // `at`.
    at = next + 2;
  }
  fields.insert(fields.end(), std::make_move_iterator(newFields.begin()), std::make_move_iterator(newFields.end()));
  files.insert(files.end(), std::make_move_iterator(newFiles.begin()), std::make_move_iterator(newFiles.end()));
  return true;
}

}  // namespace sample

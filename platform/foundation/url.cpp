/*
 * Takes URL text apart and percent-encodes or decodes it. URL::parse first checks the characters
 * and escapes of the whole text, then cuts fragment, query, scheme and authority off in turn, and
 * what remains is the path. Components stay as written, so decoding happens later, in path,
 * lastPathComponent and parseQuery, which fall back to the raw text when percentDecode refuses.
 * The functions share no changing state.
 */
#include "foundation/url.h"

#include <cctype>

#include <unicode/utf8.h>

namespace fnd {

namespace {
// Gives -1 for anything but a hexadecimal digit, which callers test to refuse an escape.
int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool isValidUtf8(std::string_view s) {
  const auto* p = reinterpret_cast<const uint8_t*>(s.data());
  int32_t length = static_cast<int32_t>(s.size());
  for (int32_t i = 0; i < length;) {
    UChar32 c;
    U8_NEXT(p, i, length, c);
    // U8_NEXT moves i past the sequence it read and sets c negative when that sequence is
    // ill-formed.
    if (c < 0) return false;
  }
  return true;
}

// Characters a URL may hold as written: the legacy-allowed set plus "%" (escapes) and "#".
constexpr URLCharacterSet kURLCharacters("-_.!~*'();/?:@&=+$,%#[]");

// Setting bit 0x20 turns 'H' (0x48) into 'h' (0x68). That suffices for parsed schemes, which hold
// only letters, digits, "+", "-" and ".".
bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if ((a[i] | 0x20) != (b[i] | 0x20)) return false;
  return true;
}
}  // namespace

std::string percentEncode(std::string_view text, const URLCharacterSet& kept) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (char ch : text) {
    // Where char is signed, a non-ASCII byte would be negative and the shift below would give a
    // negative index. As unsigned, 0xE4 splits into 14 and 4 and becomes "%E4".
    auto c = static_cast<unsigned char>(ch);
    if (kept.keeps(c)) {
      out += ch;
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

std::optional<std::string> percentDecode(std::string_view text, bool plusAsSpace) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '+' && plusAsSpace) {
      out += ' ';
    } else if (c == '%') {
      // Both digits must lie inside the text: "%2" has size 2, so 0 + 2 >= 2 refuses it.
      if (i + 2 >= text.size()) return std::nullopt;
      int hi = hexValue(text[i + 1]), lo = hexValue(text[i + 2]);
      if (hi < 0 || lo < 0) return std::nullopt;
      out += static_cast<char>(hi * 16 + lo);
      i += 2;
    } else {
      out += c;
    }
  }
  // Checked on the whole result because one character may span several escapes, as "%C3%A9" does.
  if (!isValidUtf8(out)) return std::nullopt;
  return out;
}

std::vector<std::pair<std::string, std::string>> parseQuery(std::string_view query) {
  std::vector<std::pair<std::string, std::string>> pairs;
  std::size_t start = 0;
  while (start <= query.size()) {
    auto end = query.find('&', start);
    if (end == std::string_view::npos) end = query.size();
    std::string_view piece = query.substr(start, end - start);
    if (!piece.empty()) {
      auto eq = piece.find('=');
      std::string_view name = piece.substr(0, eq);
      std::string_view value = eq == std::string_view::npos ? std::string_view() : piece.substr(eq + 1);
      pairs.emplace_back(percentDecode(name).value_or(std::string(name)),
                         percentDecode(value).value_or(std::string(value)));
    }
    // Steps past the "&". After the last piece end is query.size(), so start exceeds it and the
    // loop ends.
    start = end + 1;
  }
  return pairs;
}

std::optional<URL> URL::parse(std::string_view text) {
  if (text.empty()) return std::nullopt;
  for (std::size_t i = 0; i < text.size(); ++i) {
    auto c = static_cast<unsigned char>(text[i]);
    if (!kURLCharacters.keeps(c)) return std::nullopt;
    if (c == '%' && (i + 2 >= text.size() || hexValue(text[i + 1]) < 0 || hexValue(text[i + 2]) < 0))
      return std::nullopt;
  }
  URL url;
  url.text_ = std::string(text);
  std::string_view rest = text;

  // The fragment goes first, since a "?" after "#" belongs to it. The query goes next, so that its
  // ":", "/" or "@" cannot be taken for a scheme or authority.
  if (auto hash = rest.find('#'); hash != std::string_view::npos) {
    url.fragment_ = std::string(rest.substr(hash + 1));
    if (url.fragment_->find('#') != std::string::npos) return std::nullopt;
    rest = rest.substr(0, hash);
  }
  if (auto q = rest.find('?'); q != std::string_view::npos) {
    url.query_ = std::string(rest.substr(q + 1));
    rest = rest.substr(0, q);
  }
  // Scheme: a letter, then letters, digits, "+", "-", "." before the first ":" (and before any "/").
  if (auto colon = rest.find(':'); colon != std::string_view::npos && colon < rest.find('/')) {
    std::string_view scheme = rest.substr(0, colon);
    bool ok = !scheme.empty() && std::isalpha(static_cast<unsigned char>(scheme[0]));
    for (char c : scheme) ok = ok && (std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.');
    if (!ok) return std::nullopt;
    url.scheme_ = std::string(scheme);
    rest = rest.substr(colon + 1);
  }
  if (rest.starts_with("//")) {
    rest = rest.substr(2);
    auto slash = rest.find('/');
    std::string_view authority = rest.substr(0, slash);
    rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash);
    // The last "@" ends the user part, so "a:b@h" gives user "a:b" and host "h".
    if (auto at = authority.rfind('@'); at != std::string_view::npos) {
      url.user_ = std::string(authority.substr(0, at));
      authority = authority.substr(at + 1);
    }
    std::string_view host = authority;
    std::string_view port;
    // A bracketed host holds colons of its own, so the port is sought only after "]": "[::1]:8080"
    // gives "[::1]" and 8080.
    if (authority.starts_with("[")) {
      auto close = authority.find(']');
      if (close == std::string_view::npos) return std::nullopt;
      host = authority.substr(0, close + 1);
      std::string_view after = authority.substr(close + 1);
      if (!after.empty()) {
        if (after[0] != ':') return std::nullopt;
        port = after.substr(1);
      }
    } else if (auto colon = authority.rfind(':'); colon != std::string_view::npos) {
      host = authority.substr(0, colon);
      port = authority.substr(colon + 1);
    }
    if (host.find_first_of("[]") != std::string_view::npos && !host.starts_with("[")) return std::nullopt;
    // An empty port, as in "host:", leaves port_ unset.
    if (!port.empty()) {
      int value = 0;
      for (char c : port) {
        // Testing value before each digit keeps it at most 655359, so int cannot overflow; the
        // test after the loop catches a last digit that passes 65535.
        if (c < '0' || c > '9' || value > 65535) return std::nullopt;
        value = value * 10 + (c - '0');
      }
      if (value > 65535) return std::nullopt;
      url.port_ = value;
    }
    url.host_ = std::string(host);
  }
  // Brackets are in the accepted character set for the host's sake, so the path has to refuse them
  // here.
  if (rest.find_first_of("[]") != std::string_view::npos) return std::nullopt;
  url.path_ = std::string(rest);
  return url;
}

// Escapes that decode to invalid UTF-8, such as "%FF", leave the path as written.
std::string URL::path() const { return percentDecode(path_).value_or(path_); }

std::string URL::lastPathComponent() const {
  std::string p = path();
  if (p.empty()) return {};
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  // A path of slashes alone has been cut down to "/", which is returned whole instead of as an
  // empty piece.
  if (p == "/") return p;
  auto slash = p.rfind('/');
  return slash == std::string::npos ? p : p.substr(slash + 1);
}

bool isValidURL(std::string_view text) {
  auto url = URL::parse(text);
  if (!url || url->scheme().empty()) return false;
  if (equalsIgnoringCase(url->scheme(), "http") || equalsIgnoringCase(url->scheme(), "https"))
    return !url->host().empty();
  return true;
}

bool isLoopbackHost(std::string_view host) {
  if (host == "localhost" || host == "::1" || host == "[::1]") return true;
  // The prefix alone would also admit host names, so only digits and dots may appear.
  return host.starts_with("127.") && host.find_first_not_of("0123456789.") == std::string_view::npos;
}

}  // namespace fnd

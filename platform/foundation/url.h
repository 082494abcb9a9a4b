#pragma once
// URLs: parsing into components, percent-encoding with a chosen set of kept characters,
// decoding, and query pairs.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace fnd {

// The ASCII characters kept as they are by percentEncode; every other byte becomes "%XX".
class URLCharacterSet {
 public:
  // ASCII letters and digits plus `extra`.
  constexpr explicit URLCharacterSet(std::string_view extra) : kept_{} {
    for (char c = 'a'; c <= 'z'; ++c) kept_[static_cast<unsigned char>(c)] = true;
    for (char c = 'A'; c <= 'Z'; ++c) kept_[static_cast<unsigned char>(c)] = true;
    for (char c = '0'; c <= '9'; ++c) kept_[static_cast<unsigned char>(c)] = true;
    for (char c : extra) kept_[static_cast<unsigned char>(c)] = true;
  }
  constexpr bool keeps(unsigned char c) const { return c < 128 && kept_[c]; }

 private:
  std::array<bool, 128> kept_;
};

// Letters, digits and "-_.~": every other character is escaped (a query value or a path part).
inline constexpr URLCharacterSet kURLUnreservedSet("-_.~");
// The platform's query-allowed set: letters, digits and "!$&'()*+,-./:;=?@_~".
inline constexpr URLCharacterSet kURLQueryAllowedSet("!$&'()*+,-./:;=?@_~");
// The old "add percent escapes" set: everything a URL may hold stays (letters, digits, the marks
// "-_.!~*'()" and the reserved ";/?:@&=+$,"), while blanks, quotes, "%", "#", brackets, braces and
// every non-ASCII byte are escaped.
inline constexpr URLCharacterSet kURLLegacyAllowedSet("-_.!~*'();/?:@&=+$,");

// UTF-8 bytes not in `kept` written as "%" and two upper-case hexadecimal digits.
std::string percentEncode(std::string_view text, const URLCharacterSet& kept);
// Decodes every "%XX"; nothing when an escape is malformed or the result is not UTF-8.
// With `plusAsSpace`, "+" becomes a blank first (form encoding).
std::optional<std::string> percentDecode(std::string_view text, bool plusAsSpace = false);

// Query pairs "a=1&b=x%20y": split at "&", each piece at its first "=" (a piece without "=" is
// a name with an empty value; empty pieces are skipped); names and values percent-decoded (a
// malformed escape keeps the raw text). Order kept.
std::vector<std::pair<std::string, std::string>> parseQuery(std::string_view query);

// A URL reference as RFC 3986 splits it: scheme ":" "//" authority path "?" query "#" fragment.
// Components are kept as written (percent-escaped); path() and lastPathComponent() decode.
class URL {
 public:
  // Nothing when the text is not a valid URL: characters a URL may not hold (blanks, non-ASCII,
  // quotes, "<>{}|\^`"), a malformed percent escape, a bad scheme or port, or a second "#".
  // Relative references ("a/b?x=1") are valid, as on the platform.
  static std::optional<URL> parse(std::string_view text);

  const std::string& absoluteString() const { return text_; }
  const std::string& scheme() const { return scheme_; }  // "" for a relative reference
  const std::string& host() const { return host_; }      // "" when there is no authority
  std::optional<int> port() const { return port_; }
  const std::string& user() const { return user_; }
  const std::string& percentEncodedPath() const { return path_; }
  std::string path() const;  // decoded; "" when empty
  // The last path segment, decoded ("/a/b.json" -> "b.json", "/a/" -> "a", "/" -> "/", "" -> "").
  std::string lastPathComponent() const;
  const std::optional<std::string>& query() const { return query_; }  // as written, without "?"
  const std::optional<std::string>& fragment() const { return fragment_; }
  std::vector<std::pair<std::string, std::string>> queryItems() const {
    return query_ ? parseQuery(*query_) : std::vector<std::pair<std::string, std::string>>{};
  }

 private:
  std::string text_, scheme_, user_, host_, path_;
  std::optional<int> port_;
  std::optional<std::string> query_, fragment_;
};

// Whether `text` parses as a URL with a scheme and, for http and https, a host.
bool isValidURL(std::string_view text);

// True for a host on loopback: "localhost", "::1" / "[::1]", or an IPv4 address in 127.0.0.0/8
// ("127.example.com" is not one). `host` carries no port.
bool isLoopbackHost(std::string_view host);

}  // namespace fnd

// URL parsing, percent-decoding and query splitting. No input faults; a parsed URL parses again
// from its own text to the same parts; decoded text encodes and decodes back to itself.
#include "foundation/url.h"
#include "fuzz_target.h"

TARVOMALL_FUZZ_TARGET(url) {
  const std::string_view text = fuzzText(data, size);
  if (auto url = fnd::URL::parse(text)) {
    (void)url->path();
    (void)url->lastPathComponent();
    (void)url->queryItems();
    auto again = fnd::URL::parse(url->absoluteString());
    fuzzCheck(again && again->scheme() == url->scheme() && again->host() == url->host() &&
                  again->port() == url->port() && again->percentEncodedPath() == url->percentEncodedPath() &&
                  again->query() == url->query() && again->fragment() == url->fragment(),
              "a URL parses from its own text to the same parts");
    (void)fnd::isValidURL(text);
  }
  for (bool plus : {false, true}) {
    if (auto decoded = fnd::percentDecode(text, plus)) {
      for (const fnd::URLCharacterSet* set : {&fnd::kURLUnreservedSet, &fnd::kURLQueryAllowedSet}) {
        auto back = fnd::percentDecode(fnd::percentEncode(*decoded, *set));
        fuzzCheck(back && *back == *decoded, "encoded text decodes back to itself");
      }
    }
  }
  for (const auto& [name, value] : fnd::parseQuery(text))
    fuzzCheck(name.size() + value.size() <= size, "pairs come from the text");
  return 0;
}

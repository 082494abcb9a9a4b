/*
 * Wraps ICU patterns in a copyable value and matches them against text converted to ICU strings.
 * Copies of a Regex share one immutable compiled pattern, while each match makes its own matcher.
 * matchesPattern() adds a per-thread cache.
 */
#include "foundation/regex.h"

#include <map>

#include <unicode/regex.h>

#include "foundation/icu_text.h"

namespace fnd {

struct Regex::Impl {
  std::unique_ptr<icu::RegexPattern> pattern;
};

using icu_text::toUnicode;

std::optional<Regex> Regex::compile(std::string_view pattern) {
  UParseError parseError;
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::RegexPattern> p(icu::RegexPattern::compile(toUnicode(pattern), 0, parseError, status));
  if (U_FAILURE(status) || !p) return std::nullopt;
  Regex r;
  r.impl_ = std::make_shared<const Impl>(Impl{std::move(p)});
  return r;
}

bool Regex::matchesWhole(std::string_view text) const {
  UErrorCode status = U_ZERO_ERROR;
  // Kept in a named variable because the matcher refers to this string and does not copy it.
  icu::UnicodeString input = toUnicode(text);
  std::unique_ptr<icu::RegexMatcher> m(impl_->pattern->matcher(input, status));
  if (U_FAILURE(status)) return false;
  bool found = m->matches(status);
  return U_SUCCESS(status) && found;
}

// For the pattern \d+ and the text ab123 the match runs from 2 to 5, which gives {2, 3}: start and
// length.
TextRange Regex::firstMatch(std::string_view text) const {
  UErrorCode status = U_ZERO_ERROR;
  icu::UnicodeString input = toUnicode(text);
  std::unique_ptr<icu::RegexMatcher> m(impl_->pattern->matcher(input, status));
  if (U_FAILURE(status) || !m->find(0, status) || U_FAILURE(status)) return {};
  int32_t start = m->start(status);
  int32_t end = m->end(status);
  if (U_FAILURE(status)) return {};
  return {static_cast<std::size_t>(start), static_cast<std::size_t>(end - start)};
}

bool matchesPattern(std::string_view pattern, std::string_view text) {
  // Patterns that failed to compile are kept too, as empty values, so they are not compiled on
  // each call.
  thread_local std::map<std::string, std::optional<Regex>, std::less<>> cache;
  auto it = cache.find(pattern);
  if (it == cache.end()) {
    if (cache.size() > 256) cache.clear();
    it = cache.emplace(std::string(pattern), Regex::compile(pattern)).first;
  }
  return it->second && it->second->matchesWhole(text);
}

}  // namespace fnd

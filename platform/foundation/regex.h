#pragma once
// Regular expressions with ICU syntax ("\d", "[一-鿿]", "{6,20}+").

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/text.h"

namespace fnd {

class Regex {
 public:
  // Nothing for a pattern ICU does not accept.
  static std::optional<Regex> compile(std::string_view pattern);

  // Whether the whole text matches (the platform's "SELF MATCHES" predicate).
  bool matchesWhole(std::string_view text) const;
  // The first match anywhere in the text, in UTF-16 units; not found when none.
  TextRange firstMatch(std::string_view text) const;

 private:
  struct Impl;
  std::shared_ptr<const Impl> impl_;
};

// matchesWhole with a pattern compiled once per thread and kept; false for a bad pattern.
bool matchesPattern(std::string_view pattern, std::string_view text);

}  // namespace fnd

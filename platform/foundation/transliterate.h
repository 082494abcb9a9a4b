#pragma once
// Han characters to Latin letters (pinyin) with ICU: syllables separated by blanks, tone marks
// dropped, ü written as v, lower case. Other characters pass through. Thread-safe.
#include <string>
#include <string_view>

namespace fnd {

std::string hanToLatin(std::string_view text);

}  // namespace fnd

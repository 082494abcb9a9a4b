/*
 * Checks account-field texts against fixed patterns, and ids by a plain character walk. The two
 * mobile checks share one pattern table, so a number the operator check accepts also passes the
 * wider one. The functions keep no state and can be called in any order.
 */
#include "core/TextChecks.h"

#include <array>

#include "foundation/regex.h"

namespace mall {

namespace {

// Stops at the first pattern that matches, so the order within a table affects only the work done,
// not the answer.
bool matchesAny(const auto& patterns, std::string_view text) {
  for (const char* p : patterns)
    if (fnd::matchesPattern(p, text)) return true;
  return false;
}

// The three operators' number prefixes, one pattern each.
constexpr std::array<const char*, 3> kOperatorPatterns = {
    R"(^1(34[0-8]|(3[5-9]|5[017-9]|8[278])\d)\d{7}$)",
    R"(^1(3[0-2]|5[256]|8[56])\d{8}$)",
    R"(^1((33|53|8[09])[0-9]|349)\d{7}$)",
};
// The wider ranges the mobile check takes besides them.
constexpr std::array<const char*, 3> kOtherMobilePatterns = {
    R"(^1(3[0-9]|5[0-35-9]|8[025-9])\d{8}$)",
    R"(^1((47|8[134]|7[678])[0-9]|700|705|709)\d{7}$)",
    R"(^1(52|45|71|75|49|73)\d{6}$)",
};

}  // namespace

bool TextChecks::validateMobile(std::string_view mobile) {
  return matchesAny(kOperatorPatterns, mobile) || matchesAny(kOtherMobilePatterns, mobile);
}

bool TextChecks::isOperatorMobile(std::string_view mobile) { return matchesAny(kOperatorPatterns, mobile); }

bool TextChecks::validateMail(std::string_view mail) {
  return fnd::matchesPattern(R"([A-Z0-9a-z._%+-]+@[A-Za-z0-9.-]+\.[A-Za-z]{2,4})", mail);
}

bool TextChecks::validatePassWord(std::string_view password) {
  return fnd::matchesPattern("^[0-9a-zA-Z_]{1,}$", password);
}

bool TextChecks::isDigitalAll(std::string_view text) { return fnd::matchesPattern("^[A-Za-z0-9-]*$", text); }

bool TextChecks::isIdDigits(std::string_view text) {
  // The empty text is refused here because the loop below would let it through. Eighteen digits at
  // most also keeps the largest id, 999999999999999999, within a signed 64-bit integer.
  if (text.empty() || text.size() > 18) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

bool TextChecks::namesAnother(std::string_view asked, std::string_view named) {
  // Ids are compared as text, so "07" and "7" count as different.
  return !named.empty() && named != asked;
}

}  // namespace mall

#pragma once
// The platform's error object: a domain, a code and a user-info dictionary.

#include <string>

#include "foundation/value.h"

namespace fnd {

inline constexpr const char* kURLErrorDomain = "NSURLErrorDomain";

// The platform's URL error codes.
namespace URLError {
inline constexpr long Cancelled = -999;
inline constexpr long BadURL = -1000;
inline constexpr long TimedOut = -1001;
inline constexpr long UnsupportedURL = -1002;
inline constexpr long CannotFindHost = -1003;
inline constexpr long CannotConnectToHost = -1004;
inline constexpr long NetworkConnectionLost = -1005;
inline constexpr long NotConnectedToInternet = -1009;
inline constexpr long DataLengthExceedsMaximum = -1103;
}  // namespace URLError

struct Error {
  std::string domain;
  long code = 0;
  AnyMap userInfo;
  std::string localizedDescription;

  static Error url(long code, std::string description = {}) {
    return Error{kURLErrorDomain, code, {}, std::move(description)};
  }
  bool isURLError(long c) const { return domain == kURLErrorDomain && code == c; }
};

}  // namespace fnd

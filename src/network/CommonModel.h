#pragma once
// The "Authorization" value of requests the features build by hand, and the display text of a
// time in seconds since 1970.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/value.h"

namespace mall {

class CommonModel {
 public:
  // "Bearer ", the API token ("APITOKEN"), one blank and the member token (the stored member
  // row's token); a blank token is written as the empty text, the two separators always. The main
  // request path, the session client and the photo upload send the same value.
  static std::string getToken();
  // The same value without the member token: "Bearer ", the API token and one blank.
  static std::string getApiTokenOnly();
  // Seconds since 1970 (a number or a text holding one) in the device's time zone: type 0
  // "yyyy-MM-dd HH:mm", 1 "yyyy-MM-dd", 2 "yyyy.MM.dd"; the empty text for no value or another type.
  static std::string timeConverSion(const std::optional<fnd::Value>& seconds, std::int32_t type);
  // Seconds since 1970 written with `pattern` in the device's time zone (the instant is logged);
  // the empty text for no value or no pattern.
  static std::string deviceTimeText(const std::optional<fnd::Value>& seconds, std::optional<std::string_view> pattern);
};

}  // namespace mall

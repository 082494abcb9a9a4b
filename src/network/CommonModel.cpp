/*
 * Composes the bearer value from the two stored tokens and formats instants for display, with
 * every time format going through deviceTimeText.
 */
#include "network/CommonModel.h"

#include "foundation/dates.h"
#include "foundation/log.h"
#include "network/LoginModel.h"

namespace mall {

std::string CommonModel::getToken() { return getApiTokenOnly() + LoginModel::getLoginUserID(); }

std::string CommonModel::getApiTokenOnly() { return "Bearer " + LoginModel::getLocalApiToken() + " "; }

std::string CommonModel::timeConverSion(const std::optional<fnd::Value>& seconds, std::int32_t type) {
  switch (type) {
    case 0:
      return deviceTimeText(seconds, "yyyy-MM-dd HH:mm");
    case 1:
      return deviceTimeText(seconds, "yyyy-MM-dd");
    case 2:
      return deviceTimeText(seconds, "yyyy.MM.dd");
    // Without a pattern the instant is still logged, but the result is empty.
    default:
      return deviceTimeText(seconds, std::nullopt);
  }
}

std::string CommonModel::deviceTimeText(const std::optional<fnd::Value>& seconds,
                                        std::optional<std::string_view> pattern) {
  // A missing or null value returns before the log line. On a device set to UTC, 86400 with type 1
  // gives "1970-01-02".
  if (!seconds || seconds->is_null()) return {};
  const double instant = fnd::doubleValue(*seconds);
  fnd::log("date:" + fnd::formatDate(instant, "yyyy-MM-dd HH:mm:ss Z", "UTC", "en_US_POSIX"));
  return pattern ? fnd::formatDate(instant, *pattern) : std::string();
}

}  // namespace mall

#include "request_log.h"

#include <algorithm>
#include <vector>

#include "foundation/log.h"
#include "foundation/text.h"
#include "http_request.h"

namespace sample {

namespace {

constexpr std::string_view kPersonalWords[] = {"mobile",   "phone",    "address",  "consignee", "email",
                                               "contact",  "username", "nickname", "userid",    "bankcard",
                                               "taxpayer", "idcard",   "realname"};

bool isMasked(std::string_view key) { return fnd::isSecretKey(key) || isPersonalKey(key); }

}  // namespace

bool isPersonalKey(std::string_view key) {
  const std::string k = fnd::lowercase(decodeComponent(key, true));
  for (std::string_view word : kPersonalWords)
    if (k.find(word) != std::string::npos) return true;
  return false;
}

std::string maskedMobile(std::string_view mobile) {
  if (mobile.size() != 11 || mobile.find_first_not_of("0123456789") != std::string_view::npos) return "***";
  return std::string(mobile.substr(0, 3)) + "****" + std::string(mobile.substr(7));
}

std::string requestLogLine(const Request& r, const Pairs& form, int status, long milliseconds) {
  // The values of masked fields, wherever they stand in the target: each once, and none longer
  // than the target, which cannot hold it.
  std::vector<std::string> hidden;
  for (const auto& [k, v] : r.params)
    if (v.size() <= r.target.size() && isMasked(k)) hidden.push_back(v);
  std::sort(hidden.begin(), hidden.end());
  hidden.erase(std::unique(hidden.begin(), hidden.end()), hidden.end());
  std::string line = r.method + " " + fnd::maskRequestTarget(r.target, hidden);
  if (!form.empty()) {
    line += " form:";
    for (const auto& [k, v] : form) line += " " + k + "=" + (isMasked(k) ? std::string("***") : v);
  }
  return line + " -> " + std::to_string(status) + " (" + std::to_string(milliseconds) + " ms)";
}

}  // namespace sample

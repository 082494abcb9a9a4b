#include "request_log.h"

#include <algorithm>
#include <vector>

#include "foundation/log.h"
#include "foundation/text.h"
#include "http_request.h"

namespace sample {

namespace {

// The most bytes of a key or value a log line shows.
constexpr std::size_t kLoggedBytes = 200;

// Whether the log keeps the value of a field of that name out: the log's own secret and personal
// words (fnd::isSecretKey); keys that are personal as a whole only, the arrival notice's contact
// name and e-mail ("emall", as the client spells it), where a word inside a key would take in
// goods and region names too; and keys whose value is enough to pay an order (the WeChat prepay
// id; the Alipay order string is cut short enough, kLoggedBytes, to leave out its signature).
bool isMasked(std::string_view key) {
  if (fnd::isSecretKey(key)) return true;
  const std::string k = fnd::lowercase(decodeComponent(key, true));
  return k == "name" || k == "emall" || k.find("prepay") != std::string::npos;
}

// A client's text as the log line shows it: its first `limit` bytes at most, cut before a
// character and marked with the whole length, its backslashes doubled and its control characters
// escaped ("\n", "\x1B", "\u0085"), so that what a client sends never starts a line of its own.
std::string logged(std::string_view text, std::size_t limit = kLoggedBytes) {
  std::size_t shown = text.size();
  if (shown > limit) {
    shown = limit;
    while (shown > 0 && (static_cast<unsigned char>(text[shown]) & 0xC0) == 0x80) --shown;
  }
  std::string out = fnd::escapeControls(fnd::replaceOccurrences(text.substr(0, shown), "\\", "\\\\"));
  if (shown < text.size()) out += "…(" + std::to_string(text.size()) + " bytes)";
  return out;
}

}  // namespace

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
  const std::string target = fnd::maskRequestTarget(r.target, hidden);
  std::string line = r.method + " " + logged(target, target.size());
  if (!form.empty()) {
    line += " form:";
    for (const auto& [k, v] : form) line += " " + logged(k) + "=" + (isMasked(k) ? "***" : logged(v));
  }
  return line + " -> " + std::to_string(status) + " (" + std::to_string(milliseconds) + " ms)";
}

}  // namespace sample

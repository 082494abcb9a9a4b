#pragma once
// Plain console logging through one sink. Every line passes the secret masking here, so no
// caller can print a password, token or code, or a member's account name, mobile number, e-mail
// or address, by accident; and the escaping of control characters, so that no text from outside
// drives the terminal the log is shown on.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace fnd {

using LogSink = std::function<void(std::string_view line)>;

// Writes one line (masked, its control characters other than line feeds escaped as
// escapeControls shows them) to the current sink; the default sink is standard error.
void log(std::string_view line);
// Replaces the sink; an empty sink restores standard error. Returns the previous one.
LogSink setLogSink(LogSink sink);

// True for keys whose values the log keeps out: Authorization, passwords, tokens, codes, secrets,
// and a member's personal data (user names and ids, nicknames, real names, birthdays, mobile and
// phone numbers, e-mail, addresses, consignees, identity, bank card and taxpayer numbers).
// The key is read as a server reads it: percent escapes decoded ("pass%77ord"), case ignored.
bool isSecretKey(std::string_view key);
// "***" for a secret key's value, else the value itself.
std::string maskedValue(std::string_view key, std::string_view value);
// A request target (URL or path with query) as it may be logged: the query values of secret
// names replaced with "***", and every occurrence of those values and of `secretValues` (form
// fields of secret names, say) elsewhere in the target, a path segment included, replaced too.
std::string maskRequestTarget(std::string_view target, const std::vector<std::string>& secretValues = {});
// Replaces the values of secret keys in `key=value` pairs, JSON members ("key":"value" or
// "key":123) and header lines ("Key: value") with "***".
std::string maskSecrets(std::string_view text);

// Captures logged lines while it lives (tests). Read while other threads log: each call takes the
// log's lock.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;
  std::string text() const;
  bool contains(std::string_view s) const;
  void clear();

 private:
  LogSink previous_;
  std::string text_;
};

}  // namespace fnd

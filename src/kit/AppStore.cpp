/*
 * Reads the store settings from the bundle, compares version texts and asks the lookup address for
 * the published version. A failed lookup and a reply without a version look the same to the
 * caller: both give the empty text. isLaterVersion ranks the empty text below any other, so
 * passing such a result on never announces an update.
 */
#include "kit/AppStore.h"

#include <cctype>
#include <cstddef>
#include <utility>

#include "foundation/bundle.h"
#include "foundation/http_client.h"
#include "foundation/log.h"
#include "foundation/value.h"

namespace mall {

namespace {
std::string bundleText(std::string_view key) {
  const fnd::Value value = fnd::Bundle::mainBundle().objectForInfoDictionaryKey(key);
  // An id may be written in the settings as a number; it is then taken as its text. Other types
  // count as not set.
  return value.is_string() ? value.get<std::string>() : (value.is_number() ? fnd::textForm(value) : std::string());
}

bool isDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

// The run of digits from `i` without its leading zeros; `i` moves past the run.
std::string_view digitRun(std::string_view text, std::size_t& i) {
  while (i < text.size() && text[i] == '0' && i + 1 < text.size() && isDigit(text[i + 1])) ++i;
  // A run of zeros keeps its last one: "000" gives "0", so it equals "0" and the run is never
  // empty.
  const std::size_t start = i;
  while (i < text.size() && isDigit(text[i])) ++i;
  return text.substr(start, i - start);
}

// Below zero, zero or above zero as `a` sorts before, with or after `b`.
int compareVersions(std::string_view a, std::string_view b) {
  std::size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    if (isDigit(a[i]) && isDigit(b[j])) {
      const std::string_view x = digitRun(a, i), y = digitRun(b, j);
      // Without leading zeros the longer run is the larger number, and runs of equal length sort
      // as text, so no conversion can overflow: "10" against "9" is decided by 2 digits against 1.
      if (x.size() != y.size()) return x.size() < y.size() ? -1 : 1;
      if (const int c = x.compare(y); c != 0) return c;
      continue;
    }
    if (a[i] != b[j]) return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[j]) ? -1 : 1;
    ++i;
    ++j;
  }
  // The text with something left is the later one, so "1.0" is later than "1", not equal to it.
  if (i < a.size()) return 1;
  return j < b.size() ? -1 : 0;
}
}  // namespace

std::string appStorePageURL() { return bundleText("AppStorePageURL"); }

bool isLaterVersion(const std::string& version, const std::string& current) {
  return compareVersions(version, current) > 0;
}

fnd::Subscription lookUpStoreVersion(std::function<void(const std::string& version)> done) {
  const std::string lookup = bundleText("AppStoreLookupURL"), id = bundleText("AppStoreID");
  if (lookup.empty() || id.empty()) {
    fnd::log("App Store lookup: the bundle settings AppStoreLookupURL and AppStoreID are needed");
    // Runs before this function returns, so the caller does not hold a subscription yet.
    if (done) done({});
    return {};
  }
  fnd::HttpRequest request("POST", lookup);
  request.addForm("id", id);
  request.awaitedAtExit = false;  // a question, nothing for the store to keep
  return fnd::cancelling(fnd::HttpClient::shared().send(std::move(request), [done](fnd::HttpResponse response) {
    std::string version;
    if (response.isSuccess())
      if (auto reply = fnd::parseJson(response.text()); reply && reply->is_object()) {
        const auto results = reply->find("results");
        if (results != reply->end() && results->is_array() && !results->empty() && (*results)[0].is_object())
          if (const auto v = (*results)[0].find("version"); v != (*results)[0].end() && v->is_string())
            version = v->get<std::string>();
      }
    if (done) done(version);
  }));
}

}  // namespace mall

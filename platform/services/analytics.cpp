/*
 * Keeps what the app tells its two analytics clients in one AnalyticsState per process. The static
 * methods of both classes set, append to or read that one record, and no call checks that its
 * client was started. Each client's reset clears its own half, settings and list together, and
 * leaves the other client's half alone.
 */
#include "services/analytics.h"

#include "foundation/lifetime.h"
#include "foundation/recent.h"
#include "foundation/url.h"

namespace sdk {

namespace {
struct AnalyticsState {
  PageAnalytics::Settings page;
  std::vector<std::string> pageCalls;
  EventAnalytics::Settings event;
  std::vector<std::string> eventURLs;
};
// The one way to the state. Both classes hold no data of their own, so references handed out by
// settings, calls and handledURLs show later changes, resets included.
AnalyticsState& analyticsState() { return fnd::processState<AnalyticsState>(); }
}  // namespace

void PageAnalytics::startWithAppkey(const std::string& appKey, int reportPolicy, const std::string& channelId) {
  auto& s = analyticsState().page;
  s.started = true;
  s.appKey = appKey;
  s.reportPolicy = reportPolicy;
  s.channelId = channelId;
}

void PageAnalytics::setAppVersion(const std::string& version) { analyticsState().page.appVersion = version; }
const PageAnalytics::Settings& PageAnalytics::settings() { return analyticsState().page; }
void PageAnalytics::beginLogPageView(const std::string& pageName) {
  // The leading word is what tells the three kinds of report apart in the one shared list.
  fnd::appendRecent(analyticsState().pageCalls, "begin " + pageName, kCallsKept);
}
void PageAnalytics::endLogPageView(const std::string& pageName) {
  fnd::appendRecent(analyticsState().pageCalls, "end " + pageName, kCallsKept);
}
void PageAnalytics::event(const std::string& eventId) {
  fnd::appendRecent(analyticsState().pageCalls, "event " + eventId, kCallsKept);
}
const std::vector<std::string>& PageAnalytics::calls() { return analyticsState().pageCalls; }

void PageAnalytics::reset() {
  analyticsState().page = {};
  analyticsState().pageCalls.clear();
}

void EventAnalytics::startWithAccountId(const std::string& accountId) {
  analyticsState().event.started = true;
  analyticsState().event.accountId = accountId;
}

void EventAnalytics::setLogEnabled(bool enabled) { analyticsState().event.logEnabled = enabled; }

bool EventAnalytics::handleUrl(const std::string& url) {
  // Recorded before parsing, so a URL that does not parse is listed too.
  analyticsState().eventURLs.push_back(url);
  const auto parsed = fnd::URL::parse(url);
  // A substring test on the host alone: a host "my-eventstats" matches, the same word in the path
  // does not.
  return parsed && parsed->host().find(kUrlMarker) != std::string::npos;
}

const EventAnalytics::Settings& EventAnalytics::settings() { return analyticsState().event; }
const std::vector<std::string>& EventAnalytics::handledURLs() { return analyticsState().eventURLs; }

void EventAnalytics::reset() {
  analyticsState().event = {};
  analyticsState().eventURLs.clear();
}

}  // namespace sdk

#include "services/analytics.h"

#include "foundation/lifetime.h"
#include "foundation/url.h"

namespace sdk {

namespace {
struct AnalyticsState {
  PageAnalytics::Settings page;
  EventAnalytics::Settings event;
  std::vector<std::string> eventURLs;
};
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
void PageAnalytics::reset() { analyticsState().page = {}; }

void EventAnalytics::startWithAccountId(const std::string& accountId) {
  analyticsState().event.started = true;
  analyticsState().event.accountId = accountId;
}

void EventAnalytics::setLogEnabled(bool enabled) { analyticsState().event.logEnabled = enabled; }

bool EventAnalytics::handleUrl(const std::string& url) {
  analyticsState().eventURLs.push_back(url);
  const auto parsed = fnd::URL::parse(url);
  return parsed && parsed->host().find(kUrlMarker) != std::string::npos;
}

const EventAnalytics::Settings& EventAnalytics::settings() { return analyticsState().event; }
const std::vector<std::string>& EventAnalytics::handledURLs() { return analyticsState().eventURLs; }

void EventAnalytics::reset() {
  analyticsState().event = {};
  analyticsState().eventURLs.clear();
}

}  // namespace sdk

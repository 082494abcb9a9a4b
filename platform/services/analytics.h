#pragma once
// Stand-ins for the two usage-analytics clients. Neither sends anything: they keep how the app
// started them and what it reported, for a test or the terminal to read. Main thread only.

#include <cstddef>
#include <string>
#include <vector>

namespace sdk {

// The page-view analytics client: started with the app's key, a report policy and a channel; the
// app reports page views (a page starts, a page ends, each under a page name) and events to it.
class PageAnalytics {
 public:
  struct Settings {
    bool started = false;
    std::string appKey;
    int reportPolicy = 0;
    std::string channelId;
    std::string appVersion;
  };
  static void startWithAppkey(const std::string& appKey, int reportPolicy, const std::string& channelId);
  static void setAppVersion(const std::string& version);
  static const Settings& settings();
  static void beginLogPageView(const std::string& pageName);
  static void endLogPageView(const std::string& pageName);
  // An event by its id.
  static void event(const std::string& eventId);
  // The reports, oldest first: "begin <page>", "end <page>" and "event <id>"; the latest ones, as
  // many as kCallsKept at most (every page shown makes two, for as long as the client runs).
  static const std::vector<std::string>& calls();
  static constexpr std::size_t kCallsKept = 1000;
  // Not started, nothing reported (tests; also run by the test fixture's resets).
  static void reset();
};

// The event analytics client: started with its account ID. Its own tools open the app with URLs
// whose host carries the service's marker word; the client takes those.
class EventAnalytics {
 public:
  static constexpr const char* kUrlMarker = "eventstats";
  struct Settings {
    bool started = false;
    std::string accountId;
    bool logEnabled = false;
  };
  static void startWithAccountId(const std::string& accountId);
  static void setLogEnabled(bool enabled);
  // True for a URL whose host carries the marker word; recorded either way.
  static bool handleUrl(const std::string& url);
  static const Settings& settings();
  static const std::vector<std::string>& handledURLs();
  static void reset();
};

}  // namespace sdk

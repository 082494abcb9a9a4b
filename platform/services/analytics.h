#pragma once
// Stand-ins for the two usage-analytics clients. Neither sends anything: they keep how the app
// started them, for a test or the terminal to read. Main thread only.

#include <string>
#include <vector>

namespace sdk {

// The page-view analytics client: started with the app's key, a report policy and a channel.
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

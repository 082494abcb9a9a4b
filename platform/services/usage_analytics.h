#pragma once
// Stand-in for the usage-analytics client: the page views the app reports (a page starts, a page
// ends, each under a page name) and its events are recorded in order. It sends nothing anywhere; a test or the
// terminal reads what the app reported. Main thread only.

#include <string>
#include <vector>

namespace sdk {

class UsageAnalytics {
 public:
  static void beginLogPageView(const std::string& pageName);
  static void endLogPageView(const std::string& pageName);
  // An event by its id, recorded as "event <id>".
  static void event(const std::string& eventId);
  // The calls, oldest first: "begin <page>", "end <page>" and "event <id>".
  static const std::vector<std::string>& calls();
  // No calls (tests; also run by the test fixture's resets).
  static void reset();
};

}  // namespace sdk

/*
 * Appends each reported page view or event as one line of text to a single process-wide list,
 * which calls() exposes by reference, so a held reference also sees later reports and is emptied
 * by reset().
 */
#include "services/usage_analytics.h"

#include "foundation/lifetime.h"

namespace sdk {

namespace {
std::vector<std::string>& analyticsCalls() {
  // Allocated once and never freed.
  static auto* calls = [] {
    auto* created = new std::vector<std::string>();
    fnd::registerTestReset([created] { created->clear(); });
    return created;
  }();
  return *calls;
}
}  // namespace

void UsageAnalytics::beginLogPageView(const std::string& pageName) { analyticsCalls().push_back("begin " + pageName); }

void UsageAnalytics::endLogPageView(const std::string& pageName) { analyticsCalls().push_back("end " + pageName); }

void UsageAnalytics::event(const std::string& eventId) { analyticsCalls().push_back("event " + eventId); }

const std::vector<std::string>& UsageAnalytics::calls() { return analyticsCalls(); }

void UsageAnalytics::reset() { analyticsCalls().clear(); }

}  // namespace sdk

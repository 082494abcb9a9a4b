/*
 * These tests drive network reachability through one shared set of route flags and check what
 * monitors make of it. A table first pins how flag bits become a status. A monitor is then started
 * and the flags are changed, with its handlers and the posted notification expected to report real
 * changes until it is stopped. The last test leaves the set flags for the real reading and names a
 * loopback host.
 */
#include <string>
#include <vector>

#include "foundation/reachability.h"
#include "support/app_test.h"

using fnd::NetworkStatus;
using fnd::Reachability;
namespace flags = fnd::ReachabilityFlags;

class ReachabilityTest : public AppTest {};

TEST_F(ReachabilityTest, StatusFollowsThePlatformRulesForFlags) {
  // A set reachable bit is not enough on its own. With ConnectionRequired it gives NotReachable,
  // adding ConnectionOnTraffic turns that into WiFi, and ConnectionOnDemand with
  // InterventionRequired gives NotReachable again.
  struct Case {
    std::uint32_t flags;
    NetworkStatus status;
  } cases[] = {
      {flags::NotReachable, NetworkStatus::NotReachable},
      {flags::ViaWiFi, NetworkStatus::ReachableViaWiFi},
      {flags::ViaWWAN, NetworkStatus::ReachableViaWWAN},
      {flags::IsWWAN | flags::IsDirect, NetworkStatus::NotReachable},  // reachable bit clear
      {flags::Reachable | flags::ConnectionRequired, NetworkStatus::NotReachable},
      {flags::Reachable | flags::ConnectionRequired | flags::ConnectionOnTraffic, NetworkStatus::ReachableViaWiFi},
      {flags::Reachable | flags::ConnectionRequired | flags::ConnectionOnDemand | flags::InterventionRequired,
       NetworkStatus::NotReachable},
      {0x7 | flags::IsWWAN, NetworkStatus::ReachableViaWWAN},
  };
  for (auto& c : cases) EXPECT_EQ(Reachability::statusForFlags(c.flags), c.status) << std::hex << c.flags;
}

TEST_F(ReachabilityTest, MonitorsReportChangesThroughHandlersAndTheNotification) {
  EXPECT_EQ(Reachability::anyRouteFlags(), flags::ViaWiFi);  // the fixture's default
  auto monitor = Reachability::reachabilityWithHostname("www.example.com");
  // Both handlers write to this list by reference. Starting on the WiFi default adds no entry, so
  // "down" comes first.
  std::vector<std::string> seen;
  monitor->reachableBlock = [&](Reachability& r) { seen.push_back(r.isReachableViaWWAN() ? "wwan" : "wifi"); };
  monitor->unreachableBlock = [&](Reachability&) { seen.push_back("down"); };
  monitor->startNotifier();

  Reachability::setAnyRouteFlags(flags::NotReachable);
  EXPECT_FALSE(monitor->isReachable());
  Reachability::setAnyRouteFlags(flags::NotReachable);  // no change, no report
  Reachability::setAnyRouteFlags(flags::ViaWWAN);
  EXPECT_EQ(monitor->currentReachabilityStatus(), NetworkStatus::ReachableViaWWAN);
  // No loop turn is run before this check, so the reports must already have arrived.
  EXPECT_EQ(seen, (std::vector<std::string>{"down", "wwan"}));
  ASSERT_EQ(notes().named(fnd::kReachabilityChangedNotification).size(), 2u);

  monitor->stopNotifier();
  Reachability::setAnyRouteFlags(flags::ViaWiFi);
  EXPECT_EQ(seen.size(), 2u);
  // A monitor made now reads the flags set after the first one was stopped.
  EXPECT_TRUE(Reachability::reachabilityForInternetConnection()->isReachableViaWiFi());
}

TEST_F(ReachabilityTest, TheRealReadingCountsALoopbackInterfaceHost) {
  Reachability::useRealReading();
  Reachability::setInterfaceHost("127.0.0.1");
  EXPECT_NE(Reachability::statusForFlags(Reachability::anyRouteFlags()), NetworkStatus::NotReachable);
  Reachability::setInterfaceHost("");
  EXPECT_EQ(Reachability::anyRouteFlags(), Reachability::realFlags());
}

#pragma once
// Network reachability: the platform's flags for "any route" (0.0.0.0), the status derived from
// them, and monitors that report changes through handlers and a notification.
//
// The flags are the host's real reading (a usable non-loopback interface, or an interface host on
// loopback, counts as reachable) unless a test has set them. Changes reach running monitors on
// the thread that makes them (tests: setAnyRouteFlags; the app: a poll on the main loop).

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace fnd {

// The platform's reachability flag bits.
namespace ReachabilityFlags {
inline constexpr std::uint32_t TransientConnection = 1u << 0;
inline constexpr std::uint32_t Reachable = 1u << 1;
inline constexpr std::uint32_t ConnectionRequired = 1u << 2;
inline constexpr std::uint32_t ConnectionOnTraffic = 1u << 3;
inline constexpr std::uint32_t InterventionRequired = 1u << 4;
inline constexpr std::uint32_t ConnectionOnDemand = 1u << 5;
inline constexpr std::uint32_t IsLocalAddress = 1u << 16;
inline constexpr std::uint32_t IsDirect = 1u << 17;
inline constexpr std::uint32_t IsWWAN = 1u << 18;
// The three states tests set.
inline constexpr std::uint32_t ViaWiFi = Reachable;
inline constexpr std::uint32_t ViaWWAN = Reachable | IsWWAN;
inline constexpr std::uint32_t NotReachable = 0;
}  // namespace ReachabilityFlags

enum class NetworkStatus { NotReachable = 0, ReachableViaWWAN = 1, ReachableViaWiFi = 2 };

// Posted with the monitor (std::shared_ptr<Reachability>) as object when its flags change.
inline constexpr const char* kReachabilityChangedNotification = "kReachabilityChangedNotification";

class Reachability : public std::enable_shared_from_this<Reachability> {
 public:
  using Block = std::function<void(Reachability&)>;

  // The current flags for "any route": the value a test set, else the real reading.
  static std::uint32_t anyRouteFlags();
  // Tests: fixes the flags and reports the change to running monitors at once.
  static void setAnyRouteFlags(std::uint32_t flags);
  // Back to the real reading (and reports a change).
  static void useRealReading();
  // The host of the store's interfaces; when it is on loopback the real reading is reachable.
  static void setInterfaceHost(std::string host);
  // The host's own reading, whatever a test has set.
  static std::uint32_t realFlags();
  // The platform's status for flags: WWAN when the cellular bit is set, Wi-Fi when reachable
  // without a required connection (or with one made on demand or on traffic without intervention).
  static NetworkStatus statusForFlags(std::uint32_t flags);
  // Reads the flags again and reports a change to running monitors.
  static void refresh();

  static std::shared_ptr<Reachability> reachabilityForInternetConnection();
  static std::shared_ptr<Reachability> reachabilityWithHostname(std::string host);

  ~Reachability();

  // Called on a change to reachable / to not reachable while the notifier runs.
  Block reachableBlock;
  Block unreachableBlock;
  bool startNotifier();
  void stopNotifier();

  const std::string& host() const { return host_; }
  std::uint32_t reachabilityFlags() const;
  NetworkStatus currentReachabilityStatus() const { return statusForFlags(reachabilityFlags()); }
  bool isReachable() const { return currentReachabilityStatus() != NetworkStatus::NotReachable; }
  bool isReachableViaWWAN() const { return currentReachabilityStatus() == NetworkStatus::ReachableViaWWAN; }
  bool isReachableViaWiFi() const { return currentReachabilityStatus() == NetworkStatus::ReachableViaWiFi; }

  explicit Reachability(std::string host);

 private:
  void report(std::uint32_t flags);
  std::string host_;
  std::uint32_t lastFlags_ = 0;
  bool running_ = false;
};

}  // namespace fnd

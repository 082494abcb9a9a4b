/*
 * Tells whether the host has a usable network route and informs running monitors when that reading
 * changes. One process-wide State, guarded by its mutex, holds the flags a test fixed, the
 * interface host, weak references to running monitors and the poll timer. Setters and the poll end
 * in reportAll(), which calls startNotifier() again on the running monitors; that call compares
 * new flags with the last ones and runs the handlers. The mutex is not recursive, so it is
 * released before calls that take it again.
 */
#include "foundation/reachability.h"

#include <algorithm>
#include <mutex>
#include <optional>
#include <vector>

#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>

#include "foundation/url.h"

#include "foundation/notification_center.h"
#include "foundation/run_loop.h"

namespace fnd {

namespace {

constexpr double kPollSeconds = 2.0;

struct State {
  std::mutex mu;
  std::optional<std::uint32_t> forced;
  std::string interfaceHost;
  std::vector<std::weak_ptr<Reachability>> running;
  std::shared_ptr<Timer> poll;
};

State& state() {
  static State* s = new State();  // lives for the whole process
  return *s;
}

bool hasUsableInterface() {
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return false;
  bool found = false;
  for (ifaddrs* i = list; i && !found; i = i->ifa_next) {
    // An entry can come without an address, so ifa_addr is tested before its family is read.
    if (!i->ifa_addr || (i->ifa_flags & IFF_LOOPBACK) || !(i->ifa_flags & IFF_UP) || !(i->ifa_flags & IFF_RUNNING))
      continue;
    found = i->ifa_addr->sa_family == AF_INET || i->ifa_addr->sa_family == AF_INET6;
  }
  freeifaddrs(list);
  return found;
}

// Runs every running monitor's report with the flags it now reads.
void reportAll() {
  // Strong references are collected under the lock and used after it: startNotifier() takes the
  // same mutex, and each monitor has to live through its handlers.
  std::vector<std::shared_ptr<Reachability>> monitors;
  {
    std::lock_guard lock(state().mu);
    std::erase_if(state().running, [](const auto& w) { return w.expired(); });
    for (auto& w : state().running)
      if (auto m = w.lock()) monitors.push_back(m);
  }
  for (auto& m : monitors) m->startNotifier();  // re-reads and reports a change
}

// The app's poll of the real reading runs while a notifier runs and no test fixes the flags.
void updatePoll() {
  // Takes the timer out of the state, so that invalidate() runs after the lock is released.
  std::shared_ptr<Timer> stale;
  bool want;
  {
    std::lock_guard lock(state().mu);
    want = !state().forced && !state().running.empty();
    if (!want && state().poll) stale = std::move(state().poll);
    if (!want || state().poll) want = false;
  }
  if (stale) stale->invalidate();
  if (want) {
    auto timer = Timer::scheduled(kPollSeconds, true, [](Timer&) { Reachability::refresh(); });
    std::lock_guard lock(state().mu);
    state().poll = timer;
  }
}

}  // namespace

std::uint32_t Reachability::realFlags() {
  std::string host;
  {
    std::lock_guard lock(state().mu);
    host = state().interfaceHost;
  }
  // A store on loopback answers without the host's interfaces: no need to list them.
  if ((!host.empty() && isLoopbackHost(host)) || hasUsableInterface()) return ReachabilityFlags::Reachable;
  return ReachabilityFlags::NotReachable;
}

std::uint32_t Reachability::anyRouteFlags() {
  {
    std::lock_guard lock(state().mu);
    if (state().forced) return *state().forced;
  }
  return realFlags();
}

void Reachability::setAnyRouteFlags(std::uint32_t flags) {
  {
    std::lock_guard lock(state().mu);
    state().forced = flags;
  }
  updatePoll();
  reportAll();
}

void Reachability::useRealReading() {
  {
    std::lock_guard lock(state().mu);
    state().forced.reset();
  }
  updatePoll();
  reportAll();
}

void Reachability::setInterfaceHost(std::string host) {
  {
    std::lock_guard lock(state().mu);
    state().interfaceHost = std::move(host);
  }
  reportAll();
}

void Reachability::refresh() { reportAll(); }

// Without Reachable no other bit counts. Reachable, ConnectionRequired and ConnectionOnDemand (2 +
// 4 + 32 = 38) give Wi-Fi; adding InterventionRequired (16, so 54) gives not reachable. The
// cellular bit is tested last and wins over both results, even when a connection is required.
NetworkStatus Reachability::statusForFlags(std::uint32_t flags) {
  using namespace ReachabilityFlags;
  if (!(flags & Reachable)) return NetworkStatus::NotReachable;
  NetworkStatus status = NetworkStatus::NotReachable;
  if (!(flags & ConnectionRequired)) status = NetworkStatus::ReachableViaWiFi;
  if ((flags & (ConnectionOnDemand | ConnectionOnTraffic)) && !(flags & InterventionRequired))
    status = NetworkStatus::ReachableViaWiFi;
  if (flags & IsWWAN) status = NetworkStatus::ReachableViaWWAN;
  return status;
}

std::shared_ptr<Reachability> Reachability::reachabilityForInternetConnection() {
  return std::make_shared<Reachability>("0.0.0.0");
}

std::shared_ptr<Reachability> Reachability::reachabilityWithHostname(std::string host) {
  return std::make_shared<Reachability>(std::move(host));
}

Reachability::Reachability(std::string host) : host_(std::move(host)) {}

// Weak references to this monitor have already expired when its destructor runs, so dropping the
// expired entries removes its own as well.
Reachability::~Reachability() {
  if (running_) {
    {
      std::lock_guard lock(state().mu);
      std::erase_if(state().running, [](const auto& w) { return w.expired(); });
    }
    updatePoll();
  }
}

std::uint32_t Reachability::reachabilityFlags() const {
  {
    std::lock_guard lock(state().mu);
    if (state().forced) return *state().forced;
  }
  if (isLoopbackHost(host_))
    return ReachabilityFlags::Reachable | ReachabilityFlags::IsLocalAddress | ReachabilityFlags::IsDirect;
  return realFlags();
}

// The first call records the present flags as the baseline and reports nothing; a call while
// running reads them again and reports a difference. The monitor must be owned by a shared_ptr, or
// weak_from_this() puts an empty reference in the list.
bool Reachability::startNotifier() {
  if (!running_) {
    running_ = true;
    lastFlags_ = reachabilityFlags();
    {
      std::lock_guard lock(state().mu);
      state().running.push_back(weak_from_this());
    }
    updatePoll();
    return true;
  }
  report(reachabilityFlags());
  return true;
}

void Reachability::stopNotifier() {
  if (!running_) return;
  running_ = false;
  {
    std::lock_guard lock(state().mu);
    std::erase_if(state().running, [this](const auto& w) {
      auto p = w.lock();
      return !p || p.get() == this;
    });
  }
  updatePoll();
}

// Compares the raw flags, not the status: going from ViaWiFi (2) to ViaWWAN (2 + 262144) runs
// reachableBlock although both are reachable.
void Reachability::report(std::uint32_t flags) {
  if (flags == lastFlags_) return;
  // Stored before the handlers run, so a handler that causes another reading does not report the
  // same flags twice.
  lastFlags_ = flags;
  // Keeps the monitor alive until the notification is posted, even if a handler drops the last
  // outside reference.
  auto self = shared_from_this();
  if (statusForFlags(flags) != NetworkStatus::NotReachable) {
    if (reachableBlock) reachableBlock(*this);
  } else if (unreachableBlock) {
    unreachableBlock(*this);
  }
  NotificationCenter::defaultCenter().postFrom(kReachabilityChangedNotification, self);
}

}  // namespace fnd

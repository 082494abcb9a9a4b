/*
 * Imitates location fixes and reverse geocoding with one shared state that records calls and holds
 * the requests waiting for an answer. startUpdatingLocation makes a manager the active one, and
 * deliverLocation or deliverError then passes an answer to its delegate. Geocodings queue up, and
 * answer or fail completes them oldest first.
 */
#include "services/location.h"

#include <deque>

#include "foundation/lifetime.h"

namespace sdk {

namespace {
struct LocationState {
  bool servicesEnabled = true;
  // Weak, so a manager released while updating simply stops being active.
  std::weak_ptr<LocationManager> active;
  std::vector<std::string> calls;
  std::deque<Geocoder::Completion> geocodings;
};

LocationState& locationState() {
  static auto* state = [] {
    auto* created = new LocationState();
    // Waiting completions are dropped without being called.
    fnd::registerTestReset([created] { *created = {}; });
    return created;
  }();
  return *state;
}

// std::to_string writes six decimals: 31.23 and 121.47 give "31.230000,121.470000".
std::string coordinates(const Location& l) { return std::to_string(l.latitude) + "," + std::to_string(l.longitude); }
}  // namespace

bool LocationManager::locationServicesEnabled() {
  locationState().calls.push_back("servicesEnabled");
  return locationState().servicesEnabled;
}

void LocationManager::setLocationServicesEnabled(bool enabled) { locationState().servicesEnabled = enabled; }

void LocationManager::requestWhenInUseAuthorization() { locationState().calls.push_back("requestWhenInUse"); }

void LocationManager::startUpdatingLocation() {
  locationState().calls.push_back("start");
  updating_ = true;
  // Replaces any manager started earlier; shared_from_this needs this one to be owned by a
  // shared_ptr.
  locationState().active = shared_from_this();
}

void LocationManager::stopUpdatingLocation() {
  locationState().calls.push_back("stop");
  updating_ = false;
}

std::shared_ptr<LocationManager> LocationManager::active() {
  auto manager = locationState().active.lock();
  // stopUpdatingLocation leaves the pointer in place, so the flag decides.
  return manager && manager->updating_ ? manager : nullptr;
}

bool LocationManager::deliverLocation(Location fix) {
  auto manager = active();
  if (!manager) return false;
  // Logged before the delegate hears, so calls it makes in response come after the fix. Updating
  // goes on unless the delegate stops it, so more fixes can follow.
  locationState().calls.push_back("fix " + coordinates(fix));
  if (auto d = manager->delegate.lock()) d->didUpdateLocations(*manager, {fix});
  return true;
}

bool LocationManager::deliverError(LocationError error) {
  auto manager = active();
  if (!manager) return false;
  locationState().calls.push_back("error " + std::to_string(static_cast<int>(error)));
  if (auto d = manager->delegate.lock()) d->didFailWithError(*manager, error);
  return true;
}

const std::vector<std::string>& LocationManager::calls() { return locationState().calls; }

void Geocoder::reverseGeocodeLocation(Location location, Completion completion) {
  locationState().calls.push_back("geocode " + coordinates(location));
  locationState().geocodings.push_back(std::move(completion));
}

bool Geocoder::answer(std::vector<Placemark> places) {
  auto& waiting = locationState().geocodings;
  if (waiting.empty()) return false;
  auto completion = std::move(waiting.front());
  // Removed before it runs, so a completion that starts or answers another geocoding finds the
  // queue without itself. An empty one still counts as answered.
  waiting.pop_front();
  if (completion) completion(places, std::nullopt);
  return true;
}

bool Geocoder::fail(LocationError error) {
  auto& waiting = locationState().geocodings;
  if (waiting.empty()) return false;
  auto completion = std::move(waiting.front());
  waiting.pop_front();
  if (completion) completion({}, error);
  return true;
}

std::size_t Geocoder::waiting() { return locationState().geocodings.size(); }

}  // namespace sdk

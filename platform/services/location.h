#pragma once
// Stand-in for the location manager and the reverse geocoder. Nothing locates by itself: a test
// or the terminal answers a running request with a fix or an error, and a geocoding with places
// or an error. Whether location services are on and the permission are settable. Every call is
// recorded. Main thread only.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace sdk {

struct Location {
  double latitude = 0, longitude = 0;
};

struct Placemark {
  std::optional<std::string> locality, subLocality;
};

enum class LocationError { Denied = 1, LocationUnknown = 0, Network = 2, GeocodeFailed = 8 };

class LocationManager;

class LocationManagerDelegate {
 public:
  virtual ~LocationManagerDelegate() = default;
  virtual void didUpdateLocations(LocationManager&, const std::vector<Location>&) {}
  virtual void didFailWithError(LocationManager&, LocationError) {}
};

class LocationManager : public std::enable_shared_from_this<LocationManager> {
 public:
  static bool locationServicesEnabled();
  static void setLocationServicesEnabled(bool enabled);  // tests, terminal

  std::weak_ptr<LocationManagerDelegate> delegate;
  double desiredAccuracy = -1;  // best
  double distanceFilter = 0;
  void requestWhenInUseAuthorization();
  void startUpdatingLocation();
  void stopUpdatingLocation();
  bool isUpdating() const { return updating_; }

  // The manager updating now, if any (the latest started).
  static std::shared_ptr<LocationManager> active();
  // Answers the updating manager: a fix, or an error. False when none is updating.
  static bool deliverLocation(Location fix);
  static bool deliverError(LocationError error);

  static const std::vector<std::string>& calls();

 private:
  bool updating_ = false;
};

class Geocoder {
 public:
  using Completion = std::function<void(const std::vector<Placemark>& places, std::optional<LocationError> error)>;
  void reverseGeocodeLocation(Location location, Completion completion);
  // Answers the oldest waiting geocoding. False when none waits.
  static bool answer(std::vector<Placemark> places);
  static bool fail(LocationError error);
  static std::size_t waiting();
};

}  // namespace sdk

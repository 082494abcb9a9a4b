#pragma once
// Stand-in for the platform's camera permission: the authorisation status the device reports
// for the camera (set by tests and the terminal; "not determined" at first) and the system's
// question to the shopper, which stays open until a test or the terminal answers it. Nothing is
// granted on its own. Main thread only.

#include <cstddef>
#include <functional>
#include <string>

namespace sdk {

// The platform's numbering.
enum class CameraAuthorizationStatus { NotDetermined = 0, Restricted = 1, Denied = 2, Authorized = 3 };

class CameraAuthorization {
 public:
  static CameraAuthorizationStatus status();
  static void setStatus(CameraAuthorizationStatus status);

  // Asks the shopper for camera access. While the status is not determined the question stays
  // open until answer(); otherwise the completion runs at once with the standing answer
  // (granted only when authorised), as the platform does.
  static void requestAccess(std::function<void(bool granted)> completion);
  // Questions asked and not yet answered.
  static std::size_t pendingRequests();
  // The shopper's answer: the status becomes authorised or denied, and every open question's
  // completion runs with it, oldest first. Returns how many were answered.
  static std::size_t answer(bool granted);

  // Back to "not determined" with no open question (tests).
  static void reset();
};

}  // namespace sdk

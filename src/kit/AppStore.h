#pragma once
// The app's listing in the App Store: its page, and the lookup interface that tells the version
// published there. Both addresses and the app's id there are bundle settings ("AppStorePageURL",
// "AppStoreLookupURL", "AppStoreID"), so that a development store can stand in for the lookup.
#include <functional>
#include <string>

#include "foundation/lifetime.h"

namespace mall {

// The app's page in the App Store, or the empty text.
std::string appStorePageURL();
// True when `version` is later than `current`, comparing runs of digits as numbers ("1.10" is
// later than "1.9", "2.0.1" than "2.0") and anything else character by character.
bool isLaterVersion(const std::string& version, const std::string& current);
// Asks the lookup interface (a POST with "id" = the app's id) for the published version; `done`
// gets it on the main loop, or the empty text when the settings are missing, the request fails or
// the reply holds no version. Ending the subscription cancels the request.
[[nodiscard]] fnd::Subscription lookUpStoreVersion(std::function<void(const std::string& version)> done);

}  // namespace mall

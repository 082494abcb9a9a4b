#pragma once
// The home page's request model; here its region operations: the region tree requested at launch
// and the default delivery region; and the guide pictures of the loading page.
#include <functional>
#include <optional>

#include "foundation/value.h"
#include "network/RIAWebRequestLib.h"

namespace mall {

// Posted when the current delivery region changes, with the city name (std::string) as object.
inline constexpr const char* kAddressChangeSuccess = "AddressChangeSuccess";

class HomePageModel {
 public:
  // (success, the reply's "data" on success, none otherwise).
  using RegionBlock = std::function<void(bool success, const std::optional<fnd::Value>& regions)>;

  // GET of the region list on the main request path. On success a non-empty list is written to
  // the region file, and the block gets (true, "data") unless "data" is null; a failure gets
  // (false, none) after the reply model's toast.
  static RIAWebRequestLib::Handle getRegionInfo(RegionBlock block);
  // Makes 山东 青岛 即墨 the current delivery region ("userLocationKey") and the first history
  // entry, moving an earlier different first entry to second place; posts AddressChangeSuccess
  // unless that region already was the first entry.
  static void createDefaultRegions();

  // (success, the guide pictures on success when the reply carries a list).
  using LoadingPageBlock = std::function<void(bool success, const std::optional<fnd::Value>& pictures)>;
  // A synchronous GET of "item/navigation.json" (10 s, the bearer header of hand-built requests);
  // blocks the caller and completes before returning. A transport error, a status outside 2xx, a
  // reply that is no JSON or whose "success" is not 1 give (false, none); "success" 1 with a "data"
  // list stores the list under "LoadingPage_Info" and gives (true, list); without a list (true, none).
  static void getLoadingPageInfo(const LoadingPageBlock& block);
};

}  // namespace mall

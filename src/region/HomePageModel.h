#pragma once
// The region store: the region tree kept in the region file (Documents/T_Z_1_0_0/regions.plist,
// the reply's province nodes {"id", "regionName", "parentId", "childs"} with their value types as
// received) and the shopper's current delivery region with a history of the two latest different
// regions, kept in the user defaults. Class operations only; every call reads the file or the
// defaults afresh (a parsed copy of the file is reused while the file's stamp is unchanged).
// It also fetches the loading page's guide pictures, and the mall home channel's reply (defined by
// the home feature, which owns the reply's records).
#include "core/NotificationNames.h"
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/http_client.h"
#include "foundation/value.h"
#include "network/RIAWebRequestLib.h"

namespace mall {

class HomePageData;


// One delivery region: a dictionary of "provinceId", "province", "cityId", "city", "areaId" and
// "area" (the district; its two entries may be missing). Ids are texts for the default region
// and the numbers of the region file for a region built from ids.
using UserRegionInfo = fnd::Value;
namespace RegionKey {
inline constexpr const char* provinceId = "provinceId";
inline constexpr const char* province = "province";
inline constexpr const char* cityId = "cityId";
inline constexpr const char* city = "city";
inline constexpr const char* areaId = "areaId";
inline constexpr const char* area = "area";
}  // namespace RegionKey

class HomePageModel {
 public:
  // (success, the reply's "data" on success, null otherwise). The list is the reply's own (a
  // region tree is large): valid during the call; a block that keeps it copies it.
  using RegionBlock = std::function<void(bool success, const fnd::Value* regions)>;
  using Regions = std::shared_ptr<const fnd::Value>;

  // GET of the region list on the main request path. On success a non-empty list is stored
  // behind in the region file (storeRegionsBehind), and the block gets (true, "data") unless "data" is null (true and none
  // without "data"); a failure gets (false, none) after the reply model's toast.
  // `withMemberToken` false: the launch's request, which goes as before the member is read (with
  // the API token alone).
  static RIAWebRequestLib::Handle getRegionInfo(RegionBlock block, bool withMemberToken = true);
  // Calls `block` on the main loop with the region tree: at once when the region file has one,
  // else once the store has answered a request for it (one such request at a time, the launch's
  // included), with none when it still has none. A screen that needs the tree uses it, so that a
  // tree the launch could not load (a store down or slow at the time) is asked for again.
  static void withRegions(std::function<void(Regions)> block);

  // --- The loading page's guide pictures ---
  // (success, the guide pictures on success when the reply carries a list).
  using LoadingPageBlock = std::function<void(bool success, const std::optional<fnd::Value>& pictures)>;
  // GET of "item/navigation.json" (10 s, the bearer header of hand-built requests) on the HTTP
  // client; the block runs on the main loop. A transport error, a status outside 2xx, a reply that
  // is no JSON or whose "success" is not 1 give (false, none); "success" 1 with a "data" list
  // stores the list under "LoadingPage_Info" and gives (true, list); without a list (true, none).
  static fnd::HttpClient::Handle getLoadingPageInfo(LoadingPageBlock block);

  // --- The region file ---
  // Writes the province list to the region file atomically; false for a value that is not an
  // array, when the file's path is not set yet or when the write fails.
  static bool writeRegionsToLocal(const fnd::Value& regions);
  // The tree is the region file's content from now on, for every read, and the file is written
  // behind it (in the background, without waiting for the disk; a cache, so a process that ends
  // before the write falls due does not write it); false for a value that is not an array or
  // when the file's path is not set yet.
  static bool storeRegionsBehind(Regions regions);
  // The file's province list as it is now, or none when the file is missing, unreadable or holds
  // no array. The list is shared and never changed: copy it to change it.
  static Regions getRegionsFromLocal();
  // Copies the bundle's "regions.plist" into a missing or empty region file; true when the file
  // was written.
  static bool seedRegionsFromBundleIfNeeded();

  // --- The current region and its history ---
  // Whether the region carries its province, city and district ids (each a number or a non-empty
  // text); no other region is ever saved.
  static bool isCompleteRegion(const UserRegionInfo& region);
  // Makes `region` current; when its district differs from the first history entry's, that entry
  // moves to second place, `region` becomes the first and AddressChangeSuccess is posted with its
  // city. Called on a background thread, it runs on the main loop instead. A region that is not
  // complete is refused: false, and the current region and its history stay.
  static bool saveUserRegions(const UserRegionInfo& region);
  // saveUserRegions with 山东 青岛 即墨 (16, 173, 2446; all texts).
  static void createDefaultRegions();
  static UserRegionInfo defaultRegion();
  // Whether a current region is stored.
  static bool isUserHasRegionsInfo();

  // Entries of the current region as text (ids in their text form); none when missing.
  static std::optional<std::string> getUserProvinceName();
  static std::optional<std::string> getUserProvinceID();
  static std::optional<std::string> getUserCityName();
  static std::optional<std::string> getUserCityID();
  static std::optional<std::string> getUserRegionsName();
  static std::optional<std::string> getUserRegionsID();
  // The province, city and district names joined by single blanks; a missing name is left out
  // with its blank; "" without a region.
  static std::string getUserSelectedRegionAllName();
  static std::optional<UserRegionInfo> getFirstHistoryRegion();
  static std::optional<UserRegionInfo> getSecondHistoryRegion();
  static std::string getUserFirstHistoryRegionAllName();
  static std::string getUserSecondHistoryRegionAllName();
  // The names of any region joined as above.
  static std::string regionAllName(const std::optional<UserRegionInfo>& region);

  // The region of a province and a city id through the region file: province and city, and the
  // city's first district when it has one; values copied from the file; entries that matched
  // nothing are missing (an empty dictionary without a file).
  static UserRegionInfo obtainAreaInfoWithProvince(std::int32_t provinceId, std::int32_t cityId);
  // The same walk over a tree in hand.
  static UserRegionInfo areaInfoInTree(const fnd::Value& provinces, std::int32_t provinceId, std::int32_t cityId);
};

}  // namespace mall

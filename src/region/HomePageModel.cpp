/*
 * Keeps the region tree of provinces, cities and districts in a local file with a copy in memory,
 * and the person's chosen region in the user defaults. A server reply is usable from memory at
 * once and reaches the file later; getRegionsFromLocal decides which of the two is current.
 * Callers without a tree queue in withRegions and are answered when no region request is under way
 * any more. The cache has a mutex, but the queue has none and relies on running on the main loop.
 * Saving a region also keeps a history of two.
 */
#include "region/HomePageModel.h"

#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "foundation/bundle.h"
#include "foundation/file_writer.h"
#include "foundation/lifetime.h"
#include "foundation/log.h"
#include "foundation/notification_center.h"
#include "foundation/plist.h"
#include "foundation/run_loop.h"
#include "foundation/sandbox.h"
#include "network/RequestModel.h"
#include "network/ServerEnvironment.h"
#include "storage/LocalResourceModel.h"
#include "storage/SandboxFile.h"
#include "storage/VTUserDefaults.h"

namespace mall {

namespace {

// The parsed region file, reused while the file's stamp is unchanged; our own writes drop it.
// A tree stored behind (the launch's region reply) is ahead of the file until its write has
// landed: reads take it from memory meanwhile, and the stamp of the file it wrote afterwards.
struct RegionFileCache {
  std::mutex mutex;
  std::string path;
  fnd::Sandbox::FileStamp stamp;
  HomePageModel::Regions regions;
  bool ahead = false;
  std::shared_ptr<fnd::FileWriter> writer;  // of path, for the tree stored behind
};

RegionFileCache& regionFileCache() {
  static RegionFileCache* cache = [] {
    auto* created = new RegionFileCache();
    fnd::registerTestReset([created] {
      std::shared_ptr<fnd::FileWriter> writer;
      {
        std::lock_guard lock(created->mutex);
        created->path.clear();
        created->regions.reset();
        created->ahead = false;
        writer = std::move(created->writer);
      }
      // Its destructor writes what is still pending, outside the lock.
    });
    return created;
  }();
  return *cache;
}

// Before the file is written or replaced directly: a write behind still under way lands first,
// so it can't overwrite the newer content afterwards.
void forgetRegionFile() {
  auto& cache = regionFileCache();
  std::shared_ptr<fnd::FileWriter> writer;
  {
    std::lock_guard lock(cache.mutex);
    cache.path.clear();
    cache.regions.reset();
    cache.ahead = false;
    // Copied out so that flush runs without the mutex; the writer stays in the cache for later
    // trees.
    writer = cache.writer;
  }
  if (writer) writer->flush();
}

std::optional<fnd::Value> storedRegion(std::string_view key) {
  auto value = VTUserDefaults::getValueWithKey(key);
  // A stored value that is no object counts as no region, so callers can look up keys without
  // another check.
  if (!value || !value->is_object()) return std::nullopt;
  return value;
}

std::optional<std::string> currentEntry(const char* key) {
  auto region = storedRegion(UserDefaultsKey::userLocationKey);
  return region ? fnd::textFormIfPresent(*region, key) : std::nullopt;
}

// The region requests under way on the main loop, and who waits for the tree they bring.
struct RegionRequests {
  int inFlight = 0;
  std::vector<std::function<void(HomePageModel::Regions)>> waiting;
};

HomePageModel::Regions nonEmpty(HomePageModel::Regions regions) {
  return regions && !regions->empty() ? regions : nullptr;
}

// A region reply: a non-empty list is stored behind, then the block is told.
void handRegionReply(const std::shared_ptr<BaseData>& reply, const HomePageModel::RegionBlock& block) {
  const bool ok = reply->responseStatusCode == ResponseStatusSuccess;
  // The pointer made below shares ownership of the whole reply but points at its list, so the list
  // lives as long as the cache or the writer holds it. An empty list is not stored and can't
  // replace an existing tree.
  const fnd::Value& regions = reply->data();
  // The reply's own list is the tree from now on: no copy, and the file is written behind.
  if (ok && regions.is_array() && !regions.empty() &&
      !HomePageModel::storeRegionsBehind(HomePageModel::Regions(reply, &regions)))
    fnd::log("regions: the region file was not written");
  if (!block) return;
  // A failed status or a null list gives false; success without a "data" key gives true and null;
  // otherwise true comes with the list, even an empty one. The pointer leads into the reply, so a
  // block must copy what it keeps.
  if (!ok) return block(false, nullptr);
  const fnd::Value& dic = reply->returnDic();
  if (!dic.is_object() || !dic.contains("data")) return block(true, nullptr);
  if (regions.is_null()) return block(false, nullptr);
  block(true, &regions);
}

bool sameDistrict(const fnd::Value& a, const fnd::Value& b) {
  auto left = fnd::textFormIfPresent(a, RegionKey::areaId);
  auto right = fnd::textFormIfPresent(b, RegionKey::areaId);
  return left && right && *left == *right;
}

}  // namespace

RIAWebRequestLib::Handle HomePageModel::getRegionInfo(RegionBlock block, bool withMemberToken) {
  RequestModel request(ServerEnvironment::apiUrl("region/list.json"), fnd::Value::object(), RequestMethodGet);
  request.withMemberToken = withMemberToken;
  ++fnd::processState<RegionRequests>().inFlight;
  return RIAWebRequestLib::riaWebRequestLib().fetchDataFromNetForJson<BaseData>(
      request, [block = std::move(block)](std::shared_ptr<BaseData> reply) {
        handRegionReply(reply, block);
        // Those waiting for the tree get it once the last request under way has been answered.
        auto& requests = fnd::processState<RegionRequests>();
        if (requests.inFlight > 0) --requests.inFlight;
        // With two requests under way, the first reply takes the count from 2 to 1 and returns;
        // the second reaches 0 and serves the queue. The read below finds a tree stored by either,
        // even if the other failed.
        if (requests.inFlight > 0 || requests.waiting.empty()) return;
        const Regions regions = nonEmpty(getRegionsFromLocal());
        // The queue is emptied before the waiters run, so one that calls withRegions again joins a
        // new list instead of growing the one being walked. Null tells them that no tree could be
        // had.
        for (auto& waiter : std::exchange(requests.waiting, {})) waiter(regions);
      });
}

void HomePageModel::withRegions(std::function<void(Regions)> block) {
  // With a tree at hand the block runs before this returns, so a caller must set its own state
  // first, as createPickerRegion does with awaitingRegions_.
  if (const Regions regions = nonEmpty(getRegionsFromLocal())) return block(regions);
  auto& requests = fnd::processState<RegionRequests>();
  requests.waiting.push_back(std::move(block));
  if (requests.inFlight == 0) getRegionInfo(nullptr);
}

bool HomePageModel::writeRegionsToLocal(const fnd::Value& regions) {
  if (!regions.is_array()) return false;
  const std::string file = LocalResourceModel::getLocalRegionsFile();
  if (file.empty()) return false;
  forgetRegionFile();
  return SandboxFile::WriteFileArray(regions, file);
}

// True means that the write is scheduled, not that it is on disk. The cache and the closure share
// the tree with the caller.
bool HomePageModel::storeRegionsBehind(Regions regions) {
  if (!regions || !regions->is_array()) return false;
  const std::string file = LocalResourceModel::getLocalRegionsFile();
  if (file.empty()) return false;
  auto& cache = regionFileCache();
  std::lock_guard lock(cache.mutex);
  // A cache of the store's tree, fetched again at every launch with a token: written without
  // waiting for the disk, and not at all by a process that ends before its write falls due.
  if (!cache.writer || cache.writer->file() != file)
    cache.writer = std::make_shared<fnd::FileWriter>(file, fnd::FileWriter::kCommitInterval, false);
  cache.path = file;
  cache.regions = regions;
  cache.ahead = true;
  cache.writer->schedule([regions]() -> std::optional<std::string> { return fnd::plist::write(*regions); });
  return true;
}

HomePageModel::Regions HomePageModel::getRegionsFromLocal() {
  const std::string file = LocalResourceModel::getLocalRegionsFile();
  if (file.empty()) return nullptr;
  auto& cache = regionFileCache();
  std::lock_guard lock(cache.mutex);
  if (cache.ahead && cache.path == file) {
    if (cache.writer->hasPendingWrite()) return cache.regions;
    cache.ahead = false;
    // The write has landed: the file now holds the tree in memory.
    if (auto written = fnd::Sandbox::fileStamp(file)) {
      // Recording the new stamp lets the next call match it further down and spares a parse of
      // what was just written.
      cache.stamp = *written;
      return cache.regions;
    }
  }
  // Taken before the read: if the file changes in between, the older stamp stays with the tree,
  // and the next call sees the difference and reads again.
  const auto stamp = fnd::Sandbox::fileStamp(file);
  if (!stamp) return nullptr;
  if (cache.regions && cache.path == file && cache.stamp == *stamp) return cache.regions;
  auto read = fnd::plist::readFile(file);
  if (!read || !read->is_array()) return nullptr;
  cache.path = file;
  cache.stamp = *stamp;
  cache.regions = std::make_shared<const fnd::Value>(std::move(*read));
  return cache.regions;
}

bool HomePageModel::seedRegionsFromBundleIfNeeded() {
  const std::string file = LocalResourceModel::getLocalRegionsFile();
  if (file.empty()) return false;
  // An existing tree, in memory or on disk, is left alone. The method returns true only when the
  // bundled file was written.
  if (auto regions = getRegionsFromLocal(); regions && !regions->empty()) return false;
  auto bytes = fnd::Bundle::mainBundle().dataForResource("regions", "plist");
  if (!bytes) return false;
  auto bundled = fnd::plist::read(*bytes);
  if (!bundled || !bundled->is_array() || bundled->empty()) return false;
  forgetRegionFile();
  return fnd::Sandbox::writeFileAtomically(file, *bytes);
}

bool HomePageModel::isCompleteRegion(const UserRegionInfo& region) {
  if (!region.is_object()) return false;
  // Names are not checked. Ids 16, "173" and "" give false because of the last, an empty string.
  for (const char* key : {RegionKey::provinceId, RegionKey::cityId, RegionKey::areaId}) {
    auto id = region.find(key);
    if (id == region.end() || !(id->is_number() || (id->is_string() && !id->get_ref<const std::string&>().empty())))
      return false;
  }
  return true;
}

bool HomePageModel::saveUserRegions(const UserRegionInfo& region) {
  if (!isCompleteRegion(region)) {
    fnd::log("regions: a region without its province, city and district ids is not saved");
    return false;
  }
  if (fnd::dispatch::isBackgroundThread()) {
    // True then means only that the save was handed to the main loop. The region is copied into
    // the closure, as the caller's reference may be gone by the time it runs.
    fnd::dispatch::main([region] { saveUserRegions(region); });
    return true;
  }
  VTUserDefaults::setValue(region, UserDefaultsKey::userLocationKey);
  const auto first = storedRegion(UserDefaultsKey::kUserHistoryRegionsFirst);
  if (first) {
    // With the history A, B, saving C first moves A to second place and then puts C first, giving
    // C, A. Saving A again stops here: the current region above is rewritten, but the history
    // stays and no notification is posted.
    if (sameDistrict(*first, region)) return true;
    VTUserDefaults::setValue(*first, UserDefaultsKey::kUserHistoryRegionsSecond);
  }
  VTUserDefaults::setValue(region, UserDefaultsKey::kUserHistoryRegionsFirst);
  fnd::NotificationCenter::defaultCenter().post(kAddressChangeSuccess, fnd::textForm(region, RegionKey::city));
  return true;
}

UserRegionInfo HomePageModel::defaultRegion() {
  // The address form uses the same ids 16, 173 and 2446 as literals of its own, so both places
  // must change together.
  return {{RegionKey::province, "山东"}, {RegionKey::provinceId, "16"}, {RegionKey::city, "青岛"},
          {RegionKey::cityId, "173"},    {RegionKey::area, "即墨"},     {RegionKey::areaId, "2446"}};
}

void HomePageModel::createDefaultRegions() { saveUserRegions(defaultRegion()); }

bool HomePageModel::isUserHasRegionsInfo() {
  auto value = VTUserDefaults::getValueWithKey(UserDefaultsKey::userLocationKey);
  return value && !value->is_null();
}

// Like the getters after it, gives nullopt when no region is stored or the entry is missing.
std::optional<std::string> HomePageModel::getUserProvinceName() { return currentEntry(RegionKey::province); }
std::optional<std::string> HomePageModel::getUserProvinceID() { return currentEntry(RegionKey::provinceId); }
std::optional<std::string> HomePageModel::getUserCityName() { return currentEntry(RegionKey::city); }
std::optional<std::string> HomePageModel::getUserCityID() { return currentEntry(RegionKey::cityId); }
std::optional<std::string> HomePageModel::getUserRegionsName() { return currentEntry(RegionKey::area); }
std::optional<std::string> HomePageModel::getUserRegionsID() { return currentEntry(RegionKey::areaId); }

std::optional<UserRegionInfo> HomePageModel::getFirstHistoryRegion() {
  return storedRegion(UserDefaultsKey::kUserHistoryRegionsFirst);
}
std::optional<UserRegionInfo> HomePageModel::getSecondHistoryRegion() {
  return storedRegion(UserDefaultsKey::kUserHistoryRegionsSecond);
}

std::string HomePageModel::regionAllName(const std::optional<UserRegionInfo>& region) {
  std::string joined;
  if (!region) return joined;
  for (const char* key : {RegionKey::province, RegionKey::city, RegionKey::area}) {
    auto name = fnd::textFormIfPresent(*region, key);
    // Missing names leave no gap: province and district alone give "山东 即墨".
    if (!name) continue;
    if (!joined.empty()) joined += ' ';
    joined += *name;
  }
  return joined;
}

std::string HomePageModel::getUserSelectedRegionAllName() {
  return regionAllName(storedRegion(UserDefaultsKey::userLocationKey));
}
std::string HomePageModel::getUserFirstHistoryRegionAllName() { return regionAllName(getFirstHistoryRegion()); }
std::string HomePageModel::getUserSecondHistoryRegionAllName() { return regionAllName(getSecondHistoryRegion()); }

UserRegionInfo HomePageModel::obtainAreaInfoWithProvince(std::int32_t provinceId, std::int32_t cityId) {
  auto regions = getRegionsFromLocal();
  if (!regions) return fnd::Value::object();
  return areaInfoInTree(*regions, provinceId, cityId);
}

UserRegionInfo HomePageModel::areaInfoInTree(const fnd::Value& provinces, std::int32_t provinceId,
                                             std::int32_t cityId) {
  UserRegionInfo info = fnd::Value::object();
  if (!provinces.is_array()) return info;
  auto entry = [](const fnd::Value& node, const char* key) -> const fnd::Value* {
    auto it = node.find(key);
    return it == node.end() ? nullptr : &*it;
  };
  auto copy = [&](const fnd::Value& node, const char* idKey, const char* nameKey) {
    if (auto* id = entry(node, "id")) info[idKey] = *id;
    if (auto* name = entry(node, "regionName")) info[nameKey] = *name;
  };
  for (const auto& province : provinces) {
    if (!province.is_object()) continue;
    auto* id = entry(province, "id");
    if (!id || fnd::intValue(*id) != provinceId) continue;
    // Copied before the cities are searched, so an unknown city still yields the province, and an
    // unknown province an empty object.
    copy(province, RegionKey::provinceId, RegionKey::province);
    auto* cities = entry(province, "childs");
    if (!cities || !cities->is_array()) continue;
    for (const auto& city : *cities) {
      if (!city.is_object()) continue;
      auto* cid = entry(city, "id");
      if (!cid || fnd::intValue(*cid) != cityId) continue;
      copy(city, RegionKey::cityId, RegionKey::city);
      auto* districts = entry(city, "childs");
      if (districts && districts->is_array() && !districts->empty() && (*districts)[0].is_object()) {
        // The first district stands for the city. The break ends only the city loop; a matching
        // city without a usable district keeps its entries and the search goes on.
        copy((*districts)[0], RegionKey::areaId, RegionKey::area);
        break;
      }
    }
  }
  return info;
}

}  // namespace mall

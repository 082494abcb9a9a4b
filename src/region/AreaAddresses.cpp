#include "region/AreaAddresses.h"

#include <mutex>
#include <string>
#include <utility>

#include "core/NSObject_ABJsonConverter.h"
#include "foundation/lifetime.h"
#include "foundation/log.h"
#include "foundation/run_loop.h"
#include "foundation/sandbox.h"
#include "foundation/user_defaults.h"
#include "kit/GlobalUtil.h"
#include "region/RegionLookups.h"
#include "storage/VTUserDefaults.h"

namespace mall {

namespace {

using Areas = std::vector<std::shared_ptr<AreaModel>>;

std::shared_ptr<AreaModel> deepCopy(const AreaModel& node) {
  auto copy = std::make_shared<AreaModel>(node);
  for (auto& child : copy->childs)
    if (child) child = deepCopy(*child);
  return copy;
}

Areas decodeAreas(const std::optional<fnd::Value>& stored) {
  Areas areas;
  if (!stored || !stored->is_array()) return areas;
  for (const auto& dict : *stored) {
    fnd::Error error;
    if (auto area = initWithDictionary<AreaModel>(dict, &error)) areas.push_back(std::move(area));
    else fnd::log("[DEBUG] 从plist获取区域数据失败:" + error.localizedDescription);
  }
  return areas;
}

// The decoded copy, reused while the defaults file's stamp is unchanged (every change of the
// defaults replaces the file).
struct AreaCache {
  std::mutex mutex;
  std::string file;
  std::optional<fnd::Sandbox::FileStamp> stamp;
  std::shared_ptr<const Areas> areas;
};

AreaCache& areaCache() {
  static AreaCache* cache = [] {
    auto* created = new AreaCache();
    fnd::registerTestReset([created] {
      std::lock_guard lock(created->mutex);
      created->areas.reset();
    });
    return created;
  }();
  return *cache;
}

std::shared_ptr<const Areas> storedAreas() {
  auto& defaults = fnd::UserDefaults::standardUserDefaults();
  const std::string file = defaults.file().string();
  auto& cache = areaCache();
  std::lock_guard lock(cache.mutex);
  auto stamp = fnd::Sandbox::fileStamp(file);
  if (cache.areas && stamp && cache.stamp == stamp && cache.file == file) return cache.areas;
  auto areas = std::make_shared<const Areas>(decodeAreas(defaults.objectForKey(UserDefaultsKey::key_address_area)));
  cache.file = file;
  cache.stamp = stamp;
  cache.areas = stamp ? areas : nullptr;  // without a file there is nothing to tell a change by
  return areas;
}

// `node` with `child` as its only child.
std::shared_ptr<AreaModel> narrowedTo(const AreaModel& node, std::shared_ptr<AreaModel> child) {
  auto copy = std::make_shared<AreaModel>(node);
  copy->childs = {std::move(child)};
  return copy;
}

}  // namespace

void AreaAddresses::saveAreaAddressData(const std::vector<std::shared_ptr<AreaModel>>& areas) {
  if (areas.empty()) return;
  auto list = std::make_shared<AreaModelArray>();
  list->array = areas;
  fnd::dispatch::global([list] {
    auto& defaults = fnd::UserDefaults::standardUserDefaults();
    defaults.setObject(UserDefaultsKey::key_address_area, list->outPutDic()["array"]);
    defaults.synchronize();
  });
}

std::vector<std::shared_ptr<AreaModel>> AreaAddresses::getAreaAddresses() {
  std::vector<std::shared_ptr<AreaModel>> copies;
  const auto areas = storedAreas();
  for (const auto& area : *areas) copies.push_back(deepCopy(*area));
  return copies;
}

std::shared_ptr<AreaModel> AreaAddresses::getAreaAddresInfoByCityName(std::string_view cityName) {
  return areaByCityName(*storedAreas(), cityName);
}

std::shared_ptr<AreaModel> AreaAddresses::getAreaAddressInfoByProvinceName(std::string_view provinceName,
                                                                         std::string_view cityName,
                                                                         std::string_view areaName) {
  return areaByNames(*storedAreas(), provinceName, cityName, areaName);
}

std::shared_ptr<AreaModel> areaByCityName(const std::vector<std::shared_ptr<AreaModel>>& areas,
                                          std::string_view cityName) {
  const AreaModel* province = nullptr;
  const AreaModel* city = nullptr;
  for (const auto& p : areas)
    for (const auto& c : p->childs)
      if (c && GlobalUtil::isContainString(cityName, c->regionName)) {
        province = p.get();
        city = c.get();
      }
  if (!province) return nullptr;
  return narrowedTo(*province, deepCopy(*city));
}

std::shared_ptr<AreaModel> areaByNames(const std::vector<std::shared_ptr<AreaModel>>& areas,
                                       std::string_view provinceName, std::string_view cityName,
                                       std::string_view areaName) {
  if (provinceName.empty()) return nullptr;
  auto first = [](const std::vector<std::shared_ptr<AreaModel>>& nodes, std::string_view name) -> const AreaModel* {
    for (const auto& node : nodes)
      if (node && GlobalUtil::isContainString(node->regionName, name)) return node.get();
    return nullptr;
  };
  const AreaModel* province = first(areas, provinceName);
  if (!province) return nullptr;
  const AreaModel* city = cityName.empty() ? nullptr : first(province->childs, cityName);
  if (!city) return deepCopy(*province);
  const AreaModel* district = areaName.empty() ? nullptr : first(city->childs, areaName);
  auto narrowedCity = district ? narrowedTo(*city, deepCopy(*district)) : deepCopy(*city);
  return narrowedTo(*province, std::move(narrowedCity));
}

}  // namespace mall

// The platform copy of the region tree, kept in memory and in the platform user defaults, and the
// look-ups by name over it.
#include "region/AreaAddresses.h"

#include <cstdint>
#include <mutex>
#include <string>
#include <utility>

#include "core/NSObject_ABJsonConverter.h"
#include "foundation/lifetime.h"
#include "foundation/log.h"
#include "foundation/run_loop.h"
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

// The platform copy in memory, authoritative: a save puts the tree here at once, so that every
// read after it (the city chooser's, right after the fetch) finds it; the user defaults get it
// from a background job. The first read after launch decodes what the defaults hold.
struct PlatformTree {
  std::mutex mutex;
  std::string file;                    // the defaults file the tree belongs to (a test's home)
  std::shared_ptr<const Areas> areas;  // null: not read yet
  std::uint64_t saves = 0;             // the latest save, so that an older job stores nothing
};

PlatformTree& platformTree() {
  static PlatformTree* tree = [] {
    auto* created = new PlatformTree();
    fnd::registerTestReset([created] {
      std::lock_guard lock(created->mutex);
      created->file.clear();
      created->areas.reset();
    });
    return created;
  }();
  return *tree;
}

// Under the tree's lock: the tree of the current defaults file, from now on.
void followDefaultsLocked(PlatformTree& tree, const std::string& file) {
  if (tree.file == file) return;
  tree.file = file;
  tree.areas.reset();
}

std::shared_ptr<const Areas> storedAreas() {
  auto& defaults = fnd::UserDefaults::standardUserDefaults();
  auto& tree = platformTree();
  std::lock_guard lock(tree.mutex);
  followDefaultsLocked(tree, defaults.file().string());
  if (!tree.areas)
    tree.areas = std::make_shared<const Areas>(decodeAreas(defaults.objectForKey(UserDefaultsKey::key_address_area)));
  return tree.areas;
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
  // A copy of its own: the caller's nodes may change after.
  auto copy = std::make_shared<Areas>();
  for (const auto& area : areas)
    if (area) copy->push_back(deepCopy(*area));
  const std::string file = fnd::UserDefaults::standardUserDefaults().file().string();
  std::uint64_t save = 0;
  {
    auto& tree = platformTree();
    std::lock_guard lock(tree.mutex);
    followDefaultsLocked(tree, file);
    tree.areas = copy;
    save = ++tree.saves;
  }
  // The export to the defaults is CPU work for the pool; their writer puts it on disk behind.
  fnd::dispatch::global([copy, file, save] {
    auto list = std::make_shared<AreaModelArray>();
    list->array.assign(copy->begin(), copy->end());
    fnd::Value exported = list->outPutDic()["array"];
    auto& tree = platformTree();
    std::lock_guard lock(tree.mutex);
    auto& defaults = fnd::UserDefaults::standardUserDefaults();
    if (save != tree.saves || defaults.file().string() != file) return;  // a later save, or another home
    defaults.setObject(UserDefaultsKey::key_address_area, exported);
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

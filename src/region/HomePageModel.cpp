#include "region/HomePageModel.h"

#include <string>
#include <utility>

#include "foundation/log.h"
#include "foundation/notification_center.h"
#include "network/RequestModel.h"
#include "network/ServerEnvironment.h"
#include "storage/LocalResourceModel.h"
#include "storage/SandboxFile.h"
#include "storage/VTUserDefaults.h"

namespace mall {

RIAWebRequestLib::Handle HomePageModel::getRegionInfo(RegionBlock block) {
  RequestModel request(ServerEnvironment::apiUrl("region/list.json"), fnd::Value::object(), RequestMethodGet);
  return RIAWebRequestLib::riaWebRequestLib().fetchDataFromNet<BaseData>(
      request, [block = std::move(block)](std::shared_ptr<BaseData> reply) {
        if (!block) return;
        if (reply->responseStatusCode != ResponseStatusSuccess) return block(false, std::nullopt);
        const fnd::Value& regions = reply->data();
        if (regions.is_array() && !regions.empty()) {
          const std::string file = LocalResourceModel::getLocalRegionsFile();
          if (file.empty() || !SandboxFile::WriteFileArray(regions, file)) fnd::log("regions: the region file was not written");
        }
        if (regions.is_null()) return block(false, std::nullopt);
        block(true, regions);
      });
}

void HomePageModel::createDefaultRegions() {
  const fnd::Value region = {{"province", "山东"}, {"provinceId", "16"}, {"city", "青岛"},
                             {"cityId", "173"},    {"area", "即墨"},     {"areaId", "2446"}};
  VTUserDefaults::setValue(region, UserDefaultsKey::userLocationKey);
  const auto first = VTUserDefaults::getValueWithKey(UserDefaultsKey::kUserHistoryRegionsFirst);
  if (first) {
    if (fnd::textForm(*first, "areaId") == "2446") return;
    VTUserDefaults::setValue(*first, UserDefaultsKey::kUserHistoryRegionsSecond);
  }
  VTUserDefaults::setValue(region, UserDefaultsKey::kUserHistoryRegionsFirst);
  fnd::NotificationCenter::defaultCenter().post(kAddressChangeSuccess, std::string("青岛"));
}

}  // namespace mall

// The upgrade check: compares the app's build version with the versions in
// data/systools/upgrade.json.
#include "foundation/value.h"
#include "sample_store.h"

namespace sample {

static Reply getSystoolsUpgradeParams(Store& store, const Request& r) {
  const fnd::Value versions = store.data("systools/upgrade.json");
  if (!versions.is_object()) return Reply::failure("暂无版本信息");
  const long current = fnd::intValue(std::string_view(r.param("curVersion")));
  // The minimum is tested first, since a version below it is normally below the latest too. With a
  // minimum of 100 and a latest of 120, version 90 gives "must_upgrade", 110 gives
  // "choose_upgrade" and 120 gives "none", as both tests are strict.
  const char* type = current < fnd::intValue(versions.value("minimumVersion", fnd::Value()))  ? "must_upgrade"
                     : current < fnd::intValue(versions.value("latestVersion", fnd::Value())) ? "choose_upgrade"
                                                                                              : "none";
  // A key missing from the file goes out as an empty string, so the reply keeps its three fields.
  fnd::Value data = {{"upgradeType", type},
                     {"upgradeDescription", versions.value("upgradeDescription", "")},
                     {"upgradeUrl", versions.value("upgradeUrl", "")}};
  return Reply::json({{"success", 1}, {"message", ""}, {"data", data}});
}

void addSystoolsRoutes(Routes& routes) {
  routes.add("GET", "/api/app/systools/upgradeParams", getSystoolsUpgradeParams);
}

}  // namespace sample

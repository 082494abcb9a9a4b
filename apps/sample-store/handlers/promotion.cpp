// The activation report the app sends at launch once it has its API token: the advertising
// identifier and the app's version. The sample store only acknowledges it.
#include "sample_store.h"

namespace sample {

static Reply postPromotionActivate(Store&, const Request& r) {
  if (r.param("idfa").empty()) return Reply::failure("缺少设备标识");
  return Reply::json({{"success", 1}, {"message", ""}, {"data", nullptr}});
}

void addPromotionRoutes(Routes& routes) {
  routes.add("POST", "/api/app/promotion/activate.json", postPromotionActivate);
}

}  // namespace sample

// The region tree: every province with its cities and districts (data/region/tree.json, made by
// tools/region_tree.mjs). The app's interface and the platform's serve the same tree.
#include "handlers/envelope.h"

namespace sample {

namespace {
Reply regionTree(Store& store, const Request&) {
  fnd::Value reply = store.data("region/tree.json");
  if (!reply.is_object()) return refusal("500", "区域数据暂不可用");
  return Reply::json(reply);
}
}  // namespace

SAMPLE_ROUTE("GET", "/api/app/100/region/list.json", regionTree);
SAMPLE_ROUTE("GET", "/v2/platform/web/region/list.json", regionTree);

}  // namespace sample

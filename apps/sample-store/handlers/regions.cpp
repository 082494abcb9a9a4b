// The region trees: provinces with their cities and districts, by short names on the interface
// base and by full names on the platform base (the same ids).
#include "handlers/envelope.h"

namespace sample {

SAMPLE_ROUTE("GET", "/v2/platform/web/region/list.json", [](Store& store, const Request&) {
  fnd::Value reply = store.data("region/tree.json");
  if (!reply.is_object()) return refusal("500", "区域数据暂不可用");
  return Reply::json(reply);
});

SAMPLE_ROUTE("GET", "/api/app/100/region/list.json", [](Store& store, const Request&) {
  fnd::Value reply = store.data("region/regions.json");
  if (!reply.is_object()) return Reply::failure("区域数据暂不可用", 500);
  return Reply::json(reply);
});

}  // namespace sample

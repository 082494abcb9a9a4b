// The platform's region tree: provinces with their cities and districts.
#include "handlers/envelope.h"

namespace sample {

SAMPLE_ROUTE("GET", "/v2/platform/web/region/list.json", [](Store& store, const Request&) {
  fnd::Value reply = store.data("region/tree.json");
  if (!reply.is_object()) return refusal("500", "区域数据暂不可用");
  return Reply::json(reply);
});

}  // namespace sample

// The region trees: provinces with their cities and districts, by short names on the interface
// base and by full names on the platform base (the same ids). Each is a large reply made once
// (Store::prepare makes them before the store serves) and then served as it is.
#include "handlers/envelope.h"

namespace sample {

namespace {
std::optional<Reply> preparedReply(Store& store, const char* name) {
  const auto body = store.preparedJson(name);
  if (!body) return std::nullopt;
  Reply reply;
  reply.body = *body;
  return reply;
}
}  // namespace

static Reply getV2PlatformWebRegionList(Store& store, const Request&) {
  return preparedReply(store, "region/tree.json").value_or(refusal("500", "区域数据暂不可用"));
}

static Reply getRegionList(Store& store, const Request&) {
  return preparedReply(store, "region/regions.json").value_or(Reply::failure("区域数据暂不可用", 500));
}

void addRegionsRoutes(Routes& routes) {
  routes.add("GET", "/v2/platform/web/region/list.json", getV2PlatformWebRegionList);
  routes.add("GET", "/api/app/100/region/list.json", getRegionList);
}

}  // namespace sample

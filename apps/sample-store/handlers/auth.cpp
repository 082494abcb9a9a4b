// Interfaces of the API token.
#include "sample_store.h"

namespace sample {

// A fresh API token for the app; the reply's shape comes from data/auth/token.json.
static Reply getAuthToken(Store& store, const Request&) {
  auto token = store.issueToken();
  if (!token) return Reply::failure("系统繁忙，请稍后再试", 503);
  fnd::Value reply = store.data("auth/token.json");
  if (!reply.is_object()) reply = {{"success", 1}};
  reply["data"] = *token;
  return Reply::json(reply);
}

void addAuthRoutes(Routes& routes) { routes.add("GET", "/api/app/100/auth/token.json", getAuthToken); }

}  // namespace sample

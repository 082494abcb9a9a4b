// The loading page's guide pictures, fetched by the home page's request model.
#include "foundation/http_client.h"
#include "network/CommonModel.h"
#include "network/JsonParseUtil.h"
#include "network/ServerEnvironment.h"
#include "region/HomePageModel.h"
#include "storage/VTUserDefaults.h"

namespace mall {

namespace {
constexpr double kLoadingPageTimeout = 10;
}

// Each early return below still answers the block, with false except where "success" is 1, so a
// caller waiting on the loading page hears back whatever the reply held.
fnd::HttpClient::Handle HomePageModel::getLoadingPageInfo(LoadingPageBlock block) {
  fnd::HttpRequest request("GET", ServerEnvironment::apiUrl("item/navigation.json"));
  request.setHeader("Authorization", CommonModel::getToken());
  request.timeoutSeconds = kLoadingPageTimeout;
  return fnd::HttpClient::shared().send(std::move(request), [block = std::move(block)](fnd::HttpResponse response) {
    auto finish = [&block](bool success, const std::optional<fnd::Value>& pictures) {
      if (block) block(success, pictures);
    };
    if (!response.isSuccess()) return finish(false, std::nullopt);
    const auto reply = JsonParseUtil::parseJSONData(response.text());
    if (!reply || !reply->is_object()) return finish(false, std::nullopt);
    const auto success = reply->find("success");
    if (success == reply->end() || fnd::intValue(*success) != 1) return finish(false, std::nullopt);
    const auto data = reply->find("data");
    // A success without a list stores nothing, so pictures kept from an earlier launch stay under
    // LoadingPage_Info.
    if (data == reply->end() || !data->is_array()) return finish(true, std::nullopt);
    // Stored before the block runs, so a block that reads the defaults instead of its argument
    // already finds the new list.
    VTUserDefaults::setValue(*data, UserDefaultsKey::LoadingPage_Info);
    finish(true, *data);
  });
}

}  // namespace mall

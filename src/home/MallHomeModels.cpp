// The mall home channel's reply and its request.
#include "home/MallHomeModels.h"

#include <utility>

#include "network/RequestModel.h"
#include "network/ServerEnvironment.h"

namespace mall {

// The base runs first because data() is read right after it. A payload that is not a dictionary
// leaves the three lists as they were.
void HomePageData::setResponseModelFromDic(const fnd::Value& dic) {
  BaseData::setResponseModelFromDic(dic);
  const fnd::Value& payload = data();
  if (!payload.is_object()) return;
  auto list = [&payload](const char* key) -> const fnd::Value& {
    // Static, because the lambda returns a reference that must outlive the call when the key is
    // missing.
    static const fnd::Value none;
    auto it = payload.find(key);
    return it == payload.end() ? none : *it;
  };
  sliderList = fields_detail::makeFilledArray<SliderList>(list("sliderList"));
  latest = fields_detail::makeFilledArray<LatestPlaceList>(list("latest"));
  productList = fields_detail::makeFilledArray<ProductIndexList>(list("productList"));
}

RIAWebRequestLib::Handle MallHomeModel::getHomePageInfo(HomePageInfoBlock block) {
  RequestModel request(ServerEnvironment::apiUrl("item/homePage.json"), fnd::Value::object(), RequestMethodGet);
  return RIAWebRequestLib::riaWebRequestLib().fetchDataFromNetForJson<HomePageData>(
      request, [block = std::move(block)](std::shared_ptr<HomePageData> reply) {
        if (!block) return;
        if (!reply || reply->responseStatusCode != ResponseStatusSuccess) return block(false, nullptr);
        // Grouping comes before the block, so the receiver finds productGroups filled and
        // productList empty.
        integrationDataForProductList(*reply);
        block(true, std::move(reply));
      });
}

void MallHomeModel::integrationDataForProductList(HomePageData& data) {
  if (data.productList.empty()) return;
  // Moved out and then cleared, because a moved-from vector has no promised content.
  std::vector<std::shared_ptr<ProductIndexList>> rest = std::move(data.productList);
  data.productList.clear();
  std::vector<ProductGroup> groups;
  // Each pass takes the front product and those of its type out of rest, so rest shrinks and the
  // loop ends. Types a, b, a, c give the groups a a, b and c.
  while (!rest.empty()) {
    ProductGroup group{rest.front()};
    std::vector<std::shared_ptr<ProductIndexList>> others;
    for (std::size_t i = 1; i < rest.size(); ++i) {
      if (rest[i]->type == group.front()->type) group.push_back(rest[i]);
      else others.push_back(rest[i]);
    }
    groups.push_back(std::move(group));
    rest = std::move(others);
  }
  data.productGroups = std::move(groups);
}

}  // namespace mall

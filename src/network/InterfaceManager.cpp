#include "network/InterfaceManager.h"

#include <utility>

#include "core/AreaModel.h"
#include "core/CollectProductModel.h"
#include "core/DictionaryExtensions.h"

namespace mall {

namespace {

// The POSTs that only read pass this as their awaitedAtExit: a quit does not wait for them.
constexpr bool kOnlyReads = false;

fnd::Value memberAndProduct(const std::string& userId, const std::string& productId) {
  return {{"memberId", userId}, {"productId", productId}};
}

}  // namespace

fnd::Value InterfaceManager::exportOf(const Fielded& record) { return dictWithNSObject(record); }

// ---- Operations the screens call ----

InterfaceManager::Handle InterfaceManager::getAllAreaData(InterfaceCompleteBlock block) {
  return platform<AreaModel>(kMethodGet, "region/list.json", nullptr, std::move(block));
}

InterfaceManager::Handle InterfaceManager::getSearchKeyAssociate(const std::string& searchKey,
                                                                 InterfaceCompleteBlock block) {
  return community<SearchKeyAssociateModel>(kMethodGet, "/mobileApp/search/smart_json.html", {{"searchKey", searchKey}},
                                            std::move(block));
}

InterfaceManager::Handle InterfaceManager::getProductListBySearch(const searchModel& conditions,
                                                                  InterfaceCompleteBlock block) {
  return community<ProductInfoModel>(kMethodPost, "/mobileApp/searchJson.html", exportOf(conditions), std::move(block),
                                     kOnlyReads);
}

InterfaceManager::Handle InterfaceManager::getFilterAttributesByCategory(const std::string& categoryId,
                                                                         InterfaceCompleteBlock block) {
  return community<AttributeListModel>(kMethodGet, "/mobile/getFilterAttributesByCategory",
                                       {{"categoryId", categoryId}}, std::move(block));
}

InterfaceManager::Handle InterfaceManager::getAllBrand(InterfaceCompleteBlock block) {
  return community<BrandModel>(kMethodGet, "/mobileApp/data/getBrand", nullptr, std::move(block));
}

InterfaceManager::Handle InterfaceManager::getProductListByCategory(const searchModel& conditions,
                                                                    InterfaceCompleteBlock block) {
  return community<void>(kMethodGet, "/mobile/getProductListByCategory", exportOf(conditions), std::move(block));
}

InterfaceManager::Handle InterfaceManager::collectProduct(const std::string& productId, const std::string& userId,
                                                          InterfaceCompleteBlock block) {
  return community<void>(kMethodPost, "/mobileApp/item/productCollection.html", memberAndProduct(userId, productId),
                         std::move(block));
}

InterfaceManager::Handle InterfaceManager::cancelProductCollection(const std::string& productId,
                                                                   const std::string& userId,
                                                                   InterfaceCompleteBlock block) {
  return community<void>(kMethodPost, "/mobileApp/item/cancelProductCollection.html",
                         memberAndProduct(userId, productId), std::move(block));
}

InterfaceManager::Handle InterfaceManager::getProductCollectionState(const std::string& productId,
                                                                     const std::string& userId,
                                                                     InterfaceCompleteBlock block) {
  return community<void>(kMethodPost, "/mobileApp/item/isCollection.html", memberAndProduct(userId, productId),
                         std::move(block), kOnlyReads);
}

InterfaceManager::Handle InterfaceManager::getUserCollectionProductList(const std::string& memberId,
                                                                        std::int64_t pageSize, std::int64_t pageIndex,
                                                                        InterfaceCompleteBlock block) {
  return community<CollectProductModel>(kMethodPost, "/mobileApp/item/productCollectionList.html",
                                        {{"memberId", memberId}, {"pageIndex", pageIndex}, {"pageSize", pageSize}},
                                        std::move(block), kOnlyReads);
}

InterfaceManager::Handle InterfaceManager::commentStory(const CommentStoryRequestModel& comment,
                                                        const MultipartBodyBlock& body, InterfaceCompleteBlock block) {
  return uploadStoryForm("/story/saveComment.html", exportOf(comment), body, std::move(block));
}

// ---- The story uploads ----

InterfaceManager::Handle InterfaceManager::uploadStoryForm(std::string_view path, const fnd::Value& parameters,
                                                           const MultipartBodyBlock& body,
                                                           InterfaceCompleteBlock block) {
  // A serializer of its own (the platform's default time-out), with the header every other
  // interface request carries: the form names its author.
  HttpRequestSerializer serializer;
  serializer.setValue(WebService::authorizationHeaderValue(), "Authorization");
  auto request = serializer.multipartFormRequestWithMethod(
      "POST", ServerEnvironment::CommunityBaseUrl() + std::string(path), parameters, body);
  return HttpSessionManager::shareManager().send(
      std::move(request), [block = std::move(block)](fnd::Value reply, std::optional<fnd::Error> error) {
        if (!block) return;
        InterfaceData data = reply.is_null() ? InterfaceData() : InterfaceData::value(reply);
        if (error) return block(false, data, error, std::string("上传失败"));
        if (reply.is_object() && reply.value("msg", fnd::Value()) == "success")
          return block(true, data, std::nullopt, std::nullopt);
        block(false, data, std::nullopt, std::string("上传失败"));
      });
}

}  // namespace mall

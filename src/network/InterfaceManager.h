#pragma once
// The table of the store's community-site and platform interfaces: one operation per interface.
// Each builds its parameters, takes the base of its family for the current environment
// (CommunityBaseUrl followed by a path beginning with "/", or PlatformBaseUrl followed by a path
// without one) and sends through the interface client (network/WebService.h) with its method and
// return class, passing the caller's completion on untouched. The two story uploads are multipart
// POSTs through the session client, judged by the reply's "msg" ("success", else "上传失败"),
// with the whole parsed reply as data.
//
// Every operation returns the request's handle, so that a screen can cancel what it started
// (keep(fnd::cancelling(handle))).
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "foundation/http_client.h"
#include "foundation/value.h"
#include "core/CommentStoryRequestModel.h"
#include "core/FieldTable.h"
#include "core/SearchModels.h"
#include "network/ServerEnvironment.h"
#include "network/WebService.h"

namespace mall {

class InterfaceManager {
 public:
  using Handle = fnd::HttpClient::Handle;
  static constexpr std::int64_t kMethodGet = 1;
  static constexpr std::int64_t kMethodPost = 0;

  // ---- Operations the screens call (each one has a caller in the app) ----
  // GET PlatformBaseUrl + "region/list.json": a list of AreaModel (each with its child regions).
  static Handle getAllAreaData(InterfaceCompleteBlock block);
  // GET "/mobileApp/search/smart_json.html" with "searchKey": a list of SearchKeyAssociateModel.
  static Handle getSearchKeyAssociate(const std::string& searchKey, InterfaceCompleteBlock block);
  // POST "/mobileApp/searchJson.html" with the conditions: a list of ProductInfoModel.
  static Handle getProductListBySearch(const searchModel& conditions, InterfaceCompleteBlock block);
  // GET "/mobile/getFilterAttributesByCategory" with "categoryId": one AttributeListModel.
  static Handle getFilterAttributesByCategory(const std::string& categoryId, InterfaceCompleteBlock block);
  // GET "/mobileApp/data/getBrand": a list of BrandModel.
  static Handle getAllBrand(InterfaceCompleteBlock block);
  // GET "/mobile/getProductListByCategory" with the conditions as the query: the "data" list of
  // product dictionaries as it came.
  static Handle getProductListByCategory(const searchModel& conditions, InterfaceCompleteBlock block);
  // POSTs with "memberId" and "productId" (data as it came; the state is "COLLECTED" when the
  // product is among the member's favourites).
  static Handle collectProduct(const std::string& productId, const std::string& userId, InterfaceCompleteBlock block);
  static Handle cancelProductCollection(const std::string& productId, const std::string& userId,
                                        InterfaceCompleteBlock block);
  static Handle getProductCollectionState(const std::string& productId, const std::string& userId,
                                          InterfaceCompleteBlock block);
  // POST "/mobileApp/item/productCollectionList.html" with "memberId", "pageIndex", "pageSize"
  // (numbers): a list of CollectProductModel.
  static Handle getUserCollectionProductList(const std::string& memberId, std::int64_t pageSize, std::int64_t pageIndex,
                                             InterfaceCompleteBlock block);
  // Multipart POST "/story/saveComment.html": the comment's fields that hold a value as text
  // fields, then the picture parts `body` appends.
  static Handle commentStory(const CommentStoryRequestModel& comment, const MultipartBodyBlock& body,
                             InterfaceCompleteBlock block);

 private:
  // A record's fields that hold a value (texts that are not empty; numbers always).
  static fnd::Value exportOf(const Fielded& record);
  template <class Return>
  static Handle platform(std::int64_t method, std::string_view path, const fnd::Value& parameters,
                         InterfaceCompleteBlock block) {
    return WebService::startRequestWithMethod<Return>(method, ServerEnvironment::PlatformBaseUrl(), path, parameters,
                                                      std::move(block));
  }
  template <class Return>
  static Handle community(std::int64_t method, std::string_view path, const fnd::Value& parameters,
                          InterfaceCompleteBlock block, std::optional<bool> awaitedAtExit = std::nullopt) {
    return WebService::startRequestWithMethod<Return>(method, ServerEnvironment::CommunityBaseUrl(), path, parameters,
                                                      std::move(block), awaitedAtExit);
  }
  // The story uploads: a multipart POST to CommunityBaseUrl + path through the session client.
  static Handle uploadStoryForm(std::string_view path, const fnd::Value& parameters, const MultipartBodyBlock& body,
                                InterfaceCompleteBlock block);
};

}  // namespace mall

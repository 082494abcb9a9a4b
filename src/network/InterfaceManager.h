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

  // ---- Operations the screens call ----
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

  // ---- Operations no screen calls (sent as listed) ----
  static Handle getHomeInfo(InterfaceCompleteBlock block);          // HomeInfoArrayModel
  static Handle getAPPGuidePhotos(InterfaceCompleteBlock block);    // data as it came
  static Handle getAPPTabbarButtons(InterfaceCompleteBlock block);  // TabBarModel
  // "pageIndex", "pageSize" (numbers): a list of HomeProductInfoModel.
  static Handle getPreferentialGoodsInPage(std::int32_t pageIndex, std::int32_t pageSize, InterfaceCompleteBlock block);
  // "client_id" "app" and the client secret of the API token fetch (an Info.plist setting).
  static Handle getToken(InterfaceCompleteBlock block);
  // The member operations of the platform; those with a record send its fields that hold a
  // value, and UserInfoModel is the return class where one is named.
  static Handle userThirdPartLogin(const Fielded& record, InterfaceCompleteBlock block);
  static Handle userLogin(const std::string& userName, const std::string& password, InterfaceCompleteBlock block);
  static Handle userLogout(const std::string& sessionId, InterfaceCompleteBlock block);
  static Handle userRegister(const Fielded& record, InterfaceCompleteBlock block);
  static Handle getVerificationCode(const std::string& mobileNum, InterfaceCompleteBlock block);
  static Handle checkVerificationCode(const std::string& mobileNum, const std::string& captcha,
                                      InterfaceCompleteBlock block);
  static Handle userModifyPassword(const Fielded& record, InterfaceCompleteBlock block);
  static Handle userFindPassword(const std::string& mobileNum, InterfaceCompleteBlock block);
  static Handle userResetPassword(const Fielded& record, InterfaceCompleteBlock block);
  // With every field of the record, empty ones too.
  static Handle userModifyPersonInfo(const Fielded& record, InterfaceCompleteBlock block);
  // Multipart POST PlatformBaseUrl + "app/uploadImage" with "userName" and the parts `body`
  // appends, through the form client; read like any reply.
  static Handle userUploadIcon(const std::string& userName, const MultipartBodyBlock& body,
                               InterfaceCompleteBlock block);
  // A share-log record (kit/ShareLogRequestModel.h) to "app/saveShareLog".
  static Handle saveShareLog(const Fielded& record, InterfaceCompleteBlock block);
  // Multipart POST "/story/uploadImg.html" with the parameters as they are, judged by "msg".
  static Handle uploadImageWithParams(const fnd::Value& params, const MultipartBodyBlock& body,
                                      InterfaceCompleteBlock block);
  // No reverse-geocoding service stands behind it: the completion runs on the main loop with no
  // places (an empty list), so that a caller waiting for it goes on.
  static void BaiduMapReverseGeocodeLocation(double latitude, double longitude,
                                             std::function<void(const fnd::Value& placemarks)> completion);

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

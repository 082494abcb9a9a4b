/*
 * Turns the app's server operations into single calls: a method, a path, a parameter dictionary
 * and the model class for the reply, handed to the platform or the community helper according to
 * the site that serves the path. Records from the screens become dictionaries first, mostly
 * through exportOf, and the helper's handle goes back to the caller. Uploads take another route
 * because they carry a body block: the story ones share one form sender that judges the reply
 * itself, and the icon goes straight to WebService.
 */
#include "network/InterfaceManager.h"

#include <utility>

#include "foundation/bundle.h"
#include "foundation/run_loop.h"
#include "core/AreaModel.h"
#include "core/CollectProductModel.h"
#include "core/DictionaryExtensions.h"
#include "core/HomeInfoModels.h"
#include "core/TabBarModel.h"
#include "network/LoginModel.h"
#include "network/UserInfoModel.h"

namespace mall {

namespace {

// The POSTs that only read pass this as their awaitedAtExit: a quit does not wait for them.
constexpr bool kOnlyReads = false;

// Takes the member first, whereas the three operations that call it take the product first. Both
// are plain strings, so a swap would compile and send each id under the other's name.
fnd::Value memberAndProduct(const std::string& userId, const std::string& productId) {
  return {{"memberId", userId}, {"productId", productId}};
}

}  // namespace

fnd::Value InterfaceManager::exportOf(const Fielded& record) { return dictWithNSObject(record); }

// ---- Operations the screens call ----

InterfaceManager::Handle InterfaceManager::getAllAreaData(InterfaceCompleteBlock block) {
  // Platform paths here start without a slash and community paths start with one, so a path moved
  // from one helper to the other needs its beginning changed. The nullptr stands for a request
  // without parameters.
  return platform<AreaModel>(kMethodGet, "region/list.json", nullptr, std::move(block));
}

InterfaceManager::Handle InterfaceManager::getSearchKeyAssociate(const std::string& searchKey,
                                                                 InterfaceCompleteBlock block) {
  return community<SearchKeyAssociateModel>(kMethodGet, "/mobileApp/search/smart_json.html", {{"searchKey", searchKey}},
                                            std::move(block));
}

InterfaceManager::Handle InterfaceManager::getProductListBySearch(const searchModel& conditions,
                                                                  InterfaceCompleteBlock block) {
  // The search conditions travel as a POST although nothing is changed by it, hence the explicit
  // kOnlyReads.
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
  // Exports the same kind of record as getProductListBySearch, but by GET and with void in place
  // of a model class, so a completion written for one cannot be assumed to suit the other.
  return community<void>(kMethodGet, "/mobile/getProductListByCategory", exportOf(conditions), std::move(block));
}

InterfaceManager::Handle InterfaceManager::collectProduct(const std::string& productId, const std::string& userId,
                                                          InterfaceCompleteBlock block) {
  // Passes no kOnlyReads, as does the cancelling call below, so the helper's default decides
  // whether a quit waits for them. The state and list queries further down are POSTs too, but pass
  // it because they only read.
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
  // The size comes before the index in this signature, while getPreferentialGoodsInPage takes the
  // index first. Both are integers, so the compiler will not notice a swapped call.
  return community<CollectProductModel>(kMethodPost, "/mobileApp/item/productCollectionList.html",
                                        {{"memberId", memberId}, {"pageIndex", pageIndex}, {"pageSize", pageSize}},
                                        std::move(block), kOnlyReads);
}

InterfaceManager::Handle InterfaceManager::commentStory(const CommentStoryRequestModel& comment,
                                                        const MultipartBodyBlock& body, InterfaceCompleteBlock block) {
  // The record is exported before the upload starts, so what is sent are its fields at the time of
  // this call.
  return uploadStoryForm("/story/saveComment.html", exportOf(comment), body, std::move(block));
}

// ---- Operations no screen calls ----

InterfaceManager::Handle InterfaceManager::getHomeInfo(InterfaceCompleteBlock block) {
  // HttpServer requests this path and that of getPreferentialGoodsInPage for the Home tab with
  // constants of its own, so a changed path has to be changed in both places.
  return community<HomeInfoArrayModel>(kMethodGet, "/app/getHomeInfo.html", nullptr, std::move(block));
}

InterfaceManager::Handle InterfaceManager::getAPPGuidePhotos(InterfaceCompleteBlock block) {
  return community<void>(kMethodGet, "/app/guidepagephotos.html", nullptr, std::move(block));
}

InterfaceManager::Handle InterfaceManager::getAPPTabbarButtons(InterfaceCompleteBlock block) {
  return community<TabBarModel>(kMethodGet, "/app/getTabbarItems.html", nullptr, std::move(block));
}

InterfaceManager::Handle InterfaceManager::getPreferentialGoodsInPage(std::int32_t pageIndex, std::int32_t pageSize,
                                                                      InterfaceCompleteBlock block) {
  return community<HomeProductInfoModel>(kMethodGet, "/app/getPreferentialGoodsList.html",
                                         {{"pageIndex", pageIndex}, {"pageSize", pageSize}}, std::move(block));
}

InterfaceManager::Handle InterfaceManager::getToken(InterfaceCompleteBlock block) {
  // Read from the app's Info dictionary on each call instead of being kept here. The key name
  // belongs to LoginModel, so renaming it there changes what this call looks up.
  const std::string secret =
      textUnlessBlank(fnd::Bundle::mainBundle().objectForInfoDictionaryKey(LoginModel::kClientSecretKey));
  return platform<void>(kMethodGet, "auth/token.json", {{"client_id", "app"}, {"client_secret", secret}},
                        std::move(block));
}

InterfaceManager::Handle InterfaceManager::userThirdPartLogin(const Fielded& record, InterfaceCompleteBlock block) {
  // Third-party login, login, registration, the profile update and the icon upload name the same
  // model class, so one way of handling the member's data can serve them.
  return platform<UserInfoModel>(kMethodGet, "member/thirdLogin.json", exportOf(record), std::move(block));
}

InterfaceManager::Handle InterfaceManager::userLogin(const std::string& userName, const std::string& password,
                                                     InterfaceCompleteBlock block) {
  return platform<UserInfoModel>(kMethodGet, "member/login.json", {{"userName", userName}, {"password", password}},
                                 std::move(block));
}

InterfaceManager::Handle InterfaceManager::userLogout(const std::string& sessionId, InterfaceCompleteBlock block) {
  return platform<void>(kMethodGet, "member/logout.json", {{"sessionId", sessionId}}, std::move(block));
}

InterfaceManager::Handle InterfaceManager::userRegister(const Fielded& record, InterfaceCompleteBlock block) {
  return platform<UserInfoModel>(kMethodPost, "member/register.json", exportOf(record), std::move(block));
}

InterfaceManager::Handle InterfaceManager::getVerificationCode(const std::string& mobileNum,
                                                               InterfaceCompleteBlock block) {
  return platform<void>(kMethodGet, "member/captcha.json", {{"mobileNum", mobileNum}}, std::move(block));
}

InterfaceManager::Handle InterfaceManager::checkVerificationCode(const std::string& mobileNum,
                                                                 const std::string& captcha,
                                                                 InterfaceCompleteBlock block) {
  // The number goes along under the same name as in getVerificationCode, so the server is given
  // both the code and the number it belongs to.
  return platform<void>(kMethodGet, "member/verifyCaptcha.json", {{"mobileNum", mobileNum}, {"captcha", captcha}},
                        std::move(block));
}

InterfaceManager::Handle InterfaceManager::userModifyPassword(const Fielded& record, InterfaceCompleteBlock block) {
  return platform<void>(kMethodPost, "member/updatePassword.json", exportOf(record), std::move(block));
}

InterfaceManager::Handle InterfaceManager::userFindPassword(const std::string& mobileNum,
                                                            InterfaceCompleteBlock block) {
  // Uses a path of its own instead of getVerificationCode's, and sends just the number; setting
  // the new password is a separate step, userResetPassword.
  return platform<void>(kMethodGet, "member/captchaForFindPaw.json", {{"mobileNum", mobileNum}}, std::move(block));
}

InterfaceManager::Handle InterfaceManager::userResetPassword(const Fielded& record, InterfaceCompleteBlock block) {
  return platform<void>(kMethodPost, "member/resetPassword.json", exportOf(record), std::move(block));
}

InterfaceManager::Handle InterfaceManager::userModifyPersonInfo(const Fielded& record, InterfaceCompleteBlock block) {
  // The one record here exported through its own outPutDic() and not through exportOf. Compare the
  // dictionaries the two give before replacing one with the other, since the server receives
  // whatever keys come out.
  return platform<UserInfoModel>(kMethodPost, "member/updateMember.json", record.outPutDic(), std::move(block));
}

InterfaceManager::Handle InterfaceManager::userUploadIcon(const std::string& userName, const MultipartBodyBlock& body,
                                                          InterfaceCompleteBlock block) {
  // Goes to WebService directly because a body block has to accompany the parameters. The base
  // address and the model class, which the platform helper's callers do not spell out as
  // arguments, are therefore given here.
  return WebService::uploadFileRequestBaseURL(ServerEnvironment::PlatformBaseUrl(), "app/uploadImage",
                                              {{"userName", userName}}, body, ReturnClass::of<UserInfoModel>(),
                                              std::move(block));
}

InterfaceManager::Handle InterfaceManager::saveShareLog(const Fielded& record, InterfaceCompleteBlock block) {
  return platform<void>(kMethodPost, "app/saveShareLog", exportOf(record), std::move(block));
}

InterfaceManager::Handle InterfaceManager::uploadImageWithParams(const fnd::Value& params,
                                                                 const MultipartBodyBlock& body,
                                                                 InterfaceCompleteBlock block) {
  // The parameters arrive as a finished dictionary, so no export is needed. Sharing the form with
  // commentStory gives both the same header, the same test for success and the same failure text.
  return uploadStoryForm("/story/uploadImg.html", params, body, std::move(block));
}

void InterfaceManager::BaiduMapReverseGeocodeLocation(double, double,
                                                      std::function<void(const fnd::Value& placemarks)> completion) {
  // Posted to the main loop instead of called directly, so the completion does not run inside the
  // caller's own call. It receives an empty list, and an empty completion is not posted at all.
  if (completion) fnd::dispatch::main([completion = std::move(completion)] { completion(fnd::Value::array()); });
}

// ---- The story uploads ----

InterfaceManager::Handle InterfaceManager::uploadStoryForm(std::string_view path, const fnd::Value& parameters,
                                                           const MultipartBodyBlock& body,
                                                           InterfaceCompleteBlock block) {
  // A serializer of its own (the platform's default time-out), with the header every other
  // interface request carries: the form names its author.
  HttpRequestSerializer serializer;
  // Has to come before the request is built from the serializer below; a header set afterwards
  // would miss that request.
  serializer.setValue(WebService::authorizationHeaderValue(), "Authorization");
  // The address is joined by plain concatenation, so `path` must bring its own leading "/". The
  // body block is used for building the request and is not kept for the reply.
  auto request = serializer.multipartFormRequestWithMethod(
      "POST", ServerEnvironment::CommunityBaseUrl() + std::string(path), parameters, body);
  return HttpSessionManager::shareManager().send(
      std::move(request), [block = std::move(block)](fnd::Value reply, std::optional<fnd::Error> error) {
        // Calling an empty std::function throws, so the handler stops here when the caller wants
        // no answer; the upload has been sent all the same.
        if (!block) return;
        // Built before the error test so that a failure still passes on any reply that came with
        // it; a null reply becomes data without a value.
        InterfaceData data = reply.is_null() ? InterfaceData() : InterfaceData::value(reply);
        // An error outranks the reply: even a body with "msg" equal to "success" is reported as
        // failed when an error comes with it.
        if (error) return block(false, data, error, std::string("上传失败"));
        // The type test guards value(), which needs a dictionary. The match is exact:
        // {"msg":"success"} passes, while {"msg":"Success"}, a reply without "msg" and a list fall
        // through to the failure below.
        if (reply.is_object() && reply.value("msg", fnd::Value()) == "success")
          return block(true, data, std::nullopt, std::nullopt);
        // The error stays empty here because the exchange itself worked and the reply did not
        // confirm success. A caller can tell this case from a failed request by that missing
        // error, as the text is the same in both.
        block(false, data, std::nullopt, std::string("上传失败"));
      });
}

}  // namespace mall

/*
 * Sends the three review requests and turns their replies into models for the caller's block. Each
 * method tests its id first and, if it is unusable, answers through notSent; otherwise
 * fetchDataFromNet builds the reply model and a small lambda translates its status into the
 * block's success flag. The score and list requests drop the model on failure, while the reply
 * request passes it on. An empty block is allowed once a request is sent.
 */
#include "product/SGCommAndOderModule.h"

#include <utility>

#include "core/TextChecks.h"
#include "network/ServerEnvironment.h"

namespace mall {

// The base must run first, since it supplies the data() read next. If that is not an object, the
// score fields keep their present values.
void ScoreData::setResponseModelFromDic(const fnd::Value& dic) {
  BaseData::setResponseModelFromDic(dic);
  if (BaseData::data().is_object()) safeSetValuesForKeysWithDictionary(BaseData::data());
}

// The member `data` hides the base's data() in this class, so the raw value has to be named as
// BaseData::data().
void CommentListData::setResponseModelFromDic(const fnd::Value& dic) {
  BaseData::setResponseModelFromDic(dic);
  hasList = BaseData::data().is_array();
  data = fields_detail::makeFilledArray<CommentItemData>(BaseData::data());
}

RIAWebRequestLib::Handle SGCommAndOderModule::getGoodsCommentScoreWithGoodsId(const std::string& goodsId,
                                                                              ScoreBlock block) {
  if (!TextChecks::isIdDigits(goodsId)) return RIAWebRequestLib::notSent(std::move(block), false, nullptr);
  RequestModel request(ServerEnvironment::apiUrlWithId("item/comments/", goodsId), fnd::Value::object(),
                       RequestMethodGet);
  return RIAWebRequestLib::riaWebRequestLib().fetchDataFromNet<ScoreData>(
      request, [block = std::move(block)](std::shared_ptr<ScoreData> reply) {
        if (!block) return;
        if (reply->responseStatusCode == ResponseStatusSuccess) block(true, std::move(reply));
        else block(false, nullptr);
      });
}

RIAWebRequestLib::Handle SGCommAndOderModule::getGoodsCommentListWithGoodsId(const std::string& goodsId,
                                                                             std::int32_t type, std::int32_t tag,
                                                                             std::int32_t page, ListBlock block) {
  // Built before the id is tested because the block receives the request on the failure path too.
  // For type 1 and page 2 the query carries "1" and "2" as text.
  RequestModel request(ServerEnvironment::apiUrlWithId("item/comments/list/", goodsId),
                       {{"commentType", std::to_string(type)}, {"page", std::to_string(page)}}, RequestMethodGet);
  // Set before the lambda copies the request, so the block sees the caller's tag in every outcome.
  request.tag = tag;
  if (!TextChecks::isIdDigits(goodsId)) return RIAWebRequestLib::notSent(std::move(block), false, request, nullptr);
  return RIAWebRequestLib::riaWebRequestLib().fetchDataFromNet<CommentListData>(
      request, [block = std::move(block), request](std::shared_ptr<CommentListData> reply) {
        if (!block) return;
        if (reply->responseStatusCode == ResponseStatusSuccess) block(true, request, std::move(reply));
        else block(false, request, nullptr);
      });
}

RIAWebRequestLib::Handle SGCommAndOderModule::replayCommentWithCommentId(const std::string& commentId,
                                                                         const std::string& content,
                                                                         ReplyBlock block) {
  // The review id is the store's own (any text), percent-encoded into the path.
  if (commentId.empty()) return RIAWebRequestLib::notSent(std::move(block), false, nullptr);
  RequestModel request(ServerEnvironment::apiUrlWithId("item/comments/commentReply/", commentId),
                       {{"commentReply", content}}, RequestMethodPost);
  return RIAWebRequestLib::riaWebRequestLib().fetchDataFromNet<BaseData>(
      request, [block = std::move(block)](std::shared_ptr<BaseData> reply) {
        if (!block) return;
        // The status is read before the model is moved: inside one call the order of the arguments
        // is not fixed, and a moved-from pointer would be null.
        const bool ok = reply->responseStatusCode == ResponseStatusSuccess;
        block(ok, std::move(reply));
      });
}

}  // namespace mall

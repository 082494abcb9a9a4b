#pragma once
// A product's reviews: the score summary, one page of reviews of a kind, and a reply to one
// review, on the main request path; their reply models. The review item is also carried by the
// product's own reply (SingleGoodsData::commentViewAs).
//
// Product ids go into the address only when they are digits (they may come from links): another
// id sends nothing and the block runs on the main loop with a failure (as a failed request would,
// without a toast). A review id is the store's own: any non-empty text, percent-encoded.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/FieldTable.h"
#include "network/BaseData.h"
#include "network/RIAWebRequestLib.h"
#include "network/RequestModel.h"

namespace mall {

// One reply to a review. "replyTime" is milliseconds since 1970 (text or number: its text form).
class CommentReplyItem : public Fielded {
 public:
  std::string replyName, replyContent, replyTime;
  MALL_FIELDS(CommentReplyItem, replyName, replyContent, replyTime)
};

// One review. Numbers the server sends ("star", "createTime") read as their text form.
class CommentItemData : public BaseData, public Fielded {
 public:
  std::string commentId;    // the reply interface takes it in its path
  std::string memberName;   // the reviewer's display name
  std::string memberImage;  // the reviewer's avatar
  std::string star;         // whole stars
  std::string content;
  std::string createTime;   // milliseconds since 1970
  std::vector<std::shared_ptr<CommentReplyItem>> replies;  // in server order
  std::vector<std::string> shareImages;                    // photo addresses, in display order
  MALL_FIELDS(CommentItemData, commentId, memberName, memberImage, star, content, createTime, replies, shareImages)
};

using CommentItems = std::vector<std::shared_ptr<CommentItemData>>;

// The score summary: taken from the reply's "data" object.
class ScoreData : public BaseData, public Fielded {
 public:
  std::string goodCount, goodRate, mediumCount, mediumRate, badCount, badRate, commentsRate;
  MALL_FIELDS(ScoreData, goodCount, goodRate, mediumCount, mediumRate, badCount, badRate, commentsRate)
  void setResponseModelFromDic(const fnd::Value& dic) override;
};

// One page of reviews: each dictionary of the reply's "data" becomes a review, in server order.
// Elements that are no dictionaries are left out (no row could show them). `hasList` tells an
// empty page ("data" an empty array) from a reply without a list.
class CommentListData : public BaseData {
 public:
  void setResponseModelFromDic(const fnd::Value& dic) override;
  CommentItems data;
  bool hasList = false;
};

class SGCommAndOderModule {
 public:
  using Handle = RIAWebRequestLib::Handle;
  using ScoreBlock = std::function<void(bool success, std::shared_ptr<ScoreData> score)>;
  // (success, the request as sent with the caller's tag, the page or none).
  using ListBlock =
      std::function<void(bool success, const RequestModel& request, std::shared_ptr<CommentListData> list)>;
  using ReplyBlock = std::function<void(bool success, std::shared_ptr<BaseData> reply)>;

  // GET ApiBaseUrl + "100/item/comments/<goodsId>.json"; (true, score) on success, else (false, none).
  static Handle getGoodsCommentScoreWithGoodsId(const std::string& goodsId, ScoreBlock block);
  // GET ApiBaseUrl + "100/item/comments/list/<goodsId>.json" with "commentType" (0 all, 1 good,
  // 2 medium, 3 bad) and "page" (from 1). `tag` stays in the descriptor and is not sent.
  static Handle getGoodsCommentListWithGoodsId(const std::string& goodsId, std::int32_t type, std::int32_t tag,
                                               std::int32_t page, ListBlock block);
  // POST ApiBaseUrl + "100/item/comments/commentReply/<commentId>.json" with the one form field
  // "commentReply"; the reply model reaches the block in both cases (none for an empty id).
  static Handle replayCommentWithCommentId(const std::string& commentId, const std::string& content, ReplyBlock block);
};

}  // namespace mall

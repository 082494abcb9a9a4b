#pragma once
// The review data of one sub-order, as both review pages load it: the item (picture, name,
// activity line, price, quantity, order time) and, for the follow-up page, the earlier review
// (id, text, score, time and photos).
#include <memory>
#include <string>
#include <vector>

#include "core/FieldTable.h"

namespace mall {

// One earlier photo of a review.
class AgainImageUrlModel : public Fielded {
 public:
  std::string imageUrl;
  MALL_FIELDS(AgainImageUrlModel, imageUrl)
};

class GoodCommentModel : public Fielded {
 public:
  std::string imgUrl, price, number, productName, productActivityInfo;
  std::string addTime;  // seconds since 1970
  std::string commentId, content, star, createTime;
  std::vector<std::shared_ptr<AgainImageUrlModel>> commentImagesList;
  std::string cOrderSn, orderProductId, sku, orderId, productId;
  MALL_FIELDS(GoodCommentModel, imgUrl, price, number, productName, productActivityInfo, addTime, commentId, content,
              star, createTime, commentImagesList, cOrderSn, orderProductId, sku, orderId, productId)
};

}  // namespace mall

#include "cart/ShoppingModel.h"

#include <utility>

#include "core/TextChecks.h"
#include "network/LoginModel.h"
#include "network/RequestModel.h"
#include "network/ServerEnvironment.h"
#include "network/UrlEncoder.h"

namespace mall {

namespace {

// "?productIds=A&productIds=B" ("?" alone for none); nothing when an id is not digits.
std::optional<std::string> productIdQuery(const std::vector<std::string>& productIds) {
  std::string query = "?";
  for (const std::string& id : productIds) {
    if (!TextChecks::isIdDigits(id)) return std::nullopt;
    query.append(query.size() == 1 ? "productIds=" : "&productIds=").append(id);
  }
  return query;
}

// Sends one cart request whose values are all in the address, with an empty parameter dictionary.
template <class ReplyModel>
RIAWebRequestLib::Handle sendCartRequest(std::string_view path, const std::string& query, std::int32_t method,
                                         std::function<void(std::shared_ptr<ReplyModel>)> done,
                                         std::optional<bool> awaitedAtExit = std::nullopt) {
  RequestModel request(ServerEnvironment::apiUrl(path) + query, fnd::Value::object(), method);
  request.awaitedAtExit = awaitedAtExit;
  return RIAWebRequestLib::riaWebRequestLib().fetchDataFromNet<ReplyModel>(request, std::move(done));
}

// The completion of the requests whose block gets the reply model in both cases.
std::function<void(std::shared_ptr<BaseData>)> replyHandedOn(ShoppingModel::Block block) {
  return [block = std::move(block)](std::shared_ptr<BaseData> reply) {
    if (!block) return;
    const bool ok = reply->responseStatusCode == ResponseStatusSuccess;
    block(ok, std::move(reply));
  };
}

}  // namespace

void ShoppingCartData::setResponseModelFromDic(const fnd::Value& dic) {
  BaseData::setResponseModelFromDic(dic);
  data = fields_detail::makeFilledArray<TZShoppingCartProduct>(BaseData::data());
}

RIAWebRequestLib::Handle ShoppingModel::addGoodsToShoppingCarWithGoodsId(const std::string& productId,
                                                                        std::int32_t number, Block block) {
  return changeProductNumbersAtCart(fnd::Value{{productId, std::to_string(number)}}, std::move(block));
}

RIAWebRequestLib::Handle ShoppingModel::putGoodsInCart(const TZShoppingCartProduct& goods, std::int32_t number,
                                                       CartChangeBlock block) {
  auto row = std::make_shared<TZShoppingCartProduct>(goods);
  return addGoodsToShoppingCarWithGoodsId(
      goods.productId, number,
      [row, number, mid = LoginModel::storedMemberId(), block = std::move(block)](bool success, const auto&) mutable {
        CartChange change{success, LoginModel::isStoredMember(mid), false};
        if (change.accepted()) {
          TZShoppingCartProduct::getShoppingCartInfo(row->productId, [&row](auto existing) {
            if (existing) row = std::move(existing);
          });
          row->number = std::to_string(number);
          if (row->productTitle.empty()) row->productTitle = row->productName;
          TZShoppingCartProduct::saveCartProductInArray({row}, [&change](bool ok) { change.stored = ok; });
        }
        if (block) block(change);
      });
}

RIAWebRequestLib::Handle ShoppingModel::setCartQuantities(const fnd::Value& numbers, CartChangeBlock block) {
  return changeProductNumbersAtCart(
      numbers, [numbers, mid = LoginModel::storedMemberId(), block = std::move(block)](bool success, const auto&) {
        CartChange change{success, LoginModel::isStoredMember(mid), false};
        if (change.accepted() && numbers.is_object()) {
          change.stored = true;
          for (auto it = numbers.begin(); it != numbers.end(); ++it)
            TZShoppingCartProduct::updateinsertUpdateNumber(
                it.key(), fnd::textForm(it.value()), [&change](bool ok) { change.stored = change.stored && ok; });
        }
        if (block) block(change);
      });
}

RIAWebRequestLib::Handle ShoppingModel::changeProductNumbersAtCart(const fnd::Value& numbers, Block block) {
  std::string query = "?";
  if (numbers.is_object())
    for (auto it = numbers.begin(); it != numbers.end(); ++it) {
      const std::string& productId = it.key();
      if (!TextChecks::isIdDigits(productId)) return RIAWebRequestLib::notSent(std::move(block), false, nullptr);
      query.append(query.size() == 1 ? "productIds=" : "&productIds=").append(productId);
      query.append("&numbers=").append(UrlEncoder::encodeToPercentEscapeString(fnd::textForm(it.value())));
    }
  return sendCartRequest<BaseData>("cart/update.json", query, RequestMethodPut, replyHandedOn(std::move(block)));
}

RIAWebRequestLib::Handle ShoppingModel::getShoppingCartList(ListBlock block) {
  return sendCartRequest<ShoppingCartData>(
      "cart/list.json", "", RequestMethodGet, [block = std::move(block)](std::shared_ptr<ShoppingCartData> reply) {
        if (reply->responseStatusCode != ResponseStatusSuccess) {
          if (block) block(false, std::nullopt);
          return;
        }
        // The local rows first, so that the caller finds every served line in them. An empty
        // server cart empties the local one too: rows an order took away elsewhere stay counted
        // by the badge otherwise.
        if (!reply->data.empty()) {
          TZShoppingCartProduct::saveCartProductInArray(reply->data, [](bool) {});
        } else {
          TZShoppingCartProduct::getAllShoppingCartInfo([](std::optional<TZShoppingCartProduct::Rows> rows) {
            if (!rows) return;
            std::vector<std::string> ids;
            for (const auto& row : *rows) ids.push_back(row->productId);
            TZShoppingCartProduct::removeProductIDArray(ids, [](bool) {});
          });
        }
        if (block) block(true, reply->data);
      });
}

RIAWebRequestLib::Handle ShoppingModel::deleteProductAtShoppingCart(const std::vector<std::string>& productIds,
                                                                    Block block) {
  const auto query = productIdQuery(productIds);
  if (!query) return RIAWebRequestLib::notSent(std::move(block), false, nullptr);
  return sendCartRequest<BaseData>("cart/delete.json", *query, RequestMethodDelete, replyHandedOn(std::move(block)));
}

RIAWebRequestLib::Handle ShoppingModel::onsaleProduct(const std::vector<std::string>& productIds, OnsaleBlock block) {
  const auto query = productIdQuery(productIds);
  if (!query) return RIAWebRequestLib::notSent(std::move(block), false, std::nullopt);
  return sendCartRequest<BaseData>("cart/onsale.json", *query, RequestMethodPost,
                                   [block = std::move(block)](std::shared_ptr<BaseData> reply) {
                                     if (!block) return;
                                     if (reply->responseStatusCode == ResponseStatusSuccess) block(true, reply->data());
                                     else block(false, std::nullopt);
                                   },
                                   false);  // a POST that only reads: a quit does not wait for it
}

}  // namespace mall

// The order page's totals, the submit button's state, the checks before a submission, the
// submission and what follows it.

#include "cart/OrderAmountText.h"
#include "core/NotificationNames.h"
#include "kit/Router.h"
#include "kit/routes/OrderPayRoute.h"
#include "kit/routes/OrderSubmitSucceedRoute.h"
#include "checkout/ShoppingOrderCtr.h"
#include "ordermodel/ShoppingOrderModel.h"
#include "foundation/lifetime.h"
#include "foundation/text.h"
#include "kit/Tools.h"
#include "network/LoginModel.h"
#include "network/ServerEnvironment.h"
#include "region/AddressModel.h"
#include "services/customer_service_chat.h"
#include "services/progress_hud.h"
#include "ui/application.h"
#include "ui/navigation.h"
#include "ui/scene.h"

namespace mall {

namespace {
// The order's page on the store's site, for the chat component's order card.
std::string orderPageUrl(const std::string& orderSn) {
  std::string base = ServerEnvironment::ProductPageBaseUrl();
  const std::string itemPath = "/mobile/item/";
  if (fnd::hasSuffix(base, itemPath)) base.resize(base.size() - itemPath.size());
  return base + "/APPOrderPage/" + orderSn;
}

// The store's refusal of an order whose address (the one the page shows) is no longer the
// member's default address: it was changed on another device since the page loaded.
constexpr const char* kAddressChangedCode = "1206";

// An order on its way to the store, from whichever order page sent it: the goods of a cart go out
// once at a time, so that an order page opened again before the answer cannot order them twice.
struct OrderWithStore {
  bool sent = false;
};
}  // namespace

void ShoppingOrderCtr::showAmountsRow() {
  if (!goodsAndCouponCell) return;
  const bool deposit = draft_.isDepositOrder();
  goodsAndCouponCell->couponStr->setHidden(deposit);
  goodsAndCouponCell->couponMoneyLabel->setHidden(deposit);
  if (!orderData_) return;
  if (deposit) {
    const auto& lines = draft_.goods.lines;
    if (!lines.empty() && lines.front()) goodsAndCouponCell->setGoodsMoney(lines.front()->price);
    return;
  }
  const OrderDraft::Totals totals = draft_.totals();
  goodsAndCouponCell->setGoodsMoney(totals.goods.twoDecimals());
  goodsAndCouponCell->setCouponMoney(totals.discounts.twoDecimals());
}

std::string ShoppingOrderCtr::updatePayTotal() {
  if (!orderData_) return {};
  if (draft_.firstOrderReduction() > fnd::Money())
    orderPreView->showUnderTable(*tableView, viewH, draft_.amounts.orderPromotionAmount);
  tableView->reloadData();
  showAmountsRow();
  const fnd::Money due = draft_.amountDue();
  // The footer reads the amount back: it gets the plain text, not the device's grouping.
  if (draft_.isDepositOrder()) orderFooterView->updatepayMentMoney(due.twoDecimals());
  else orderFooterView->updateCash(due.twoDecimals());
  return groupedAmount(due);
}

void ShoppingOrderCtr::refreshUI() {
  updatePayTotal();
  orderFooterView->setSubmitEnabled(orderData_ && draft_.submitEnabled());
}

void ShoppingOrderCtr::submitOrder() {
  if (!orderData_) return;
  // A page opened for a member who has logged out since shows that member's address, coupons and
  // gift cards; the order would go for whoever is logged in now.
  if (!LoginModel::isStoredMember(member_)) {
    Tools::alertWithMessage("登录账号已变更，请重新下单");
    if (auto* navigation = navigationController()) navigation->popViewControllerAnimated(true);
    return;
  }
  // The store sends the order to the member's default address, and refuses it when that is not
  // the address the page shows. While an address change made here is with the store, or the page
  // loads again after one, the two may differ: the order waits for the page.
  if (loading_ || AddressModel::changesOut()) return Tools::alertWithMessage("收货地址更新中，请稍候");
  const std::string remark = tf_beizhu ? tf_beizhu->text() : std::string();
  const std::string code = paymentTypeData ? paymentTypeData->paymentCode : std::string();
  if (auto toast = draft_.failedCheck(remark, code)) return Tools::alertWithMessage(*toast);
  submitAction();
}

void ShoppingOrderCtr::submitAction() {
  auto& pending = fnd::processState<OrderWithStore>();
  if (pending.sent) return Tools::alertWithMessage("订单提交中，请稍候");
  sdk::ProgressHUD::hideAllHUDsForView(*view(), false);
  sdk::ProgressHUD::showHUDAddedTo(*view(), true);
  // The order goes on when the page is left before the store answers: the ordered goods still
  // leave the local cart and the cart page (and the badge) hear of it, and a toast says the order
  // was placed; only the page's own hand-over ends with it. A refusal's message is the request
  // path's toast, wherever the person is; a submission that got no answer (a time-out, a dropped
  // connection, no store) is told here with the network error's text. Sent again unchanged, it
  // carries the same token, and a store that placed it answers with that order.
  std::weak_ptr<ShoppingOrderCtr> weak = self<ShoppingOrderCtr>();
  const std::string goods = draft_.goods.productIds;
  std::optional<std::string> paymentCode, remark;
  if (paymentTypeData) paymentCode = paymentTypeData->paymentCode;
  if (tf_beizhu) remark = tf_beizhu->text();
  pending.sent = true;
  ShoppingOrderModel::submitOrderWithPaymentPar(
      draft_.submission(paymentCode, remark, ui::Application::shared().advertisingIdentifier),
      [weak, goods](bool ok, std::shared_ptr<BaseData> reply, std::optional<std::string>) {
        fnd::processState<OrderWithStore>().sent = false;
        auto p = weak.lock();
        if (p) sdk::ProgressHUD::hideAllHUDsForView(*p->view(), true);
        if (!ok || !reply) {
          ShoppingOrderModel::tellUnanswered(reply);
          // The request path showed the store's word; the page loads again to show the address the
          // order would go to now, as after an address change made here.
          if (p && reply && reply->errorCode == kAddressChangedCode) p->requestInitData();
          return;
        }
        if (!p || !p->isVisible()) Tools::alertWithMessage("订单提交成功");
        if (!goods.empty() && goods != "<null>")
          TZShoppingCartProduct::removeProductIDArray(fnd::componentsSeparatedBy(goods, ","), [](bool) {
            fnd::NotificationCenter::defaultCenter().post(kSubmitGoodsSucceed);
          });
        const fnd::Value data = reply->returnDic().is_object() ? reply->returnDic().value("data", fnd::Value())
                                                                : fnd::Value();
        const std::string orderSn = fnd::textForm(data, "orderSn");
        sdk::CustomerServiceChat::goodsDetail("创建订单", "", orderSn, fnd::textForm(data, "orderAmount"), "1",
                                              orderPageUrl(orderSn));
        if (!p) return;
        // The order is placed: the card's passwords are not kept beyond it.
        p->draft_.giftCard.forgetPasswords();
        p->handOver(data);
      });
}

void ShoppingOrderCtr::handOver(const fnd::Value& data) {
  auto* navigation = navigationController();
  if (!navigation) return;
  const bool cod = fnd::textForm(data, "paymentCode") == "cod";
  const bool toPay = data.is_object() && orderAmountOf(data.value("orderAmount", fnd::Value())) > fnd::Money();
  if (!cod && toPay) {
    // The methods as the shopper last marked them on the payment-method list.
    if (paymentRows_)
      for (const auto& method : orderData_->paymentList)
        for (const auto& row : *paymentRows_)
          if (method && row && row->paymentCode == method->paymentCode) method->isDefault = row->isDefault;
    OrderPayRoute route{data, orderData_->paymentList,
                        isGoodsDetails ? OrderPayRoute::BackToProduct : OrderPayRoute::BackToCart};
    if (auto pay = Router::make(route)) {
      navigation->pushViewController(pay, true);
      return;
    }
  }
  if (auto succeed = Router::make(OrderSubmitSucceedRoute{data})) navigation->pushViewController(succeed, true);
}

}  // namespace mall

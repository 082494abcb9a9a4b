// The order page's totals, the submit button's state, the checks before a submission, the
// submission and what follows it.
#include <algorithm>

#include "cart/OrderAmountText.h"
#include "core/NotificationNames.h"
#include "kit/Router.h"
#include "kit/routes/OrderPayRoute.h"
#include "kit/routes/OrderSubmitSucceedRoute.h"
#include "checkout/ShoppingOrderCtr.h"
#include "checkout/ShoppingOrderModel.h"
#include "foundation/text.h"
#include "kit/Tools.h"
#include "network/ServerEnvironment.h"
#include "services/customer_service_chat.h"
#include "services/progress_hud.h"
#include "ui/application.h"
#include "ui/navigation.h"
#include "ui/scene.h"

namespace mall {

namespace {
bool isCashOnDelivery(const std::string& code) { return code == "COD" || code == "cod"; }

// The order's page on the store's site, for the chat component's order card.
std::string orderPageUrl(const std::string& orderSn) {
  std::string base = ServerEnvironment::ProductPageBaseUrl();
  const std::string itemPath = "/mobile/item/";
  if (fnd::hasSuffix(base, itemPath)) base.resize(base.size() - itemPath.size());
  return base + "/APPOrderPage/" + orderSn;
}
}  // namespace

// The amount due (may be negative) of an ordinary order, and its parts: the goods amount and
// the sum of every discount.
fnd::Money ShoppingOrderCtr::amountDue(fnd::Money* goodsAmount, fnd::Money* discounts) const {
  fnd::Money goods;
  for (const auto& line : goodsArray)
    if (line) goods += orderAmountOf(line->price) * fnd::longLongValue(std::string_view(line->number));
  fnd::Money off;
  if (orderData) {
    const fnd::Money promotion = orderAmountOf(orderData->orderPromotionAmount);
    if (promotion > fnd::Money()) off += promotion;
    off += orderAmountOf(orderData->underOrderAmount);
    off += orderAmountOf(orderData->orderReductionAmount);
  }
  off += couponValue;
  off += orderAmountOf(employCardAmount.value_or(""));
  off += orderAmountOf(TMarCouponValue.value_or(""));
  if (goodsAmount) *goodsAmount = goods;
  if (discounts) *discounts = off;
  return goods - off;
}

std::string ShoppingOrderCtr::updatePayTotal() {
  if (!orderData) return {};
  if (orderAmountOf(orderData->orderPromotionAmount) > fnd::Money())
    orderPreView->showUnderTable(*tableView, viewH, orderData->orderPromotionAmount);
  tableView->reloadData();
  if (!isDepositOrder()) {
    fnd::Money goods, discounts;
    const fnd::Money due = std::max(amountDue(&goods, &discounts), fnd::Money());
    if (goodsAndCouponCell) {
      goodsAndCouponCell->couponStr->setHidden(false);
      goodsAndCouponCell->couponMoneyLabel->setHidden(false);
      goodsAndCouponCell->setGoodsMoney(goods.twoDecimals());
      goodsAndCouponCell->setCouponMoney(discounts.twoDecimals());
    }
    // The footer reads the amount back: it gets the plain text, not the device's grouping.
    orderFooterView->updateCash(due.twoDecimals());
    return groupedAmount(due);
  }
  if (goodsAndCouponCell) {
    if (!goodsArray.empty() && goodsArray.front()) goodsAndCouponCell->setGoodsMoney(goodsArray.front()->price);
    goodsAndCouponCell->couponStr->setHidden(true);
    goodsAndCouponCell->couponMoneyLabel->setHidden(true);
  }
  const fnd::Money deposit = orderAmountOf(orderData->advance);
  orderFooterView->updatepayMentMoney(deposit.twoDecimals());
  return groupedAmount(deposit);
}

bool ShoppingOrderCtr::submitEnabled() const {
  if (!orderData) return false;
  bool ok = defaultAddress != nullptr;
  if (isBook == 1) {
    ok = true;
  } else {
    const bool allInStock = !goodsArray.empty() && std::all_of(goodsArray.begin(), goodsArray.end(), [](const auto& g) {
      return g && g->stockStatus == "0";
    });
    ok = ok && allInStock;
  }
  if (orderData->timeIsShow && (!sendTimeArray.is_array() || sendTimeArray.empty())) ok = false;
  return ok;
}

void ShoppingOrderCtr::refreshUI() {
  updatePayTotal();
  orderFooterView->setSubmitEnabled(submitEnabled());
}

void ShoppingOrderCtr::submitOrder() {
  if (!orderData) return;
  if (tf_fapiao && fnd::utf16Length(*tf_fapiao) > 50) return Tools::alertWithMessage("发票抬头最多为50字符");
  if (tf_beizhu && fnd::utf16Length(tf_beizhu->text()) >= 16) return Tools::alertWithMessage("备注最多为15字符");
  if (paymentTypeData && isCashOnDelivery(paymentTypeData->paymentCode)) {
    const auto counts = fnd::componentsSeparatedBy(getAllCounts(), ",");
    const auto goods = fnd::componentsSeparatedBy(getAllGoods(), ",");
    for (std::size_t i = 0; i < counts.size(); ++i) {
      if (fnd::intValue(std::string_view(counts[i])) <= 2) continue;
      const std::string productId = i < goods.size() ? goods[i] : std::string();
      std::string name;
      for (const auto& line : goodsArray)
        if (line && line->productId == productId) {
          name = line->productName;
          break;
        }
      return Tools::alertWithMessage("您选择了货到付款方式，" + name + "商品不能多于2件");
    }
  }
  submitAction();
}

fnd::Value ShoppingOrderCtr::submitParameters() const {
  fnd::Value par = fnd::Value::object();
  if (paymentTypeData) par["paymentCode"] = paymentTypeData->paymentCode;
  if (sendTime) {
    const auto parts = fnd::componentsSeparatedBy(*sendTime, ",");
    par["shippingDate"] = parts[0];
    if (parts.size() > 1) par["shippingTime"] = parts[1];
  }
  if (tf_fapiao) par["invoiceTitle"] = *tf_fapiao;
  par["invoiceType"] = tf_fapiaoType;
  if (tf_beizhu) par["remark"] = tf_beizhu->text();
  par["productIds"] = getAllGoods();
  par["numbers"] = getAllCounts();
  if (isBook == 1) par["isBook"] = std::to_string(isBook);
  if (TMarCouponCode && TMarCouponValue) par["couponCode"] = *TMarCouponCode;
  const bool ordinary = !isDepositOrder();
  if (ordinary && selectedcouponSn) par["couponSn"] = *selectedcouponSn;
  const bool cardUsed = (cardPassword && !cardPassword->empty()) || (payPwd && !payPwd->empty());
  if (ordinary && cardUsed) {
    if (cardPassword) par["giftCardPassword"] = *cardPassword;
    if (payPwd) par["payPwd"] = *payPwd;
  }
  par["deviceId"] = ui::Application::shared().advertisingIdentifier;
  if (orderData && !orderData->orderPromotionAmount.empty())
    par["orderPromotionAmount"] = orderData->orderPromotionAmount;
  return par;
}

void ShoppingOrderCtr::submitAction() {
  sdk::ProgressHUD::hideAllHUDsForView(*view(), false);
  sdk::ProgressHUD::showHUDAddedTo(*view(), true);
  // The order goes on when the page is left before the store answers: the ordered goods still
  // leave the local cart and the cart page (and the badge) hear of it; only the page's own
  // hand-over ends with it.
  std::weak_ptr<ShoppingOrderCtr> weak = self<ShoppingOrderCtr>();
  const std::string goods = getAllGoods();
  ShoppingOrderModel::submitOrderWithPaymentPar(
      submitParameters(), [weak, goods](bool ok, std::shared_ptr<BaseData> reply, std::optional<std::string>) {
        auto p = weak.lock();
        if (p) sdk::ProgressHUD::hideAllHUDsForView(*p->view(), true);
        if (!ok || !reply) return;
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
        p->clearCardSecrets();
        p->handOver(data);
      });
}

void ShoppingOrderCtr::clearCardSecrets() {
  cardPassword.reset();
  payPwd.reset();
}

void ShoppingOrderCtr::handOver(const fnd::Value& data) {
  auto* navigation = navigationController();
  if (!navigation) return;
  const bool cod = fnd::textForm(data, "paymentCode") == "cod";
  const bool toPay = data.is_object() && orderAmountOf(data.value("orderAmount", fnd::Value())) > fnd::Money();
  if (!cod && toPay) {
    // The methods as the shopper last marked them on the payment-method list.
    if (paymentRows)
      for (const auto& method : orderData->paymentList)
        for (const auto& row : *paymentRows)
          if (method && row && row->paymentCode == method->paymentCode) method->isDefault = row->isDefault;
    OrderPayRoute route{data, orderData->paymentList,
                        isGoodsDetails ? OrderPayRoute::BackToProduct : OrderPayRoute::BackToCart};
    if (auto pay = Router::make(route)) {
      navigation->pushViewController(pay, true);
      return;
    }
  }
  if (auto succeed = Router::make(OrderSubmitSucceedRoute{data})) navigation->pushViewController(succeed, true);
}

}  // namespace mall

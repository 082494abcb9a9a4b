// The checkout's reply records as the store's replies fill them.
#include <gtest/gtest.h>

#include "ordermodel/ShoppingOrderData.h"
#include "core/JsonModel.h"

namespace {

// Feeds dictionaries shaped like store replies into the checkout records and checks the fields
// that come out. ShoppingOrderData and PaymentInfoData read the whole reply, status included,
// through setResponseModelFromDic, while HbStagingData is built from the inner dictionary by
// initWithDictionary, which reports through an error. The checks centre on mixed input: numbers
// served as text or the reverse, nulls, lists left out and refusals.
TEST(CheckoutReplies, ThePageInformationTakesItsListsAsRecordsAndKeepsTheRestAsServed) {
  // Kept in a variable so that the same value is served and compared, which shows the list passes
  // through unchanged.
  const fnd::Value shippingDate = {"2026-12-16", "2026-12-17"};
  mall::ShoppingOrderData reply;
  reply.setResponseModelFromDic(
      {{"success", "1"},
       {"data",
        {{"addressList", {{{"id", 11}, {"consignee", "张三"}, {"isDefault", "1"}}}},
         {"paymentList",
          {{{"paymentCode", "alipaymobile"}, {"paymentName", "支付宝"}, {"isDefault", "1"}},
           {{"paymentCode", "wxpay"}, {"paymentName", "微信支付"}, {"paymentDescription", nullptr}, {"isDefault", "1"}},
           {{"paymentCode", "cod"}, {"paymentName", "货到付款"}, {"isDefault", "0"}}}},
         {"shippingDate", shippingDate},
         {"shippingTime", {"09:00-12:00"}},
         {"timeIsShow", true},
         {"invoiceTitle", nullptr},
         {"invoiceContent", "<null>"},
         {"isSupportCOD", "1"},
         {"orderPromotionAmount", 20},
         {"productList", {{{"productId", 1001}, {"number", "2"}, {"price", "375.99"}, {"stockStatus", "3"}}}},
         {"advance", 0},
         {"couponsMap", {{"available", nullptr}, {"unavailable", fnd::Value::array()}}},
         {"giftcardMap", {{"totalNum", nullptr}}},
         {"underOrderAmount", "10"},
         {"notAField", "x"}}}});
  EXPECT_EQ(reply.responseStatusCode, mall::ResponseStatusSuccess);
  ASSERT_EQ(reply.addressList.size(), 1u);
  // Served as the number 11 and expected as text, like orderPromotionAmount, where 20 becomes
  // "20".
  EXPECT_EQ(reply.addressList[0]->id, "11");
  EXPECT_TRUE(reply.addressList[0]->isDefaultAddress());
  ASSERT_EQ(reply.paymentList.size(), 3u);
  EXPECT_EQ(reply.paymentList[1]->paymentCode, "wxpay");
  // A null description becomes an empty string. The entry itself stays in the list, and so does
  // its isDefault "1", although the entry before it is marked default too.
  EXPECT_EQ(reply.paymentList[1]->paymentDescription, "");
  EXPECT_EQ(reply.paymentList[1]->isDefault, "1");
  ASSERT_EQ(reply.productList.size(), 1u);
  EXPECT_EQ(reply.productList[0]->productId, "1001");
  EXPECT_EQ(reply.productList[0]->price, "375.99");
  EXPECT_EQ(reply.productList[0]->stockStatus, "3");
  EXPECT_EQ(reply.shippingDate, shippingDate);
  EXPECT_TRUE(reply.timeIsShow);
  EXPECT_EQ(reply.invoiceTitle, "");
  // The text "<null>" counts as no value, just like a real null in invoiceTitle.
  EXPECT_EQ(reply.invoiceContent, "");
  EXPECT_EQ(reply.orderPromotionAmount, "20");
  // A zero must stay "0" and not turn into the empty string that stands for a missing value.
  EXPECT_EQ(reply.advance, "0");
  // Maps are kept as served, so a null inside one stays null, unlike a null for a text field.
  EXPECT_TRUE(reply.couponsMap["available"].is_null());
  EXPECT_TRUE(reply.giftcardMap["totalNum"].is_null());
  EXPECT_EQ(reply.underOrderAmount, "10");
}

TEST(CheckoutReplies, AReplyWithoutListsOrWithoutSuccessFillsNothing) {
  mall::ShoppingOrderData sparse;
  sparse.setResponseModelFromDic({{"success", "1"}, {"data", {{"invoiceTitle", "塔沃"}}}});
  EXPECT_TRUE(sparse.productList.empty());
  EXPECT_TRUE(sparse.paymentList.empty());
  EXPECT_EQ(sparse.invoiceTitle, "塔沃");

  mall::PaymentInfoData info;
  info.setResponseModelFromDic({{"success", "1"}, {"data", {{"orderInfo", R"(out_trade_no="TM1"&sign="s")"}}}});
  // Compared whole, quotes and ampersand included, because this string goes on to the payment app
  // and must not be altered.
  EXPECT_EQ(info.orderInfo, R"(out_trade_no="TM1"&sign="s")");
  mall::PaymentInfoData refused;
  // A refusal carries null data, so the record has to keep its empty orderInfo without failing.
  refused.setResponseModelFromDic({{"success", "0"}, {"message", "订单已支付"}, {"data", nullptr}});
  EXPECT_NE(refused.responseStatusCode, mall::ResponseStatusSuccess);
  EXPECT_EQ(refused.orderInfo, "");
}

TEST(CheckoutReplies, TheInstalmentOfferMapsItsOptions) {
  fnd::Error error;
  auto offer = mall::initWithDictionary<mall::HbStagingData>(
      {{"orderSn", "TM1"},
       {"isFree", "1"},
       {"freeInfo", "3期"},
       {"payList",
        {{{"number", 3}, {"prinAndFee", "2019.50"}, {"eachPrin", 673.17}, {"eachFee", "6.67"}, {"isFree", 1}},
         {{"number", "6"}, {"prinAndFee", 2039.5}, {"isFree", 0}}}}},
      &error);
  ASSERT_TRUE(offer) << error.localizedDescription;
  EXPECT_EQ(offer->orderSn, "TM1");
  EXPECT_EQ(offer->freeInfo, "3期");
  ASSERT_EQ(offer->payList.size(), 2u);
  // The first option serves its number as 3 and the second as "6"; both must end up as integers.
  EXPECT_EQ(offer->payList[0]->number, 3);
  EXPECT_DOUBLE_EQ(offer->payList[0]->prinAndFee, 2019.5);
  EXPECT_DOUBLE_EQ(offer->payList[0]->eachFee, 6.67);
  EXPECT_EQ(offer->payList[0]->isFree, 1);
  EXPECT_EQ(offer->payList[1]->number, 6);
  // No reply key sets this mark, so an option starts unselected.
  EXPECT_FALSE(offer->payList[1]->selecter);
}

}  // namespace

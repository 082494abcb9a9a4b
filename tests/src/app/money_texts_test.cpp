// Every money text of the app in several device locales: the store writes amounts with a "."
// before the fraction whatever the device's locale, so each amount is read that way and only
// written in the device's style where its screen groups digits; and each text carries the yen
// sign its screen writes (the full-width "￥" U+FFE5 or the half-width "¥" U+00A5).
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "aftersale/AftersaleBars.h"
#include "cart/CartAmounts.h"
#include "pay/HBStagingController.h"
#include "checkout/OrderAmountCells.h"
#include "checkout/OrderDiscountCells.h"
#include "checkout/OrderFooterView.h"
#include "pay/OrderPayNewViewController.h"
#include "pay/OrderSubmitSucceedCtr.h"
#include "cart/ShoppingCartCell.h"
#include "checkout/ShoppingOrderCells.h"
#include "checkout/ShoppingOrderCtr.h"
#include "cart/TZShoppingCartProduct.h"
#include "client_support/session_fixture.h"
#include "foundation/dates.h"
#include "giftcard/GiftCardDetailsController.h"
#include "home/HomeModels.h"
#include "home/OtherGoodsCell.h"
#include "home/RecommendGoodsCell.h"
#include "kit/GlobalUtil.h"
#include "kit/Router.h"
#include "kit/ScreenRegistry.h"
#include "kit/routes/ShoppingOrderRoute.h"
#include "order/OrderDetailCells.h"
#include "order/OrderListViews.h"
#include "product/GDS_BaseInfoView.h"
#include "search/ProductListTableViewCell.h"
#include "ui/navigation.h"

using namespace mall;

namespace money_texts_test {

// Builds each amount text through the cell, view or helper that shows it and compares it with a
// literal, once per locale. The first test walks a table whose entries build their text on demand;
// the second loads whole pages against the test store and reads their labels. Both loops set the
// device locale first and build afterwards, so a text made earlier would carry the wrong style.
// The index of a locale in this array also picks the expected text, so the order here, in Shown
// and in the submitted array must agree.
constexpr std::array<const char*, 4> kLocales = {"zh_CN", "en_US", "de_DE", "fr_FR"};

// A text the same in every locale, or one per locale in the order of kLocales.
struct Shown {
  // Left implicit so that a table entry can give a bare string literal; the one text is copied
  // into all four slots, which states that the locale must not change it.
  Shown(const char* all) : perLocale{all, all, all, all} {}  // NOLINT: a table entry
  Shown(const char* zh, const char* en, const char* de, const char* fr) : perLocale{zh, en, de, fr} {}
  std::array<std::string, 4> perLocale;
};

// The text is a function, not a string, because it has to be built again under each locale. A
// string would be fixed while the table is filled, before the first locale is set.
struct MoneyText {
  const char* where;
  std::function<std::string()> shown;
  Shown expected;
};

template <class Cell>
std::shared_ptr<Cell> cell(const char* identifier) {
  return ui::make<Cell>(ui::TableViewCellStyle::Default, identifier);
}

class MoneyTextsTest : public SessionTest {
 protected:
  // The locale is set through a free function and not held by the fixture, so without this the
  // last one of a loop, fr_FR, would stay in force for the tests that follow.
  void TearDown() override {
    fnd::setDeviceLocale("");
    SessionTest::TearDown();
  }
};

TEST_F(MoneyTextsTest, EveryAmountIsReadExactlyAndShownWithItsSignInEveryLocale) {
  const std::vector<MoneyText> texts = {
      // Home and channel pages.
      {"channel goods item",
       [] {
         // "2999.50" loses its trailing zero and gains grouping: 2,999.5 in Chinese and English,
         // 2.999,5 in German. French groups with U+202F, a narrow no-break space, so an ordinary
         // space in the expected text would not match.
         auto item = ui::make<OtherGoodSCellItem>(ui::Rect(0, 0, 187.5, 271), true);
         item->updateGoodsCellItemWithInfo(GoodsInfo::withDictionary({{"productId", 1}, {"price", "2999.50"}}));
         return item->lab_price->text();
       },
       {"￥2,999.5", "￥2,999.5", "￥2.999,5", "￥2\u202f999,5"}},
      {"recommended strip (whole yuan)",
       [] {
         auto strip = cell<RecommendGoodsCell>("mallHomeCell");
         // The group opens with an empty entry for the head picture, so it holds four entries for
         // three goods, and the first subview of the collection is already a goods item with a
         // price label.
         ProductGroup group{std::make_shared<ProductIndexList>()};  // the head picture, then the goods
         for (int i = 0; i < 3; ++i) {
           auto goods = std::make_shared<ProductIndexList>();
           goods->productId = std::to_string(5 + i);
           // The fraction is cut, not rounded: 12999.90 shows as 12,999, where rounding would give
           // 13,000.
           goods->price = "12999.90";
           group.push_back(goods);
         }
         strip->updateCellWithGoodsArray(group);
         return std::dynamic_pointer_cast<RecommendGoodsCellItem>(strip->goodsCollectionView->subviews().at(0))
             ->lab_price->text();
       },
       {"￥12,999", "￥12,999", "￥12.999", "￥12\u202f999"}},
      {"home list cell (as sent)",
       [] {
         auto item = ui::make<HomeListCollectionViewCell>();
         // The text is passed through unchanged: no second decimal, no grouping, and the same
         // point in German and French.
         item->configData(*YXListModel::withDictionary({{"price", "1999.5"}}));
         return item->priceLabel->text();
       },
       "价格:￥1999.5"},
      // Product page, product list and favourites.
      {"product page price",
       [] { return goodsPriceText("12999.00"); },
       {"￥12,999", "￥12,999", "￥12.999", "￥12\u202f999"}},
      {"product list row",
       [] {
         auto row = cell<ProductListTableViewCell>("row");
         row->configWithData(initWithDictionary<ProductInfoModel>({{"productId", 1},
                                                                   {"price", 2999.5},
                                                                   {"productTypeId", 1},
                                                                   {"bookable", 0},
                                                                   {"sku", "S"},
                                                                   {"productTitle", "t"},
                                                                   {"defaultImageFileId", "d"}}),
                             1);
         return row->priceLabel->text();
       },
       "¥2999.50"},
      {"favourites row",
       [] {
         auto row = cell<ProductListTableViewCell>("row");
         CollectProductModel favourite;
         favourite.price = "1999";
         row->configWithData(favourite);
         return row->priceLabel->text();
       },
       "¥1999"},
      // Cart: grouped in threes with "," whatever the device locale (the cart's own amounts).
      {"cart row",
       [] {
         auto row = cell<ShoppingCartCell>("cart");
         TZShoppingCartProduct product;
         // The cart row keeps both decimals, so 1299.90 stays 1,299.90, and it has a space after
         // the sign. The cart total below drops an empty fraction instead: 259800 cents is 2598.00
         // and shows as 2,598.
         product.price = "1299.90";
         product.number = "1";
         row->updateCellSubObjectInfo(product);
         return row->priceLabel->text();
       },
       "¥ 1,299.90"},
      {"cart total", [] { return "总计：¥" + cartAmountText(fnd::Money::fromCents(259800)); }, "总计：¥2,598"},
      // Order confirmation rows.
      {"order goods price",
       [] {
         auto row = cell<ShoppingOrderCell_5>("orderCell_5");
         row->layoutViewWithContent(OrderRowGoods{"1", "2", "冰箱", "1299.50", "", "0"});
         return row->lab_price->text();
       },
       {"￥1,299.5", "￥1,299.5", "￥1.299,5", "￥1\u202f299,5"}},
      {"order goods subtotal",
       [] {
         auto row = cell<ShoppingOrderCell_5>("orderCell_5");
         // The subtotal is the price times the quantity of 2: 1299.50 * 2 = 2599.00, shown without
         // its empty fraction and, unlike the price label of the same row, without a yen sign.
         row->layoutViewWithContent(OrderRowGoods{"1", "2", "冰箱", "1299.50", "", "0"});
         return row->lab_total->text();
       },
       {"小计:2,599", "小计:2,599", "小计:2.599", "小计:2\u202f599"}},
      {"order reduction row",
       [] {
         auto row = cell<ShoppingOrderCell_8>("orderCell_8");
         // The caller gives the bare amount; the row adds the minus and pads to two decimals, so
         // "30" becomes -￥30.00. Passing an amount that already has a sign is not covered here.
         row->setUnderOrderMoney("30");
         return row->underOrderLabel->text();
       },
       "-￥30.00"},
      {"coupon row",
       [] {
         auto row = cell<ShoppingOrderCell_10>("orderCell_10");
         // The coupon row takes a fnd::Value where its neighbours take a string, and it writes the
         // half-width sign, while the reduction and T码 rows write the full-width one.
         row->updateCellWithCouponData(fnd::Value("15.5"));
         return row->couponMoney->text();
       },
       "-¥15.50"},
      {"gift-card row",
       [] {
         auto row = cell<ShoppingOrderCell_11>("orderCell_11");
         row->setGiftCardMoney("120.5");
         return row->giftCardLabel->text();
       },
       "¥120.50"},
      {"T码 row",
       [] {
         auto row = cell<ShoppingOrderCell_12>("orderCell_12");
         row->setTnumberMoney("20");
         return row->TnumberLabel->text();
       },
       "-￥20.00"},
      {"amounts row",
       [] {
         auto row = cell<ShoppingOrderCell_13>("orderCell_13");
         // Both amounts live in one row but only the coupon is written as a reduction; 29.3 is
         // padded to 29.30, and 2599.00 stays ungrouped.
         row->setGoodsMoney("2599.00");
         row->setCouponMoney("29.3");
         return row->goodsMoneyLabel->text() + " " + row->couponMoneyLabel->text();
       },
       "￥2599.00 -￥29.30"},
      {"first-order banner (as sent)",
       [] {
         auto banner = ui::make<OrderPreferentialView>(ui::Rect(0, 0, 375, 40), "");
         banner->updateCash("12.5");
         return banner->lab_cash->text();
       },
       "首单立减￥12.5"},
      {"deposit footer",
       [] {
         auto footer = ui::make<OrderFooterView>(ui::Rect(0, 0, 375, 44), OrderFooterView::CommitBlock{});
         // The footer is built with an empty commit block, which is enough because nothing here
         // presses its button.
         footer->updatepayMentMoney("500");
         return footer->paymentMoney->text();
       },
       "¥ 500.00"},
      // Payment.
      {"pay page", [] { return OrderPayNewViewController::amountText(fnd::Value("1999.5")); }, "应支付金额￥1999.50"},
      {"Huabei page", [] { return HBStagingController::amountDueText("3999"); }, "￥3999.00"},
      // Orders.
      {"order list", [] { return orderYuanText("1999"); }, "￥1999.00"},
      {"order detail goods",
       [] {
         auto row = cell<OrderDetailCell_goods>("goods");
         row->fill({{"price", "3400"}});
         return row->lab_price->text();
       },
       "￥3400.00"},
      {"order detail promotion",
       [] {
         auto row = cell<OrderDetailCell_thisCoupon>("promotion");
         // The promotion and discount rows are filled with a title, a positive amount and a flag,
         // and put the minus in front themselves. 1234.5 becomes 1234.50 with no grouping,
         // although it is over a thousand.
         row->fill("下单立减", "1234.5", false);
         return row->lab_content->text();
       },
       "-￥1234.50"},
      {"order detail discount",
       [] {
         auto row = cell<OrderDetailCell_Coupon>("discount");
         row->fill("礼品卡", "30", false);
         return row->lab_content->text();
       },
       "-￥30.00"},
      // After-sales, gift cards, the money toolbox.
      {"after-sales price", [] { return aftersalePriceText("1999"); }, "￥1999.00"},
      {"gift-card detail", [] { return giftCardYuanText("100"); }, "￥100.00"},
      {"money toolbox", [] { return GlobalUtil::getMoneyString(123450); }, "￥1234.50"},
  };
  for (std::size_t l = 0; l < kLocales.size(); ++l) {
    // The locale must be set before the inner loop, since each shown() call below creates its view
    // and formats its amount at that moment.
    fnd::setDeviceLocale(kLocales[l]);
    // EXPECT, not ASSERT, so one wrong text does not hide the others; the message names the entry
    // and the locale.
    for (const auto& t : texts) EXPECT_EQ(t.shown(), t.expected.perLocale[l]) << t.where << " in " << kLocales[l];
  }
}

// The pages that compute an amount and show it: the order page's footer (the amount due, read
// back by the footer) and the order-submitted page (the store's amount, grouped).
TEST_F(MoneyTextsTest, ThePagesShowTheirAmountsInEveryLocale) {
  openDatabase();
  storeMember("member-token");
  const fnd::Value line = {{"productId", "1001"}, {"number", "1"},  {"productName", "冰箱"},
                           {"price", "2569.70"},  {"imageUrl", ""}, {"stockStatus", "0"}};
  // The reply is set once, ahead of the loop, and serves the order page of each pass. Advance,
  // promotion, coupons and gift cards are all zero or empty, so the amount due is just the one
  // line: 2569.70 * 1.
  store.reply("GET", "/api/app/100/order/pageInfo.json",
              fnd::Value{{"success", 1},
                         {"data",
                          {{"addressList", fnd::Value::array()},
                           {"paymentList", {{{"paymentCode", "alipaymobile"}, {"paymentName", "支付宝"}}}},
                           {"productList", {line}},
                           {"advance", "0"},
                           {"orderPromotionAmount", "0"},
                           {"couponsMap", {{"available", fnd::Value::array()}}},
                           {"giftcardMap", {{"totalNum", "0"}}}}}}
                  .dump());
  const std::array<const char*, 4> submitted = {"应付金额:￥12,345.5", "应付金额:￥12,345.5", "应付金额:￥12.345,5",
                                                "应付金额:￥12\u202f345,5"};
  // A plain controller goes in first, so the pop at the end of each pass has a root to return to.
  ui_.push<ui::ViewController>();
  for (std::size_t l = 0; l < kLocales.size(); ++l) {
    SCOPED_TRACE(kLocales[l]);
    fnd::setDeviceLocale(kLocales[l]);
    auto row = std::make_shared<TZShoppingCartProduct>();
    row->id = row->productId = "1001";
    row->number = "1";
    auto page = std::dynamic_pointer_cast<ShoppingOrderCtr>(Router::make(ShoppingOrderRoute{.goodsInfoArray = {row}}));
    ui_.pushController(page);
    // The page loads its order from the store after it is pushed; the footer can only be read once
    // the data has arrived. ASSERT stops here because the checks below depend on it.
    ASSERT_TRUE(waitFor([&] { return page->orderData() != nullptr; }));
    ui_.settle();
    // One literal for all locales: the footer writes the amount with a point and without grouping,
    // so reading it back gives the same number in German, where a comma would mark the fraction.
    EXPECT_EQ(page->orderFooterView->realPayMoney->text(), "￥2569.70");

    auto done = ui::make<OrderSubmitSucceedCtr>();
    // The order is handed over before the page is pushed, because its label is read straight after
    // the push with no wait in between. 12345.50 loses its trailing zero and is grouped in the
    // locale's style.
    done->succeedPar = {{"orderSn", "123"}, {"orderAmount", "12345.50"}, {"paymentCode", "cod"}};
    ui_.pushController(done);
    EXPECT_EQ(done->successView->lab_orderCash->text(), submitted[l]);
    // Both pages are dropped before the next pass, so no label formatted under the previous locale
    // stays on the stack. Without animation the pop needs no wait of its own beyond settle().
    ui_.navigation()->popToRootViewControllerAnimated(false);
    ui_.settle();
  }
}

}  // namespace money_texts_test

// The order draft as a value: its defaults from the page information, the shopper's choices,
// and the money rules (totals, deposit orders, when the gift-card and T码 pages open, the submit
// button, the checks and the submission's form), in exact cents, without any screen.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "checkout/OrderDraft.h"
#include "coupon/CouponModel.h"

using namespace mall;

namespace order_draft_test {

// Builds one goods line with number and price as texts, the form the money rules parse, so a case
// can also pass a text that is no amount. The default stock status "0" is the one the submit rule
// accepts; "3" and "-1" stand for lines that hold an ordinary order back.
std::shared_ptr<OrderGoodsData> line(const std::string& id, const std::string& number, const std::string& price,
                                     const std::string& stock = "0") {
  auto goods = std::make_shared<OrderGoodsData>();
  goods->productId = id;
  goods->number = number;
  goods->price = price;
  goods->productName = "商品" + id;
  goods->stockStatus = stock;
  return goods;
}

std::shared_ptr<AddressSingleData> address(const std::string& id, const std::string& isDefault) {
  auto a = std::make_shared<AddressSingleData>();
  a->id = id;
  a->isDefault = isDefault;
  // The region is derived from the id, so address "11" lies in region "1811" and no two ids share
  // a region.
  a->regionId = "18" + id;
  return a;
}

// Page information of an ordinary order: 19.90 × 2 and 1000 × 1, two coupons, delivery times.
ShoppingOrderData pageInfo() {
  // Each call makes new goods and address objects. That matters because the lists hold shared
  // pointers: a test may change an entry in place, as the stock cases do, without altering the
  // data of another case.
  ShoppingOrderData data;
  data.addressList = {address("11", "0"), address("12", "1")};
  // The 5 is no text and sits between the two days on purpose: loading has to drop it and keep two
  // days, not fail or count three.
  data.shippingDate = {"12月16日", 5, "12月17日"};
  data.shippingTime = {"09:00-12:00", "14:00-18:00"};
  data.timeIsShow = true;
  data.invoiceTitle = "个人";
  data.orderPromotionAmount = "0";
  data.productList = {line("1001", "2", "19.90"), line("1002", "1", "1000")};
  data.advance = "0";
  // One coupon value is a text and the other a number. Loading picks the first available coupon,
  // so C1 takes 50.00 off every loaded draft until a test replaces it.
  data.couponsMap = {{"available", {{{"couponSn", "C1"}, {"couponValue", "50"}}, {{"couponSn", "C2"}, {"couponValue", 30}}}},
                     {"unavailable", fnd::Value::array()}};
  data.giftcardMap = {{"totalNum", nullptr}};
  data.underOrderAmount = "0";
  data.orderReductionAmount = "0";
  return data;
}

// The default argument is evaluated at each call, so drafts loaded without an argument share no
// entries.
OrderDraft loaded(const ShoppingOrderData& data = pageInfo()) {
  OrderDraft draft;
  // The ids and counts are set by hand because they belong to the opener of the order, not to the
  // page information. They pair by position: 1001 goes with 2, 1002 with 1.
  draft.goods.productIds = "1001,1002";
  draft.goods.numbers = "2,1";
  draft.load(data);
  return draft;
}

// Comparing two-decimal texts keeps the checks exact and makes a failure readable, with the sign
// kept, as in "-20.00".
std::string cents(fnd::Money m) { return m.twoDecimals(); }

TEST(OrderDraftTest, LoadTakesTheDefaultsAndKeepsTheShoppersInvoiceAndCardOnReload) {
  OrderDraft draft = loaded();
  // Address 12 is second in the list, so this shows that the default mark decides and not the
  // position.
  EXPECT_EQ(draft.address.chosen->id, "12");
  ASSERT_EQ(draft.deliveryTime.days.size(), 2u) << "the number among the days is left out";
  EXPECT_EQ(draft.deliveryTime.days[1], (fnd::Value{{"day", "12月17日"}, {"timeInter", {"09:00-12:00", "14:00-18:00"}}}));
  // The proposed time is the first day and the first slot joined by a comma; the submission later
  // sends the two halves as separate fields.
  EXPECT_EQ(draft.deliveryTime.chosen, "12月16日,09:00-12:00");
  EXPECT_EQ(draft.coupon.sn, "C1");
  EXPECT_EQ(cents(draft.coupon.value), "50.00");
  // The tag is the index of the chosen coupon in the available list, and -1 when none is chosen.
  EXPECT_EQ(draft.coupon.tag, 0);
  EXPECT_EQ(draft.coupon.availableCount(), 2);
  EXPECT_EQ(draft.giftCard.totalNum, "0") << "a null balance";
  EXPECT_EQ(draft.invoice.title, "个人");
  EXPECT_EQ(draft.tCode.value, "0");

  // The shopper chooses; an address change loads again with other coupons, no address title.
  draft.invoice.choose(std::string("增值税发票"), std::string("塔沃公司"));
  // The arguments are the amount, the card password, the payment password and the card's index in
  // the card list. Only the amount enters the totals; the two passwords go with the submission.
  draft.giftCard.apply("100", "CARD-1", "pay-1", "0");
  draft.tCode.code = "T-9";
  draft.tCode.value = "3";
  ShoppingOrderData again = pageInfo();
  // A null here, unlike an empty array, checks that loading copes with a missing list: the count
  // becomes 0 and the earlier coupon C1 is cleared, not kept.
  again.couponsMap["available"] = nullptr;
  again.giftcardMap = {{"totalNum", "250.5"}};
  again.addressList.clear();
  draft.load(again);
  // An empty address list in the reply is held as no list at all, so code using the list must test
  // for its presence first.
  EXPECT_FALSE(draft.address.list);
  EXPECT_FALSE(draft.address.chosen);
  EXPECT_FALSE(draft.coupon.sn);
  EXPECT_EQ(draft.coupon.tag, -1);
  EXPECT_EQ(draft.coupon.availableCount(), 0);
  EXPECT_EQ(draft.giftCard.totalNum, "250.5");
  EXPECT_EQ(draft.giftCard.amount, "100");
  EXPECT_TRUE(draft.giftCard.sendsPasswords());
  EXPECT_FALSE(draft.tCode.code) << "a T码 was checked against the earlier region";
  EXPECT_EQ(draft.tCode.value, "0");
  // The reply still says "个人", but the shopper's own title wins over it on every later load. The
  // kind "增值税发票" is what sets type "1" and tag 2.
  EXPECT_EQ(draft.invoice.title, "塔沃公司");
  EXPECT_EQ(draft.invoice.type, "1");
  EXPECT_EQ(draft.invoice.selectTag, 2);

  // The first load without an address takes no reply title.
  EXPECT_FALSE(loaded(again).invoice.title);
}

// Until the shopper chooses an invoice, each load proposes the reply's title when the order has an
// address: a first address added later brings it in. A choice, even an empty title, then stays.
TEST(OrderDraftTest, TheRepliedInvoiceTitleComesWithAnAddressUntilTheShopperChooses) {
  ShoppingOrderData none = pageInfo();
  none.addressList.clear();
  OrderDraft draft = loaded(none);
  EXPECT_FALSE(draft.invoice.title);
  draft.load(pageInfo());
  EXPECT_EQ(draft.invoice.title, "个人") << "the first address brings the title";
  EXPECT_EQ(draft.invoice.type, "0");
  draft.load(none);
  EXPECT_FALSE(draft.invoice.title) << "no address, no proposed title";

  draft.invoice.choose(std::string("电子发票"), std::string(""));
  // Loading once with and once without an address covers both paths that could overwrite the
  // title: proposing the reply's and clearing it.
  for (const auto& data : {pageInfo(), none}) {
    draft.load(data);
    EXPECT_EQ(draft.invoice.title, "");
    EXPECT_EQ(draft.invoice.kind, "电子发票");
  }
}

TEST(OrderDraftTest, TotalsSubtractEveryDiscountInExactCents) {
  struct Case {
    const char* name;
    std::vector<std::shared_ptr<OrderGoodsData>> lines;
    const char *promotion, *underOrder, *reduction;
    // Coupon values are given in cents, so 5000 is 50.00, while the other amounts are texts that
    // the draft has to parse.
    std::int64_t couponCents;
    std::optional<std::string> card, tcode;
    const char *goods, *discounts, *due, *payable;
  };
  const auto ordinary = std::vector{line("1001", "2", "19.90"), line("1002", "1", "1000")};
  const std::vector<Case> cases = {
      {"no goods, no discounts", {}, "0", "0", "0", 0, {}, {}, "0.00", "0.00", "0.00", "0.00"},
      {"coupon only", ordinary, "0", "0", "0", 5000, {}, {}, "1039.80", "50.00", "989.80", "989.80"},
      {"every discount", ordinary, "10", "5", "20", 5000, "100.5", "3", "1039.80", "188.50", "851.30", "851.30"},
      {"coupon above the goods", {line("1", "1", "30")}, "0", "0", "0", 5000, {}, {}, "30.00", "50.00", "-20.00",
       "0.00"},
      {"gift card covers it all", ordinary, "0", "0", "0", 0, "1039.80", {}, "1039.80", "1039.80", "0.00", "0.00"},
      {"T码 with a coupon", ordinary, "0", "0", "0", 3000, {}, "9.9", "1039.80", "39.90", "999.90", "999.90"},
      {"a first-order reduction below 0 does not count", ordinary, "-10", "0", "0", 0, {}, {}, "1039.80", "0.00",
       "1039.80", "1039.80"},
      {"cents: 0.1 × 3, a third decimal rounds half up", {line("1", "3", "0.1"), line("2", "1", "0.005")}, "0", "0",
       "0", 0, "0.125", {}, "0.31", "0.13", "0.18", "0.18"},
      {"texts that are no amount count as 0", {line("1", "x", "5"), line("2", "1", "abc")}, "", "abc", "", 0, "", "-",
       "0.00", "0.00", "0.00", "0.00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The draft is filled by hand and never loaded, so no default coupon or reply amount slips
    // into the sums.
    OrderDraft draft;
    draft.goods.lines = c.lines;
    draft.amounts = {c.promotion, c.underOrder, c.reduction, "0"};
    draft.coupon.value = fnd::Money::fromCents(c.couponCents);
    draft.giftCard.apply(c.card, {}, {}, {});
    draft.tCode.value = c.tcode;
    // For "every discount" the goods are 2 × 19.90 + 1000 = 1039.80 and the discounts 10 + 5 + 20
    // + 50 + 100.50 + 3 = 188.50, which leaves 851.30. For the cents case 0.30 + 0.01 = 0.31, the
    // card's 0.125 becomes 0.13, and 0.18 is left.
    const OrderDraft::Totals t = draft.totals();
    EXPECT_EQ(cents(t.goods), c.goods);
    EXPECT_EQ(cents(t.discounts), c.discounts);
    // The amount due keeps its sign: goods of 30 under a coupon of 50 give -20.00. Only the
    // payable amount stops at 0, so the two differ once discounts exceed the goods.
    EXPECT_EQ(cents(t.due), c.due);
    EXPECT_EQ(cents(t.payable()), c.payable);
  }
}

TEST(OrderDraftTest, ADepositOrderHidesItsDiscountRowsAndSendsOnlyTheTCode) {
  struct Case {
    const char* advance;
    bool deposit;
    const char* amount;
  };
  // An empty or unreadable advance counts as 0 and leaves the order an ordinary one; an amount
  // above 0 makes it a deposit order.
  for (const Case& c : std::vector<Case>{{"0", false, "0.00"}, {"", false, "0.00"}, {"abc", false, "0.00"},
                                         {"100", true, "100.00"}, {"99.5", true, "99.50"}}) {
    SCOPED_TRACE(c.advance);
    ShoppingOrderData data = pageInfo();
    data.advance = c.advance;
    // Both reductions are above 0, so in these cases the deposit alone decides whether their rows
    // show.
    data.underOrderAmount = "5";
    data.orderReductionAmount = "0.01";
    OrderDraft draft = loaded(data);
    draft.giftCard.apply("100", "CARD-1", "pay-1", {});
    draft.tCode.code = "T-9";
    draft.tCode.value = "3";
    EXPECT_EQ(draft.isDepositOrder(), c.deposit);
    EXPECT_EQ(cents(draft.deposit()), c.amount);
    EXPECT_EQ(draft.showsOrderReduction(), !c.deposit);
    EXPECT_EQ(draft.showsFullReduction(), !c.deposit);
    EXPECT_EQ(draft.showsCouponAndGiftCard(), !c.deposit);
    const fnd::Value sent = draft.submitParameters("wxpay", "", "device");
    EXPECT_EQ(sent["couponCode"], "T-9");
    // For a deposit order the keys must be absent, not present with empty values, although a
    // coupon and a card with passwords are set on the draft.
    for (const char* key : {"couponSn", "giftCardPassword", "payPwd"}) EXPECT_EQ(sent.contains(key), !c.deposit) << key;
  }
}

TEST(OrderDraftTest, TheGiftCardAndTCodePagesOpenWhileSomethingIsDueOrTheirAmountApplies) {
  struct Case {
    const char* name;
    std::int64_t couponCents;
    std::optional<std::string> card, tcode;
    bool giftCard, tCodePage;
  };
  // Goods 1039.80.
  const std::vector<Case> cases = {
      {"something due", 0, {}, "0", true, true},
      {"a cent due", 103979, {}, "0", true, true},
      {"nothing due, nothing applied", 103980, {}, "0", false, false},
      {"coupon above the goods", 200000, {}, {}, false, false},
      {"the card pays it all", 0, "1039.80", "0", true, false},
      {"the T码 pays it all", 0, {}, "1039.80", false, true},
      {"a card of a cent", 103980, "0.01", "0", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OrderDraft draft = loaded();
    // This replaces the 50.00 of the coupon that loading chose. Without it "something due" would
    // start from 989.80 and the one-cent boundary, 1039.80 − 1039.79, would be missed.
    draft.coupon.value = fnd::Money::fromCents(c.couponCents);
    draft.giftCard.apply(c.card, {}, {}, {});
    draft.tCode.value = c.tcode;
    // Each page looks at its own amount. With 1039.80 paid by the card nothing is due, so the
    // gift-card page stays open for the applied card while the T码 page is closed; a T码 of the same
    // amount gives the reverse. An amount of "0" counts as none applied.
    EXPECT_EQ(draft.mayChooseGiftCard(), c.giftCard);
    EXPECT_EQ(draft.mayEnterTCode(), c.tCodePage);
  }
}

TEST(OrderDraftTest, SubmitFollowsReservationAddressStockAndDeliveryTimes) {
  struct Case {
    const char* name;
    std::int32_t isBook;
    bool address;
    const char* stock;
    bool asked, offered, enabled;
  };
  const std::vector<Case> cases = {
      {"all there", 0, true, "0", true, true, true},
      {"no address", 0, false, "0", true, true, false},
      {"partly out of stock", 0, true, "3", true, true, false},
      {"reservation without address or stock", 1, false, "-1", false, false, true},
      {"times asked, none offered", 1, true, "0", true, false, false},
      {"times not asked, none offered", 0, true, "0", false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ShoppingOrderData data = pageInfo();
    // "No address" still leaves one address in the list, but it is not marked default. None is
    // chosen then, and that is what blocks the order.
    if (!c.address) data.addressList = {address("11", "0")};
    // Only the second line changes, so a single line out of stock is enough to disable the button.
    data.productList[1]->stockStatus = c.stock;
    data.timeIsShow = c.asked;
    if (!c.offered) data.shippingDate = fnd::Value::array();
    OrderDraft draft = loaded(data);
    draft.goods.isBook = c.isBook;
    // A reservation lifts the address and stock conditions but not the delivery times: with times
    // asked and no day offered, even a reservation cannot be submitted.
    EXPECT_EQ(draft.submitEnabled(), c.enabled);
  }
  OrderDraft empty;
  empty.goods.isBook = 0;
  // An address is given so that the missing goods lines, not a missing address, are what disables
  // the button.
  empty.address.chosen = address("1", "1");
  EXPECT_FALSE(empty.submitEnabled()) << "no goods lines are not in stock";
}

TEST(OrderDraftTest, ChecksGiveTheFirstFailingToast) {
  struct Case {
    const char* name;
    std::string title, remark, code, numbers;
    std::optional<std::string> toast;
  };
  const std::string fifty(50, 'a');
  const std::string fifteen = "一二三四五六七八九十一二三四五";
  std::string fiftyWide;
  // Each of these characters takes three bytes in UTF-8, so the title is 150 bytes long yet
  // passes: the limit of 50 counts characters.
  for (int i = 0; i < 50; ++i) fiftyWide += "票";
  const std::vector<Case> cases = {
      {"title of 50, remark of 15", fifty, fifteen, "wxpay", "3,1", {}},
      {"title of 51", fifty + "b", "", "wxpay", "2,1", "发票抬头最多为50字符"},
      {"title of 50 wide characters", fiftyWide, "", "wxpay", "2,1", {}},
      {"remark of 16", "", fifteen + "六", "wxpay", "2,1", "备注最多为15字符"},
      {"cash on delivery with 3", "", "", "COD", "2,3", "您选择了货到付款方式，商品1002商品不能多于2件"},
      {"lower-case code with 3", "", "", "cod", "3,1", "您选择了货到付款方式，商品1001商品不能多于2件"},
      {"cash on delivery with 1 and 2", "", "", "cod", "2,1", {}},
      {"a product not among the lines", "", "", "cod", "1,1,4", "您选择了货到付款方式，商品不能多于2件"},
      {"the title is checked first", fifty + "b", fifteen + "六", "cod", "3", "发票抬头最多为50字符"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OrderDraft draft = loaded();
    // The third id has no goods line. In the case "1,1,4" its count breaks the limit, and the
    // toast then leaves the product's number out.
    draft.goods.productIds = "1001,1002,1003";
    draft.goods.numbers = c.numbers;
    // A case with an empty title keeps the loaded "个人", which passes the title check and lets the
    // later checks be reached.
    if (!c.title.empty()) draft.invoice.choose(std::string("电子发票"), c.title);
    // The order is title, remark, then cash on delivery, and the first failure ends the checks.
    // The last one names the first product above 2: counts "2,3" pass 1001 and stop at 1002. It
    // treats "COD" and "cod" alike.
    EXPECT_EQ(draft.failedCheck(c.remark, c.code), c.toast);
  }
}

TEST(OrderDraftTest, TheSubmissionCarriesTheChoicesAndThePasswordsOnlyUntilForgotten) {
  OrderDraft draft = loaded();
  draft.goods.isBook = 1;
  draft.invoice.choose(std::string("增值税发票"), std::string("塔沃公司"));
  draft.giftCard.apply("100", "CARD-1", "pay-1", "0");
  draft.tCode.code = "T-9";
  draft.tCode.value = "3";
  // The whole form is compared, so an extra key fails the test as much as a missing one.
  const fnd::Value form{{"paymentCode", "wxpay"},
                        {"shippingDate", "12月16日"},
                        {"shippingTime", "09:00-12:00"},
                        {"invoiceTitle", "塔沃公司"},
                        {"invoiceType", "1"},
                        {"remark", "放门口"},
                        {"addressId", "12"},
                        {"productIds", "1001,1002"},
                        {"numbers", "2,1"},
                        {"isBook", "1"},
                        {"couponCode", "T-9"},
                        {"couponSn", "C1"},
                        {"giftCardPassword", "CARD-1"},
                        {"payPwd", "pay-1"},
                        {"deviceId", "device-1"},
                        {"orderPromotionAmount", "0"}};
  EXPECT_EQ(draft.submitParameters("wxpay", "放门口", "device-1"), form);

  // Copies share nothing of the passwords: forgetting them in one leaves the other as it was.
  OrderDraft copy = draft;
  // Code that forgets the passwords while a copy of the draft is still in use must clear each copy
  // separately.
  draft.giftCard.forgetPasswords();
  EXPECT_TRUE(copy.giftCard.sendsPasswords());
  EXPECT_FALSE(draft.giftCard.sendsPasswords());
  EXPECT_EQ(draft.giftCard.amount, "100") << "the amount applied stays";

  // Without choices: no method, remark, time, coupon or card; a T码 code without a value is not
  // sent; no address shown is an empty one.
  OrderDraft bare;
  bare.tCode.code = "T-1";
  // The card has an amount but empty passwords, and a card without passwords adds no key to the
  // form.
  bare.giftCard.apply("50", "", "", {});
  EXPECT_EQ(
      bare.submitParameters({}, {}, "d"),
      (fnd::Value{{"invoiceType", "0"}, {"addressId", ""}, {"productIds", ""}, {"numbers", ""}, {"deviceId", "d"}}));
}

TEST(OrderDraftTest, AddressOperationsLoadAgainOnlyWhenTheOrdersAddressChanges) {
  struct Case {
    const char* name;
    bool list;  // the order has addresses
    std::int32_t operation;
    const char *id, *isDefault;
    bool reload;
    const char* chosen;  // the address the order goes to afterwards, "" for none
    std::size_t count;
  };
  const std::vector<Case> cases = {
      {"set default", true, AddressOperationSetDefault, "11", "0", true, "11", 2},
      {"delete the default", true, AddressOperationDelete, "12", "1", true, "", 1},
      {"delete another", true, AddressOperationDelete, "11", "0", false, "12", 1},
      {"delete one not listed", true, AddressOperationDelete, "99", "1", false, "12", 2},
      {"edit the default", true, AddressOperationUpdate, "12", "0", true, "12", 2},
      {"edit another", true, AddressOperationUpdate, "11", "1", false, "12", 2},
      {"add beside others", true, AddressOperationAdd, "13", "1", false, "12", 3},
      {"add the first", false, AddressOperationAdd, "13", "1", true, "13", 0},
      {"unknown operation", true, 7, "11", "1", false, "12", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ShoppingOrderData data = pageInfo();
    if (!c.list) data.addressList.clear();
    OrderDraft draft = loaded(data);
    auto changed = address(c.id, c.isDefault);
    changed->consignee = "新收货人";
    // The result tells the caller whether the page information must be loaded again. The id is
    // compared with the order's address; the default flag passed in does not decide: editing 12
    // with "0" reloads, editing 11 with "1" does not.
    EXPECT_EQ(draft.address.apply(changed, c.operation), c.reload);
    // Deleting the default leaves no address chosen, even though 11 is still listed; the reload
    // has to bring the next one.
    EXPECT_EQ(draft.address.chosen ? draft.address.chosen->id : std::string(), c.chosen);
    // Adding the first address sets the chosen one but creates no list, hence the count of 0 until
    // the reload.
    EXPECT_EQ(draft.address.list ? draft.address.list->size() : 0u, c.count);
  }
  // Set default marks the list; an edit copies the fields into the listed entry.
  OrderDraft draft = loaded();
  // The address passed in says "0", yet the listed entry becomes "1" and the former default "0":
  // the operation sets the marks, not the argument.
  draft.address.apply(address("11", "0"), AddressOperationSetDefault);
  EXPECT_EQ((*draft.address.list)[0]->isDefault, "1");
  EXPECT_EQ((*draft.address.list)[1]->isDefault, "0");
  auto edited = address("11", "0");
  edited->consignee = "韩梅梅";
  draft.address.apply(edited, AddressOperationUpdate);
  EXPECT_EQ((*draft.address.list)[0]->consignee, "韩梅梅");
}

TEST(OrderDraftTest, CouponAndInvoiceChoices) {
  OrderDraft draft = loaded();
  CouponModel second;
  second.couponSn = "C2";
  second.couponValue = "30.5";
  // The index is passed beside the coupon and kept as its tag. The new value replaces the 50.00 of
  // C1 and is not added to it: 1039.80 − 30.50 = 1009.30.
  draft.coupon.choose(&second, 1);
  EXPECT_EQ(draft.coupon.sn, "C2");
  EXPECT_EQ(cents(draft.coupon.value), "30.50");
  EXPECT_EQ(draft.coupon.tag, 1);
  EXPECT_EQ(cents(draft.totals().due), "1009.30");
  // A null coupon with index -1 means the shopper uses none, so the full 1039.80 is due again.
  draft.coupon.choose(nullptr, -1);
  EXPECT_FALSE(draft.coupon.sn);
  EXPECT_EQ(cents(draft.totals().due), "1039.80");

  draft.invoice.choose(std::nullopt, std::nullopt);
  EXPECT_EQ(draft.invoice.title, "个人") << "no result changes nothing";
  // A kind without a title is still a choice: the title becomes an empty text, and the loaded "个人"
  // is gone.
  draft.invoice.choose(std::string("增值税发票"), std::nullopt);
  EXPECT_EQ(draft.invoice.title, "");
  EXPECT_EQ(draft.invoice.type, "1");
  draft.invoice.choose(std::string("电子发票"), std::string("我"));
  EXPECT_EQ(draft.invoice.type, "0");
  EXPECT_EQ(draft.invoice.selectTag, 1);
  EXPECT_EQ(draft.invoice.kind, "电子发票");
}

}  // namespace order_draft_test

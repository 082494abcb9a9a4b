// Coupon events against the loopback store: the list and claim replies and what they report, the
// countdown text, the card states, and the events page's claims, reloads and see-goods routes.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "coupon/CouponEventGoodsController.h"
#include "coupon/CouponEventListCollectionViewCell.h"
#include "coupon/CouponEventListController.h"
#include "coupon/CouponEventModel.h"
#include "coupon/CouponSearchGoodsController.h"
#include "coupon_fixture.h"
#include "kit/NavigationExtensions.h"
#include "client_support/route_stub.h"
#include "kit/ScreenRegistry.h"
#include "kit/routes/ProductListRoute.h"
#include "kit/routes/ProductRoute.h"

namespace coupon_events_test {

using mall::CouponEventARowStyleCell;
using mall::CouponEventList;
using mall::CouponEventListController;
using mall::CouponEventListModel;
using mall::CouponEventModel;

// The paths carry no query. The claim's id is sent as the query value couponsId, so counting
// requests by path works whatever id was claimed.
constexpr const char* kEventsPath = "/api/app/100/memberCoupon/getCanUseCoupons.json";
constexpr const char* kClaimPath = "/api/app/100/memberCoupon/getCoupons.json";

// An open, claimable event; `changes` replace or add keys.
fnd::Value event(const std::string& id, const fnd::Value& changes = fnd::Value::object()) {
  // These defaults make a card that can be claimed: half gone, a total above 0, none of the 2
  // allowed claims used, and no countdown. A test names just the field it is about. A null in the
  // changes is stored as null and the key stays, which is what the cases called "missing" send.
  fnd::Value e = {{"id", id},
                  {"category", "全场通用"},
                  {"couponValue", "50"},
                  {"minOrderAmount", "500"},
                  {"percent", "0.5"},
                  {"totalLimitNum", "100"},
                  {"personLimitNum", "2"},
                  {"myReceiveNum", "0"},
                  {"remainingTime", "0"},
                  {"startTimeNum", "1796097600"},
                  {"endTimeNum", "1830225600"}};
  for (const auto& [k, v] : changes.items()) e[k] = v;
  return e;
}

// The entries are plain values and not records, so a test can slip in something that is no
// dictionary, such as the text "x", and see how the reply is read.
std::string listReply(const std::vector<fnd::Value>& events) {
  fnd::Value data = fnd::Value::array();
  for (const auto& e : events) data.push_back(e);
  return fnd::Value{{"success", 1}, {"message", ""}, {"data", data}}.dump();
}

class CouponEventsTest : public CouponPageTest {
 protected:
  // Runs the list request and waits for its answer.
  std::optional<std::pair<bool, CouponEventList>> fetchList() {
    // An empty optional means no answer yet, which a plain false could not tell from a failed one.
    // The callback writes to this local by reference, so it must not run after the return. The
    // cancel guard is declared later than the result and is therefore destroyed before it.
    std::optional<std::pair<bool, CouponEventList>> out;
    auto handle = CouponEventModel::memberCoupon([&](bool ok, const CouponEventList& events) { out.emplace(ok, events); });
    auto cancel = fnd::cancelling(handle);
    // A function that returns a value cannot use ASSERT, so a timeout is recorded here and the
    // empty result goes back. The caller has to check it before reading.
    EXPECT_TRUE(waitFor([&] { return out.has_value(); }));
    return out;
  }
  std::optional<bool> claim(const std::string& id) {
    std::optional<bool> out;
    // The guard has the same place as in fetchList: declared after the result that the callback
    // writes to, and gone before it.
    auto cancel = fnd::cancelling(CouponEventModel::receiveCoupon(id, [&](bool ok) { out = ok; }));
    EXPECT_TRUE(waitFor([&] { return out.has_value(); }));
    return out;
  }
  // Counts over everything the store has recorded so far. A test that works in rounds therefore
  // takes the count first and compares with that, not with a fixed number.
  std::size_t requestsTo(const std::string& path) const {
    std::size_t n = 0;
    for (const auto& r : store.all()) n += r.path == path;
    return n;
  }
  // The events page on the Mine tab's stack with the list loaded.
  std::shared_ptr<CouponEventListController> openPage(const std::vector<fnd::Value>& events) {
    // The reply is set before the push because the page asks for its list on opening.
    store.reply("GET", kEventsPath, listReply(events));
    auto page = ui_.push<CouponEventListController>();
    // Both conditions are needed. With an empty list the size matches before any answer has come,
    // and then the spinner's end is what shows that the load is over.
    EXPECT_TRUE(waitFor([&] { return page->listDataArray.size() == events.size() && !spinnerShown(); }));
    ui_.settle();
    return page;
  }
  // Scrolls first so that the item is on screen when its cell is asked for. The result is null
  // when there is no cell or it is of another class, so check it where that can happen.
  std::shared_ptr<CouponEventARowStyleCell> card(CouponEventListController& page, int item) {
    page.collectionView->scrollToItemAtIndexPath(ui::IndexPath::forItem(item, 0), false);
    ui_.settle();
    return std::dynamic_pointer_cast<CouponEventARowStyleCell>(
        page.collectionView->cellForItemAtIndexPath(ui::IndexPath::forItem(item, 0)));
  }
};

// The replies differ in small ways that matter. A missing data key is a good, empty list, while
// data null is a failure with its own toast. A refusal, a body that is not JSON and an HTTP error
// fail without a toast. The HTTP 500 case carries a body that would succeed with 200, so the
// status counts as well as the body.
TEST_F(CouponEventsTest, ListRepliesGiveTheirOutcome) {
  struct Case {
    const char* name;
    std::string body;
    int status;
    bool ok;
    std::size_t events;
    std::vector<std::string> toasts;
  };
  // In the last row the text between the two events is dropped and the rest is kept, so three
  // entries give two records and the request still succeeds.
  const std::vector<Case> cases = {
      {"empty list", R"({"success":1,"data":[]})", 200, true, 0, {}},
      {"no data key", R"({"success":1})", 200, true, 0, {}},
      {"data null", R"({"success":1,"data":null})", 200, false, 0, {"暂时没有优惠券活动"}},
      {"refused", R"({"success":0,"message":"系统繁忙"})", 200, false, 0, {}},
      {"not JSON", "<html>oops</html>", 200, false, 0, {}},
      {"HTTP error", R"({"success":1,"data":[]})", 500, false, 0, {}},
      {"two events and a text", listReply({event("1"), "x", event("2")}), 200, true, 2, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Toasts pile up across the rounds, so they are cleared before each request. The comparison
    // below is with the exact list, and an old toast would break it.
    clearToasts();
    store.reply("GET", kEventsPath, c.body, c.status);
    auto out = fetchList();
    ASSERT_TRUE(out);
    EXPECT_EQ(out->first, c.ok);
    EXPECT_EQ(out->second.size(), c.events);
    EXPECT_EQ(postedToasts(), c.toasts);
  }
  // Two spaces stand between the scheme and the token, and the comparison is exact. The token is
  // the one the fixture stored for the member.
  EXPECT_EQ(store.header("Authorization"), "Bearer  member-token");
}

// Record fields are texts whatever the reply sends: 7 becomes "7" and 1.0 becomes "1", without the
// decimal part. A key the reply leaves out gives an empty text and an unknown key does no harm.
// The products stay raw values, so their fields are read by key.
TEST_F(CouponEventsTest, EventFieldsReadNumbersAsTheirText) {
  store.reply("GET", kEventsPath,
              listReply({fnd::Value{{"id", 7}, {"percent", 1.0}, {"personLimitNum", 3}, {"unknownKey", "x"},
                                    {"products", fnd::Value::array({{{"productId", "5001"}}})}}}));
  auto out = fetchList();
  ASSERT_TRUE(out && out->first);
  ASSERT_EQ(out->second.size(), 1u);
  const CouponEventListModel& e = *out->second[0];
  EXPECT_EQ(e.id, "7");
  EXPECT_EQ(e.percent, "1");
  EXPECT_EQ(e.personLimitNum, "3");
  EXPECT_EQ(e.category, "");
  EXPECT_EQ(e.products[0]["productId"], "5001");
}

// A claim succeeds when success and data both say 1, as number or as text. With success 1 and data
// 0 it fails and the store's message becomes the toast. The HTTP 500 reply has a message too, but
// none is shown.
TEST_F(CouponEventsTest, ClaimRepliesGiveTheirOutcome) {
  struct Case {
    const char* name;
    std::string body;
    int status;
    bool ok;
    std::vector<std::string> toasts;
  };
  const std::vector<Case> cases = {
      {"numbers", R"({"success":1,"data":1})", 200, true, {}},
      {"texts", R"({"success":"1","data":"1","message":"ok"})", 200, true, {}},
      {"data 0", R"({"success":1,"data":0,"message":"您已达到领取上限"})", 200, false, {"您已达到领取上限"}},
      {"refused without message", R"({"success":0,"data":null,"message":""})", 200, false, {}},
      {"HTTP 500 with JSON", R"({"success":0,"message":"服务器错误"})", 500, false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    clearToasts();
    store.reply("GET", kClaimPath, c.body, c.status);
    // claim gives an optional, and an empty one equals neither true nor false. A claim that was
    // not answered thus fails this check in each row, also where false is expected.
    EXPECT_EQ(claim("88&x=1"), c.ok);
    EXPECT_EQ(postedToasts(), c.toasts);
  }
  // The id travels as one query value.
  EXPECT_EQ(store.query("couponsId"), "88&x=1");
  EXPECT_EQ(store.header("Authorization"), "Bearer  member-token");
}

// The four characters in front of the day count are cut off, and what stands before "天" must then
// be a number. In "距开抢还2天10:30:00" that is 2, so the text ends after "天" and the time is dropped.
// With 0 days the opening becomes "距离开抢" and the time is kept, giving "距离开抢10:30:00". Texts that
// do not fit this shape come back unchanged.
TEST(CouponEventCountdown, TextGuardsItsPieces) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"距开抢还2天10:30:00", "距开抢还2天"},
      {"距开抢还0天10:30:00", "距离开抢10:30:00"},
      {"abcd12天x", "abcd12天"},
      {"还2天10:30", "还2天10:30"},          // shorter than four characters before "天"
      {"距开抢还x天10:30", "距开抢还x天10:30"},  // not numeric after the cut
      {"距开抢还天10:30", "距开抢还天10:30"},    // nothing after the cut
      {"距开抢还0", "距开抢还0"},              // no day count to go past, nothing after it
      {"", ""},
  };
  for (const auto& [given, shown] : cases) EXPECT_EQ(mall::couponEventCountdownText(given), shown) << given;
}

// A card is in one of two layouts. Normally the status label and SeeGoodsLab are visible; once the
// member has claimed as many as allowed, both are hidden and seeGoodsBigBut takes their place. The
// status text depends on percent, the total and the remaining time.
TEST_F(CouponEventsTest, CardStatesFollowTheEvent) {
  struct Case {
    const char* name;
    fnd::Value changes;
    std::optional<std::string> status;  // none: the limit-reached state
  };
  // A percent of 1, a null percent and a total of 0 each give the sold-out text. A remaining time
  // of 0, as text or as number, means no countdown, so the card can be claimed. Countdown texts go
  // through the shortening tested above.
  const std::vector<Case> cases = {
      {"claimable", fnd::Value::object(), "立即领取"},
      {"percent 1 as number", {{"percent", 1.0}}, "已抢光"},
      {"percent missing", {{"percent", nullptr}}, "已抢光"},
      {"total 0", {{"totalLimitNum", 0}}, "已抢光"},
      {"limit reached", {{"myReceiveNum", "2"}}, std::nullopt},
      {"remaining time number 0", {{"remainingTime", 0}}, "立即领取"},
      {"countdown", {{"remainingTime", "距开抢还2天08:00:00"}}, "距开抢还2天"},
      {"countdown today", {{"remainingTime", "距开抢还0天08:00:00"}}, "距离开抢08:00:00"},
  };
  auto cell = ui::make<CouponEventARowStyleCell>();
  // A card that showed the limit-reached state is reused for each case.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto record = std::make_shared<CouponEventListModel>();
    record->safeSetValuesForKeysWithDictionary(event("1", {{"myReceiveNum", "2"}}));
    // This first model hides the status label and shows the big button. The second setModel then
    // has to undo that; on a new cell, code that forgot to show the label again could still pass.
    cell->setModel(*record);
    record = std::make_shared<CouponEventListModel>();
    record->safeSetValuesForKeysWithDictionary(event("1", c.changes));
    cell->setModel(*record);
    // An expected status that is empty stands for the limit-reached layout, so its absence is
    // compared directly with the hidden flags.
    EXPECT_EQ(cell->status->isHidden(), !c.status);
    EXPECT_EQ(cell->SeeGoodsLab->isHidden(), !c.status);
    EXPECT_EQ(cell->seeGoodsBigBut->isHidden(), c.status.has_value());
    if (c.status) {
      EXPECT_EQ(cell->status->text(), *c.status);
    }
  }
}

// For a category coupon the type label holds the prefix "品类-" and the suffix is the category name
// followed by "券". The value arrives as the number 100 and is shown without decimals.
TEST_F(CouponEventsTest, CardLooksFollowTheScope) {
  auto cell = ui::make<CouponEventARowStyleCell>();
  auto record = std::make_shared<CouponEventListModel>();
  record->safeSetValuesForKeysWithDictionary(
      event("1", {{"category", "限品类"}, {"productCateName", "洗衣机"}, {"couponValue", 100}, {"minOrderAmount", "1000"}}));
  cell->setModel(*record);
  EXPECT_EQ(cell->couponType->text(), "品类-");
  EXPECT_EQ(cell->suffixText->text(), "洗衣机券");
  EXPECT_EQ(cell->price->text(), "100");
  EXPECT_EQ(cell->condition->text(), "满1000可用");
  EXPECT_EQ(cell->price->textColor(), ui::Color::rgb255(212, 121, 138));
  // Both default times are seconds that fall on 04:00 UTC, 1796097600 on 1 December 2026 and
  // 1830225600 on 31 December 2027. The dates therefore do not shift in time zones from UTC-4
  // eastward.
  EXPECT_EQ(cell->useDate->text(), "2026.12.01-2027.12.31");
  // A scope outside the three keeps the card's look.
  record->category = "限品牌";
  // The cell still holds the category look from the call before, and an unknown scope leaves it
  // there. The look of such a card thus depends on what the cell showed earlier.
  cell->setModel(*record);
  EXPECT_EQ(cell->couponType->text(), "品类-");
}

// A claim runs from the tap to the claim request, then the toast, then a second list request. At
// 0.98 the event is not yet gone. The limit is 2 and one is now claimed, so the toast offers 1
// more.
TEST_F(CouponEventsTest, ClaimWithinTheLimitToastsAndReloadsWithoutSpinner) {
  auto page = openPage({event("31", {{"percent", "0.98"}})});
  EXPECT_TRUE(postedToasts().empty());
  store.reply("GET", kClaimPath, R"({"success":1,"data":1})");
  // openPage has already used the first list reply, so this one answers the reload. It must be in
  // place before the tap, since the reload follows the claim without a further step here.
  store.reply("GET", kEventsPath, listReply({event("31", {{"percent", "0.99"}, {"myReceiveNum", "1"}})}));
  ui_.tap(ui_.find("立即领取"));
  // The second request alone is not enough, as its answer may still be on the way. The new count
  // on the page shows that the reply has been taken in.
  ASSERT_TRUE(waitFor([&] { return requestsTo(kEventsPath) == 2 && page->listDataArray[0]->myReceiveNum == "1"; }));
  // The requests come in the order list, claim, list, so index 1 is the claim.
  EXPECT_EQ(store.all().at(1).query("couponsId"), "31");
  EXPECT_FALSE(spinnerShown());
  EXPECT_EQ(postedToasts(), (std::vector<std::string>{"已成功领取优惠券,还可领1张"}));
}

// The page was left and opened again while the store had a claim: once the claim is answered,
// the page shown asks for the counts again, also when its own first load has not come back yet.
TEST_F(CouponEventsTest, AClaimAnsweredAfterThePageWasOpenedAgainShowsOnIt) {
  for (const bool loaded : {true, false}) {
    SCOPED_TRACE(loaded ? "opened again and loaded" : "opened again, still loading");
    auto first = openPage({event("31")});
    StoreReply held;
    held.body = R"({"success":1,"data":1})";
    // A held reply stays with the store until release() is called. The page can so be left and
    // opened again while the claim is surely unanswered.
    held.held = true;
    store.reply("GET", kClaimPath, held);
    ui_.tap(ui_.find("立即领取"));
    ASSERT_TRUE(pollFor([&] { return store.holding() == 1; }));
    ui_.tap("返回");
    // The test lets go of its own pointer, so that it is not what keeps the page alive after
    // leaving.
    first.reset();
    std::shared_ptr<CouponEventListController> again;
    if (loaded) {
      again = openPage({event("31")});
    } else {
      StoreReply late;
      late.body = listReply({event("31")});
      // The list reply is late by a delay and not held, so that release() below concerns the claim
      // alone.
      late.delaySeconds = 60;  // no answer within the test
      store.reply("GET", kEventsPath, late);
      // The store also has the list requests of the round before and of the first page, so the new
      // load is recognised by one more than this count.
      const std::size_t before = requestsTo(kEventsPath);
      again = ui_.push<CouponEventListController>();
      ASSERT_TRUE(spinnerShown());
      // Its own load has its late reply before the next one is set.
      ASSERT_TRUE(pollFor([&] { return requestsTo(kEventsPath) == before + 1; }));
    }
    // Set while the claim is still held, this answers the reload that follows it. In the loading
    // round the page's own first request remains without an answer, so the count of 1 can come
    // from the reload alone.
    store.reply("GET", kEventsPath, listReply({event("31", {{"myReceiveNum", "1"}})}));
    clearToasts();
    store.release();
    // The size is tested first because the list is still empty in the loading round, and reading
    // index 0 then would go out of range.
    ASSERT_TRUE(
        waitFor([&] { return again->listDataArray.size() == 1 && again->listDataArray[0]->myReceiveNum == "1"; }));
    EXPECT_EQ(postedToasts(), (std::vector<std::string>{"已成功领取优惠券,还可领1张"}));
    EXPECT_FALSE(spinnerShown());
    // Leaves the page, so the next round starts from the same stack.
    ui_.tap("返回");
  }
}

// A claim is held back when percent is 1 or when the member's count has reached or passed the
// limit. A null percent or a total of 0 does not stop it, although the card shows such events as
// sold out. A countdown does not stop it either; the store's answer decides.
TEST_F(CouponEventsTest, ClaimRulesDecideWhatIsSent) {
  struct Case {
    const char* name;
    fnd::Value changes;
    bool sent;
  };
  const std::vector<Case> cases = {
      {"all gone by percent", {{"percent", "1"}}, false},
      {"limit reached", {{"myReceiveNum", "2"}}, false},
      {"over the limit", {{"myReceiveNum", "3"}}, false},
      {"percent missing, claims left", {{"percent", nullptr}}, true},
      {"total 0, claims left", {{"totalLimitNum", "0"}}, true},
      {"counting down", {{"remainingTime", "距开抢还1天00:00:00"}}, true},
  };
  std::vector<fnd::Value> events;
  // The case name doubles as the event id, and the position in the table is also the item's
  // position on the page.
  for (const auto& c : cases) events.push_back(event(c.name, c.changes));
  auto page = openPage(events);
  // With data 0 each claim that is sent fails, so the rounds do not use up the counts of the
  // events.
  store.reply("GET", kClaimPath, R"({"success":0,"data":0,"message":"活动尚未开始"})");
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    const std::size_t before = requestsTo(kClaimPath);
    auto cell = card(*page, static_cast<int>(i));
    ASSERT_TRUE(cell);
    // The handler is called directly and not by a tap, because a card at its limit hides the
    // status label and leaves nothing to tap.
    page->statusLabelTape(*cell);
    // Waiting for the claim to end matters for the next round, since a claim made while another is
    // open sends nothing. When nothing is to be sent, the flag must be down right after the call.
    if (cases[i].sent) ASSERT_TRUE(waitFor([&] { return requestsTo(kClaimPath) == before + 1 && !page->isClaiming(); }));
    else EXPECT_FALSE(page->isClaiming());
    EXPECT_EQ(requestsTo(kClaimPath), before + (cases[i].sent ? 1 : 0));
  }
}

// The held reply keeps the first claim open during both taps, so the outcome does not depend on
// how quick the store is.
TEST_F(CouponEventsTest, SecondTapWhileAClaimIsAnsweredSendsNothing) {
  auto page = openPage({event("41")});
  StoreReply slow;
  slow.body = R"({"success":1,"data":1})";
  slow.held = true;  // answered once both taps are in
  store.reply("GET", kClaimPath, slow);
  ui_.tap(ui_.find("立即领取"));
  ui_.tap(ui_.find("立即领取"));
  ASSERT_TRUE(pollFor([&] { return store.holding() == 1; }));
  store.release();
  // The second list request shows that the claim was answered and handled. The number of claims is
  // read after that, when a second one would have had time to arrive.
  ASSERT_TRUE(waitFor([&] { return requestsTo(kEventsPath) == 2; }));
  EXPECT_EQ(requestsTo(kClaimPath), 1u);
}

// A load that is refused, fails or is empty must end the spinner just as a full one does, or the
// page would stay covered. Of the three, the empty list alone posts a toast, and its text differs
// from the one for data null in the list request.
TEST_F(CouponEventsTest, FirstLoadSpinnerEndsWhateverTheAnswer) {
  struct Case {
    const char* name;
    std::string body;
    int status;
    std::vector<std::string> toasts;
  };
  const std::vector<Case> cases = {
      {"refused", R"({"success":0,"message":"请先登录"})", 200, {}},
      {"failed", "{}", 503, {}},
      {"empty", R"({"success":1,"data":[]})", 200, {"暂无优惠券活动"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    clearToasts();
    StoreReply reply;
    reply.body = c.body;
    reply.status = c.status;
    reply.held = true;  // answered once the spinner has been looked at
    store.reply("GET", kEventsPath, reply);
    auto page = ui_.push<CouponEventListController>();
    // The spinner is up as soon as the push returns, before the store has answered.
    EXPECT_TRUE(spinnerShown());
    ASSERT_TRUE(pollFor([&] { return store.holding() == 1; }));
    store.release();
    ASSERT_TRUE(waitFor([&] { return !spinnerShown(); }));
    EXPECT_TRUE(page->listDataArray.empty());
    EXPECT_EQ(postedToasts(), c.toasts);
    // Each round pushes a page of its own, so the old one is taken off first.
    ui_.tap("返回");
  }
}

// The spinner is one shared view, so one left behind by this page would lie over the next screen.
// The tab is switched without popping the page, and the list request is still open, so leaving the
// page has to take the spinner away.
TEST_F(CouponEventsTest, TheFirstLoadSpinnerGoesWhenThePageIsLeft) {
  StoreReply held;
  held.body = listReply({event("41")});
  held.delaySeconds = 60;  // no answer within the test
  store.reply("GET", kEventsPath, held);
  ui_.push<CouponEventListController>();
  EXPECT_TRUE(spinnerShown());
  ui_.selectTab(0);
  EXPECT_FALSE(spinnerShown()) << "the Home tab takes taps";
}

// The product and product list pages are replaced by stubs that note what was asked for. A test
// can then check the order and the ids of what opened without loading those pages.
class CouponSeeGoodsTest : public CouponEventsTest {
 protected:
  std::vector<std::pair<std::string, std::string>> opened;  // what opened: goods id or category id

 private:
  // The stubs write to the list through this object. They are declared after it, so they are
  // destroyed first and cannot write to a list that is gone.
  RouteStub<mall::ProductRoute> productPage_{
      [this](const mall::ProductRoute& route) { opened.emplace_back("product", route.goodsId); }};
  RouteStub<mall::ProductListRoute> productList_{[this](const mall::ProductListRoute& route) {
    opened.emplace_back(route.type == mall::ProductListRoute::Category ? "category" : "keyword", route.searchKey);
  }};
};

// The scope decides where see-goods leads. Listed products open a goods page on the same stack, a
// category goes to the product list by its id, an unknown scope does nothing, and a coupon for
// everything leads to the Home tab.
TEST_F(CouponSeeGoodsTest, EachScopeOpensWhatItAppliesTo) {
  const fnd::Value goods = fnd::Value::array(
      {{{"productId", "5001"}, {"productFullName", "冰箱一"}, {"actualPrice", "2199"}},
       "not a dictionary",
       {{"productId", "5002"}, {"productFullName", "冰箱二"}, {"actualPrice", "2999.5"}}});
  auto page = openPage({event("1", {{"category", "限产品"}, {"products", goods}}),
                        event("2", {{"category", "限品类"}, {"productCateId", "12"}}),
                        event("3", {{"category", "其他"}}), event("4", {{"category", "全场通用"}})});

  page->seeGoods(*card(*page, 0));
  auto list = std::dynamic_pointer_cast<mall::CouponSearchGoodsController>(mineStack().topViewController());
  ASSERT_TRUE(list);
  ui_.settle();
  // The products hold three entries, one of them a text, which is left out. Row 1 is therefore
  // product 5002.
  ASSERT_EQ(list->tableView->numberOfRowsInSection(0), 2);
  EXPECT_TRUE(ui_.exists("冰箱一"));
  EXPECT_TRUE(ui_.exists("￥2999.5"));
  ui_.selectRow(*list->tableView, {0, 1});
  // The goods page lies on top of the events page, so it is removed before the next card is used.
  mineStack().popToViewController(page.get(), false);

  page->seeGoods(*card(*page, 1));
  page->seeGoods(*card(*page, 2));  // another scope: nothing
  // The list has exactly two entries, which also shows that the card with the unknown scope opened
  // nothing.
  EXPECT_EQ(opened, (std::vector<std::pair<std::string, std::string>>{{"product", "5002"}, {"category", "12"}}));
  mineStack().popToViewController(page.get(), false);
  ASSERT_EQ(mineStack().topViewController(), page);

  // This comes last because it leaves the page. The Mine stack is back to its root alone, and the
  // tab at index 0 is selected.
  page->seeGoods(*card(*page, 3));
  EXPECT_EQ(shell->tabs->selectedIndex(), 0);
  EXPECT_EQ(mineStack().viewControllers().size(), 1u);
}

// What nothing in the app reaches: the two goods panels, the refresh that empties the list, and
// the goods page's keyword filter.
TEST_F(CouponSeeGoodsTest, TheGoodsPanelsShowTwelveEmptyItemsWithAPageControlThatFollowsTheStrip) {
  auto page = openPage({event("1")});
  EXPECT_EQ(page->goodsController, nullptr) << "nothing fills the panel reference";
  page->createGoodsView();
  ui_.settle();
  // The page's own reference stays null, so the panels have to be found among its child
  // controllers.
  std::vector<std::shared_ptr<mall::CouponEventGoodsController>> panels;
  for (const auto& child : page->childViewControllers())
    if (auto panel = std::dynamic_pointer_cast<mall::CouponEventGoodsController>(child)) panels.push_back(panel);
  ASSERT_EQ(panels.size(), 2u);
  // The two panels lie below the coupon list, one under the other, and the scroll view's content
  // ends where the second one ends. A change to one height therefore moves what follows.
  EXPECT_EQ(panels[0]->view()->superview(), page->scrollView.get());
  EXPECT_EQ(panels[0]->view()->frame().minY(), page->collectionView->frame().maxY());
  EXPECT_EQ(panels[1]->view()->frame().minY(), panels[0]->view()->frame().maxY());
  EXPECT_EQ(page->scrollView->contentSize().height, panels[1]->view()->frame().maxY());

  auto& panel = *panels[0];
  ASSERT_EQ(panel.collectionView->numberOfItemsInSection(0), 12);
  auto item = std::dynamic_pointer_cast<mall::CouponEventHomeGoodsCell>(
      panel.collectionView->cellForItemAtIndexPath(ui::IndexPath::forItem(0, 0)));
  ASSERT_TRUE(item);
  EXPECT_EQ(item->goodsName->text(), "");
  // The page control needs at least two pages, or the move to page 1 below would prove nothing.
  ASSERT_GT(panel.pageControl->numberOfPages(), 1);
  // One page is as wide as the strip. An offset of one width gives page 1 and an offset of 0 gives
  // page 0 again, without a swipe.
  const double width = panel.collectionView->bounds().width();
  panel.collectionView->setContentOffset(ui::Point(width, 0));
  EXPECT_EQ(panel.pageControl->currentPage(), 1);
  panel.collectionView->setContentOffset(ui::Point(0, 0));
  EXPECT_EQ(panel.pageControl->currentPage(), 0);

  // The refresh empties the list and ends a header when there is one.
  page->refreshHeader = sdk::RefreshHeader::attach(*page->collectionView, [] {});
  // The header is set going first, so that finding it at rest afterwards shows that refreshData
  // stopped it.
  page->refreshHeader->beginRefreshing();
  page->refreshData();
  EXPECT_TRUE(page->listDataArray.empty());
  EXPECT_FALSE(page->refreshHeader->isRefreshing());

  // Building the old card is enough to create its labels; no model is set, and the check is that
  // they sit in the content view.
  mall::CouponEventListCollectionViewCell oldCard;
  for (const auto& outlet : {oldCard.titleLabel, oldCard.deadlineLabel, oldCard.valueLabel, oldCard.thresholdLabel,
                             oldCard.typeLabel})
    EXPECT_EQ(outlet->superview(), &oldCard.contentView());
}

TEST_F(CouponSeeGoodsTest, TheKeywordFilterShowsTheMatchesAndATapOpensTheMatchTapped) {
  // The filter works on the goods given by setDataArr, so no request is needed. It matches the
  // keyword anywhere in the product name: "冰箱" finds the first and third product.
  auto goods = ui::make<mall::CouponSearchGoodsController>();
  goods->setDataArr(fnd::Value::array({{{"productId", "5001"}, {"productFullName", "三门冰箱"}, {"actualPrice", "2199"}},
                                       {{"productId", "5002"}, {"productFullName", "滚筒洗衣机"}, {"actualPrice", "2999"}},
                                       {{"productId", "5003"}, {"productFullName", "十字门冰箱"}, {"actualPrice", "3999"}}}));
  ui_.pushController(goods);
  ui_.settle();
  EXPECT_FALSE(goods->isSearch);
  EXPECT_EQ(goods->searchTextField, nullptr) << "the page makes no search field";
  // The page has no field of its own, so the test makes one and hands it to the field callbacks.
  // They take the keyword from the field passed in.
  auto field = ui::make<ui::TextField>();
  field->setText("冰箱");
  goods->textFieldShouldReturn(*field);
  ui_.settle();
  EXPECT_TRUE(goods->isSearch);
  EXPECT_EQ(goods->searchKey, "冰箱");
  ASSERT_EQ(goods->tableView->numberOfRowsInSection(0), 2);
  EXPECT_FALSE(ui_.exists("滚筒洗衣机"));
  // Row 1 of the filtered list is product 5003, while row 1 of the full list is 5002. Looking up
  // the tapped row in the full list would open the wrong product.
  ui_.selectRow(*goods->tableView, {0, 1});
  EXPECT_EQ(opened, (std::vector<std::pair<std::string, std::string>>{{"product", "5003"}})) << "the match tapped";

  field->setText("");
  // An empty text ends the search and brings back the three rows.
  goods->textFieldDidChange(*field);
  EXPECT_FALSE(goods->isSearch);
  EXPECT_EQ(goods->tableView->numberOfRowsInSection(0), 3);
  goods->searchGoods("洗衣机");
  EXPECT_EQ(goods->tableView->numberOfRowsInSection(0), 1);
  // Clearing has to restore the full list by itself, since the search just before was started by
  // keyword and not through the field.
  goods->textFieldShouldClear(*field);
  EXPECT_EQ(goods->tableView->numberOfRowsInSection(0), 3);
}

}  // namespace coupon_events_test

// "礼品卡": the order of the cards, the column layout by screen height, the rows, the empty state
// and its turns with the table, and the way into a card's detail.
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "giftcard/GiftCardBindingController.h"
#include "giftcard/GiftCardController.h"
#include "giftcard/GiftCardDetailsController.h"
#include "giftcard_fixture.h"
#include "foundation/http_client.h"
#include "ui/image.h"

namespace giftcard_list_test {

using giftcard_fixture::GiftCardTest;
using giftcard_fixture::kBindPath;
using giftcard_fixture::kGiftCardListPath;
using giftcard_fixture::kLogPath;
using mall::GiftCardController;

// 2029-01-01 10:00 in Beijing.
constexpr const char* kListReply = R"({"success":1,"data":{"totalNum":4,"giftCardList":[
  {"cardNumber":"A1","status":1,"amount":100,"balance":0,"addTime":1861927200},
  {"cardNumber":"B0","status":0,"amount":200,"balance":150,"addTime":1861927200},
  {"cardNumber":"C2","status":2,"amount":50,"balance":0,"addTime":1861927200},
  {"cardNumber":"D0","status":"0","amount":300,"balance":300,"addTime":1861927200}]}})";

// The list page asks the store again at each appearance. The tests use this throughout: they
// change the store's reply, make the page appear by popping back or calling viewWillAppear, and
// wait for the spinner to go. cardNumbers reads the page's records, rowTexts what a cell shows of
// them.
class GiftCardListTest : public GiftCardTest {
 protected:
  // Waits for the spinner and not for cards, so it also serves for replies that bring none.
  std::shared_ptr<GiftCardController> openList() {
    auto page = pushPage(ui::make<GiftCardController>());
    waitForSpinner(*page);
    return page;
  }
  // "绑定新卡", and the binding page filled in.
  std::shared_ptr<mall::GiftCardBindingController> fillBinding() {
    // Needs the list page on top with its button visible. The form is filled but not sent: the
    // caller taps bindinBut itself, after arranging how the store will answer.
    ui_.tap("绑定新卡");
    auto binding = std::dynamic_pointer_cast<mall::GiftCardBindingController>(nav_->topViewController());
    EXPECT_TRUE(binding);
    if (!binding) return nullptr;
    ui_.type(binding->passwardTextField, "abcd1234efgh");
    ui_.type(binding->phoneTextField, "13800138000");
    ui_.type(binding->captchaTextField, "246810");
    return binding;
  }
  static std::vector<std::string> cardNumbers(const GiftCardController& page) {
    std::vector<std::string> out;
    for (const auto& card : page.mutableArr) out.push_back(card->cardNumber);
    return out;
  }
  static std::vector<std::string> rowTexts(GiftCardController& page, int row) {
    auto cell = std::dynamic_pointer_cast<mall::GiftCardTableCell>(page.tableView->cellForRowAtIndexPath({0, row}));
    // An empty result fails the caller's comparison instead of dereferencing a null cell.
    if (!cell) return {};
    return {cell->timeLabel->text(), cell->priceLabel->text(), cell->balanceLabel->text(), cell->stateLabel->text()};
  }
};

TEST_F(GiftCardListTest, UsableCardsComeFirstEachPartInReplyOrderAndEachAppearanceListsThemOnce) {
  store.reply("GET", kGiftCardListPath, kListReply);
  auto page = openList();
  // The reply's order is A1, B0, C2, D0. B0 and D0 are usable and move to the front, D0 although
  // its status is the text "0"; A1 and C2 follow in the order they came.
  EXPECT_EQ(cardNumbers(*page), (std::vector<std::string>{"B0", "D0", "A1", "C2"}));
  ASSERT_TRUE(page->tableView);
  EXPECT_FALSE(page->tableView->isHidden());
  EXPECT_EQ(page->tableView->numberOfRowsInSection(0), 4);
  // Here amounts are shown without added decimals and the date has dots, unlike on the detail
  // page: 200 is "￥200", not "￥200.00".
  EXPECT_EQ(rowTexts(*page, 0), (std::vector<std::string>{"2029.01.01", "￥200", "￥150", "可用"}));
  EXPECT_EQ(rowTexts(*page, 2), (std::vector<std::string>{"2029.01.01", "￥100", "￥0", "已过期"}));
  // Despite its name, amount holds the reply's totalNum, a count of cards and not money.
  EXPECT_EQ(page->amount, fnd::Value(4));
  EXPECT_TRUE(page->isHaveCard);
  EXPECT_TRUE(posted().empty());

  // A row opens the card's detail with its record; coming back asks for the list again. The
  // detail's own request is waited for first, so that it cannot be taken for the list's.
  store.clearRequests();
  // Row 1 is D0 in the displayed order, whereas the second card of the reply is B0. The check on
  // the detail's card thus shows that the tap is resolved against the reordered list.
  ui_.selectRow(*page->tableView, {0, 1});
  auto details = std::dynamic_pointer_cast<mall::GiftCardDetailsController>(nav_->topViewController());
  ASSERT_TRUE(details);
  EXPECT_EQ(details->giftCard->cardNumber, "D0");
  EXPECT_TRUE(page->tableView->indexPathsForSelectedRows().empty());
  waitForRequests(1);
  EXPECT_EQ(store.last().path, kLogPath);
  store.clearRequests();
  nav_->popViewControllerAnimated(false);
  waitForRequests(1);
  waitForSpinner(*page);
  EXPECT_EQ(store.last().path, kGiftCardListPath);
  // Still four cards after the second reply: the records are replaced, not appended to those of
  // the first appearance.
  EXPECT_EQ(cardNumbers(*page), (std::vector<std::string>{"B0", "D0", "A1", "C2"}));
  EXPECT_EQ(page->tableView->numberOfRowsInSection(0), 4);
}

TEST_F(GiftCardListTest, ColumnsAndTheArrowFollowTheScreenHeight) {
  struct Case {
    ui::Size screen;
    std::vector<double> x, widths;
    double arrowX;
  };
  // On the small screen the columns stand 10 apart: 10+72+10=92, 92+50+10=152, 152+50+10=212, and
  // the arrow follows the last one at 212+50=262. On the larger one all are 72 wide and 9 apart:
  // 10+72+9=91, then 172 and 253. There the arrow starts at 315, 10 before the last column's end
  // at 325.
  const std::vector<Case> cases = {
      {{320, 568}, {10, 92, 152, 212}, {72, 50, 50, 50}, 262},
      {{375, 667}, {10, 91, 172, 253}, {72, 72, 72, 72}, 315},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.screen.width);
    // Set before the cell and the page are built, since the cell's frames are checked straight
    // after construction with no layout pass in between.
    ui::Screen::main().setSize(c.screen);
    mall::GiftCardTableCell cell;
    const std::vector<std::shared_ptr<ui::Label>> labels = {cell.timeLabel, cell.priceLabel, cell.balanceLabel,
                                                            cell.stateLabel};
    for (std::size_t i = 0; i < labels.size(); ++i) {
      EXPECT_EQ(labels[i]->frame(), ui::Rect(c.x[i], 25, c.widths[i], 20)) << i;
      EXPECT_EQ(labels[i]->superview()->frame(), ui::Rect(15, 0, c.screen.width - 30, 63));
    }
    EXPECT_EQ(cell.image->frame(), ui::Rect(c.arrowX, 27, 16, 16));

    // The header's titles stand in the same columns, 48 high at the top of their strip.
    store.reply("GET", kGiftCardListPath, kListReply);
    auto page = openList();
    auto header = page->tableView->headerViewForSection(0);
    ASSERT_TRUE(header);
    EXPECT_EQ(page->tableView->rectForHeaderInSection(0).height(), 176);
    EXPECT_EQ(page->tableView->frame(), ui::Rect(0, 0, c.screen.width, c.screen.height - 64));
    const char* titles[] = {"到期时间", "面值", "余额", "状态"};
    for (std::size_t i = 0; i < 4; ++i) {
      auto title = std::dynamic_pointer_cast<ui::Label>(ui_.find(titles[i], header.get()));
      ASSERT_TRUE(title) << titles[i];
      EXPECT_EQ(title->frame(), ui::Rect(c.x[i], 0, c.widths[i], 48));
      // The strip has the same 15 margin on both sides as the rows, so equal x values line up on
      // screen. It ends at 114+48=162, 14 above the bottom of the 176 high header.
      EXPECT_EQ(title->superview()->frame(), ui::Rect(15, 114, c.screen.width - 30, 48));
    }
    // Drops the stack built at this size before the next case changes the screen.
    nav_.reset();
  }
}

TEST_F(GiftCardListTest, TheRowShowsTheStateWithItsArrowAndFadesSpentCards) {
  struct Case {
    std::string status, state, arrow;
    bool faded;
  };
  const ui::Color faded = ui::Color::rgb255(200, 199, 204);
  // Only "1" and "2" fade the row. An absent status counts as usable, with the green arrow, while
  // an unknown one such as "3" gets neither text nor arrow and keeps the black text.
  for (const Case& c : std::vector<Case>{{"0", "可用", "我的_礼品卡绿色箭头.png", false},
                                         {"1", "已过期", "箭头.png", true},
                                         {"2", "已使用", "箭头.png", true},
                                         {"3", "", "", false},
                                         {"", "可用", "我的_礼品卡绿色箭头.png", false}}) {
    SCOPED_TRACE("status " + c.status);
    mall::GiftCardTableModel card;
    card.status = c.status;
    card.amount = "99.5";
    mall::GiftCardTableCell cell;
    cell.setModel(card);
    EXPECT_EQ(cell.stateLabel->text(), c.state);
    // An unknown status leaves the image null, which is read as an empty name so that it can be
    // compared with the table.
    EXPECT_EQ(cell.image->image() ? cell.image->image()->name() : std::string(), c.arrow);
    EXPECT_EQ(cell.priceLabel->text(), "￥99.5");
    EXPECT_EQ(cell.timeLabel->text(), "");
    // The state label is left out: its colour is not part of this check.
    for (const auto& label : {cell.timeLabel, cell.priceLabel, cell.balanceLabel})
      EXPECT_EQ(label->textColor(), c.faded ? faded : ui::Color::blackColor());
  }
}

TEST_F(GiftCardListTest, AnEmptyListShowsTheEmptyStateAndTheTableTakesItsPlaceOnceCardsCome) {
  store.reply("GET", kGiftCardListPath, R"({"success":1,"data":{"giftCardList":[],"totalNum":0}})");
  auto page = openList();
  EXPECT_EQ(posted(), std::vector<std::string>{"暂无礼品卡数据"});
  // The table does not exist until a reply brings cards, so here it is null and not merely hidden.
  // Code that touches it after an empty first list has to allow for that.
  EXPECT_FALSE(page->tableView);
  ASSERT_TRUE(page->notCard);
  EXPECT_FALSE(page->notCard->isHidden());
  EXPECT_TRUE(ui_.exists("您暂时还没有绑定的礼品卡"));
  EXPECT_TRUE(ui_.exists("可用金额:￥0"));
  // From 129 down to the bottom of the screen: 667-129=538 high.
  EXPECT_EQ(page->notCard->frame(), ui::Rect(0, 129, 375, 667 - 129));
  // Kept to show further down that the view is reused and not built a second time.
  const auto emptyState = page->notCard;

  // Back from binding a card: the table shows, the empty state goes.
  store.reply("GET", kGiftCardListPath, kListReply);
  page->viewWillAppear(false);
  waitForSpinner(*page);
  ASSERT_TRUE(page->tableView);
  EXPECT_FALSE(page->tableView->isHidden());
  EXPECT_TRUE(page->notCard->isHidden());
  EXPECT_FALSE(ui_.exists("可用金额:￥0"));
  // The button is still found with the empty state hidden, so the table's side offers one of its
  // own.
  EXPECT_TRUE(ui_.exists("绑定新卡"));

  // Empty again: the same empty state comes back over a hidden table.
  clearToasts();
  // This reply has neither giftCardList nor totalNum, and must be treated like the empty array
  // with a total of 0 above.
  store.reply("GET", kGiftCardListPath, R"({"success":1,"data":{}})");
  page->viewWillAppear(false);
  waitForSpinner(*page);
  EXPECT_EQ(posted(), std::vector<std::string>{"暂无礼品卡数据"});
  EXPECT_TRUE(page->tableView->isHidden());
  EXPECT_EQ(page->notCard, emptyState);
  EXPECT_FALSE(page->notCard->isHidden());
  EXPECT_TRUE(ui_.exists("可用金额:￥0"));
}

TEST_F(GiftCardListTest, ARefusedOrFailedListKeepsWhatWasShownAndTakesTheSpinnerDown) {
  store.reply("GET", kGiftCardListPath, kListReply);
  auto page = openList();
  // A refusal shows the store's message, a server error shows nothing. Neither may touch the four
  // cards already listed, and the spinner has to go in both cases or waitForSpinner fails.
  for (auto [status, body, toasts] :
       {std::tuple{200, R"({"success":0,"message":"请先登录"})", std::vector<std::string>{"请先登录"}},
        std::tuple{500, "", std::vector<std::string>{}}}) {
    SCOPED_TRACE(status);
    clearToasts();
    store.reply("GET", kGiftCardListPath, body, status);
    page->viewWillAppear(false);
    waitForSpinner(*page);
    EXPECT_EQ(posted(), toasts);
    EXPECT_EQ(cardNumbers(*page), (std::vector<std::string>{"B0", "D0", "A1", "C2"}));
    EXPECT_FALSE(page->tableView->isHidden());
  }
}

// Two appearances one after the other (back from binding a card, say), the store answering the
// first last: the list is the one asked for last.
TEST_F(GiftCardListTest, AnAnswerToAnEarlierAppearanceDoesNotReplaceTheLatestList) {
  store.reply("GET", kGiftCardListPath, kListReply);
  auto page = openList();
  StoreReply late;  // held until the second appearance's list is shown
  late.body = R"({"success":1,"data":{"totalNum":0,"giftCardList":[]}})";
  late.held = true;
  store.reply("GET", kGiftCardListPath, late);
  store.clearRequests();
  page->viewWillAppear(false);
  // The first request must already be held before the next reply is set, otherwise it could be
  // answered with E0 itself and nothing would arrive late.
  ASSERT_TRUE(pollFor([&] { return store.holding() == 1; }));
  store.reply("GET", kGiftCardListPath, R"({"success":1,"data":{"totalNum":1,"giftCardList":[
    {"cardNumber":"E0","status":0,"amount":500,"balance":500,"addTime":1861927200}]}})");
  page->viewWillAppear(false);
  // E0 has to be listed before the release, which fixes the order of arrival: latest request
  // first, earlier one second.
  ASSERT_TRUE(waitFor([&] { return cardNumbers(*page) == std::vector<std::string>{"E0"}; }));
  store.release();
  // Waits until the late answer has really come in. Without this the checks below could pass just
  // because it was still on its way.
  ASSERT_TRUE(waitFor([] { return fnd::HttpClient::shared().inFlight() == 0; }));
  ui_.settle();
  EXPECT_EQ(cardNumbers(*page), (std::vector<std::string>{"E0"}));
  // The total must stay with the latest list as well; the late answer carries 0.
  EXPECT_EQ(page->amount, fnd::Value(1));
  EXPECT_TRUE(posted().empty()) << "no empty-list toast from the earlier answer";
}

TEST_F(GiftCardListTest, BindingANewCardOpensTheBindingPageFromEitherButton) {
  // With no cards the button tapped is the empty state's. The one beside the table is tapped
  // through fillBinding in the next test, where a card is listed.
  store.reply("GET", kGiftCardListPath, R"({"success":1,"data":{}})");
  auto page = openList();
  ui_.tap("绑定新卡");
  ui_.settle();
  EXPECT_TRUE(dynamic_cast<mall::GiftCardBindingController*>(nav_->topViewController().get()));
}

TEST_F(GiftCardListTest, ACardBoundAfterItsPageWasLeftShowsInTheListOnceTheStoreHasBoundIt) {
  constexpr const char* kOneCard =
      R"({"success":1,"data":{"giftCardList":[{"cardNumber":"B0","status":0,"amount":200,"balance":150}]}})";
  constexpr const char* kTwoCards = R"({"success":1,"data":{"giftCardList":[
    {"cardNumber":"B0","status":0,"amount":200,"balance":150},{"cardNumber":"N1","status":0,"amount":50,"balance":50}]}})";
  store.reply("GET", kGiftCardListPath, kOneCard);
  auto page = openList();
  auto binding = fillBinding();
  ASSERT_TRUE(binding);
  StoreReply held;  // each binding is answered when the test lets it through
  held.body = R"({"success":1,"data":{"message":"绑定成功"}})";
  held.held = true;
  store.reply("POST", kBindPath, held);
  // Counts from the start of the test, including the first list of openList: 2 after going back, 3
  // after the late binding, 4 after the second binding.
  const auto lists = [&] { return store.count("GET", kGiftCardListPath); };
  ui_.tap(binding->bindinBut);
  // Back before the store answers: the list comes as it was before the binding.
  nav_->popViewControllerAnimated(false);
  EXPECT_TRUE(waitFor([&] { return lists() == 2; }));
  waitForSpinner(*page);
  EXPECT_EQ(cardNumbers(*page), std::vector<std::string>{"B0"});
  // Set only once the second list has been read, and before the binding is released. N1 can then
  // come only from a list asked for after the store bound the card.
  store.reply("GET", kGiftCardListPath, kTwoCards);
  // The binding has to have reached the store, or there would be nothing to release.
  ASSERT_TRUE(waitFor([&] { return store.holding() == 1; }));
  store.release();
  // The third list is asked for without a new appearance: the list page is already showing, and
  // the successful binding alone makes it reload.
  EXPECT_TRUE(waitFor([&] { return store.count("POST", kBindPath) == 1 && lists() == 3; }));
  waitForSpinner(*page);
  EXPECT_EQ(cardNumbers(*page), (std::vector<std::string>{"B0", "N1"}));
  // The toast is the app's own wording, not the "绑定成功" of the reply, and it appears although the
  // binding page is gone.
  EXPECT_EQ(posted(), std::vector<std::string>{"绑定礼品卡成功"});

  // Bound while the binding page is shown: coming back lists the cards once.
  binding = fillBinding();
  ASSERT_TRUE(binding);
  ui_.tap(binding->bindinBut);
  ASSERT_TRUE(waitFor([&] { return store.holding() == 1; }));
  store.release();
  // Nobody pops the page here: the binding page leaves by itself once bound. Settling inside the
  // condition lets that transition finish while waiting.
  EXPECT_TRUE(waitFor([&] {
    ui_.settle();
    return nav_->topViewController() == page && lists() == 4;
  }));
  waitForSpinner(*page);
  // Passes when the wait runs out. Both the binding and the return to the page are reasons to
  // reload, and together they may cause one request only.
  EXPECT_FALSE(waitFor([&] { return lists() > 4; }, 0.3));
}

}  // namespace giftcard_list_test

// Gift cards at checkout: the bound-card page (marks, checks, "确定", the back button's
// notification rules, layout), the new-card page (card password groups, bind toggle) and what both
// tell the order confirmation page through "employNewCardNotification".
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/http_client.h"
#include "foundation/notification_center.h"
#include "giftcard/EmployNewCardController.h"
#include "giftcard/EmployNewCardNotification.h"
#include "giftcard/MyGiftCardController.h"
#include "giftcard_fixture.h"
#include "kit/Router.h"
#include "kit/routes/NewGiftCardRoute.h"
#include "kit/routes/PayGiftCardsRoute.h"
#include "ui/scene.h"

namespace giftcard_checkout_test {

using giftcard_fixture::GiftCardTest;
using mall::EmployNewCardController;
using mall::MyGiftCardController;

constexpr const char* kSubmitPath = "/api/app/100/memberGiftcard/submitGiftCard.json";

// The order confirmation page as the gift-card pages see it: a screen of that class name.
class ShoppingOrderCtr : public ui::ViewController {
 public:
  ShoppingOrderCtr() { setTitle("确认订单"); }
};

using Posted = std::map<std::string, std::string>;

class GiftCardCheckoutTest : public GiftCardTest {
 protected:
  void SetUp() override {
    GiftCardTest::SetUp();
    mall::registerGiftCardCheckoutScreens();
    mall::registerEmployNewCardScene();
    order_ = ui::make<ShoppingOrderCtr>();
    nav_ = ui::make<ui::NavigationController>(order_);
    ui_.show(nav_);
  }

  static std::vector<std::shared_ptr<mall::MyGiftCardListModel>> cards(std::size_t n) {
    std::vector<std::shared_ptr<mall::MyGiftCardListModel>> out;
    for (std::size_t i = 0; i < n; ++i) {
      auto card = std::make_shared<mall::MyGiftCardListModel>();
      card->id = std::to_string(i + 1);
      card->balance = i == 1 ? "40.5" : "100";
      card->cardPassword = "CARD-" + std::to_string(i);
      card->addTime = "1893499200";  // 2030-01-01 12:00 UTC
      out.push_back(card);
    }
    return out;
  }
  // The bound-card page opened by the order page, as it opens it by its route.
  std::shared_ptr<MyGiftCardController> openCards(std::size_t n, std::optional<std::string> seleNum) {
    auto page = std::dynamic_pointer_cast<MyGiftCardController>(mall::Router::make(
        mall::PayGiftCardsRoute{cards(n), std::move(seleNum), std::shared_ptr<ui::ViewController>(order_)}));
    EXPECT_TRUE(page);
    nav_->pushViewController(page, false);
    ui_.settle();
    return page;
  }
  std::shared_ptr<ui::Button> cardButton(MyGiftCardController& page, int row) {
    return std::dynamic_pointer_cast<ui::Button>(ui_.byTag(600 + row, page.view().get()));
  }
  std::vector<std::string> marks(MyGiftCardController& page) { return page.isSeleArr; }
  // What the order page heard: the payloads posted with it as the object.
  std::vector<Posted> heard() const {
    std::vector<Posted> out;
    for (const auto& n : recorder_.named(mall::kEmployNewCardNotification)) {
      EXPECT_EQ(n.sender, order_.get());
      Posted p;
      for (const auto& [key, value] : n.userInfo) p[key] = std::any_cast<std::string>(value);
      out.push_back(p);
    }
    return out;
  }
  bool backAtOrderPage() {
    return waitFor([&] {
      ui_.settle();
      return nav_->topViewController() == order_;
    });
  }

  std::shared_ptr<ShoppingOrderCtr> order_;
  fnd::NotificationRecorder recorder_;
};

TEST_F(GiftCardCheckoutTest, TheListStartsFromTheLastChoiceAndMarksAtMostOneCard) {
  auto page = openCards(3, "1");
  EXPECT_EQ(marks(*page), (std::vector<std::string>{"0", "1", "0"}));
  EXPECT_TRUE(cardButton(*page, 1)->isSelected());
  EXPECT_TRUE(ui_.exists("礼品卡"));
  // Columns on a 375-point screen; the date in the device's zone; balances with their cents.
  auto cell = std::dynamic_pointer_cast<mall::MyGiftCardCell>(page->tableView->cellForRowAtIndexPath({0, 1}));
  ASSERT_TRUE(cell);
  EXPECT_EQ(cell->priceLabel->frame().minX(), 172.5);
  EXPECT_EQ(cell->button->frame().minX(), 329.5);
  EXPECT_EQ(cell->timeLabel->text(), "2030-01-01");
  EXPECT_EQ(cell->priceLabel->text(), "￥40.50");
  EXPECT_TRUE(ui_.exists("￥100.00"));
  for (int row = 0; row < 3; ++row) {
    auto c = std::dynamic_pointer_cast<mall::MyGiftCardCell>(page->tableView->cellForRowAtIndexPath({0, row}));
    EXPECT_EQ(c->line->isHidden(), row == 2) << row;
  }
  // Another card's button moves the mark; the marked card's button takes it away.
  ui_.tap(cardButton(*page, 2));
  EXPECT_EQ(marks(*page), (std::vector<std::string>{"0", "0", "1"}));
  ui_.tap(cardButton(*page, 2));
  EXPECT_EQ(marks(*page), (std::vector<std::string>{"0", "0", "0"}));

  // An index the shrunken list no longer holds marks nothing.
  nav_->popToRootViewControllerAnimated(false);
  EXPECT_EQ(marks(*openCards(2, "5")), (std::vector<std::string>{"0", "0"}));
}

TEST_F(GiftCardCheckoutTest, TheBackButtonKeepsOrClearsTheOrderPagesCard) {
  struct Case {
    const char* name;
    std::optional<std::string> seleNum;
    std::optional<int> tapRow;  // a radio button tapped before going back
    bool clears;
  };
  const Case cases[] = {
      {"the card used last time still marked", "1", std::nullopt, false},
      {"the card used last time unmarked", "1", 1, true},
      {"another card marked instead", "1", 0, true},
      {"no card used before and none marked", std::nullopt, std::nullopt, true},
      {"no card used before, the first marked", std::nullopt, 0, false},
      {"a choice beyond the list", "7", std::nullopt, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    recorder_.clear();
    auto page = openCards(3, c.seleNum);
    if (c.tapRow) ui_.tap(cardButton(*page, *c.tapRow));
    ui_.tap("返回");
    EXPECT_TRUE(backAtOrderPage());
    if (c.clears) EXPECT_EQ(heard(), (std::vector<Posted>{{{"balance", ""}, {"cardPassword", ""}, {"payPwd", ""}}}));
    else EXPECT_TRUE(heard().empty());
  }
  EXPECT_EQ(store.count(), 0u);
}

TEST_F(GiftCardCheckoutTest, ConfirmChecksThenAppliesTheMarkedCardWithThePayPassword) {
  auto page = openCards(3, std::nullopt);
  ui_.tap("确定");
  ui_.tap(cardButton(*page, 1));
  ui_.tap("确定");
  EXPECT_EQ(posted(), (std::vector<std::string>{"请选择礼品卡", "请填写支付密码"}));
  EXPECT_EQ(store.count(), 0u);
  EXPECT_TRUE(page->footerView->textField->isSecureTextEntry());

  // Refused: the page stays as it was.
  ui_.type(page->footerView->textField, "pay123");
  store.reply("POST", kSubmitPath, R"({"success":0,"message":"支付密码错误"})");
  clearToasts();
  ui_.tap("确定");
  waitForRequests(1);
  EXPECT_EQ(store.form("bindFlag"), "0");
  EXPECT_EQ(store.form("cardPassword"), "CARD-1");
  EXPECT_EQ(store.form("payPwd"), "pay123");
  EXPECT_TRUE(waitFor([&] { return !posted().empty(); }));
  EXPECT_EQ(posted(), std::vector<std::string>{"支付密码错误"});
  EXPECT_EQ(nav_->topViewController(), page);
  EXPECT_TRUE(heard().empty());

  store.reply("POST", kSubmitPath, R"({"success":1,"data":{"cardPassword":"8801000000000012","balance":"40"}})");
  ui_.tap("确定");
  EXPECT_TRUE(backAtOrderPage());
  EXPECT_EQ(heard(), (std::vector<Posted>{{{"balance", "40"},
                                           {"cardPassword", "8801000000000012"},
                                           {"payPwd", "pay123"},
                                           {"seleNumber", "1"}}}));
}

TEST_F(GiftCardCheckoutTest, TheListSlidesUpWhileTheKeyboardWouldCoverThePayPassword) {
  // The footer follows the 95-point header and the 45-point rows; the keyboard's top is at 451.
  for (const auto& [count, lift] : {std::pair<std::size_t, double>{3, 0}, {8, -217}}) {
    SCOPED_TRACE(count);
    auto page = openCards(count, std::nullopt);
    ui_.tap(page->footerView->textField);
    EXPECT_EQ(page->transformY, lift);
    EXPECT_EQ(page->tableView->transform().ty, lift);
    page->footerView->textField->resignFirstResponder();
    ui_.settle();
    EXPECT_EQ(page->tableView->transform().ty, 0);
    nav_->popToRootViewControllerAnimated(false);
  }
}

class NewCardTest : public GiftCardCheckoutTest {
 protected:
  std::shared_ptr<EmployNewCardController> openNewCard() {
    auto page = std::dynamic_pointer_cast<EmployNewCardController>(
        mall::Router::make(mall::NewGiftCardRoute{std::shared_ptr<ui::ViewController>(order_)}));
    EXPECT_TRUE(page);
    nav_->pushViewController(page, false);
    ui_.settle();
    return page;
  }
};

TEST_F(NewCardTest, TheCardPasswordGroupsByFourAtTheEndAndEditsInsideApplyUnchanged) {
  struct Case {
    const char* name;
    std::string start;       // typed key by key first
    std::string keys;        // then typed key by key
    int backspaces;          // then deleted from the end
    std::string expected;
  };
  const Case cases[] = {
      {"sixteen keys", "", "abcd1234EFGH5678", 0, "abcd-1234-EFGH-5678"},
      {"a seventeenth key is refused", "", "abcd1234EFGH5678X", 0, "abcd-1234-EFGH-5678"},
      {"a group's only character takes its dash", "ABCD12345", "", 1, "ABCD-1234"},
      {"the first group's", "ABCDE", "", 1, "ABCD"},
      {"the last group's", "ABCD1234EFGH5", "", 1, "ABCD-1234-EFGH"},
      {"other deletions take one character", "ABCDEF", "", 1, "ABCD-E"},
      {"deleting back over a dash", "ABCDEF", "", 3, "ABC"},
      // Lengths count UTF-16 units; a cut never splits a character.
      {"an emoji across the limit is left out whole", "", "abcd1234EFGH567😀", 0, "abcd-1234-EFGH-567"},
      {"an emoji before a group's only character goes whole", "ABC😀x", "", 1, "ABC"},
  };
  auto page = openNewCard();
  auto field = page->Password;
  EXPECT_EQ(field->keyboardType, ui::KeyboardType::NamePhonePad);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ui_.clear(field);
    ui_.type(field, c.start, true);
    ui_.type(field, c.keys, true);
    for (int i = 0; i < c.backspaces; ++i) field->deleteBackward();
    EXPECT_EQ(field->text(), c.expected);
  }
  // Pasted at a group's end: the dash comes first, and the emoji across the limit is left out.
  ui_.clear(field);
  ui_.type(field, "abcd1234EFGH", true);
  field->replaceCharacters({14, 0}, "567😀");
  EXPECT_EQ(field->text(), "abcd-1234-EFGH-567");
  // Inside the text: an insertion and a deletion apply as they are, without regrouping.
  ui_.clear(field);
  ui_.type(field, "ABCD1234", true);
  field->replaceCharacters({1, 0}, "x");
  EXPECT_EQ(field->text(), "AxBCD-1234");
  field->replaceCharacters({5, 1}, "");
  EXPECT_EQ(field->text(), "AxBCD1234");
  // The pay password field has no rules.
  ui_.type(page->payPassword, "abcd12", true);
  EXPECT_EQ(page->payPassword->text(), "abcd12");
}

TEST_F(NewCardTest, ConfirmSendsTheCardUpperCasedAndTellsTheOrderPageWithoutAnIndex) {
  auto page = openNewCard();
  ui_.tap(page->DetermineBut);
  ui_.type(page->Password, "abcd1234efgh5678", true);
  ui_.tap(page->DetermineBut);
  EXPECT_EQ(posted(), (std::vector<std::string>{"请填写卡密码", "请填写支付密码"}));
  EXPECT_EQ(store.count(), 0u);
  ui_.type(page->payPassword, "Pay123");
  // Selected twice: not bound.
  ui_.tap(page->isBindingBut);
  ui_.tap(page->isBindingBut);
  store.reply("POST", kSubmitPath, R"({"success":0,"message":"卡密码错误"})");
  ui_.tap(page->DetermineBut);
  waitForRequests(1);
  EXPECT_EQ(store.form("bindFlag"), "0");
  EXPECT_EQ(store.form("cardPassword"), "ABCD-1234-EFGH-5678");
  EXPECT_EQ(store.form("payPwd"), "Pay123");

  store.clearRequests();
  store.reply("POST", kSubmitPath, R"({"success":1,"data":{"cardPassword":"ABCD-1234-EFGH-5678","balance":"100"}})");
  ui_.tap(page->isBindingBut);
  EXPECT_EQ(page->bindFlag, 1);
  ui_.tap(page->DetermineBut);
  EXPECT_TRUE(backAtOrderPage());
  EXPECT_EQ(store.form("bindFlag"), "1");
  EXPECT_EQ(heard(), (std::vector<Posted>{
                         {{"balance", "100"}, {"cardPassword", "ABCD-1234-EFGH-5678"}, {"payPwd", "Pay123"}}}));
}

TEST_F(NewCardTest, UseNewCardFromTheListPopsBothPagesAndBackLeavesOneLevelSilently) {
  auto list = openCards(2, "0");
  ui_.tap("使用新卡");
  auto page = std::dynamic_pointer_cast<EmployNewCardController>(nav_->viewControllers().back());
  ASSERT_TRUE(page);
  ui_.tap("返回");
  ui_.settle();
  EXPECT_EQ(nav_->topViewController(), list);
  EXPECT_TRUE(heard().empty());

  ui_.tap("使用新卡");
  page = std::dynamic_pointer_cast<EmployNewCardController>(nav_->viewControllers().back());
  ASSERT_TRUE(page);
  ui_.type(page->Password, "TRVM2026GIFTCARD", true);
  ui_.type(page->payPassword, "123456");
  store.reply("POST", kSubmitPath, R"({"success":1,"data":{"cardPassword":"TRVM-2026-GIFT-CARD","balance":"50"}})");
  ui_.tap(page->DetermineBut);
  EXPECT_TRUE(backAtOrderPage());
  ASSERT_EQ(heard().size(), 1u);
  EXPECT_EQ(heard()[0].count("seleNumber"), 0u);
}

// On both pages the store's answer to a card sent before the person went back does nothing: an
// accepted card is not applied to the order page, a refusal is not told over it.
TEST_F(NewCardTest, ACardAnsweredAfterItsPageWasLeftDoesNothing) {
  const std::pair<const char*, std::function<void()>> confirms[] = {
      {"new card",
       [&] {
         auto page = openNewCard();
         ui_.type(page->Password, "abcd1234efgh5678", true);
         ui_.type(page->payPassword, "Pay123");
         ui_.tap(page->DetermineBut);
       }},
      {"card list",
       [&] {
         auto list = openCards(2, std::nullopt);
         ui_.tap(cardButton(*list, 0));
         ui_.type(list->footerView->textField, "Pay123");
         ui_.tap(list->submitButton);
       }},
  };
  for (const auto& [name, confirm] : confirms) {
    for (const bool accepted : {true, false}) {
      SCOPED_TRACE(std::string(name) + (accepted ? " accepted" : " refused"));
      recorder_.clear();
      store.clearRequests();
      clearToasts();
      StoreReply held;
      held.body = accepted ? R"({"success":1,"data":{"cardPassword":"ABCD-1234-EFGH-5678","balance":"100"}})"
                           : R"({"success":0,"message":"支付密码错误"})";
      held.held = true;
      store.reply("POST", kSubmitPath, held);
      confirm();
      ASSERT_TRUE(pollFor([&] { return store.holding() == 1; }));
      ui_.tap("返回");
      ASSERT_TRUE(backAtOrderPage());
      EXPECT_TRUE(heard().empty());
      store.release();
      ASSERT_TRUE(waitFor([] { return fnd::HttpClient::shared().inFlight() == 0; }));
      ui_.settle();
      EXPECT_EQ(store.count("POST", kSubmitPath), 1u) << "the card was sent all the same";
      EXPECT_TRUE(heard().empty());
      EXPECT_TRUE(posted().empty());
      EXPECT_EQ(nav_->viewControllers().size(), 1u);
    }
  }
}

// On both pages a tap while the store checks the card sends nothing more (each wrong pay password
// counts toward the account's lock); the answer, refusal or failure, lets the next tap through.
TEST_F(NewCardTest, ATapWhileTheStoreChecksTheCardSendsNothingMore) {
  auto list = openCards(2, std::nullopt);
  ui_.tap(cardButton(*list, 0));
  ui_.type(list->footerView->textField, "pay123");
  auto page = openNewCard();
  ui_.type(page->Password, "abcd1234efgh5678", true);
  ui_.type(page->payPassword, "Pay123");
  const std::pair<const char*, std::function<void()>> confirms[] = {
      {"new card", [&] { ui_.tap(page->DetermineBut); }},
      {"card list", [&] { ui_.tap(list->submitButton); }},
  };
  for (const auto& [name, confirm] : confirms) {
    for (const auto& [status, body] : {std::pair<int, std::string>{200, R"({"success":0,"message":"支付密码错误"})"},
                                       {503, "{}"}}) {
      SCOPED_TRACE(std::string(name) + " " + std::to_string(status));
      StoreReply held;  // each check is answered once the taps meant to come while it runs are done
      held.status = status;
      held.body = body;
      held.held = true;
      store.reply("POST", kSubmitPath, held);
      store.clearRequests();
      confirm();
      confirm();
      ASSERT_TRUE(waitFor([&] { return store.holding() == 1; }));
      store.release();
      ASSERT_TRUE(waitFor([] { return fnd::HttpClient::shared().inFlight() == 0; }));
      EXPECT_EQ(store.count("POST", kSubmitPath), 1u);
      confirm();
      ASSERT_TRUE(pollFor([&] { return store.count("POST", kSubmitPath) == 2; }));
      ASSERT_TRUE(waitFor([&] { return store.holding() == 1; }));
      store.release();
      ASSERT_TRUE(waitFor([] { return fnd::HttpClient::shared().inFlight() == 0; }));
    }
    nav_->popViewControllerAnimated(false);
    ui_.settle();
  }
  EXPECT_TRUE(heard().empty());
}

}  // namespace giftcard_checkout_test

// "礼品卡详情": the six rows of a card, its money texts, and the history that the arrow opens.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "giftcard/GiftCardDetailsController.h"
#include "giftcard_fixture.h"
#include "ui/image.h"

namespace giftcard_details_test {

using giftcard_fixture::GiftCardTest;
using giftcard_fixture::kLogPath;
using mall::GiftCardDetailsController;

// The helpers turn the page into plain strings, so a test compares whole rows in one line. The
// page asks for its detail as it appears, which is why openDetails is the way in for each test: it
// sets the reply, hands over the card and only then pushes the page.
class GiftCardDetailsTest : public GiftCardTest {
 protected:
  // The detail page of card "8801 0012" once the store's reply is in (accepted or not).
  std::shared_ptr<GiftCardDetailsController> openDetails(const std::string& reply, bool accepted = true) {
    // Set before the push, so that the reply is already in place when the page's request arrives.
    store.reply("GET", kLogPath, reply);
    auto page = ui::make<GiftCardDetailsController>();
    auto card = std::make_shared<mall::GiftCardTableModel>();
    card->cardNumber = "8801 0012";
    page->setGiftCard(card);
    pushPage(page);
    // An accepted reply is recognised by detailsModel being set. A refused one leaves it null, so
    // there the toast is the sign that the reply has been handled. EXPECT rather than ASSERT,
    // because the function returns a value.
    EXPECT_TRUE(waitFor([&] { return accepted ? page->detailsModel != nullptr : !posted().empty(); }));
    ui_.settle();
    return page;
  }
  static std::vector<std::string> values(GiftCardDetailsController& page) {
    std::vector<std::string> out;
    for (int row = 0; row < 6; ++row) {
      // A missing row or a cell of another class gives a null cast, which becomes "<no row>" in
      // the comparison instead of a crash.
      auto cell = std::dynamic_pointer_cast<mall::GiftCardDetailsCell1>(page.tableView->cellForRowAtIndexPath({0, row}));
      out.push_back(cell ? cell->TitleLabel->text() + "=" + cell->ContentLabel->text() : "<no row>");
    }
    return out;
  }
  // The first button directly under the header of section 1, or nullptr without a header or
  // button. The tests look it up again after each tap, so they do not depend on the header view
  // surviving a reload.
  static std::shared_ptr<ui::Button> arrow(GiftCardDetailsController& page) {
    auto header = page.tableView->headerViewForSection(1);
    if (!header) return nullptr;
    for (const auto& v : header->subviews())
      if (auto b = std::dynamic_pointer_cast<ui::Button>(v)) return b;
    return nullptr;
  }
};

TEST_F(GiftCardDetailsTest, TheSixRowsShowTheCardAndItsMoneyWithTwoDecimals) {
  struct Case {
    const char* data;
    std::vector<std::string> rows;
  };
  // Numbers and numeric texts must read alike: 100 gives ￥100.00 and "99.5" gives ￥99.50. A
  // balance of 0 shows ￥0.00, but an absent one shows ￥.00. 1861927200 is 02:00 UTC, 10:00 in
  // Beijing, on 2029-01-01. The last case has no card number and its row is blank, so the rows
  // come from the reply and not from the card handed to the page.
  const std::vector<Case> cases = {
      {R"({"giftCardType":2,"cardNumber":"8801","amount":100,"balance":"40","addTime":1861927200,"status":0})",
       {"卡类别=增值卡", "卡号=8801", "面值=￥100.00", "余额=￥40.00", "有效期=2029-01-01", "状态=可用"}},
      {R"({"giftCardType":"1","cardNumber":"8802","amount":"99.5","balance":12.34,"status":2})",
       {"卡类别=电子礼品卡", "卡号=8802", "面值=￥99.50", "余额=￥12.34", "有效期=", "状态=已使用"}},
      // No status reads as usable; an unknown type shows none.
      {R"({"cardNumber":"8803","amount":50,"balance":0,"status":1})",
       {"卡类别=", "卡号=8803", "面值=￥50.00", "余额=￥0.00", "有效期=", "状态=已过期"}},
      {R"({"giftCardType":7,"amount":50})",
       {"卡类别=", "卡号=", "面值=￥50.00", "余额=￥.00", "有效期=", "状态=可用"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.data);
    auto page = openDetails(std::string(R"({"success":1,"data":)") + c.data + "}");
    EXPECT_EQ(values(*page), c.rows);
  }
}

TEST_F(GiftCardDetailsTest, TheDetailIsAskedByCardNumberOnceAndARefusalLeavesTheTitlesAlone) {
  auto page = openDetails(R"({"success":0,"message":"礼品卡不存在"})", false);
  // The number holds a space, so equality also shows that it survives the query string.
  EXPECT_EQ(store.query("cardNumber"), "8801 0012");
  EXPECT_EQ(posted(), std::vector<std::string>{"礼品卡不存在"});
  // Without a detail the money rows lack even the ￥ sign, unlike an accepted reply with no
  // balance.
  EXPECT_EQ(values(*page), (std::vector<std::string>{"卡类别=", "卡号=", "面值=", "余额=", "有效期=", "状态="}));
  EXPECT_EQ(page->tableView->numberOfRowsInSection(1), 0);
  // A second appearance by hand. The request count must stay at one, even though the first answer
  // was a refusal.
  page->viewWillAppear(false);
  ui_.settle();
  EXPECT_EQ(store.count(), 1u);
}

TEST_F(GiftCardDetailsTest, TheHistoryKeepsItsRowsWhenClosedAndTheArrowOpensIt) {
  auto page = openDetails(R"({"success":1,"data":{"amount":100,"giftCardLogs":[
      {"amount":30,"orderSn":"TM1","addTime":1763604000},{"amount":"0.5","orderSn":"TM2"},{"orderSn":"TM3"}]}})");
  // Closing hides the rows' content without removing them: the count is 3 and the heights are 30
  // in the closed state too. Whether the section is open therefore has to be judged by what is on
  // screen, here the text "TM1".
  ASSERT_EQ(page->tableView->numberOfRowsInSection(1), 3);
  EXPECT_EQ(page->tableView->rectForHeaderInSection(1).height(), 45);
  EXPECT_TRUE(ui_.exists("历史操作"));
  for (int row = 0; row < 3; ++row) EXPECT_EQ(page->tableView->rectForRowAtIndexPath({1, row}).height(), 30);
  EXPECT_FALSE(ui_.exists("TM1"));
  ASSERT_TRUE(arrow(*page));
  EXPECT_FALSE(arrow(*page)->isSelected());

  ui_.tap(arrow(*page));
  EXPECT_TRUE(page->isShowCell);
  ASSERT_TRUE(arrow(*page));
  EXPECT_TRUE(arrow(*page)->isSelected());
  EXPECT_EQ(arrow(*page)->currentImage()->name(), "ic-xl");
  // One history row as "date|order|amount", or an empty string when there is no such cell.
  auto row = [&](int r) {
    auto cell = std::dynamic_pointer_cast<mall::GiftCardDetailsCell2>(page->tableView->cellForRowAtIndexPath({1, r}));
    return cell ? cell->timeLabel->text() + "|" + cell->orderNumLab->text() + "|" + cell->amountLabel->text() : "";
  };
  // The same money rule as in the card's rows: 30 gives ￥30.00, "0.5" gives ￥0.50 and an absent
  // amount ￥.00. A log without a time leaves the date blank.
  EXPECT_EQ(row(0), "2025-11-20|TM1|￥30.00");
  EXPECT_EQ(row(1), "|TM2|￥0.50");
  EXPECT_EQ(row(2), "|TM3|￥.00");
  EXPECT_TRUE(ui_.exists("TM1"));

  ui_.tap(arrow(*page));
  EXPECT_FALSE(page->isShowCell);
  EXPECT_FALSE(ui_.exists("TM1"));
  EXPECT_EQ(page->tableView->numberOfRowsInSection(1), 3);
}

TEST_F(GiftCardDetailsTest, ACardWithoutHistoryShowsOnlyTheSectionTitleOpenOrClosed) {
  auto page = openDetails(R"({"success":1,"data":{"amount":100}})");
  EXPECT_TRUE(ui_.exists("历史操作"));
  EXPECT_EQ(page->tableView->numberOfRowsInSection(1), 0);
  // The arrow is there even with no logs, and tapping it must cope with an empty section.
  ui_.tap(arrow(*page));
  EXPECT_TRUE(ui_.exists("历史操作"));
  EXPECT_EQ(page->tableView->numberOfRowsInSection(1), 0);
}

}  // namespace giftcard_details_test

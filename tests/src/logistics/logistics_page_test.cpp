// The logistics page against the loopback store: the header, the stages with their colours and
// line images, and the item strip of the order detail.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "client_support/session_fixture.h"
#include "kit/ColorExtensions.h"
#include "kit/Router.h"
#include "kit/routes/LogisticsTrackingRoute.h"
#include "logistics/LogisticsTrackingViewController.h"
#include "ui/scene.h"

using namespace mall;

namespace logistics_page_test {

// Each page test registers its reply as a GET under this path before the page is pushed, because
// the page asks for its stages as soon as it opens.
constexpr const char* kFlowsPath = "/api/app/100/order/getOrderWorkFlows.json";

// Gives every item the same three stages: one with a time, one with "-1" and one with "0", which
// stand for reached with a time, reached without one, and not reached. The item number goes into
// the id, the image and the second stage's name, so a test can tell whose stages are on screen:
// the second item has id 2, image /p/1.png and the stage "第2件出库".
std::string logisticsReply(int items) {
  std::string list;
  for (int i = 0; i < items; ++i) {
    // The comma goes before each item but the first, so the array stays valid JSON for one item or
    // for none.
    if (i) list += ",";
    list += R"({"id":")" + std::to_string(i + 1) + R"(","imageUrl":"/p/)" + std::to_string(i) +
            R"(.png","workFlowsList":[{"name":"已下单","val":"2017-08-15 10:20"},{"name":"第)" + std::to_string(i + 1) +
            R"(件出库","val":"-1"},{"name":"已签收","val":"0"}]})";
  }
  return R"({"success":"1","data":{"orderSn":"TM01","addTime":"2017-08-15","consignee":"张三","phone":"13800138000",)"
         R"("regionName":"山东青岛","address":"鹤山路1号","orderWorkFlowsViewProductAs":[)" +
         list + "]}}";
}

class LogisticsPageTest : public SessionTest {
 protected:
  // Goes through the router, as a caller in the app would, and puts a plain controller underneath
  // so the page is not the root. It returns once data is set, so it suits only replies that load;
  // the failure tests push the page themselves and wait for toasts instead. EXPECT is used because
  // gtest's ASSERT cannot stand in a function that returns a value.
  std::shared_ptr<LogisticsTrackingViewController> open(bool fromDetail) {
    auto page = std::dynamic_pointer_cast<LogisticsTrackingViewController>(
        Router::make(LogisticsTrackingRoute{"TM01", "TM0101", fromDetail}));
    EXPECT_TRUE(page);
    ui_.push<ui::ViewController>();
    ui_.pushController(page);
    EXPECT_TRUE(waitFor([&] { return page->data != nullptr; }));
    return page;
  }
  // Asks the page's data source method directly, so the cell shows the page's state at the time of
  // the call. A cell of another class comes back as null.
  static std::shared_ptr<LogisticsTrackingCollectionViewCell> cellAt(LogisticsTrackingViewController& page, int row) {
    return std::dynamic_pointer_cast<LogisticsTrackingCollectionViewCell>(
        page.cellForItemAtIndexPath(*page.collectionView, {0, row}));
  }
};

TEST(LogisticsStages, ReachedStagesAndLineImages) {
  struct Case {
    fnd::Value val;
    bool reached;
  };
  // A date or -1 counts as reached, whether -1 is a text or a number. Zero, an empty text, null,
  // the text "<null>" and a plain word do not.
  for (const Case& c : {Case{"2017-08-15 10:20", true}, Case{"-1", true}, Case{-1, true}, Case{"0", false},
                        Case{"", false}, Case{nullptr, false}, Case{"<null>", false}, Case{"word", false},
                        Case{0, false}})
    EXPECT_EQ(logisticsStageReached({{"name", "n"}, {"val", c.val}}), c.reached) << c.val.dump();
  EXPECT_FALSE(logisticsStageReached({{"name", "n"}}));
  // The arguments are the row and the number of stages. The first row takes the lower half line,
  // the last the upper half and those between the full one. A single stage is first and last at
  // once, and the first row's rule wins.
  EXPECT_EQ(logisticsLineImage(0, 1), "线在下半拉.png");
  EXPECT_EQ(logisticsLineImage(0, 3), "线在下半拉.png");
  EXPECT_EQ(logisticsLineImage(1, 3), "My_LogisticsLine.png");
  EXPECT_EQ(logisticsLineImage(2, 3), "线在上半拉.png");
}

TEST_F(LogisticsPageTest, FromTheOrderListTheHeaderAndTheFirstItemsStagesShow) {
  store.reply("GET", kFlowsPath, logisticsReply(3));
  auto page = open(false);
  EXPECT_EQ(store.last().query("orderSn"), "TM01");
  EXPECT_EQ(store.last().query("cOrderSn"), "TM0101");
  // Without the item strip the header is 212 high; the test of the order detail expects 300.
  EXPECT_EQ(page->referenceSizeForHeaderInSection(*page->collectionView, 0), (ui::Size{375, 212}));
  // Rows are the stages of the chosen item, not the items. Both happen to be three here; the tests
  // with two items expect two items to give three rows as well.
  EXPECT_EQ(page->numberOfItemsInSection(*page->collectionView, 0), 3);
  auto header = std::dynamic_pointer_cast<LogisticsTrackingCollectionHeaderView>(page->viewForSupplementaryElementOfKind(
      *page->collectionView, ui::CollectionElementKindSectionHeader, {0, 0}));
  EXPECT_EQ(header->orderNum->text(), "订单：TM01");
  EXPECT_EQ(header->orderDate->text(), "时间：2017-08-15");
  EXPECT_EQ(header->payMenLabel->text(), "张三       13800138000");
  EXPECT_EQ(header->payMenAdressLabel->text(), "山东青岛鹤山路1号");
  EXPECT_FALSE(page->addScrollView);

  auto first = cellAt(*page, 0), second = cellAt(*page, 1), third = cellAt(*page, 2);
  EXPECT_EQ(first->dateLabel->text(), "2017-08-15 10:20");
  EXPECT_EQ(first->typeLabel->textColor(), colorWithHex("19bb9b"));
  // A stage reached without a time shows a single blank, so the "-1" never reaches the shopper.
  // The third stage shows the same blank, which leaves the colour to tell the two apart: 19bb9b
  // for reached, 5c6066 for not.
  EXPECT_EQ(second->dateLabel->text(), " ");
  EXPECT_EQ(second->dateLabel->textColor(), colorWithHex("19bb9b"));
  EXPECT_EQ(third->dateLabel->text(), " ");
  EXPECT_EQ(third->typeLabel->textColor(), colorWithHex("5c6066"));
  EXPECT_EQ(third->pointImage->image()->name(), "hui");
  EXPECT_EQ(third->lineImage->image()->name(), "线在上半拉.png");
}

TEST_F(LogisticsPageTest, FromTheOrderDetailTheStripSwitchesItems) {
  store.reply("GET", kFlowsPath, logisticsReply(2));
  auto page = open(true);
  EXPECT_EQ(page->referenceSizeForHeaderInSection(*page->collectionView, 0), (ui::Size{375, 300}));
  page->viewForSupplementaryElementOfKind(*page->collectionView, ui::CollectionElementKindSectionHeader, {0, 0});
  ASSERT_TRUE(page->itemStrip);
  // A view elsewhere on the page with a strip tag keeps its state.
  auto stranger = ui::make<ui::Button>();
  stranger->setTag(LogisticsTrackingViewController::kItemTagBase);
  stranger->setSelected(true);
  page->view()->addSubview(stranger);

  // The search is confined to the strip, because the stranger carries a strip tag too. Tags run
  // with the items: 100 for the first, 101 for the second.
  auto firstButton = std::dynamic_pointer_cast<ui::Button>(ui_.byTag(100, page->itemStrip.get()));
  auto secondButton = std::dynamic_pointer_cast<ui::Button>(ui_.byTag(101, page->itemStrip.get()));
  ASSERT_TRUE(firstButton && secondButton);
  // The first button starts at 15 and the next one 75 further on, at 90.
  EXPECT_EQ(firstButton->frame().x(), 15);
  EXPECT_EQ(secondButton->frame().x(), 90);
  EXPECT_TRUE(firstButton->isSelected());
  page->SeeGoodsLogisticsTracking(*secondButton);
  EXPECT_FALSE(firstButton->isSelected());
  EXPECT_TRUE(secondButton->isSelected());
  EXPECT_TRUE(stranger->isSelected());
  // The chosen item is a zero-based index, so the button tagged 101 gives 1 and the rows now come
  // from the second item.
  EXPECT_EQ(page->goods, 1);
  EXPECT_EQ(cellAt(*page, 1)->typeLabel->text(), "第2件出库");
  // Later reloads keep the one strip, in whichever header shows.
  const auto strip = page->itemStrip;
  auto again = std::dynamic_pointer_cast<LogisticsTrackingCollectionHeaderView>(page->viewForSupplementaryElementOfKind(
      *page->collectionView, ui::CollectionElementKindSectionHeader, {0, 0}));
  EXPECT_EQ(page->itemStrip, strip);
  // Exactly one subview shows that the strip was not stacked on top of an earlier one.
  ASSERT_EQ(again->contentView->subviews().size(), 1u);
  EXPECT_EQ(again->contentView->subviews()[0], strip);
}

TEST_F(LogisticsPageTest, FailureLeavesAnEmptyPageWithTheToasts) {
  store.reply("GET", kFlowsPath, R"({"success":"0","message":"订单不存在"})");
  // Made from the storyboard with orderSn alone, so the page has no sub-order number to send.
  auto page = std::dynamic_pointer_cast<LogisticsTrackingViewController>(
      ui::Storyboard::instantiate("Order", "LogisticsTrackingViewController"));
  ASSERT_TRUE(page);
  page->orderSn = "TM01";
  ui_.push<ui::ViewController>();
  ui_.pushController(page);
  ASSERT_TRUE(waitFor([&] { return posted().size() >= 2; }));
  // The server's own message comes first, then the page's general text. The wait above is for
  // both, since checking after the first toast would be too early.
  EXPECT_EQ(posted(), (std::vector<std::string>{"订单不存在", "追踪失败"}));
  EXPECT_FALSE(page->data);
  EXPECT_EQ(page->numberOfItemsInSection(*page->collectionView, 0), 0);
  // Without a value the parameter is left out of the address altogether, not sent empty.
  EXPECT_FALSE(store.last().target().find("cOrderSn") != std::string::npos);
}

// The stages of another order than the one opened are a failed load: nothing of them is shown.
// Stages that name no order are the order's.
TEST_F(LogisticsPageTest, TheStagesOfAnotherOrderShowNothing) {
  std::string other = logisticsReply(2);
  // The order number occurs once in the reply, and the new one has the same length, so nothing
  // else changes.
  other.replace(other.find("TM01"), 4, "TM02");
  store.reply("GET", kFlowsPath, other);
  auto page = std::dynamic_pointer_cast<LogisticsTrackingViewController>(
      Router::make(LogisticsTrackingRoute{"TM01", "TM0101", false}));
  ASSERT_TRUE(page);
  ui_.push<ui::ViewController>();
  ui_.pushController(page);
  ASSERT_TRUE(waitFor([&] { return !posted().empty(); }));
  // The reply itself reports success and carries no message, so only the page's own toast is
  // expected.
  EXPECT_EQ(posted(), std::vector<std::string>{"追踪失败"});
  EXPECT_FALSE(page->data);
  EXPECT_EQ(page->numberOfItemsInSection(*page->collectionView, 0), 0);

  std::string unnamed = logisticsReply(2);
  // The erased piece, name, value and trailing comma, is 17 characters long; taking the comma
  // along keeps the rest valid JSON.
  unnamed.erase(unnamed.find(R"("orderSn":"TM01",)"), 17);
  store.reply("GET", kFlowsPath, unnamed);
  auto shown = open(false);
  EXPECT_EQ(shown->numberOfItemsInSection(*shown->collectionView, 0), 3);
}

}  // namespace logistics_page_test

// The reviews page against the loopback store: the score and tab counts, each tab's own list,
// page counter and scroll offset, paging to an empty page, a failed refresh, replies arriving
// for a tab that is not shown, and the reply bar's checks and request.
#include <string>

#include <gtest/gtest.h>

#include "client_support/session_fixture.h"
#include "foundation/http_client.h"
#include "kit/PhotoBrowser.h"
#include "product/GoodsCommentsAndOdersCtr.h"
#include "services/progress_hud.h"
#include "ui/application.h"

using fnd::Value;
using namespace mall;

namespace reviews_page_test {

// Both paths carry the goods id 5003 that open() gives the page. The helpers tell list requests
// from score requests by comparing with this path.
constexpr const char* kListPath = "/api/app/100/item/comments/list/5003.json";
constexpr const char* kScorePath = "/api/app/100/item/comments/5003.json";

// A page of `count` reviews with ids from `first`, their text naming `label`.
std::string reviewsPage(int first, int count, const std::string& label) {
  // Ids and texts both carry the running number, so a test can see from the first row which page
  // and which tab it came from: reviewsPage(101, 4, "好评") starts with "好评101".
  Value items = Value::array();
  for (int i = first; i < first + count; ++i)
    items.push_back({{"commentId", std::to_string(i)},
                     {"memberName", "会员" + std::to_string(i)},
                     {"memberImage", ""},
                     {"star", 5},
                     {"content", label + std::to_string(i)},
                     {"createTime", 1790928000000},
                     {"replies", Value::array()},
                     {"shareImages", Value::array()}});
  return Value{{"success", 1}, {"data", items}}.dump();
}

// Each test calls open() with the first page of the list and then replaces the list reply before
// the step that should receive the next answer.
class ReviewsPageTest : public SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    openDatabase();
    // The counts come partly as text and partly as numbers, so every test that opens the page also
    // covers reading both.
    store.reply("GET", kScorePath,
                R"({"success":1,"data":{"goodCount":"10","goodRate":"66.7","mediumCount":3,"mediumRate":"20",
                    "badCount":"2","badRate":"13.3","commentsRate":"4.5"}})");
    // Puts a plain controller under the reviews page, so that there is something to go back to
    // when the page is popped.
    ui_.push<ui::ViewController>();
  }
  void open(const std::string& firstPage) {
    store.reply("GET", kListPath, firstPage);
    page = ui::make<GoodsCommentsAndOdersCtr>();
    page->goodsId = "5003";
    ui_.pushController(page);
    // Rows and counts come from two separate requests that may finish in either order, so both are
    // waited for. The first page therefore needs at least one review, or this wait fails.
    ASSERT_TRUE(waitFor([&] { return rows() > 0 && countText(0) != "0"; }));
    ui_.settle();
  }
  int rows() { return page->categoryTable->numberOfRowsInSection(0); }
  std::string countText(std::size_t tab) { return page->commentSegmentView->subTitleViewArray.at(tab)->text(); }
  std::string firstRowText() {
    auto cell = std::dynamic_pointer_cast<GCS_CommentCell>(page->categoryTable->cellForRowAtIndexPath({0, 0}));
    // Gives a readable text when the row is missing, so the comparison fails with a message
    // instead of a null access.
    return cell ? cell->contentLab->text() : std::string("<no row>");
  }
  // The latest list request (the score request may arrive before or after it).
  StoreRequest lastList() {
    // Works on a copy of the request log and searches it from the end, so the newest list request
    // is found even if other requests came after it.
    const auto all = store.all();
    for (auto it = all.rbegin(); it != all.rend(); ++it)
      if (it->path == kListPath) return *it;
    ADD_FAILURE() << "no list request";
    return {};
  }
  std::size_t listRequests() {
    std::size_t n = 0;
    for (const auto& r : store.all()) n += r.path == kListPath;
    return n;
  }
  // Taps tab n and waits until its rows show (a tab with a list shows them at once).
  void chooseTab(int n) { ui_.tap(page->commentSegmentView->buttonArray.at(static_cast<std::size_t>(n))); }
  // Scrolls to the end of the list and waits for the footer to settle.
  void scrollToEnd() {
    // Counted before the scroll, because the wait expects exactly one more request. The footer
    // must have stopped too, since the request is seen before its rows are added. It therefore
    // suits only a list that still asks for a page.
    const auto before = listRequests();
    ui_.scroll(*page->categoryTable, 100000);
    ASSERT_TRUE(waitFor([&] { return listRequests() == before + 1 && !page->refreshFooter->isRefreshing(); }));
    ui_.settle();
  }
  std::shared_ptr<GoodsCommentsAndOdersCtr> page;
};

// Opening sends the list request for type 0, page 1, and the score request. Their results are
// shown independently of each other.
TEST_F(ReviewsPageTest, OpeningShowsTheScoreCountsAndTheFirstPageOfAllReviews) {
  open(reviewsPage(1, 10, "全部"));
  EXPECT_EQ(lastList().query("commentType"), "0");
  EXPECT_EQ(lastList().query("page"), "1");
  EXPECT_EQ(page->title(), "评价晒单");
  // Total is the sum of the three kinds.
  EXPECT_EQ(countText(0), "15");
  EXPECT_EQ(countText(1), "10");
  EXPECT_EQ(countText(2), "3");
  EXPECT_EQ(countText(3), "2");
  EXPECT_TRUE(ui_.exists("好评率"));
  // The rate 66.7 from the score reply is shown rounded.
  EXPECT_TRUE(ui_.exists("67"));
  EXPECT_EQ(rows(), 10);
  EXPECT_EQ(firstRowText(), "全部1");
  // The counter holds the page to ask for next, not the last one loaded, so it is 2 after page 1.
  EXPECT_EQ(page->pageOfTab(0), 2);
  EXPECT_TRUE(sdk::ProgressHUD::HUDsForView(*page->view()).empty());
}

TEST_F(ReviewsPageTest, EachTabKeepsItsListAndOffset) {
  open(reviewsPage(1, 10, "全部"));
  ui_.scrollTo(*page->categoryTable, {0, 300});
  // The offset is read back and not assumed to be 300, since the list may end sooner.
  const double allOffset = page->categoryTable->contentOffset().y;
  ASSERT_GT(allOffset, 0);

  store.reply("GET", kListPath, reviewsPage(101, 4, "好评"));
  chooseTab(1);
  // A tab's list is null until its first page has arrived, which makes it the signal for the end
  // of loading.
  ASSERT_TRUE(waitFor([&] { return page->commentsOfTab(1) != nullptr; }));
  ui_.settle();
  EXPECT_EQ(lastList().query("commentType"), "1");
  EXPECT_EQ(lastList().query("page"), "1");
  EXPECT_EQ(rows(), 4);
  EXPECT_EQ(firstRowText(), "好评101");
  // A tab opened for the first time starts at the top and does not take over the offset of the tab
  // before it.
  EXPECT_EQ(page->categoryTable->contentOffset().y, 0);

  // Back to a loaded tab: its rows and offset at once, without a request or a HUD.
  const auto asked = listRequests();
  chooseTab(0);
  // Checked directly after the tap, with no waiting: a loaded tab has to come from memory.
  EXPECT_EQ(listRequests(), asked);
  EXPECT_TRUE(sdk::ProgressHUD::HUDsForView(*page->view()).empty());
  EXPECT_EQ(rows(), 10);
  EXPECT_EQ(page->categoryTable->contentOffset().y, allOffset);
  chooseTab(1);
  EXPECT_EQ(listRequests(), asked);
  EXPECT_EQ(rows(), 4);
  EXPECT_EQ(page->categoryTable->contentOffset().y, 0);
}

// An answer belongs to the tab that asked for it, even if another tab is shown when it arrives. It
// must fill its own list and leave the rows and the offset on the screen alone.
TEST_F(ReviewsPageTest, AFirstPageForATabNoLongerShownFillsThatTabOnly) {
  open(reviewsPage(1, 10, "全部"));
  store.reply("GET", kListPath, reviewsPage(101, 10, "好评"));
  chooseTab(1);
  ASSERT_TRUE(waitFor([&] { return page->commentsOfTab(1) != nullptr; }));
  chooseTab(0);
  // The refresh of all reviews comes slowly; meanwhile the shopper moves on to the good ones.
  StoreReply slow;
  slow.body = reviewsPage(201, 3, "新");
  slow.held = true;  // answered once the good reviews are shown and scrolled
  // The held reply must be in place before the refresh starts, as it is the refresh of tab 0 that
  // should receive it.
  store.reply("GET", kListPath, slow);
  const auto asked = listRequests();
  page->refreshHeader->beginRefreshing();
  ASSERT_TRUE(pollFor([&] { return listRequests() == asked + 1; }));
  chooseTab(1);
  ui_.settle();
  ui_.scrollTo(*page->categoryTable, {0, 120});
  const double goodOffset = page->categoryTable->contentOffset().y;
  ASSERT_GT(goodOffset, 0);
  // Makes sure the store is really holding the answer before it is released; the order of the
  // events in this test depends on it.
  ASSERT_TRUE(pollFor([&] { return store.holding() == 1; }));
  store.release();

  // The list of tab 0 shrinks from 10 reviews to the 3 new ones while tab 1 stays on the screen.
  ASSERT_TRUE(waitFor([&] { return page->commentsOfTab(0)->data.size() == 3; }));
  ui_.settle();
  EXPECT_EQ(firstRowText(), "好评101");
  EXPECT_EQ(rows(), 10);
  EXPECT_EQ(page->categoryTable->contentOffset().y, goodOffset);
  // The header is shared by the tabs, so an answer for a hidden tab has to stop it as well, or it
  // would go on turning.
  EXPECT_FALSE(page->refreshHeader->isRefreshing());

  // The number of requests so far serves as the index in the log at which the later ones begin.
  const auto sentBefore = store.count();
  chooseTab(0);
  EXPECT_EQ(firstRowText(), "新201");
  // Shown again without asking for its first page (a short list may ask for the next one).
  const auto all = store.all();
  for (std::size_t i = sentBefore; i < all.size(); ++i)
    if (all[i].path == kListPath) {
      EXPECT_EQ(all[i].query("page"), "2");
    }
  // The refresh replaced this tab's list, so its offset starts again from the top.
  EXPECT_EQ(page->categoryTable->contentOffset().y, 0);
}

// The end of the list is known only from an empty page. A short page of 5 does not end it, so page
// 3 is still asked.
TEST_F(ReviewsPageTest, PagesLoadToAnEmptyPageAndStop) {
  open(reviewsPage(1, 10, "全部"));
  store.reply("GET", kListPath, reviewsPage(11, 5, "全部"));
  scrollToEnd();
  EXPECT_EQ(lastList().query("page"), "2");
  EXPECT_EQ(lastList().query("commentType"), "0");
  EXPECT_EQ(rows(), 15);
  EXPECT_EQ(page->pageOfTab(0), 3);

  store.reply("GET", kListPath, R"({"success":1,"data":[]})");
  scrollToEnd();
  EXPECT_EQ(lastList().query("page"), "3");
  EXPECT_EQ(rows(), 15);
  // An empty page does not advance the counter, and the footer's state is what stops further
  // requests.
  EXPECT_EQ(page->pageOfTab(0), 3);
  EXPECT_EQ(page->refreshFooter->state(), sdk::RefreshFooterState::NoMoreData);
  EXPECT_EQ(page->refreshFooter->stateLabel()->text(), "--------没有更多数据--------");

  // The end of the list asks no more.
  const auto asked = listRequests();
  // Moves away from the end first, so that the next scroll reaches it again and would load if the
  // footer still allowed it.
  ui_.scroll(*page->categoryTable, -200);
  ui_.scroll(*page->categoryTable, 100000);
  ui_.settle();
  EXPECT_EQ(listRequests(), asked);
}

// The refresh asks for page 1, but the counter may be reset only when the answer is good. If it
// were reset on sending, the next scroll would load page 1 again under the rows already there.
TEST_F(ReviewsPageTest, AFailedRefreshKeepsTheRowsAndThePageCounter) {
  open(reviewsPage(1, 10, "全部"));
  store.reply("GET", kListPath, R"({"success":0,"message":"服务器忙"})");
  const auto asked = listRequests();
  page->refreshHeader->beginRefreshing();
  ASSERT_TRUE(waitFor([&] { return listRequests() == asked + 1 && !page->refreshHeader->isRefreshing(); }));
  ui_.settle();
  EXPECT_EQ(lastList().query("page"), "1");
  EXPECT_EQ(rows(), 10);
  EXPECT_EQ(page->pageOfTab(0), 2);

  // The next page is page 2, not page 1 again (no row twice).
  store.reply("GET", kListPath, reviewsPage(11, 2, "全部"));
  scrollToEnd();
  EXPECT_EQ(lastList().query("page"), "2");
  EXPECT_EQ(rows(), 12);

  // A refresh that succeeds starts the list again.
  store.reply("GET", kListPath, reviewsPage(1, 10, "新"));
  page->refreshHeader->beginRefreshing();
  ASSERT_TRUE(waitFor([&] { return !page->refreshHeader->isRefreshing(); }));
  ui_.settle();
  EXPECT_EQ(rows(), 10);
  EXPECT_EQ(firstRowText(), "新1");
  // After a good refresh the count starts over: page 1 is loaded and 2 is next.
  EXPECT_EQ(page->pageOfTab(0), 2);
}

TEST_F(ReviewsPageTest, TheArrowFoldsAndUnfoldsALongReview) {
  Value items = Value::parse(reviewsPage(1, 2, "短"));
  // One word of 400 letters without a break, so the text gets its lines from wrapping alone.
  items["data"][1]["content"] = std::string(400, 'w');
  open(items.dump());
  auto measure = ui::make<GCS_CommentCell>(ui::TableViewCellStyle::Default, "measure");
  const auto shortRow = std::dynamic_pointer_cast<GCS_CommentCell>(page->categoryTable->cellForRowAtIndexPath({0, 0}));
  ASSERT_TRUE(shortRow);
  EXPECT_TRUE(shortRow->but_Extend->isHidden());
  auto longRow = std::dynamic_pointer_cast<GCS_CommentCell>(page->categoryTable->cellForRowAtIndexPath({0, 1}));
  ASSERT_TRUE(longRow);
  EXPECT_FALSE(longRow->but_Extend->isHidden());
  const double folded = page->categoryTable->rectForRowAtIndexPath({0, 1}).height();
  // Folded, the label has the height of three lines plus its one extra point.
  EXPECT_EQ(longRow->contentLab->height(), 3 * longRow->contentLineHeight() + 1);

  ui_.tap(longRow->but_board);
  EXPECT_EQ((*page->statesOfTab(0))[1], "1");
  // Fetched again after the tap, because unfolding may give the table another cell for this row.
  longRow = std::dynamic_pointer_cast<GCS_CommentCell>(page->categoryTable->cellForRowAtIndexPath({0, 1}));
  ASSERT_TRUE(longRow);
  const double full = longRow->contentTextHeight(std::string(400, 'w'));
  EXPECT_EQ(longRow->contentLab->height(), full + 1);
  // The extra point of the label is there in both states and cancels out, so the row grows by
  // exactly the hidden lines.
  EXPECT_DOUBLE_EQ(page->categoryTable->rectForRowAtIndexPath({0, 1}).height() - folded,
                   full - 3 * longRow->contentLineHeight());
}

// A review whose text and member name carry escape sequences, a bell and a C1 control (retitling
// the window, wiping the screen, blinking) keeps them as the store sent them; the screen shows
// them escaped and none reaches the terminal.
TEST_F(ReviewsPageTest, ControlCharactersOfAReviewShowEscaped) {
  Value items = Value::parse(reviewsPage(1, 1, "好"));
  // The text is stored and handed to the label unchanged; the escaping happens only where the
  // screen is written out.
  const std::string content = "好\x1B]0;PWNED\x07\x1B[2J\x1B[H\x1B[5m很安静\x1B[0m";
  items["data"][0]["content"] = content;
  items["data"][0]["memberName"] = "会员\xC2\x9B[2J";
  open(items.dump());
  EXPECT_EQ(firstRowText(), content);
  const std::string shown = ui_.screen();
  EXPECT_NE(shown.find("\"好\\x1B]0;PWNED\\x07\\x1B[2J\\x1B[H\\x1B[5m很安静\\x1B[0m\""), std::string::npos) << shown;
  EXPECT_NE(shown.find("会员\\u009B[2J"), std::string::npos) << shown;
  // The escape and bell characters are single bytes and can be searched for as a set. The C1
  // control is two bytes in UTF-8, so it is searched for as a sequence in the next check.
  EXPECT_EQ(shown.find_first_of("\x1B\x07"), std::string::npos) << shown;
  EXPECT_EQ(shown.find("\xC2\x9B"), std::string::npos) << shown;
}

TEST_F(ReviewsPageTest, ReplyBarChecksTheTextAndSendsIt) {
  // A reply needs a logged-in member; without this the tap on the reply button would open the
  // login page.
  storeMember("token-1");
  open(reviewsPage(41, 3, "全部"));
  store.reply("POST", "/api/app/100/item/comments/commentReply/41.json", R"({"success":1,"data":null})");
  struct Case {
    std::string text;
    const char* toast;  // none: sent
  };
  // One hundred characters, which are 300 bytes in UTF-8. Sending this text shows that the limit
  // counts characters and not bytes.
  const std::string hundred = [] {
    std::string s;
    for (int i = 0; i < 100; ++i) s += "好";
    return s;
  }();
  // The limit counts UTF-16 units: 297 bytes are 99 characters, and the emoji adds two units,
  // which makes 101 and is refused. Exactly 100 is sent. Only a truly empty text is refused as
  // empty, so three spaces are sent.
  for (const Case& c : {Case{"", "回复不能为空。"}, Case{hundred + "好", "回复内容不能超过100字符。"},
                        Case{hundred.substr(0, 297) + "😀", "回复内容不能超过100字符。"}, Case{hundred, nullptr},
                        Case{"   ", nullptr}}) {
    // Clears the messages of the case before, so that toasts() holds just those of this one.
    WSAlertCenter::defaultCenter().reset();
    auto cell = std::dynamic_pointer_cast<GCS_CommentCell>(page->categoryTable->cellForRowAtIndexPath({0, 0}));
    ASSERT_TRUE(cell);
    ui_.tap(cell->replyBut);
    ASSERT_TRUE(page->inputView) << c.text;
    EXPECT_EQ(page->commentId, "41");
    auto field = page->inputView->textFiled;
    EXPECT_TRUE(field->isFirstResponder());
    EXPECT_EQ(field->placeholder(), "评论...");
    if (!c.text.empty()) ui_.type(field, c.text);
    const auto before = store.count();
    ui_.pressReturn(field);
    if (c.toast) {
      EXPECT_EQ(toasts(), std::vector<std::string>{c.toast}) << c.text;
      EXPECT_TRUE(page->inputView) << c.text;
      EXPECT_EQ(store.count(), before) << c.text;
      // After a refusal the bar stays open with its text, so the test has to close it before the
      // next case taps the reply button.
      page->hideKeyboard();
      continue;
    }
    ASSERT_TRUE(waitFor([&] { return !toasts().empty(); })) << c.text;
    EXPECT_EQ(toasts(), std::vector<std::string>{"回复成功"}) << c.text;
    StoreRequest sent;
    // Keeps the last POST in the log, which is the one this case sent; GET requests between them
    // are passed over.
    for (const auto& r : store.all())
      if (r.method == "POST") sent = r;
    EXPECT_EQ(sent.path, "/api/app/100/item/comments/commentReply/41.json");
    EXPECT_EQ(sent.form("commentReply"), c.text);
    EXPECT_EQ(sent.formPairs.size(), 1u);
    EXPECT_FALSE(page->inputView) << c.text;
    EXPECT_FALSE(page->blackBackView) << c.text;
  }
}

// A review id is the store's own text: sent percent-encoded. A review without one cannot take a
// reply: the bar says so and keeps the text. A reply goes on when the page is left first.
TEST_F(ReviewsPageTest, AReplyReachesTheStoreWhateverTheReviewIdAndIsNeverLostSilently) {
  storeMember("token-1");
  Value items = Value::array();
  // The id "c1" is not a number, and the second review has an empty one. They are the two kinds a
  // numeric id would not cover.
  for (const char* id : {"c1", ""})
    items.push_back({{"commentId", id}, {"memberName", "会员"}, {"star", 5}, {"content", std::string("评价") + id}});
  open(Value{{"success", 1}, {"data", items}}.dump());
  StoreReply late;
  late.body = R"({"success":1,"data":null})";
  late.held = true;  // answered once the page is gone
  store.reply("POST", "/api/app/100/item/comments/commentReply/c1.json", late);
  // Goes through the bar as a shopper does: tap the row's button, type, press return. It checks
  // nothing, so each call is followed by its own checks.
  auto replyTo = [&](int row, const std::string& text) {
    auto cell = std::dynamic_pointer_cast<GCS_CommentCell>(page->categoryTable->cellForRowAtIndexPath({0, row}));
    ui_.tap(cell->replyBut);
    ui_.type(page->inputView->textFiled, text);
    ui_.pressReturn(page->inputView->textFiled);
  };

  replyTo(1, "没有编号");
  EXPECT_EQ(toasts(), std::vector<std::string>{"该评价暂时不能回复。"});
  ASSERT_TRUE(page->inputView);
  EXPECT_EQ(page->inputView->textFiled->text(), "没有编号");
  // The refused reply left the bar open; it is closed before the other review is answered.
  page->hideKeyboard();

  replyTo(0, "谢谢");
  ui_.navigation()->popViewControllerAnimated(false);
  // Drops the test's own reference too, since it would keep the page alive after the pop. The
  // request must then go on without the page.
  page.reset();
  ASSERT_TRUE(pollFor([&] { return store.holding() == 1; }));
  EXPECT_EQ(store.count("POST", "/api/app/100/item/comments/commentReply/c1.json"), 1u);
  EXPECT_EQ(store.last().form("commentReply"), "谢谢");
  store.release();
  // Waits until the client has finished the request, so the late answer is handled while the page
  // is gone and before the test ends.
  EXPECT_TRUE(waitFor([] { return fnd::HttpClient::shared().inFlight() == 0; }));
}

TEST_F(ReviewsPageTest, ReplyWhileLoggedOutOpensTheLoginPage) {
  // No member is stored in this test, which is what sends the tap to the login page.
  open(reviewsPage(1, 3, "全部"));
  auto cell = std::dynamic_pointer_cast<GCS_CommentCell>(page->categoryTable->cellForRowAtIndexPath({0, 0}));
  ASSERT_TRUE(cell);
  ui_.tap(cell->replyBut);
  EXPECT_FALSE(page->inputView);
  ASSERT_NE(ui_.top(), page.get());
  auto* nav = ui_.top()->navigationController();
  ASSERT_TRUE(nav);
  // The login page is the root of its own navigation controller, and that controller is presented
  // over the reviews page instead of being pushed onto its stack.
  EXPECT_EQ(nav->viewControllers().front().get(), ui_.top());
  ASSERT_TRUE(nav->presentingViewController());
  EXPECT_EQ(ui_.top()->title(), "登录");
}

TEST_F(ReviewsPageTest, APhotoOpensTheBrowserAtIt) {
  Value items = Value::parse(reviewsPage(1, 1, "图"));
  items["data"][0]["shareImages"] = Value::array({"http://127.0.0.1:1/a.png", "http://127.0.0.1:1/b.png"});
  open(items.dump());
  auto cell = std::dynamic_pointer_cast<GCS_CommentCell>(page->categoryTable->cellForRowAtIndexPath({0, 0}));
  ASSERT_TRUE(cell);
  ASSERT_FALSE(cell->imageScrollView->isHidden());
  // Taps the second photo; the browser must open at the same position in the list, counted from 0.
  ui_.tap(cell->imageScrollView->scrollView->subviews().at(1));
  auto* browser = dynamic_cast<PhotoBrowser*>(ui_.top());
  ASSERT_TRUE(browser);
  EXPECT_EQ(browser->curIndex(), 1);
  // The browser gets all photos of the review, each wrapped in an object with a "url" field, and
  // not only the one tapped.
  EXPECT_EQ(browser->photosMutableArray(),
            Value::array({{{"url", "http://127.0.0.1:1/a.png"}}, {{"url", "http://127.0.0.1:1/b.png"}}}));
  EXPECT_EQ(browser->modalTransitionStyle, ui::ModalTransitionStyle::CrossDissolve);
}

}  // namespace reviews_page_test

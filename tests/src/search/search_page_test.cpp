// The search page: the history rule, the debounced suggestions on the virtual clock, the hot
// words and history sections, clearing, and the keyword handed on after the page has closed.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "client_support/session_fixture.h"
#include "foundation/http_client.h"
#include "foundation/user_defaults.h"
#include "kit/NavigationExtensions.h"
#include "search/SearchPageViewController.h"
#include "ui/navigation.h"

namespace search_page_test {

using mall::SearchPageViewController;

constexpr const char* kSuggestPath = "/community/mobileApp/search/smart_json.html";

// Each test opens the page from a plain controller, drives it through ui_ and moves the clock with
// advance(), so the delays are checked to the hundredth of a second without real waiting.
class SearchPageTest : public SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    // This controller is already on the stack when open() runs, so its navigation controller is
    // where the search page is found and where tests see whether it has closed.
    opener = ui_.push<ui::ViewController>();
  }
  // Opens the search page as the screens do; chosen keywords land in `handed`.
  std::shared_ptr<SearchPageViewController> open(const std::string& prefill = "") {
    // The callback writes into the fixture and not into the page, so a keyword that arrives after
    // the page has closed is still recorded.
    mall::showSearchView(*opener, prefill, [this](const std::string& keyword) { handed.push_back(keyword); });
    ui_.settle();
    // The cast gives null when the top controller is of another type, and the check below then
    // reports it.
    auto page = std::dynamic_pointer_cast<SearchPageViewController>(opener->navigationController()->topViewController());
    EXPECT_TRUE(page);
    return page;
  }
  static void storeHistory(const std::vector<std::string>& words) {
    auto& defaults = fnd::UserDefaults::standardUserDefaults();
    // An empty list removes the key instead of storing an empty array, so such a test starts with
    // no history at all.
    if (words.empty()) defaults.removeObject(SearchPageViewController::kHistoryKey);
    else defaults.setObject(SearchPageViewController::kHistoryKey, fnd::Value(words));
  }
  static std::optional<fnd::Value> history() {
    return fnd::UserDefaults::standardUserDefaults().objectForKey(SearchPageViewController::kHistoryKey);
  }
  std::shared_ptr<ui::ViewController> opener;
  std::vector<std::string> handed;
};

TEST_F(SearchPageTest, TheHistoryKeepsOneTrimmedEntryPerWordIgnoringCaseAndHandsOnTheKeywordAsTyped) {
  struct Case {
    std::vector<std::string> before;
    std::string typed;
    std::vector<std::string> after;
  };
  const Case cases[] = {
      {{"led"}, "LED", {"led"}},                       // same word in another case: unchanged
      {{"冰箱"}, "洗衣机", {"冰箱", "洗衣机"}},         // oldest first
      {{}, "  空调 ", {"空调"}},                         // stored trimmed
      {{}, "   ", {""}},                               // blanks pass the check
      {{""}, " ", {""}},                               // ... and are stored once
      {{"Ab", "cd"}, "aB", {"Ab", "cd"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    // The fixture lives through the whole loop, so both the stored history and the keywords handed
    // on are set anew for each case.
    storeHistory(c.before);
    handed.clear();
    auto page = open();
    ui_.type(page->searchTextField, c.typed);
    ui_.pressReturn(page->searchTextField);
    EXPECT_EQ(opener->navigationController()->topViewController(), opener) << "the page closed itself";
    // This is checked before the clock moves, so the history is written while the keyword is still
    // waiting. For "  空调 " the history holds "空调", but handed gets the text with its spaces.
    EXPECT_EQ(history(), std::optional<fnd::Value>(fnd::Value(c.after)));
    advance(0.11);
    EXPECT_EQ(handed, (std::vector<std::string>{c.typed}));
  }
}

// The box takes the keyboard as the page opens and keeps it through the bar's later layouts
// (the page settling in, a rotation of the bar's items).
TEST_F(SearchPageTest, TheBoxKeepsTheKeyboardOnceThePageIsShown) {
  auto page = open();
  auto& bar = opener->navigationController()->navigationBar();
  // Forces one more layout of the bar; a box that lost the focus in it would fail the check below.
  bar.setNeedsLayout();
  ui_.settle();
  EXPECT_TRUE(page->searchTextField->isFirstResponder());
  ui_.type(page->searchTextField, "冰");
  EXPECT_EQ(page->searchTextField->text(), "冰");
}

TEST_F(SearchPageTest, AnEmptyKeywordOnlyPrompts) {
  storeHistory({"led"});
  auto page = open();
  // Nothing was typed, so the text is truly empty, unlike the blanks in the history cases, which
  // pass as a keyword.
  ui_.pressReturn(page->searchTextField);
  EXPECT_TRUE(ui_.exists(SearchPageViewController::kEmptyKeywordPrompt));
  EXPECT_EQ(opener->navigationController()->topViewController(), page);
  // A whole second is well past the tenth after which a keyword is handed on, so an empty list
  // means that none is on its way.
  advance(1);
  EXPECT_TRUE(handed.empty());
  EXPECT_EQ(history(), std::optional<fnd::Value>(fnd::Value(std::vector<std::string>{"led"})));
}

TEST_F(SearchPageTest, SuggestionsAreAskedOnceTheTypingPausesForAQuarterSecond) {
  store.reply("GET", kSuggestPath, R"({"success":1,"data":[{"mobileWord":"冰箱","mobileCount":"120"}]})");
  auto page = open();
  ui_.type(page->searchTextField, "冰");
  // The second character has to start the wait again. Without that, the request would go out 0.25
  // s after the first character, but at 0.2 + 0.24 = 0.44 s the store has still seen nothing.
  advance(0.2);
  ui_.type(page->searchTextField, "箱");
  advance(0.24);
  EXPECT_EQ(store.count(), 0u) << "still typing";
  // Now 0.24 + 0.02 = 0.26 s have passed since the last character, just over the limit.
  advance(0.02);
  ASSERT_TRUE(waitFor([&] { return ui_.exists("约120条"); }));
  EXPECT_EQ(store.count(), 1u);
  EXPECT_EQ(store.query("searchKey"), "冰箱");
  EXPECT_FALSE(ui_.exists("热门搜索")) << "the suggestions take the whole table";

  // The first row of the table is now the one suggestion in the reply, and choosing it hands on
  // the word without its count.
  ui_.selectRow(*page->tableView(), {0, 0});
  advance(0.11);
  EXPECT_EQ(handed, (std::vector<std::string>{"冰箱"}));
}

TEST_F(SearchPageTest, AReplyForATextTheBoxNoLongerHoldsIsIgnored) {
  StoreReply late;  // held until the box holds another text
  late.body = R"({"success":1,"data":[{"mobileWord":"洗衣机","mobileCount":"40"}]})";
  late.held = true;
  store.reply("GET", kSuggestPath, late);
  auto page = open();
  ui_.type(page->searchTextField, "洗");
  // A full quarter second, so the request for 洗 goes out and its reply is held by the store.
  advance(0.25);
  ui_.type(page->searchTextField, "碗");  // while the reply for 洗 is out
  ASSERT_TRUE(waitFor([&] { return store.holding() == 1; }));
  store.release();
  // Nothing in flight means the late reply has arrived. Without this wait the checks below could
  // pass only because it was still on its way.
  ASSERT_TRUE(waitFor([] { return fnd::HttpClient::shared().inFlight() == 0; }));
  ui_.settle();
  // The clock is not advanced after 碗, so its own request is still waiting for the pause to end
  // and the count stays at 1.
  EXPECT_EQ(store.count(), 1u);
  EXPECT_FALSE(ui_.exists("约40条"));
  EXPECT_TRUE(ui_.exists("热门搜索"));
}

TEST_F(SearchPageTest, EmptyingTheBoxBringsBackHotWordsAndHistoryWithoutARequest) {
  store.reply("GET", kSuggestPath, R"({"success":1,"data":[{"mobileWord":"冰箱","mobileCount":"120"}]})");
  storeHistory({"led"});
  auto page = open("冰箱");
  // A change of the text starts the pause, and one blank is enough to get the suggestions on
  // screen.
  ui_.type(page->searchTextField, " ");
  advance(0.3);
  ASSERT_TRUE(waitFor([&] { return ui_.exists("约120条"); }));
  ui_.clear(page->searchTextField);
  // A second is four times the pause, so a request for the empty text would have reached the store
  // by now.
  advance(1);
  EXPECT_EQ(store.count(), 1u);
  EXPECT_TRUE(ui_.exists("热门搜索"));
  EXPECT_TRUE(ui_.exists("led"));
  EXPECT_FALSE(ui_.exists("约120条"));
}

TEST_F(SearchPageTest, SectionsHotWordsAndClearingTheHistory) {
  auto page = open();
  EXPECT_TRUE(ui_.exists("热门搜索"));
  EXPECT_TRUE(ui_.exists("历史搜索"));
  for (const char* word : {"冰箱", "洗衣机", "热水器", "空调", "冰吧", "饮水机", "洗碗机", "电脑"})
    EXPECT_TRUE(ui_.exists(word)) << word;
  EXPECT_EQ(page->tableView()->rectForRowAtIndexPath({0, 0}).height(), 80);
  EXPECT_FALSE(ui_.exists("清空搜索记录")) << "no history, no clear button";
  // The page is closed and opened anew, so the second half sees a page that had a history from its
  // start.
  page->goBackAction();
  ui_.settle();

  storeHistory({"led", "冰吧"});
  page = open();
  ASSERT_EQ(page->tableView()->numberOfRowsInSection(1), 2);
  ui_.tap("清空搜索记录");
  // Clearing removes the key itself and does not leave an empty array behind.
  EXPECT_FALSE(history());
  EXPECT_EQ(page->tableView()->numberOfRowsInSection(1), 0);
  EXPECT_FALSE(ui_.exists("清空搜索记录"));
}

TEST_F(SearchPageTest, AHotWordIsRecordedAndHandedOnATenthOfASecondAfterThePageCloses) {
  open();
  ui_.tap("洗碗机");
  EXPECT_EQ(opener->navigationController()->topViewController(), opener);
  EXPECT_EQ(history(), std::optional<fnd::Value>(fnd::Value(std::vector<std::string>{"洗碗机"})));
  // The two steps bracket the delay: at 0.09 s nothing has been handed on, at 0.09 + 0.02 = 0.11 s
  // the word has.
  advance(0.09);
  EXPECT_TRUE(handed.empty());
  advance(0.02);
  EXPECT_EQ(handed, (std::vector<std::string>{"洗碗机"}));
}

}  // namespace search_page_test

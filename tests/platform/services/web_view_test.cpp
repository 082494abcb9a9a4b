// The classic web view stand-in with page fetching on (as the terminal client runs it): an
// address load ends by itself, with the page's text or with the transport error.
#include "services/web_view.h"

#include <string>
#include <vector>

#include "support/app_test.h"

namespace web_view_test {

struct LoadEvents : sdk::WebViewDelegate {
  std::vector<std::string> events;
  void webViewDidStartLoad(sdk::WebView&) override { events.push_back("start"); }
  void webViewDidFinishLoad(sdk::WebView&) override { events.push_back("finish"); }
  void didFailLoadWithError(sdk::WebView&, const fnd::Error& e) override {
    events.push_back("fail " + std::to_string(e.code));
  }
};

class WebViewTest : public AppTest {
 protected:
  void TearDown() override {
    sdk::WebView::setFetchesPages(false);
    AppTest::TearDown();
  }
  std::shared_ptr<LoadEvents> delegate = std::make_shared<LoadEvents>();
  std::shared_ptr<sdk::WebView> view = [this] {
    auto v = ui::make<sdk::WebView>(ui::Rect{0, 0, 375, 600});
    v->setDelegate(delegate);
    return v;
  }();
  // Loads `url` and waits until the load has ended.
  void loadToEnd(const std::string& url) {
    view->loadRequest(url);
    ASSERT_TRUE(waitFor([&] { return !view->isLoading(); }, 15)) << url;
  }
};

TEST_F(WebViewTest, AFetchedPageEndsItsLoadWithItsTextOrTheError) {
  StoreReply page;
  page.body = "<html><head><title>规则</title></head><body><h1>发票规则</h1><p>电子发票</p></body></html>";
  page.contentType = "text/html;charset=UTF-8";
  store.reply("GET", "/rules.html", page);
  sdk::WebView::setFetchesPages(true);

  loadToEnd(store.url("/rules.html"));
  EXPECT_EQ(delegate->events, (std::vector<std::string>{"start", "finish"}));
  EXPECT_NE(view->pageText().find("发票规则\n电子发票"), std::string::npos) << view->pageText();
  EXPECT_EQ(view->requests(), std::vector<std::string>{store.url("/rules.html")});

  // Nothing listens there; a local file is not read.
  const struct {
    std::string url;
    long code;
  } failures[] = {{"http://127.0.0.1:9/rules.html", fnd::URLError::CannotConnectToHost},
                  {"file:///etc/passwd", fnd::URLError::UnsupportedURL}};
  for (const auto& failure : failures) {
    delegate->events.clear();
    loadToEnd(failure.url);
    EXPECT_EQ(delegate->events, (std::vector<std::string>{"start", "fail " + std::to_string(failure.code)}))
        << failure.url;
  }
}

}  // namespace web_view_test

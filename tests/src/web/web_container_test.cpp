// The web container over the browser core: routing of real link taps and script navigations by
// the page table, the wrapper's back list, the bridge from a page's own script on store and
// foreign pages, the member data a page receives, and the failure prompt with its reload.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "client_support/route_stub.h"
#include "core/NotificationNames.h"
#include "client_support/session_fixture.h"
#include "kit/GlobalUtil.h"
#include "kit/ScreenRegistry.h"
#include "kit/routes/ProductListRoute.h"
#include "kit/routes/ProductRoute.h"
#include "kit/TRPromptHUD.h"
#include "network/LoginModel.h"
#include "network/UserInfoModel.h"
#include "network/UserManager.h"
#include "services/analytics.h"
#include "services/social_client.h"
#include "ui/navigation.h"
#include "web/JSMessageHandler.h"
#include "web/WebViewController.h"
#include "web/YPWebView.h"

namespace web_container_test {

using mall::WebViewController;

// A screen opened by class name, with the parameters it was made with.
class OpenedScreen : public ui::ViewController {
 public:
  explicit OpenedScreen(std::string name, fnd::AnyMap parameters)
      : name(std::move(name)), parameters(std::move(parameters)) {}
  std::string name;
  fnd::AnyMap parameters;
};

class WebContainerTest : public SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    // The bridge's login and registration arrive by name.
    for (const char* name : {"LoginViewController", "RegisterView"})
      saved_.emplace_back(name, mall::ScreenRegistry::registerScreen(name, [name = std::string(name)](const fnd::AnyMap& p) {
                            return ui::make<OpenedScreen>(name, p);
                          }));
  }
  void TearDown() override {
    for (auto& [name, factory] : saved_) mall::ScreenRegistry::registerScreen(name, std::move(factory));
    mall::UserManager::shareManager().userInfo = nullptr;
    sdk::SocialClient::shared().reset();
    SessionTest::TearDown();
  }

  void page(const std::string& path, const std::string& body, const std::string& title = "页") {
    StoreReply r;
    r.contentType = "text/html;charset=UTF-8";
    r.body = "<html><head><title>" + title + "</title></head><body>" + body + "</body></html>";
    store.reply("*", path, r);
  }
  // A container on `url`, pushed and loaded.
  std::shared_ptr<WebViewController> open(const std::string& url) {
    auto web = ui::make<WebViewController>();
    web->setUrl(url);
    ui_.pushController(web);
    EXPECT_TRUE(waitFor([&] { return web->hasDownLoad(); })) << url;
    return web;
  }

 public:
  ui::NavigationController& stack() { return *ui_.navigation(); }
  WebViewController* topPage() { return dynamic_cast<WebViewController*>(stack().topViewController().get()); }
  template <class Route>
  const Route* topOpened() {
    return RouteStub<Route>::of(stack().topViewController().get());
  }
  bool topIsProduct(const std::string& goodsId) {
    auto* product = topOpened<mall::ProductRoute>();
    return product && product->goodsId == goodsId;
  }
  RouteStub<mall::ProductRoute> productPage_;
  RouteStub<mall::ProductListRoute> productList_;
  // Taps the page's link or button titled `text` (its navigation follows on the loop).
  void tapOnPage(const std::string& text) { ui_.tap(ui_.find(text)); }
  bool shows(const std::string& text) { return ui_.exists(text); }
  bool waitUntil(const std::function<bool()>& pred) { return waitFor(pred); }

 protected:
  fnd::Value eval(WebViewController& web, const std::string& script) {
    fnd::Value out = "unset";
    web.webView()->evaluteJavaScriptString(script, [&](const fnd::Value& v, const std::optional<fnd::Error>& e) {
      out = e ? fnd::Value("error") : v;
    });
    return out;
  }
  static void logIn(const std::string& mid) {
    auto member = std::make_shared<mall::UserInfoModel>();
    member->mid = mid;
    member->nickName = "小塔";
    member->token = "secret-token";
    mall::UserManager::shareManager().saveUserInfo(member);
  }

  std::vector<std::pair<std::string, mall::ScreenRegistry::Factory>> saved_;
};

TEST_F(WebContainerTest, LinksAndScriptNavigationsAreRoutedByThePageTable) {
  const std::string c = "/community/";
  page(c + "Circle/CircleIndex.html",
       R"(<a href="../topic/uctopic.html">话题</a><a href="../story/quan_tiezi.html?id=1">帖子</a>
          <a href="../free/page.html">自由页</a><a href="tel:10086">电话</a>
          <button onclick="location.href='../v2/h5/item/12345.html'">脚本商品</button>)",
       "圈子页");
  page(c + "topic/uctopic.html", "<p>话题内容</p>", "话题页");
  page(c + "story/quan_tiezi.html", R"(<a href="../Circle/CircleIndex.html">回圈子</a>)", "帖子页");
  page(c + "free/page.html", R"(<form action="other.html" method="post"><button>发送</button></form>
          <a href="other.html">另一页</a>)", "自由页");
  page(c + "free/other.html", "<p>另一页内容</p>", "另一页");
  page(c + "mobile/productItem", R"(<a href="category/1024.html">冰箱类</a><a href="../v2/h5/item/77.html">商品77</a>
          <a href="../item/info/5.html">详情页</a>)", "分类页");
  page(c + "item/info/5.html", "<p>详情</p>", "详情");
  page(c + "story/quan_fabiao.html", R"(<form action="saveStory.html" method="post"><button>发表</button></form>)", "发帖");
  page(c + "story/saveStory.html", R"(<a href="quan_tiezi.html?id=3">新帖</a>)", "发表成功");
  page(c + "free/post.html", R"(<form action="../story/quan_tiezi.html" method="post"><button>寄出</button></form>)");

  struct Case {
    std::string start, tap;
    std::function<bool(WebContainerTest&)> arrived;  // what must come of the tap
  };
  const std::vector<Case> cases = {
      // Same tab group: in place, and the row becomes current.
      {"Circle/CircleIndex.html", "话题",
       [](WebContainerTest& t) {
         return t.stack().viewControllers().size() == 1 && t.topPage()->pageModel()->urlPath == "topic/uctopic" &&
                t.topPage()->title() == "话题页";
       }},
      // Another row without a group: a new container; the circle stays as it was.
      {"Circle/CircleIndex.html", "帖子",
       [](WebContainerTest& t) {
         return t.stack().viewControllers().size() == 2 && t.topPage()->pageModel()->urlPath == "story/quan_tiezi" &&
                t.topPage()->hasDownLoad();
       }},
      // A page of no row outside the Category tab: in place, the row stays.
      {"Circle/CircleIndex.html", "自由页",
       [](WebContainerTest& t) {
         return t.topPage()->webView()->URL().value_or("").find("free/page.html") != std::string::npos &&
                t.topPage()->pageModel()->urlPath == "Circle/CircleIndex" && t.topPage()->hasDownLoad();
       }},
      // A script's navigation to a product page: the native page with the id.
      {"Circle/CircleIndex.html", "脚本商品", [](WebContainerTest& t) { return t.topIsProduct("12345"); }},
      // The Category tab: a page of no row is a category list; a product link the product page;
      // a page of another row a new container.
      {"mobile/productItem", "冰箱类",
       [](WebContainerTest& t) {
         auto* list = t.topOpened<mall::ProductListRoute>();
         return list && list->type == mall::ProductListRoute::Category && list->searchKey == "1024" &&
                list->title == "分类产品列表(1024)";
       }},
      {"mobile/productItem", "商品77", [](WebContainerTest& t) { return t.topIsProduct("77"); }},
      {"mobile/productItem", "详情页",
       [](WebContainerTest& t) {
         return t.stack().viewControllers().size() == 2 && t.topPage() && t.topPage()->title() == "详情";
       }},
      // A form post from a page of no row loads in place.
      {"free/page.html", "发送",
       [](WebContainerTest& t) {
         return t.topPage()->webView()->URL().value_or("").find("free/other.html") != std::string::npos &&
                !t.topPage()->pageModel();
       }},
      // A story saved: the story list's row becomes current, and its story links load in place.
      {"story/quan_fabiao.html", "发表",
       [](WebContainerTest& t) {
         if (!(t.topPage()->pageModel()->urlPath == "story/storyList" && t.topPage()->hasDownLoad() &&
               t.shows("新帖")))
           return false;
         t.tapOnPage("新帖");
         return t.waitUntil([&] {
           return t.stack().viewControllers().size() == 1 &&
                  t.topPage()->pageModel()->urlPath == "story/quan_tiezi" && t.topPage()->hasDownLoad();
         });
       }},
      // A post to a page of another row is opened there only, not also in place.
      {"free/post.html", "寄出",
       [](WebContainerTest& t) {
         auto* first = dynamic_cast<WebViewController*>(t.stack().viewControllers().front().get());
         return t.stack().viewControllers().size() == 2 && t.topPage()->hasDownLoad() &&
                first->webView()->URL().value_or("").find("free/post.html") != std::string::npos;
       }},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.start + " → " + test.tap);
    ui_.reset();
    auto web = open(store.url(c + test.start));
    tapOnPage(test.tap);
    EXPECT_TRUE(waitFor([&] { return test.arrived(*this); })) << ui_.screen();
  }

  // A refused scheme does nothing at all.
  ui_.reset();
  auto circle = open(store.url(c + "Circle/CircleIndex.html"));
  const auto sent = store.count();
  tapOnPage("电话");
  EXPECT_FALSE(waitFor([&] { return store.count() != sent || stack().viewControllers().size() != 1; }, 0.3));
  EXPECT_FALSE(circle->allowRequestFlag() && circle->webView()->URL()->find("tel:") != std::string::npos);

  // An open container of the row is popped to, with the new address, instead of a new one.
  tapOnPage("帖子");
  ASSERT_TRUE(waitFor([&] { return stack().viewControllers().size() == 2 && topPage()->hasDownLoad(); }));
  auto story = stack().topViewController();
  stack().popViewControllerAnimated(false);
  auto again = ui::make<WebViewController>();
  again->setUrl(store.url(c + "Circle/CircleIndex.html"));
  ui_.pushController(again);  // stack: circle, circle
  stack().setViewControllers({story, circle, again}, false);
  ASSERT_TRUE(waitFor([&] { return again->hasDownLoad(); }));
  tapOnPage("帖子");
  EXPECT_TRUE(waitFor([&] { return stack().viewControllers().size() == 1 && stack().topViewController() == story; }));
}

TEST_F(WebContainerTest, TheBackListKeepsOnlyPagesLeftByTappedLinks) {
  page("/community/free/a.html", R"(<a href="#part">段落</a><a href="B.html">去B</a>
      <button onclick="location.href='c.html'">脚本去C</button>)", "A");
  page("/community/free/b.html", "<a href='a.html'>回A</a>", "B");
  page("/community/free/B.html", "<a href='a.html'>回A</a>", "B");
  page("/community/free/c.html", "<p>C</p>", "C");
  auto web = open(store.url("/community/free/a.html"));
  auto& view = *web->webView();
  EXPECT_FALSE(view.canGoBack());
  tapOnPage("段落");
  ASSERT_TRUE(waitFor([&] { return view.URL()->find("#part") != std::string::npos; }));
  EXPECT_TRUE(view.backList().empty()) << "a fragment of the same page";
  tapOnPage("去B");
  ASSERT_TRUE(waitFor([&] { return view.URL()->find("B.html") != std::string::npos && web->hasDownLoad(); }));
  EXPECT_EQ(view.backList(), (std::vector<std::string>{store.url("/community/free/a.html#part")}));
  // A script's navigation is no link: nothing recorded.
  view.goBack();
  ASSERT_TRUE(waitFor([&] { return view.URL() == store.url("/community/free/a.html#part"); }));
  EXPECT_TRUE(view.backList().empty());
  ASSERT_TRUE(waitFor([&] { return ui_.exists("脚本去C"); }));
  tapOnPage("脚本去C");
  ASSERT_TRUE(waitFor([&] { return view.URL() == store.url("/community/free/c.html"); }));
  EXPECT_TRUE(view.backList().empty());

  const std::vector<std::tuple<std::string, std::string, bool>> samePage = {
      {"http://h/a/B.html", "http://h/a/b.html", true},
      {"http://h/a/b.html#x", "http://h/a/b.html#y", true},
      {"http://h/a/b.html", "http://h/a/b.html#top", true},
      {"http://h/a/b.html", "http://h/a/c.html", false},
      {"http://h/a/b.html?x=1", "http://h/a/b.html?x=2#top", false},
  };
  for (const auto& [current, request, same] : samePage)
    EXPECT_EQ(mall::YPWebView::isSamePage(current, request), same) << current << " → " << request;
}

// The wrapper's own channel: a page's message reaches the wrapper's delegate through the
// forwarder, which does not keep the wrapper alive.
// The page's confirm and prompt show as panels on the container; the page's script waits for the
// person's answer while the app goes on.
TEST_F(WebContainerTest, ConfirmAndPromptPanelsGiveThePageThePersonsAnswer) {
  page("/community/free/ask.html",
       "<button onclick=\"var ok = confirm('删除吗?'); var name = prompt('名字'); document.title = ok + '|' + name;\">问</button>");
  auto web = open(store.url("/community/free/ask.html"));
  struct Case {
    const char* confirmButton;
    const char* typed;
    const char* title;
  } cases[] = {{"确定", "小塔", "true|小塔"}, {"取消", "", "false|"}};
  for (const auto& c : cases) {
    advance(sdk::kDialogRowSeconds + 0.5);  // no row of dialogs with the case before
    tapOnPage("问");
    ASSERT_TRUE(waitFor([&] { return ui_.visibleAlert() != nullptr; }));
    EXPECT_EQ(ui_.visibleAlert()->alertTitle(), "确认提示");
    EXPECT_EQ(ui_.visibleAlert()->alertMessage(), "删除吗?");
    EXPECT_EQ(eval(*web, "1"), "error") << "the page's script waits";
    ui_.pressAlert(c.confirmButton);
    ASSERT_TRUE(waitFor([&] { return ui_.visibleAlert() && ui_.visibleAlert()->alertMessage() == "名字"; }));
    auto fields = ui_.visibleAlert()->alertTextFields();
    ASSERT_EQ(fields.size(), 1u);
    EXPECT_EQ(fields[0]->text(), "") << "no default text: an empty field";
    fields[0]->setText(c.typed);
    ui_.pressAlert("确定");
    ASSERT_TRUE(waitFor([&] { return eval(*web, "document.title") == c.title; })) << c.title;
  }
}

TEST_F(WebContainerTest, TheWrappersOwnChannelGoesThroughAForwarderThatDoesNotKeepIt) {
  struct Listener : mall::YPWebViewDelegate {
    std::vector<fnd::Value> bodies;
    bool loaded = false;
    void YPwebviewDidFinishLoad(mall::YPWebView&) override { loaded = true; }
    void YPwebviewReceiveScriptMessage(mall::YPWebView&, const fnd::Value& body) override { bodies.push_back(body); }
  };
  page("/community/free/p.html", "<p>页</p>");
  auto listener = std::make_shared<Listener>();
  auto wrapper = mall::YPWebView::initWithFrame(ui::Rect(0, 0, 375, 667));
  wrapper->setDelegate(listener);
  ui_.window()->addSubview(wrapper);
  wrapper->loadRequest(fnd::HttpRequest("GET", store.url("/community/free/p.html")));
  ASSERT_TRUE(waitFor([&] { return listener->loaded; }));
  wrapper->evaluteJavaScriptString("window.webkit.messageHandlers.YP_qvk.postMessage({method: 'share'});");
  ASSERT_TRUE(waitFor([&] { return !listener->bodies.empty(); }));
  EXPECT_EQ(listener->bodies[0], (fnd::Value{{"method", "share"}}));

  struct Counter : mall::ScriptMessageHandler {
    int heard = 0;
    void userContentControllerDidReceiveScriptMessage(const sdk::ScriptMessage&) override { ++heard; }
  };
  auto counter = std::make_shared<Counter>();
  mall::YPScriptMessageHandlerHelper forwarder(counter);
  sdk::ScriptMessage message;
  message.name = "YP_qvk";
  forwarder.userContentControllerDidReceiveScriptMessage(message);
  EXPECT_EQ(counter->heard, 1);
  std::weak_ptr<Counter> gone = counter;
  counter.reset();
  EXPECT_TRUE(gone.expired()) << "the forwarder holds its delegate weakly";
  forwarder.userContentControllerDidReceiveScriptMessage(message);

  std::weak_ptr<mall::YPWebView> released = wrapper;
  wrapper->removeFromSuperview();
  wrapper.reset();
  EXPECT_TRUE(released.expired());
}

TEST_F(WebContainerTest, TheBridgeActsOnlyOnMessagesOfStorePages) {
  const std::string body =
      R"HTML(<button onclick="webkit.messageHandlers.qvk.postMessage({method: 'device_shake'})">摇</button>
      <button onclick="webkit.messageHandlers.qvk.postMessage({method: 'WIDGET_SHARE', params: {title: 't'}})">大写</button>
      <button onclick="qvk.widget.share({title: '塔沃', content: '好家电', link: 'http://x/a b', imgUrl: 'http://x/i.png'})">分享</button>
      <button onclick="qvk.user.auth()">登录</button>
      <button onclick="qvk.user.register()">注册</button>
      <button onclick="qvk.user.auth(); qvk.user.auth(); qvk.user.register()">三次</button>
      <button onclick="webkit.messageHandlers.qvk.postMessage({method: 'closeWindow'})">关闭</button>)HTML";
  page("/community/bridge.html", body, "桥");
  logIn("501");
  auto root = open(store.url("/community/bridge.html"));
  tapOnPage("摇");
  EXPECT_TRUE(waitFor([&] { return ui_.exists("摇一摇"); }));
  advance(3);  // the prompt goes
  tapOnPage("大写");
  tapOnPage("分享");
  ASSERT_TRUE(waitFor([&] { return !sdk::SocialClient::shared().shares().empty(); }));
  const auto& share = sdk::SocialClient::shared().shares().front();
  EXPECT_EQ(share.platforms, (std::vector<std::string>{"sina", "wxsession", "wxtimeline", "qq"}));
  EXPECT_EQ(share.text, "好家电");
  EXPECT_EQ(share.wechatMessageKind, 4) << "WeChat gets a web page";
  EXPECT_EQ(sdk::SocialClient::shared().platformSettings().at("qq").url, "http://x/a%20b");
  EXPECT_EQ(sdk::SocialClient::shared().platformSettings().at("qq").title, "塔沃");
  EXPECT_EQ(sdk::SocialClient::shared().shares().size(), 1u) << "the method in capitals did nothing";
  // The sharing client's sheet, then Weibo's screen, whose "发送" the client reports itself.
  ui_.pressAlert("新浪微博");
  ASSERT_TRUE(ui_.exists("分享到新浪微博"));
  ui_.tap("发送");
  EXPECT_EQ(ui_.toasts(), std::vector<std::string>{"分享成功"});
  // The other app came and went: the page did not appear again, and its bar still shows it loaded.
  EXPECT_NE(ui_.screen().find("Progress 100%"), std::string::npos) << ui_.screen();
  tapOnPage("关闭");
  EXPECT_FALSE(waitFor([&] { return stack().viewControllers().empty(); }, 0.2)) << "the tab's root stays";
  EXPECT_FALSE(console().contains("secret-token"));

  // A second container on the stack closes; the login screen comes over it, and a login reloads.
  auto second = open(store.url("/community/bridge.html"));
  const auto loads = store.count();
  tapOnPage("登录");
  ASSERT_TRUE(waitFor([&] {
    auto* shown = dynamic_cast<OpenedScreen*>(ui_.top());
    return shown && shown->name == "LoginViewController";
  }));
  fnd::NotificationCenter::defaultCenter().post(mall::BROADCAST_LGOIN_SUCCESS);
  EXPECT_TRUE(waitFor([&] { return store.count() > loads; })) << "the page loads again after the login";
  ui_.top()->dismissViewControllerAnimated(false);
  ui_.settle();
  ASSERT_TRUE(waitFor([&] { return !second->webView()->wkWebView().isLoading() && ui_.exists("注册"); }));
  // The registration comes over it the same way.
  tapOnPage("注册");
  ASSERT_TRUE(waitFor([&] {
    auto* shown = dynamic_cast<OpenedScreen*>(ui_.top());
    return shown && shown->name == "RegisterView";
  }));
  ui_.top()->dismissViewControllerAnimated(false);
  ui_.settle();
  // Calls in a row show the first one's screen alone, as the platform presents one at a time.
  ASSERT_TRUE(waitFor([&] { return ui_.exists("三次"); }));
  tapOnPage("三次");
  ASSERT_TRUE(waitFor([&] {
    auto* shown = dynamic_cast<OpenedScreen*>(ui_.top());
    return shown && shown->name == "LoginViewController";
  }));
  ui_.settle();
  EXPECT_EQ(dynamic_cast<OpenedScreen*>(ui_.top())->name, "LoginViewController");
  EXPECT_EQ(dynamic_cast<OpenedScreen*>(ui_.top()->presentingViewController()), nullptr) << "one screen over the page";
  ui_.top()->dismissViewControllerAnimated(false);
  ui_.settle();
  ASSERT_TRUE(waitFor([&] { return ui_.exists("关闭"); }));
  tapOnPage("关闭");
  EXPECT_TRUE(waitFor([&] { return stack().viewControllers().size() == 1; }));

  // The same page from a foreign host: its messages are ignored, and it has no page library.
  ui_.reset();
  const std::string foreign = "http://localhost:" + std::to_string(store.port()) + "/community/bridge.html";
  auto outside = open(foreign);
  EXPECT_EQ(eval(*outside, "typeof qvk"), "undefined");
  eval(*outside, "webkit.messageHandlers.qvk.postMessage({method: 'device_shake'})");
  EXPECT_TRUE(waitFor([&] { return console().contains("a bridge message from a page outside the store was ignored"); }));
  EXPECT_FALSE(ui_.exists("摇一摇"));
}

TEST_F(WebContainerTest, PagesReceiveTheMemberOnlyOnStoreHosts) {
  page("/community/me.html", "<p>我</p>", "我");
  logIn("501");
  struct Case {
    std::string url;
    bool store;
  };
  const std::vector<Case> cases = {
      {store.url("/community/me.html?a=%20b"), true},
      {"http://localhost:" + std::to_string(store.port()) + "/community/me.html?a=%20b", false},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.url);
    ui_.reset();
    store.clearRequests();
    auto web = open(test.url);
    const auto sent = store.last();
    EXPECT_EQ(sent.query("userCode"), test.store ? "501" : "");
    EXPECT_EQ(sent.target().find("a=%20b") != std::string::npos, true) << "the address's own escapes stay";
    EXPECT_EQ(sent.header("User-Agent"),
              "Mozilla/5.0 (iPhone; CPU iPhone OS 9_1 like Mac OS X) AppleWebKit/601.1.46 (KHTML, like Gecko) "
              "Mobile/13B143 REVURI-DAR-ODOVU deviceType");
    const fnd::Value info = eval(*web, "JSON.stringify(window.jsbinding_runtime ? jsbinding_runtime.userInfo : null)");
    if (!test.store) {
      EXPECT_EQ(info, "null") << "no page library on a foreign page";
      continue;
    }
    const auto received = fnd::Value::parse(info.get<std::string>());
    EXPECT_EQ(received["support"], true);
    EXPECT_EQ(received["osName"], "iPhone OS");
    const auto member = fnd::Value::parse(received["loginData"].get<std::string>());
    EXPECT_EQ(member["mid"], "501");
    EXPECT_EQ(member["nickName"], "小塔");
    EXPECT_FALSE(member.contains("token")) << "the member token stays in the app";
  }
  EXPECT_FALSE(console().contains("userCode=501"));
}

TEST_F(WebContainerTest, AFailedLoadShowsThePromptWhoseButtonReloads) {
  page("/community/ok.html", "<p>好了</p>", "好了");
  auto web = open(store.url("/community/ok.html"));
  const std::vector<std::pair<long, bool>> codes = {{-999, false}, {102, false}, {-1001, true}, {-1009, true}};
  for (const auto& [code, shown] : codes) {
    mall::TRPromptHUD::hideAllHUDInView(*web->view(), false);
    web->YPwebviewDidLoadFailedWithError(*web->webView(), fnd::Error::url(code));
    auto hud = ui_.byClass<mall::TRPromptHUD>(web->view().get());
    EXPECT_EQ(hud != nullptr, shown) << code;
    if (hud) {
      EXPECT_EQ(hud->label->text(), mall::GlobalUtil::getNetworkErrorCodeDescription(code));
    }
  }
  // The button loads the page again.
  auto hud = ui_.byClass<mall::TRPromptHUD>(web->view().get());
  ASSERT_NE(hud, nullptr);
  const auto before = store.count();
  hud->promptButtonAction();
  EXPECT_TRUE(waitFor([&] { return store.count() > before && web->hasDownLoad(); }));

  // A real failure: nothing listens on the address.
  ui_.reset();
  auto lost = ui::make<WebViewController>();
  lost->setUrl("http://127.0.0.1:1/community/none.html");
  ui_.pushController(lost);
  EXPECT_TRUE(waitFor([&] { return ui_.byClass<mall::TRPromptHUD>(lost->view().get()) != nullptr; }));
}

TEST_F(WebContainerTest, TheStarOfAProductPageShowsAndTogglesTheFavourite) {
  page("/community/item/info/5001.html", R"(<script>var asked = 0; qvk.user.auth = function () { asked++; };</script>)",
       "产品");
  const std::string base = "/community/mobileApp/item/";
  store.reply("POST", base + "isCollection.html", R"({"success":1,"data":"COLLECTED"})");
  store.reply("POST", base + "cancelProductCollection.html", R"({"success":0,"message":"稍后再试"})");
  // Logged out: a tap asks the page to log in and sends nothing.
  auto out = open(store.url("/community/item/info/5001.html"));
  // The star: the bar's button tagged 1010, and the picture it shows.
  auto star = [&] { return std::dynamic_pointer_cast<ui::Button>(ui_.byTag(1010)); };
  auto starPicture = [&] { return star() && star()->currentImage() ? star()->currentImage()->name() : std::string(); };
  ASSERT_NE(star(), nullptr);
  EXPECT_EQ(starPicture(), "xing_icon");
  const auto sent = store.count();
  ui_.tap(star());
  EXPECT_EQ(eval(*out, "asked"), 1);
  EXPECT_EQ(store.count(), sent);

  logIn("501");
  ui_.reset();
  auto web = open(store.url("/community/item/info/5001.html"));
  ASSERT_TRUE(waitFor([&] { return web->isFavorite(); }));
  EXPECT_NE(starPicture(), "xing_icon") << "the filled star, tinted";
  EXPECT_EQ(store.last().form("productId"), "5001");
  EXPECT_EQ(store.last().form("memberId"), "501");
  // A failed change leaves the star tappable again.
  ui_.tap(star());
  ASSERT_TRUE(waitFor([&] { return store.last().path == base + "cancelProductCollection.html"; }));
  ASSERT_TRUE(waitFor([&] { return ui_.exists("稍后再试"); }));
  advance(3);
  ui_.tap(star());
  EXPECT_TRUE(waitFor([&] {
    int cancels = 0;
    for (const auto& r : store.all()) cancels += r.path == base + "cancelProductCollection.html";
    return cancels == 2;
  }));
  // An accepted change is told to the lists that show the favourites; the failed ones were not.
  ASSERT_TRUE(waitFor([&] { return ui_.exists("稍后再试"); }));
  EXPECT_TRUE(notes().named(mall::kFavouritesChanged).empty());
  advance(3);
  store.reply("POST", base + "cancelProductCollection.html", R"({"success":1,"data":"UNCOLLECTED"})");
  ui_.tap(star());
  EXPECT_TRUE(waitFor([&] { return notes().named(mall::kFavouritesChanged).size() == 1; }));
}

TEST_F(WebContainerTest, PageViewsAreNamedByTitleOrAddressAndBegunAfterAppearing) {
  page("/community/pv.html", "<p>pv</p>", "");
  ui::Application::shared().statusBarStyle = ui::StatusBarStyle::LightContent;
  auto titled = ui::make<WebViewController>();
  titled->setUrl(store.url("/community/pv.html"));
  titled->setOriginTitle("活动");
  ui_.pushController(titled);
  EXPECT_EQ(ui::Application::shared().statusBarStyle, ui::StatusBarStyle::Default) << "set as the page is made";
  ASSERT_TRUE(waitFor([&] { return titled->hasDownLoad(); }));
  auto untitled = ui::make<WebViewController>();
  untitled->setUrl(store.url("/community/pv.html"));
  ui_.pushController(untitled);
  ASSERT_TRUE(waitFor([&] { return untitled->hasDownLoad(); }));
  EXPECT_EQ(sdk::PageAnalytics::calls(),
            (std::vector<std::string>{"begin 活动", "end 活动", "begin " + store.url("/community/pv.html")}));
}

}  // namespace web_container_test

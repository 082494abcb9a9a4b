// The about page's version and share settings, the questionnaire page per environment.
#include <string>

#include <gtest/gtest.h>

#include "account/AboutPages.h"
#include "client_support/session_fixture.h"
#include "kit/ScreenRegistry.h"
#include "services/progress_hud.h"
#include "services/social_client.h"

namespace {

class AboutPagesTest : public SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    // A plain screen goes in first, so a page pushed by a test has something beneath it to return
    // to.
    ui_.push<ui::ViewController>();
  }
};

TEST_F(AboutPagesTest, TheAboutPageShowsTheVersionAndSetsTheShareDefaultsOnEachAppearance) {
  fnd::Bundle::mainBundle().setInfoValue("CFBundleShortVersionString", "5.0.1");
  auto& client = sdk::SocialClient::shared();
  auto page = mall::ScreenRegistry::make("AboutViewController");
  ASSERT_TRUE(page);
  ui_.pushController(page);
  EXPECT_TRUE(ui_.exists("iOS v5.0.1"));
  // The expected link is read from the same bundle the app runs with, so a changed store address
  // needs no edit here.
  const std::string link = fnd::Bundle::mainBundle().objectForInfoDictionaryKey("AppStorePageURL").get<std::string>();
  EXPECT_EQ(client.platformSettings().at("wxtimeline"), (sdk::SocialPlatformSettings{"塔沃商城", link}));

  // Overwriting the link after the page has appeared is what gives the last check its force: it
  // can pass only if the page writes its own link again on return.
  client.setUrl("qq", "https://elsewhere");  // another page's share
  ui_.tap("推荐给好友");
  ASSERT_EQ(client.shares().size(), 1u);
  EXPECT_EQ(client.shares()[0].platforms, (std::vector<std::string>{"sina", "wxsession", "wxtimeline", "qq"}));
  EXPECT_EQ(client.shares()[0].text, mall::AboutViewController::kShareText);
  // Covering the page and going back makes it appear a second time without building a new one.
  ui_.pushController(ui::make<ui::ViewController>());
  ui_.back();
  EXPECT_EQ(client.platformSettings().at("qq").url, link);
}

TEST_F(AboutPagesTest, TheQuestionnaireLoadsTheSurveyOfTheEnvironment) {
  // Each environment's page host is a base path of the loopback store; the page is held until the
  // spinner has been seen.
  StoreReply survey;
  survey.contentType = "text/html;charset=UTF-8";
  survey.body = "<title>问卷</title><p>您对塔沃商城满意吗？</p>";
  survey.held = true;
  const std::pair<int, const char*> cases[] = {{1, "/production"}, {0, "/mobileTest"}, {2, "/lanPageFirst"}, {7, "/lanPageSecond"}};
  fnd::Value hosts = {{"lanServer", store.baseUrl()}};
  for (const auto& [code, base] : cases) {
    // Adding 1 skips the leading slash, so "/production" is stored under the key "production"
    // while its URL keeps the slash.
    hosts[base + 1] = store.url(base);
    store.reply("GET", std::string(base) + "/mobile/question/getQuestionSurvey.html", survey);
  }
  fnd::Bundle::mainBundle().setInfoValue("ServerHosts", hosts);
  for (const auto& [code, base] : cases) {
    // The code is set before the page is pushed, since pushing starts the load; code 0, for
    // example, must request a path under "/mobileTest".
    fnd::Bundle::mainBundle().setInfoValue("SeverCodeKey", code);
    auto page = ui_.push<mall::QuestionnairesCtr>();
    EXPECT_EQ(sdk::ProgressHUD::HUDsForView(*page->view()).size(), 1u) << "a spinner while it loads";
    // Waiting until the store holds the request ensures that the release below has a reply to let
    // go.
    ASSERT_TRUE(waitFor([&] { return store.holding() == 1; })) << base;
    store.release();
    ASSERT_TRUE(waitFor([&] { return !page->webView->isLoading(); })) << base;
    EXPECT_EQ(store.last().path, std::string(base) + "/mobile/question/getQuestionSurvey.html");
    EXPECT_TRUE(ui_.exists("您对塔沃商城满意吗？"));
    EXPECT_EQ(sdk::ProgressHUD::HUDsForView(*page->view()).size(), 0u);
    ui_.tap("返回");
  }

  // Nobody answers there: the spinner goes and the failure is told.
  hosts["lanPageSecond"] = "http://127.0.0.1:" + std::to_string(freeLoopbackPort());
  // The last case left the code at 7, which selects "lanPageSecond", so the closed port is the
  // host this page tries. Reordering the cases would break this step.
  fnd::Bundle::mainBundle().setInfoValue("ServerHosts", hosts);
  auto page = ui_.push<mall::QuestionnairesCtr>();
  // This wait relies on no toast having been posted by the successful loads above.
  ASSERT_TRUE(waitFor([&] { return !toasts().empty(); }));
  EXPECT_EQ(toasts().back(), "网络不给力呀");
  EXPECT_EQ(sdk::ProgressHUD::HUDsForView(*page->view()).size(), 0u);
}

}  // namespace

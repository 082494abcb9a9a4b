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
  const std::string link = fnd::Bundle::mainBundle().objectForInfoDictionaryKey("AppStorePageURL").get<std::string>();
  EXPECT_EQ(client.platformSettings().at("wxtimeline"), (sdk::SocialPlatformSettings{"塔沃商城", link}));

  client.setUrl("qq", "https://elsewhere");  // another page's share
  ui_.tap("推荐给好友");
  ASSERT_EQ(client.shares().size(), 1u);
  EXPECT_EQ(client.shares()[0].platforms, (std::vector<std::string>{"sina", "wxsession", "wxtimeline", "qq"}));
  EXPECT_EQ(client.shares()[0].text, mall::AboutViewController::kShareText);
  ui_.pushController(ui::make<ui::ViewController>());
  ui_.back();
  EXPECT_EQ(client.platformSettings().at("qq").url, link);
}

TEST_F(AboutPagesTest, TheQuestionnaireLoadsTheSurveyOfTheEnvironment) {
  fnd::Bundle::mainBundle().setInfoValue("ServerHosts", {{"production", "https://www.example.test"},
                                                         {"mobileTest", "https://m-test.example.test"},
                                                         {"lanPageFirst", "http://127.0.0.1:8003"},
                                                         {"lanPageSecond", "http://127.0.0.1:8080"}});
  const std::pair<int, const char*> cases[] = {{1, "https://www.example.test"},
                                               {0, "https://m-test.example.test"},
                                               {2, "http://127.0.0.1:8003"},
                                               {7, "http://127.0.0.1:8080"}};
  for (const auto& [code, host] : cases) {
    fnd::Bundle::mainBundle().setInfoValue("SeverCodeKey", code);
    auto page = ui_.push<mall::QuestionnairesCtr>();
    ASSERT_EQ(page->webView->requests().size(), 1u);
    EXPECT_EQ(page->webView->requests()[0], std::string(host) + "/mobile/question/getQuestionSurvey.html");
    EXPECT_EQ(sdk::ProgressHUD::HUDsForView(*page->view()).size(), 1u);
    page->webView->failLoad(fnd::Error::url(-1009));
    EXPECT_EQ(sdk::ProgressHUD::HUDsForView(*page->view()).size(), 0u);
    EXPECT_EQ(toasts().back(), "网络不给力呀");
    ui_.tap("返回");
  }
}

}  // namespace

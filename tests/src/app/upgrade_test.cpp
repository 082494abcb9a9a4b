// The upgrade check's dialogs and the once-a-day rule of the optional one, on the virtual clock.
#include "launch_fixture.h"
#include "storage/VTUserDefaults.h"

namespace {

class UpgradeTest : public LaunchTest {
 protected:
  void SetUp() override {
    LaunchTest::SetUp();
    setLaunchedBefore();
    launch();  // the store answers nothing scripted: no token, no dialog
    ASSERT_TRUE(waitFor([&] { return store.count() == 4; }));  // with the Home tab's two
    store.clearRequests();
  }
  // The upgrade check with that reply's "data", once its answer has come.
  void checkWith(const std::string& data) {
    store.reply("GET", "/api/app/systools/upgradeParams", R"({"success":1,"data":)" + data + "}");
    delegate->updateVersions();
    ASSERT_TRUE(waitFor([&] { return store.count() == 1; }));
    // Its answer taken: a request leaves the client's list as its completion runs.
    ASSERT_TRUE(waitFor([] { return fnd::HttpClient::shared().inFlight() == 0; }));
    store.clearRequests();
  }
  std::shared_ptr<ui::AlertView> shownDialog() {
    auto visible = ui::AlertBase::visible();
    return visible.empty() ? nullptr : std::dynamic_pointer_cast<ui::AlertView>(visible.back());
  }
};

TEST_F(UpgradeTest, ADemandedUpgradeOpensTheDownloadPageAndComesBackAfterEveryDismissal) {
  checkWith(
      R"({"upgradeType":"must_upgrade","upgradeDescription":"","upgradeUrl":"https://www.tarvomall.com/app.html"})");
  auto dialog = shownDialog();
  ASSERT_TRUE(dialog);
  EXPECT_EQ(dialog->tag, mall::AppDelegate::kMustUpgradeTag);
  EXPECT_EQ(dialog->message, "新版本上线了，赶紧升级吧！");
  EXPECT_EQ(dialog->buttonTitles(), std::vector<std::string>{"立即升级"});
  EXPECT_TRUE(delegate->isMustUpdata);

  ASSERT_TRUE(ui_.pressAlert("立即升级"));
  EXPECT_EQ(ui::Application::shared().openedURLs(), std::vector<std::string>{"https://www.tarvomall.com/app.html"});
  auto again = shownDialog();
  ASSERT_TRUE(again);
  EXPECT_NE(again, dialog);
  EXPECT_EQ(again, delegate->mustDialog);
  EXPECT_EQ(again->tag, mall::AppDelegate::kMustUpgradeTag);
  EXPECT_EQ(again->message, "");

  // In the background the delegate lets go of it; the dialog stays on screen.
  delegate->applicationDidEnterBackground(ui::Application::shared());
  EXPECT_FALSE(delegate->mustDialog);
  EXPECT_EQ(shownDialog(), again);
}

TEST_F(UpgradeTest, OnlyAWebAddressIsOpenedAsTheDownloadPage) {
  checkWith(R"({"upgradeType":"must_upgrade","upgradeDescription":"请升级","upgradeUrl":"tel:10086"})");
  ASSERT_TRUE(shownDialog());
  EXPECT_EQ(shownDialog()->message, "请升级");
  ASSERT_TRUE(ui_.pressAlert("立即升级"));
  EXPECT_TRUE(ui::Application::shared().openedURLs().empty());
  ASSERT_TRUE(shownDialog());
  EXPECT_EQ(shownDialog()->message, "请升级");
}

TEST_F(UpgradeTest, TheOfferedUpgradeIsShownOncePerCalendarDayOfBeijingTime) {
  const std::string offer =
      R"({"upgradeType":"choose_upgrade","upgradeDescription":"优化购物车","upgradeUrl":"https://www.tarvomall.com/app.html"})";
  // The virtual clock starts at 13:46:40 in Beijing.
  checkWith(offer);
  auto dialog = shownDialog();
  ASSERT_TRUE(dialog);
  EXPECT_EQ(dialog->tag, mall::AppDelegate::kChooseUpgradeTag);
  EXPECT_EQ(dialog->buttonTitles(), (std::vector<std::string>{"暂不升级", "立即升级"}));
  EXPECT_EQ(mall::VTUserDefaults::getValueWithKey(mall::UserDefaultsKey::UPDATA_VERSION_ALERTVIEW),
            fnd::Value("1765000000"));
  ASSERT_TRUE(ui_.pressAlert("暂不升级"));
  EXPECT_FALSE(shownDialog());
  EXPECT_TRUE(ui::Application::shared().openedURLs().empty());

  advance(10 * 3600);  // 23:46:40, the same day
  checkWith(offer);
  EXPECT_FALSE(shownDialog());

  advance(3600);  // 00:46:40 the next day, eleven hours after the first showing
  checkWith(offer);
  ASSERT_TRUE(shownDialog());
  ASSERT_TRUE(ui_.pressAlert("立即升级"));
  EXPECT_EQ(ui::Application::shared().openedURLs(), std::vector<std::string>{"https://www.tarvomall.com/app.html"});
}

TEST_F(UpgradeTest, NoDialogWithoutAnUpgradeType) {
  for (const char* data : {R"({"upgradeType":"none","upgradeDescription":"x","upgradeUrl":"https://a.example/"})",
                           "null", R"({"upgradeDescription":"x"})"}) {
    SCOPED_TRACE(data);
    checkWith(data);
    EXPECT_FALSE(shownDialog());
  }
}

}  // namespace

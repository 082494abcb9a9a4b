// The Mine tab's member centre: its header and sections for each kind of login, the three
// notifications it follows, the pages its entries open and the settings button.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "account/CollectProductsViewController.h"
#include "account/LogoutCleanUp.h"
#include "account/MemberCenterViewController.h"
#include "account/MemberModel.h"
#include "account/PasswordChangeViewController.h"
#include "account/PersonalChangeViewController.h"
#include "aftersale/ServiceViewController.h"
#include "coupon/CouponViewController.h"
#include "account/RegisterPages.h"
#include "account/SettingUpViewController.h"
#include "account_fixture.h"
#include "account/LoginViewController.h"
#include "foundation/notification_center.h"
#include "giftcard/GiftCardController.h"
#include "network/LoginModel.h"
#include "network/UserManager.h"
#include "region/AddressBook.h"
#include "services/customer_service_chat.h"

namespace {

using mall::MemberCenterViewController;
namespace Key = mall::UserDefaultsKey;

// The tests change the stored member, the login kind or a notification and then read what the page
// shows. page_ and stack_ always refer to the tab opened last.
class MemberCentreTest : public AccountPageTest {
 protected:
  void SetUp() override {
    AccountPageTest::SetUp();
    recordBadge();
  }
  // The Mine tab as the tab root shows it.
  std::shared_ptr<MemberCenterViewController> openTab() {
    // Each call builds a new page, stack and tab bar, so a test can call it again after changing
    // the login kind or the screen width and see a page made under the new state.
    page_ = ui::make<MemberCenterViewController>();
    stack_ = ui::make<ui::NavigationController>(page_);
    auto tabs = ui::make<ui::TabBarController>();
    tabs->setViewControllers({stack_});
    ui_.show(tabs);
    ui_.settle();
    return page_;
  }
  // The kind is stored as text. The tests below treat "1" as a social-account login, and both "2"
  // and an empty text as a password login.
  static void setLoginKind(const char* kind) {
    mall::VTUserDefaults::setValue(fnd::Value(kind), Key::Is_ThirdParty_Login);
  }
  std::vector<int> sections() {
    std::vector<int> counts;
    for (int s = 0; s < page_->tableView->numberOfSections(); ++s)
      counts.push_back(page_->tableView->numberOfRowsInSection(s));
    return counts;
  }
  // The header has two layers, and a member counts as shown only when one is visible and the other
  // hidden.
  bool showsMember() const {
    return !page_->memberHeadView->hasLoginView->isHidden() && page_->memberHeadView->noLoginView->isHidden();
  }
  void select(int section, int row) { ui_.selectRow(*page_->tableView, ui::IndexPath{section, row}); }
  // The page the login stack presented over the tab shows, or nullptr.
  ui::ViewController* presentedRoot() {
    // The login stack is presented by the tab bar controller and not by the tab's own stack. The
    // cast gives null when nothing is presented or when it is no navigation stack. The pointer
    // returned is not owned, so use it before the stack is dismissed.
    auto* presented =
        dynamic_cast<ui::NavigationController*>(stack_->tabBarController()->presentedViewController().get());
    return presented && !presented->viewControllers().empty() ? presented->viewControllers().front().get() : nullptr;
  }
  void dismissPresented() {
    stack_->tabBarController()->dismissViewControllerAnimated(false);
    ui_.settle();
  }

  std::shared_ptr<MemberCenterViewController> page_;
  std::shared_ptr<ui::NavigationController> stack_;
};

TEST_F(MemberCentreTest, LoggedOutEveryEntryAndTheHeaderButtonsLeadToLoginOrRegistration) {
  openTab();
  EXPECT_FALSE(showsMember());
  EXPECT_TRUE(ui_.exists("登录"));
  EXPECT_TRUE(ui_.exists("注册"));
  EXPECT_TRUE(stack_->isNavigationBarHidden());
  // The three sections hold 4, 3 and 2 rows, so the loops below try nine entries.
  EXPECT_EQ(sections(), (std::vector<int>{4, 3, 2}));
  for (int section = 0; section < 3; ++section)
    for (int row = 0; row < page_->tableView->numberOfRowsInSection(section); ++row) {
      SCOPED_TRACE(testing::Message() << section << "," << row);
      select(section, row);
      EXPECT_TRUE(dynamic_cast<mall::LoginViewController*>(presentedRoot()));
      // The login stack is closed after each row; left open, it would make the next row pass
      // without opening anything.
      dismissPresented();
      // Nothing may be pushed beneath the login, or the shopper would find a member page there
      // after closing it.
      EXPECT_EQ(stack_->viewControllers().size(), 1u);
    }
  // Logged out, the customer service entry must not open the chat window either. The test for an
  // empty list comes first because back() needs at least one call.
  EXPECT_TRUE(sdk::CustomerServiceChat::calls().empty() ||
              sdk::CustomerServiceChat::calls().back().rfind("window", 0) != 0);
  ui_.tap("登录");
  EXPECT_TRUE(dynamic_cast<mall::LoginViewController*>(presentedRoot()));
  dismissPresented();
  ui_.tap("注册");
  auto* registration = dynamic_cast<mall::RegisterView*>(presentedRoot());
  ASSERT_TRUE(registration);
}

TEST_F(MemberCentreTest, SectionsFollowTheKindOfLogin) {
  struct Case {
    const char* kind;
    std::vector<int> sections;
    std::string thirdFirst;
  };
  // Kind "1" loses the password entry, so the third section shrinks from 2 rows to 1 and customer
  // service moves up to its first row. It stands last because the selection after the loop relies
  // on that layout.
  const Case cases[] = {{"2", {4, 3, 2}, "修改密码"}, {"", {4, 3, 2}, "修改密码"}, {"1", {4, 3, 1}, "联系客服"}};
  storeMember("member-9");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    setLoginKind(c.kind);
    openTab();
    EXPECT_TRUE(showsMember());
    EXPECT_TRUE(ui_.exists("会员501"));
    EXPECT_EQ(sections(), c.sections);
    EXPECT_EQ(page_->thirdTitleArray.front(), c.thirdFirst);
  }
  // A social-account member reaches the chat from the first row of the third section.
  select(2, 0);
  ui_.settle();
  // rfind with position 0 looks only at the start of the text, so 0 means that the last call
  // begins with "window".
  EXPECT_EQ(sdk::CustomerServiceChat::calls().back().rfind("window", 0), 0u);
}

TEST_F(MemberCentreTest, TheHeaderAndSectionsFollowLoginProfileChangeAndLogout) {
  openTab();
  ASSERT_FALSE(showsMember());
  // A social-account login elsewhere.
  auto member = storeMember("member-9");
  setLoginKind("1");
  // The cart number is saved before the login is announced, because the badge is set from it when
  // the notification arrives.
  mall::LoginModel::saveCartNumber(fnd::Value("3"));
  // The test keeps its own pointer to the session mirror, so it can see further down that a
  // profile change is copied into that same object.
  auto mirror = std::make_shared<mall::UserInfoModel>();
  mall::UserManager::shareManager().saveUserInfo(mirror);
  // The page is already open, so this notification alone has to bring the header, the badge and
  // the sections up to date.
  fnd::NotificationCenter::defaultCenter().post(mall::BROADCAST_LGOIN_SUCCESS);
  ui_.settle();
  EXPECT_TRUE(showsMember());
  EXPECT_EQ(page_->memberHeadView->userNameLabel->text(), "会员501");
  EXPECT_EQ(badge, "3");
  EXPECT_EQ(sections(), (std::vector<int>{4, 3, 1}));

  // A profile change: the header only.
  member->nickName = "新昵称";
  member->avatarImageFileId = "http://127.0.0.1:1/avatar.png";
  // The row is saved before the notification is posted, since the header takes the new name and
  // avatar from what is stored.
  mall::TZLoginUser::saveUserDataToVTDaoModelUser(member, {});
  fnd::NotificationCenter::defaultCenter().post(mall::kModifyUserInfoSuccess);
  // Nothing is settled in between: the header has changed by the time post() returns.
  EXPECT_EQ(page_->memberHeadView->userNameLabel->text(), "新昵称");
  EXPECT_EQ(page_->memberHeadView->headImageView->imageURL(), "http://127.0.0.1:1/avatar.png");
  EXPECT_EQ(mirror->nickName, "新昵称");
  EXPECT_EQ(mirror->avatarImageFileId, "http://127.0.0.1:1/avatar.png");

  // The logout: the logged-out layer and the password entry back.
  mall::TZLoginUser::removeUserInfoFromDataBase();
  fnd::NotificationCenter::defaultCenter().post(mall::kLogOutSuccess);
  ui_.settle();
  EXPECT_FALSE(showsMember());
  EXPECT_EQ(page_->memberHeadView->userNameLabel->text(), "");
  EXPECT_EQ(sections(), (std::vector<int>{4, 3, 2}));
  // The logout puts the kind back from "1" to "2", which brings the password entry back for
  // whoever logs in next.
  EXPECT_EQ(mall::VTUserDefaults::getValueWithKey(Key::Is_ThirdParty_Login), fnd::Value("2"));

  // The next member, without an avatar, does not show the last one's.
  storeMember("member-10", "502");
  fnd::NotificationCenter::defaultCenter().post(mall::BROADCAST_LGOIN_SUCCESS);
  EXPECT_EQ(page_->memberHeadView->userNameLabel->text(), "会员502");
  // The address and the picture are both checked, as clearing the address alone could leave the
  // earlier member's picture on the screen.
  EXPECT_EQ(page_->memberHeadView->headImageView->imageURL(), "");
  EXPECT_FALSE(page_->memberHeadView->headImageView->image());
}

TEST_F(MemberCentreTest, EachEntryPushesItsPageWithoutTheTabBar) {
  storeMember("member-9");
  openTab();
  // Pages of this and nearby features are recognised by their type through a cast, and the orders
  // page by its title alone.
  struct Case {
    int section, row;
    std::string title;  // the page's title, for pages of other features
    std::function<bool(ui::ViewController&)> is;
  };
  auto titled = [](const std::string& title) {
    // The title is captured by value, because the returned check outlives the argument it was made
    // from.
    return [title](ui::ViewController& vc) { return vc.title() == title; };
  };
  const std::vector<Case> cases = {
      {0, 0, "我的订单", titled("我的订单")},
      {0, 1, "售后服务",
       [](ui::ViewController& vc) { return dynamic_cast<mall::ServiceViewController*>(&vc) != nullptr; }},
      {0, 2, "我的优惠券",
       [](ui::ViewController& vc) { return dynamic_cast<mall::CouponViewController*>(&vc) != nullptr; }},
      {0, 3, "我的礼品卡",
       [](ui::ViewController& vc) { return dynamic_cast<mall::GiftCardController*>(&vc) != nullptr; }},
      {1, 0, "我的收藏",
       [](ui::ViewController& vc) { return dynamic_cast<mall::CollectProductsViewController*>(&vc) != nullptr; }},
      {1, 1, "我的资料",
       [](ui::ViewController& vc) { return dynamic_cast<mall::PersonalChangeViewController*>(&vc) != nullptr; }},
      {1, 2, "我的地址", [](ui::ViewController& vc) { return dynamic_cast<mall::AddressInfoCtr*>(&vc) != nullptr; }},
      {2, 0, "修改密码",
       [](ui::ViewController& vc) { return dynamic_cast<mall::PasswordChangeViewController*>(&vc) != nullptr; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    select(c.section, c.row);
    ui_.settle();
    // This has to hold before the top page is used: with a size of 1 the top would be the member
    // centre itself.
    ASSERT_EQ(stack_->viewControllers().size(), 2u);
    auto& top = *stack_->topViewController();
    EXPECT_TRUE(c.is(top));
    EXPECT_TRUE(top.hidesBottomBarWhenPushed);
    // The member centre hides the navigation bar and the pages it opens need it, so the bar has to
    // change on the way in and again on the way back.
    EXPECT_FALSE(stack_->isNavigationBarHidden());
    // The pop ends the use of the reference to the top page and brings the next round back to a
    // stack of one.
    stack_->popViewControllerAnimated(false);
    ui_.settle();
    EXPECT_TRUE(stack_->isNavigationBarHidden());
  }
}

TEST_F(MemberCentreTest, TheSettingsButtonSitsByScreenWidthAndOpensSettingsForAnyone) {
  struct Case {
    double width;
    ui::Rect frame;
  };
  // The window keeps the first width; 375 comes last so that the tap lands on the button.
  for (const Case& c : {Case{414, {354, 30, 50, 50}}, Case{320, {270, 15, 50, 50}}, Case{375, {325, 15, 50, 50}}}) {
    SCOPED_TRACE(c.width);
    // The width is set before the tab is opened, so that the page is laid out for it.
    ui::Screen::main().setSize({c.width, 667});
    openTab();
    // At widths 320 and 375 the button touches the right edge, as 270 + 50 = 320 and 325 + 50 =
    // 375. At 414 it ends at 404, leaving a gap of 10, and sits at 30 from the top where the
    // others sit at 15.
    EXPECT_EQ(page_->settingButton->frame(), c.frame);
  }
  // No member has been stored in this test, so the settings page opens without a login, unlike the
  // entries of the table.
  ui_.tap(page_->settingButton);
  ui_.settle();
  auto* settings = dynamic_cast<mall::SettingUpViewController*>(stack_->topViewController().get());
  ASSERT_TRUE(settings);
  EXPECT_EQ(settings->title(), "设置");
  EXPECT_TRUE(settings->hidesBottomBarWhenPushed);
}

}  // namespace

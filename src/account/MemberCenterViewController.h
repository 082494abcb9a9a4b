#pragma once
// The Mine tab's root screen: a header with the member (or "登录" and "注册"), a settings button
// that stays put while the table scrolls, and nine entries in three sections leading to the
// member's orders, after-sales, coupons, gift cards, favourites, profile, address book, password
// change and the customer-service chat. Every entry needs a member: while nobody is logged in a
// tap opens the login page. It sends no request; it follows the login, the profile change and the
// logout through their notifications. A member logged in with a social account
// ("Is_ThirdParty_Login" "1") has no password to change, so that entry is left out.
#include <memory>
#include <string>
#include <vector>

#include "kit/BaseViewController.h"
#include "ui/controls.h"
#include "ui/table_view.h"

namespace mall {

// The header: a logged-out layer (the ring with the default head, "登录" | "注册") and a
// logged-in layer (the avatar in the ring, the nickname); exactly one is visible.
class MemberHeadView : public ui::View {
 public:
  static constexpr double kHeight = 210;
  explicit MemberHeadView(const ui::Rect& frame);

  // Shows the member of the stored row (and brings the session mirror's nickname and avatar in
  // line with it), or the logged-out layer when nobody is logged in.
  void updateMemberUserInfo();

  std::string backgroundImageName = "member_bg";
  std::shared_ptr<ui::View> noLoginView, hasLoginView;
  std::shared_ptr<ui::ImageView> nobImageView, noHeadImageView, bImageView, headImageView;
  std::shared_ptr<ui::Button> loginButton, registerButton;
  std::shared_ptr<ui::Label> userNameLabel;

 private:
  void loadUIForNoLogin();
  void loadUIForHasLogin();
  // A clear layer over the header with the background picture and the ring; returns the ring.
  std::shared_ptr<ui::ImageView> makeLayer(std::shared_ptr<ui::View>& layer,
                                           std::shared_ptr<ui::ImageView>& background);
};

// One entry row: its icon, its title, an (always empty) hint and the arrow; `la` is the bottom
// line the page places.
class MemberTableViewCell : public ui::TableViewCell {
 public:
  static constexpr const char* kReuseIdentifier = "MemberTableViewCell";
  MemberTableViewCell();
  void setObjInfo(const std::string& imageName, const std::string& title, const std::string& mark);

  std::shared_ptr<ui::ImageView> headImageView, arrowImageView;
  std::shared_ptr<ui::Label> titleLabel, markLabel, la;
};

class MemberCenterViewController : public BaseViewController,
                                   public ui::TableViewDataSource,
                                   public ui::TableViewDelegate {
 public:
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  void loadUI();
  void jumpIntoSetting();
  void goToLogin();
  void clickRegister();
  // Empties the stored member row. Nothing on the page is wired to it.
  void clickOutLogin();

  // The notification handlers.
  void loginSuccessForMember();
  void updateHeadImageSuccess();
  void logoutSuccess();

  int numberOfSectionsInTableView(ui::TableView&) override { return 3; }
  int numberOfRowsInSection(ui::TableView&, int section) override;
  std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView&, ui::IndexPath) override;
  std::optional<double> heightForRowAtIndexPath(ui::TableView&, ui::IndexPath) override { return 44; }
  std::optional<double> heightForHeaderInSection(ui::TableView&, int) override { return 11; }
  std::shared_ptr<ui::View> viewForHeaderInSection(ui::TableView&, int) override;
  std::optional<double> heightForFooterInSection(ui::TableView&, int) override { return 0.5; }
  void didSelectRowAtIndexPath(ui::TableView&, ui::IndexPath) override;

  std::shared_ptr<MemberHeadView> memberHeadView;
  std::shared_ptr<ui::TableView> tableView;
  std::shared_ptr<ui::Button> settingButton;
  std::vector<std::string> firstTitleArray, firstHeadImageArray, secondTitleArray, secondHeadImageArray,
      thirdTitleArray, thirdHeadImageArray;

 private:
  // The third section with or without the change-password entry, by "Is_ThirdParty_Login".
  void applyPasswordEntryRule();
  void openEntry(const std::string& title);
  void push(std::shared_ptr<ui::ViewController> page);
  const std::vector<std::string>& titles(int section) const;
  const std::vector<std::string>& images(int section) const;
};

}  // namespace mall

/*
 * Shows the member page: a header that switches between a logged-out and a logged-in layer, a
 * table of entries in three groups, and a settings button laid over the table. The header takes
 * its state from LoginModel and the locally stored member row. The table reads parallel lists of
 * titles and icons, and the third pair of lists depends on the stored social-login flag. Login,
 * profile change and logout arrive as notifications that refresh the header and, for login and
 * logout, the lists and the table. A tapped row passes the login check, is matched by its title in
 * openEntry, and then usually ends in push.
 */
#include "account/MemberCenterViewController.h"

#include "account/CollectProductsViewController.h"
#include "account/MemberModel.h"
#include "account/PasswordChangeViewController.h"
#include "account/PersonalChangeViewController.h"
#include "account/SettingUpViewController.h"
#include "account/LogoutCleanUp.h"
#include "foundation/log.h"
#include "foundation/notification_center.h"
#include "kit/ColorExtensions.h"
#include "kit/ShellSingletons.h"
#include "kit/Tools.h"
#include "kit/routes/AddressInfoRoute.h"
#include "kit/routes/OrderListRoute.h"
#include "kit/Router.h"
#include "kit/routes/MyCouponsRoute.h"
#include "kit/routes/GiftCardRoute.h"
#include "network/LoginModel.h"
#include "network/UserManager.h"
#include "storage/VTUserDefaults.h"
#include "ui/application.h"
#include "ui/navigation.h"
#include "ui/scene.h"

namespace mall {

namespace {

constexpr const char* kPasswordEntry = "修改密码";
constexpr const char* kChatEntry = "联系客服";

double memberScreenWidth() { return ui::Screen::main().bounds().width(); }

// Only the stored string "1" means a social account. A missing value, a value of another type, or
// the "2" that logoutSuccess writes all count as a password account.
bool loggedInWithSocialAccount() {
  auto kind = VTUserDefaults::getValueWithKey(UserDefaultsKey::Is_ThirdParty_Login);
  return kind && kind->is_string() && kind->get<std::string>() == "1";
}

std::shared_ptr<ui::ImageView> fullPicture(const std::string& name) {
  auto picture = ui::make<ui::ImageView>(ui::Rect(0, 0, memberScreenWidth(), MemberHeadView::kHeight));
  picture->setImage(ui::Image::named(name));
  return picture;
}

}  // namespace

// ---- MemberHeadView ----

MemberHeadView::MemberHeadView(const ui::Rect& frame) : ui::View(frame) {
  // Both layers must be built before the update, which touches the name label and avatar of the
  // logged-in layer even when nobody is logged in.
  loadUIForNoLogin();
  loadUIForHasLogin();
  updateMemberUserInfo();
}

// Builds what the two layers share and stores the new views through the two reference parameters.
// It returns the ring picture, so that the caller can place its own avatar in the ring's
// coordinates. The ring is centred: at a width of 375 it starts at (375 - 79) / 2 = 148.
std::shared_ptr<ui::ImageView> MemberHeadView::makeLayer(std::shared_ptr<ui::View>& layer,
                                                         std::shared_ptr<ui::ImageView>& background) {
  const double w = memberScreenWidth();
  layer = ui::make<ui::View>(ui::Rect(0, 0, w, kHeight));
  layer->setBackgroundColor(ui::Color::clearColor());
  background = fullPicture(backgroundImageName);
  layer->addSubview(background);
  auto ringView = ui::make<ui::ImageView>(ui::Rect((w - 79) / 2, 50, 79, 79));
  ringView->setImage(ui::Image::named("member_head_bg"));
  layer->addSubview(ringView);
  addSubview(layer);
  return ringView;
}

void MemberHeadView::loadUIForNoLogin() {
  const double w = memberScreenWidth();
  auto ringView = makeLayer(noLoginView, nobImageView);
  // Centred in the 79-point ring: 20 points from the left, 24.5 from the top.
  noHeadImageView = ui::make<ui::ImageView>(ui::Rect((79 - 39) / 2.0, (79 - 30) / 2.0, 39, 30));
  noHeadImageView->setImage(ui::Image::named("member_head_default"));
  ringView->addSubview(noHeadImageView);
  const ui::Color halfWhite = ui::Color::rgba(1, 1, 1, 0.5);
  // Adds each button to noLoginView, so makeLayer has to run first.
  auto button = [&](const char* title, const ui::Rect& frame) {
    auto b = ui::make<ui::Button>(ui::ButtonType::Custom, frame);
    b->setTitle(title, ui::ControlState::Normal);
    b->setTitleColor(halfWhite, ui::ControlState::Normal);
    b->setBackgroundColor(ui::Color::clearColor());
    noLoginView->addSubview(b);
    return b;
  };
  // The two buttons meet at the middle of the screen with the divider over the seam. At a width of
  // 375, login spans 120.5 to 187.5, registration 187.5 to 254.5, and the divider 187 to 188. Its
  // 12 points of height share the buttons' vertical centre, 149.
  loginButton = button("登录", ui::Rect(w / 2 - 67, 139, 67, 20));
  registerButton = button("注册", ui::Rect(w / 2, 139, 67, 20));
  auto divider = ui::make<ui::View>(ui::Rect((w - 1) / 2, 143, 1, 12));
  divider->setBackgroundColor(halfWhite);
  noLoginView->addSubview(divider);
}

void MemberHeadView::loadUIForHasLogin() {
  const double w = memberScreenWidth();
  auto ringView = makeLayer(hasLoginView, bImageView);
  // 74 points with 2.5 on each side fill the 79-point ring, and the radius of 37 is half the side,
  // which clips the avatar to a circle.
  headImageView = ui::make<ui::ImageView>(ui::Rect(2.5, 2.5, 74, 74));
  headImageView->setContentMode(ui::ContentMode::ScaleAspectFit);
  headImageView->layer().cornerRadius = 37;
  headImageView->layer().masksToBounds = true;
  ringView->addSubview(headImageView);
  userNameLabel = Tools::labelWithFrame(ui::Rect(10, 143, w - 20, 22), std::string(), ui::Color::rgba(1, 1, 1, 0.5),
                                        ui::TextAlignment::Center, ui::Font::systemFont(17));
  userNameLabel->setBackgroundColor(ui::Color::clearColor());
  hasLoginView->addSubview(userNameLabel);
}

// Brings the header in line with the current login state; it can be called any number of times.
// Name and avatar are emptied first, so every early return leaves a clean header: a logged-out
// one, or a logged-in one without details when the local member row can't be read.
void MemberHeadView::updateMemberUserInfo() {
  const bool loggedIn = LoginModel::isLogin();
  noLoginView->setHidden(loggedIn);
  hasLoginView->setHidden(!loggedIn);
  userNameLabel->setText("");
  // Cleared with its address, so that a member without an avatar never shows the last one's.
  headImageView->setImageWithURL(std::string());
  if (!loggedIn) return;
  auto row = LoginModel::getLoginUserInfoFromLocal();
  if (!row) return;
  userNameLabel->setText(row->nickName);
  auto& session = UserManager::shareManager();
  // The local row wins over the session mirror: its name and avatar are copied there and saved.
  // With no session info yet, nothing is created and only the header changes.
  if (session.userInfo) {
    session.userInfo->nickName = row->nickName;
    session.userInfo->avatarImageFileId = row->avatarImageFileId;
    session.saveUserInfo(session.userInfo);
  }
  // A blank avatar id leaves the picture cleared above.
  if (!isBlankMemberText(row->avatarImageFileId)) headImageView->setImageWithURL(row->avatarImageFileId);
}

// ---- MemberTableViewCell ----

MemberTableViewCell::MemberTableViewCell() : ui::TableViewCell(ui::TableViewCellStyle::Default, kReuseIdentifier) {
  const double w = memberScreenWidth();
  selectionStyle = ui::TableViewCellSelectionStyle::Gray;
  // Starts without a size; setObjInfo gives it the size of its icon.
  headImageView = ui::make<ui::ImageView>(ui::Rect(15, 10, 0, 0));
  titleLabel = Tools::labelWithFrame(ui::Rect(54, 0, 80, 44), std::string(), ui::Color::blackColor(),
                                     ui::TextAlignment::Left, ui::Font::systemFont(14));
  // The mark begins 15 points after the title, at 149. At a width of 375 it is 375 - 40 - 149 =
  // 186 wide and ends at 335, short of the arrow at 349.
  const double markX = 54 + 80 + 15;
  markLabel = Tools::labelWithFrame(ui::Rect(markX, 0, w - 40 - markX, 44), std::string(), ui::Color::lightGrayColor(),
                                    ui::TextAlignment::Right, ui::Font::systemFont(14));
  arrowImageView = ui::make<ui::ImageView>(ui::Rect(w - 26, 16, 8, 12));
  // The bottom line has no frame here; cellForRowAtIndexPath places or hides it, since only the
  // table knows which row is last.
  la = ui::make<ui::Label>(ui::Rect(0, 0, 0, 0));
  la->setBackgroundColor(colorWithHex("c8c7cc"));
  for (const auto& v :
       std::initializer_list<std::shared_ptr<ui::View>>{headImageView, titleLabel, markLabel, arrowImageView, la})
    contentView().addSubview(v);
}

void MemberTableViewCell::setObjInfo(const std::string& imageName, const std::string& title, const std::string&) {
  headImageView->setImage(nullptr);
  titleLabel->setText("");
  markLabel->setText("");
  auto icon = ui::Image::named(imageName);
  headImageView->setImage(icon);
  // The frame follows the icon's own size, so a reused cell doesn't keep the previous icon's. An
  // icon that can't be found gives an empty frame.
  headImageView->setFrame(ui::Rect(ui::Point(15, 10), icon ? icon->size() : ui::Size()));
  titleLabel->setText(title);
  arrowImageView->setImage(ui::Image::named("ic_arrow"));
}

// ---- MemberCenterViewController ----

void MemberCenterViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  ui::Application::shared().statusBarStyle = ui::StatusBarStyle::Default;
  view()->setBackgroundColor(colorWithHex("f2f2f2"));
  // Titles and icons are paired by index, so an entry must be added, moved or removed in both
  // lists. The titles also serve as keys in openEntry: a changed text must be changed there too,
  // or its row does nothing.
  firstTitleArray = {"我的订单", "售后服务", "我的优惠券", "我的礼品卡"};
  firstHeadImageArray = {"ic_search", "ic-sh", "ic-shoucang", "ic-lipin"};
  secondTitleArray = {"我的收藏", "我的资料", "我的地址"};
  secondHeadImageArray = {"ic-sc", "ic_per", "ic_address"};
  // Fills the third pair of lists before loadUI hands the table its data source.
  applyPasswordEntryRule();
  loadUI();
  // The handlers use memberHeadView and tableView, so they are subscribed only after loadUI has
  // made both. They hold the page weakly, so a subscription doesn't keep it alive.
  std::weak_ptr<MemberCenterViewController> weak = self<MemberCenterViewController>();
  keep(fnd::subscribe(BROADCAST_LGOIN_SUCCESS, [weak](const fnd::Notification&) {
    if (auto page = weak.lock()) page->loginSuccessForMember();
  }));
  keep(fnd::subscribe(kModifyUserInfoSuccess, [weak](const fnd::Notification&) {
    if (auto page = weak.lock()) page->updateHeadImageSuccess();
  }));
  keep(fnd::subscribe(kLogOutSuccess, [weak](const fnd::Notification&) {
    if (auto page = weak.lock()) page->logoutSuccess();
  }));
}

// Rebuilds the third group from scratch, so repeated calls never add the password entry twice. A
// social account gets one row, the chat; any other gets two, the password change first. The number
// of rows can change, so a table already on screen must be reloaded afterwards.
void MemberCenterViewController::applyPasswordEntryRule() {
  thirdTitleArray = {kChatEntry};
  thirdHeadImageArray = {"ic-kfs"};
  if (loggedInWithSocialAccount()) return;
  thirdTitleArray.insert(thirdTitleArray.begin(), kPasswordEntry);
  thirdHeadImageArray.insert(thirdHeadImageArray.begin(), "ic_loc");
}

void MemberCenterViewController::loadUI() {
  const double w = memberScreenWidth();
  std::weak_ptr<MemberCenterViewController> weak = self<MemberCenterViewController>();
  memberHeadView = ui::make<MemberHeadView>(ui::Rect(0, 0, w, MemberHeadView::kHeight));
  memberHeadView->setBackgroundColor(ui::Color::rgba(1, 1, 0));
  memberHeadView->loginButton->addTarget(
      this,
      [weak](ui::Control&) {
        if (auto page = weak.lock()) page->goToLogin();
      },
      ui::ControlEvent::TouchUpInside);
  memberHeadView->registerButton->addTarget(
      this,
      [weak](ui::Control&) {
        if (auto page = weak.lock()) page->clickRegister();
      },
      ui::ControlEvent::TouchUpInside);

  tableView = ui::make<ui::TableView>(ui::Rect(0, 0, w, ui::Screen::main().bounds().height() - 44),
                                      ui::TableViewStyle::Grouped);
  tableView->setBackgroundColor(colorWithHex("f2f2f2"));
  tableView->separatorStyle = ui::TableViewCellSeparatorStyle::None;
  tableView->showsVerticalScrollIndicator = false;
  tableView->setDataSource(self<MemberCenterViewController>());
  tableView->setDelegate(self<MemberCenterViewController>());
  tableView->setTableHeaderView(memberHeadView);
  view()->addSubview(tableView);

  // Over the table, so that it stays in place while the table scrolls.
  const ui::Rect frame = w > 375 ? ui::Rect(w - 60, 30, 50, 50) : ui::Rect(w - 50, 15, 50, 50);
  // On screens wider than 375 the button keeps 10 points from the right edge: at 414 it spans 354
  // to 404. At 375 it spans 325 to 375, flush with the edge, and sits 15 points higher.
  settingButton = ui::make<ui::Button>(ui::ButtonType::Custom, frame);
  settingButton->setImage(ui::Image::named("ic-settings"), ui::ControlState::Normal);
  settingButton->setTitle("", ui::ControlState::Normal);
  settingButton->addTarget(
      this,
      [weak](ui::Control&) {
        if (auto page = weak.lock()) page->jumpIntoSetting();
      },
      ui::ControlEvent::TouchUpInside);
  view()->addSubview(settingButton);
}

void MemberCenterViewController::viewWillAppear(bool animated) {
  BaseViewController::viewWillAppear(animated);
  // The header takes the place of the navigation bar on this page. viewWillDisappear brings the
  // bar back, as pages pushed from here share the same navigation controller and would otherwise
  // have none.
  if (auto* navigation = navigationController()) navigation->setNavigationBarHidden(true, animated);
}

void MemberCenterViewController::viewWillDisappear(bool animated) {
  BaseViewController::viewWillDisappear(animated);
  if (auto* navigation = navigationController()) navigation->setNavigationBarHidden(false, animated);
}

// The one way to a pushed page from here. A null page, or a page without a navigation controller,
// is ignored.
void MemberCenterViewController::push(std::shared_ptr<ui::ViewController> page) {
  auto* navigation = navigationController();
  if (!page || !navigation) return;
  // Has to be set before the push, which is when the navigation controller decides about the tab
  // bar.
  page->hidesBottomBarWhenPushed = true;
  navigation->pushViewController(std::move(page), true);
}

void MemberCenterViewController::jumpIntoSetting() {
  auto settings = ui::make<SettingUpViewController>();
  settings->setTitle("设置");
  push(settings);
}

void MemberCenterViewController::goToLogin() { loginMethod(); }

void MemberCenterViewController::clickRegister() {
  UserManager::shareManager().showUserRegisterInController(self(), {});
}

void MemberCenterViewController::clickOutLogin() { TZLoginUser::removeUserInfoFromDataBase(); }

void MemberCenterViewController::loginSuccessForMember() {
  memberHeadView->updateMemberUserInfo();
  ShoppingCartBadge::setBadgeValueForShoppingCart(LoginModel::getCartNumber());
  // The new member may have another kind of account than the last one, so the third group is
  // worked out again before the reload reads it.
  applyPasswordEntryRule();
  tableView->reloadData();
}

void MemberCenterViewController::updateHeadImageSuccess() { memberHeadView->updateMemberUserInfo(); }

void MemberCenterViewController::logoutSuccess() {
  memberHeadView->updateMemberUserInfo();
  // Written before the rule reads it: after a social login the flag would otherwise still be "1"
  // and the password entry would stay hidden. LogoutCleanUp posts this notification after removing
  // the member row but before UserManager's logout, so the session mirror may still hold the
  // member at this point.
  VTUserDefaults::setValue(fnd::Value("2"), UserDefaultsKey::Is_ThirdParty_Login);
  applyPasswordEntryRule();
  tableView->reloadData();
}

// Any section other than 0 and 1 gets the third list. images() must choose by the same rule, or
// rows would show another group's icons.
const std::vector<std::string>& MemberCenterViewController::titles(int section) const {
  return section == 0 ? firstTitleArray : section == 1 ? secondTitleArray : thirdTitleArray;
}

const std::vector<std::string>& MemberCenterViewController::images(int section) const {
  return section == 0 ? firstHeadImageArray : section == 1 ? secondHeadImageArray : thirdHeadImageArray;
}

int MemberCenterViewController::numberOfRowsInSection(ui::TableView&, int section) {
  // The titles alone set the row count. An icon list shorter than its titles would make at() throw
  // in cellForRowAtIndexPath.
  return static_cast<int>(titles(section).size());
}

std::shared_ptr<ui::TableViewCell> MemberCenterViewController::cellForRowAtIndexPath(ui::TableView& table,
                                                                                     ui::IndexPath path) {
  auto cell = std::dynamic_pointer_cast<MemberTableViewCell>(
      table.dequeueReusableCellWithIdentifier(MemberTableViewCell::kReuseIdentifier));
  if (!cell) cell = ui::make<MemberTableViewCell>();
  const auto row = static_cast<std::size_t>(path.row);
  cell->setObjInfo(images(path.section).at(row), titles(path.section).at(row), "");
  // Every row but the last of the table ("联系客服") has its bottom line.
  const bool last = path.section == 2 && row + 1 == thirdTitleArray.size();
  // Frame and visibility are set on every pass, because a reused cell may come from the last row
  // or from another one. The line ends at 43.5 + 0.5 = 44, the bottom of the labels. With the
  // password entry the last row is 1, without it 0.
  cell->la->setFrame(last ? ui::Rect() : ui::Rect(0, 43.5, memberScreenWidth(), 0.5));
  cell->la->setHidden(last);
  return cell;
}

std::shared_ptr<ui::View> MemberCenterViewController::viewForHeaderInSection(ui::TableView& table, int) {
  const double w = table.frame().width();
  auto header = ui::make<ui::View>(ui::Rect(0, 0, w, 11));
  header->setBackgroundColor(colorWithHex("f2f2f2"));
  // The line fills the last half point of the 11-point header, directly above the group's first
  // row.
  auto line = ui::make<ui::View>(ui::Rect(0, 10.5, w, 0.5));
  line->setBackgroundColor(ui::Color::lightGrayColor());
  header->addSubview(line);
  return header;
}

void MemberCenterViewController::didSelectRowAtIndexPath(ui::TableView& table, ui::IndexPath path) {
  // Comes before the login check, so the row doesn't stay highlighted when the tap leads to the
  // login instead.
  table.deselectRowAtIndexPath(path, false);
  // Every entry needs a login, the chat included. The tapped row isn't remembered: after logging
  // in, the member has to tap it again.
  if (!LoginModel::isLogin()) return goToLogin();
  openEntry(titles(path.section).at(static_cast<std::size_t>(path.row)));
}

// Chosen by title and not by index, because the third group's rows shift: the chat is row 1 with
// the password entry and row 0 without it. A title that matches nothing is ignored.
void MemberCenterViewController::openEntry(const std::string& title) {
  // Pages of other features come by route; the after-sales list from its storyboard.
  if (title == "我的订单") return push(Router::make(OrderListRoute{}));
  if (title == "售后服务") return push(ui::Storyboard::instantiate("PayAboutStoryboard", "ServiceViewCon"));
  if (title == "我的优惠券") return push(Router::make(MyCouponsRoute{}));
  if (title == "我的礼品卡") return push(Router::make(GiftCardRoute{}));
  if (title == "我的收藏") return push(ui::make<CollectProductsViewController>());
  if (title == "我的资料") return push(ui::make<PersonalChangeViewController>());
  // The address book loads its list itself when given none.
  if (title == "我的地址") return push(Router::make(AddressInfoRoute{}));
  if (title == kPasswordEntry) return push(ui::make<PasswordChangeViewController>());
  // The one entry that doesn't go through push. The goods info is left at its defaults, as no
  // product is involved here.
  if (title == kChatEntry) invokeChat(sdk::ChatGoodsInfo{}, "我的");
}

}  // namespace mall

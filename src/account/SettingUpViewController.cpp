/*
 * Shows the settings table, whose four rows are addressed by one flat index, section * 3 + row,
 * that selects titles, lines and tap actions alike. cacheSize links the cache row to the image
 * cache: each appearance recounts it, clearing sets it to zero, and both redraw just that row. A
 * successful logout hides but_exit, and the login notification shows it again. Counting, clearing
 * and logging out finish later, so their callbacks hold the page weakly and leave it alone once it
 * has gone.
 */
#include "account/SettingUpViewController.h"

#include <cstdio>

#include "account/AboutPages.h"
#include "account/FeedbackCtr.h"
#include "account/LogoutCleanUp.h"
#include "foundation/run_loop.h"
#include "kit/ColorExtensions.h"
#include "kit/Tools.h"
#include "kit/ViewControllerProgressHUD.h"
#include "kit/WSAlertCenter.h"
#include "network/LoginModel.h"
#include "services/web_image.h"
#include "ui/application.h"
#include "ui/navigation.h"
#include "ui/scene.h"

namespace mall {

namespace {

// The cache row in two forms: 3 as flat index, section 1 row 0 as path (1 * 3 + 0 = 3). Both must
// move together when rows are added, as must the factor 3, which is the row count of section 0.
constexpr int kCacheRow = 3;
const ui::IndexPath kCachePath{1, 0};

double settingsScreenWidth() { return ui::Screen::main().bounds().width(); }

}  // namespace

// Subtitle and arrow end at the same right edge, w - 15 (w - 115 + 100 and w - 23 + 8), so a row
// shows one or the other. The frames are set once per cell, from the screen width at that time.
SettingCell::SettingCell() : TableViewCellWithLine(ui::TableViewCellStyle::Default, kReuseIdentifier) {
  const double w = settingsScreenWidth();
  lab_title = Tools::labelWithFrame(ui::Rect(20, 12, 100, 20), std::string(), ui::Color::rgba(0, 0, 0, 0.8),
                                    ui::TextAlignment::Left, ui::Font::systemFont(15));
  lab_subtitle = Tools::labelWithFrame(ui::Rect(w - 115, 12, 100, 20), std::string(), ui::Color::rgba(0, 0, 0, 0.6),
                                       ui::TextAlignment::Right, ui::Font::systemFont(14));
  img_arrow = ui::make<ui::ImageView>(ui::Rect(w - 23, 16, 8, 12));
  img_arrow->setImage(ui::Image::named("ic_arrow"));
  contentView().addSubview(lab_title);
  contentView().addSubview(lab_subtitle);
  contentView().addSubview(img_arrow);
}

void SettingUpViewController::viewDidLoad() {
  // Filled before the base class loads, since cellForRowAtIndexPath reads the titles with at(),
  // which throws on an empty vector.
  titleArray = {"意见反馈", "赏个好评", "推荐给好友", "清理缓存"};
  BaseTableCtr::viewDidLoad();
  if (auto* navigation = navigationController()) navigation->setNavigationBarHidden(false, false);
  std::weak_ptr<SettingUpViewController> weak = self<SettingUpViewController>();
  keep(fnd::subscribe(BROADCAST_LGOIN_SUCCESS, [weak](const fnd::Notification&) {
    if (auto page = weak.lock()) page->loginSuccess();
  }));
}

std::shared_ptr<ui::TableView> SettingUpViewController::genTable() { return genTableWithRefresh(false, false, 0); }

void SettingUpViewController::loadUI() {
  aTableView->setBackgroundColor(colorWithHex("efeff4"));
  const double w = settingsScreenWidth();
  const ui::Rect frame = w == 621 ? ui::Rect(12, 289, w - 24, 44) : ui::Rect(8, 289, w - 16, 44);
  but_exit = ui::make<ui::Button>(ui::ButtonType::Custom, frame);
  but_exit->setTitle("退出登录", ui::ControlState::Normal);
  but_exit->setTitleColor(ui::Color::whiteColor(), ui::ControlState::Normal);
  but_exit->titleLabel().setFont(ui::Font::boldSystemFont(17));
  but_exit->setBackgroundColor(ui::Color::rgb255(235, 46, 102));
  but_exit->layer().cornerRadius = 4;
  but_exit->layer().borderWidth = 1;
  but_exit->layer().borderColor = ui::Color::clearColor();
  std::weak_ptr<SettingUpViewController> weak = self<SettingUpViewController>();
  but_exit->addTarget(
      this,
      [weak](ui::Control&) {
        if (auto page = weak.lock()) page->clickOutLogin();
      },
      ui::ControlEvent::TouchUpInside);
  but_exit->setHidden(!LoginModel::isLogin());
  // As a subview of the table the button scrolls with the rows, and leaves and returns with the
  // table. Row and header heights add up to 3 * 44 + 15 + 44 = 191, so its top at 289 lies below
  // them; added rows eat into that gap.
  aTableView->addSubview(but_exit);
}

void SettingUpViewController::viewWillAppear(bool animated) {
  BaseTableCtr::viewWillAppear(animated);
  // The check keeps a table that is already in place from being added again.
  if (aTableView->superview() != view().get()) view()->addSubview(aTableView);
  countCache();
}

void SettingUpViewController::reloadCacheRow() {
  aTableView->reloadRowsAtIndexPaths({kCachePath}, ui::TableViewRowAnimation::None);
}

void SettingUpViewController::countCache() {
  getCache([weak = std::weak_ptr<SettingUpViewController>(self<SettingUpViewController>())](float megabytes) {
    auto page = weak.lock();
    if (!page) return;
    page->cacheSize = megabytes;
    page->reloadCacheRow();
  });
}

void SettingUpViewController::loginSuccess() {
  if (but_exit && but_exit->isHidden()) but_exit->setHidden(false);
}

void SettingUpViewController::getCache(std::function<void(float megabytes)> done) {
  sdk::WebImageManager::sharedManager().diskCacheSize([done = std::move(done)](std::uintmax_t bytes) {
    // Divides by 1024 * 1024 in double and narrows last: 5,242,880 bytes give 5.0. An empty cache
    // gives exactly 0, which the row and the tap test for; 1,000 bytes give about 0.00095, shown
    // as "0.00M" and still clearable.
    if (done) done(static_cast<float>(static_cast<double>(bytes) / 1048576.0));
  });
}

std::string SettingUpViewController::clearingMessage(float megabytes) {
  // The fixed text takes 46 bytes in UTF-8 and the largest float 42 characters with two decimals,
  // so 96 holds any finite size with its terminator. A longer text would be cut by snprintf,
  // possibly inside a character.
  char text[96];
  std::snprintf(text, sizeof text, "缓存数据大小为 %.2f M,确定清除缓存？", static_cast<double>(megabytes));
  return text;
}

std::shared_ptr<ui::TableViewCell> SettingUpViewController::cellForRowAtIndexPath(ui::TableView& tableView,
                                                                                  ui::IndexPath path) {
  auto cell = std::dynamic_pointer_cast<SettingCell>(
      tableView.dequeueReusableCellWithIdentifier(SettingCell::kReuseIdentifier));
  if (!cell) cell = ui::make<SettingCell>();
  const int index = path.section * 3 + path.row;
  cell->lab_title->setText(titleArray.at(static_cast<std::size_t>(index)));
  const bool lastOfSection = index == 2 || index == kCacheRow;
  const double w = settingsScreenWidth();
  // The last row of a section gets a full-width line, the others one inset by 10: rows 0 and 1
  // start at 10, rows 2 and 3 at 0.
  const double lineStart = lastOfSection ? 0 : 10;
  cell->bottomLine->setFrame(ui::Rect(lineStart, 43.5, w - lineStart, 0.5));
  cell->bottomLine->setHidden(false);
  cell->topLine->setHidden(!(index == 0 || index == kCacheRow));
  // Both branches set the subtitle and the arrow in full, because a reused cell may come from the
  // other kind of row.
  if (index == kCacheRow) {
    cell->img_arrow->setHidden(true);
    char size[32];
    std::snprintf(size, sizeof size, "%.2fM", static_cast<double>(cacheSize));
    cell->lab_subtitle->setText(size);
    cell->lab_subtitle->setHidden(cacheSize == 0);
  } else {
    cell->lab_subtitle->setText("");
    cell->lab_subtitle->setHidden(true);
    cell->img_arrow->setHidden(false);
  }
  return cell;
}

void SettingUpViewController::didSelectRowAtIndexPath(ui::TableView& tableView, ui::IndexPath path) {
  tableView.deselectRowAtIndexPath(path, true);
  std::weak_ptr<SettingUpViewController> weak = self<SettingUpViewController>();
  switch (path.section * 3 + path.row) {
    case 0:
      // Queued on the main loop instead of run inside the table's own callback, as it takes that
      // very table out of its superview.
      fnd::dispatch::main([weak] {
        auto page = weak.lock();
        auto* navigation = page ? page->navigationController() : nullptr;
        if (!navigation) return;
        // The table comes back when this page appears again.
        page->aTableView->removeFromSuperview();
        auto feedback = ui::make<FeedbackCtr>();
        feedback->hidesBottomBarWhenPushed = true;
        navigation->pushViewController(feedback, true);
      });
      break;
    case 1:
      ui::Application::shared().openURL(appStorePageURL());
      break;
    case 2:
      if (auto about = ui::Storyboard::instantiate(AboutViewController::kStoryboard, AboutViewController::kStoryboard))
        if (auto* navigation = navigationController()) navigation->pushViewController(about, true);
      break;
    default: {
      // Zero is also the value before the first count has come back, so a tap that early does
      // nothing either.
      if (cacheSize == 0) return;
      ui::make<ui::AlertView>("提示", clearingMessage(cacheSize), std::weak_ptr<ui::AlertViewDelegate>(weak), "取消",
                              std::vector<std::string>{"确定"})
          ->show();
      break;
    }
  }
}

void SettingUpViewController::didDismissWithButtonIndex(ui::AlertView&, int buttonIndex) {
  // Index 0 is the cancel button, 1 the single other title, "确定".
  if (buttonIndex != 1) return;
  auto& images = sdk::WebImageManager::sharedManager();
  images.clearMemory();
  // The files go on the cache's file thread: many take long to remove.
  images.clearDisk([weak = std::weak_ptr<SettingUpViewController>(self<SettingUpViewController>())] {
    // The size drops to zero only when the disk clearing reports back, so the row keeps the old
    // figure meanwhile. The toast stands outside the page check and appears even if the page has
    // been left.
    if (auto page = weak.lock()) {
      page->cacheSize = 0;
      page->reloadCacheRow();
    }
    WSAlertCenter::defaultCenter().postAlertWithMessage("缓存数据已清空");
  });
}

void SettingUpViewController::clickOutLogin() {
  // Ends the indicator of an earlier tap before a new one starts.
  stopLoading(*this);
  startLoading(*this);
  std::weak_ptr<SettingUpViewController> weak = self<SettingUpViewController>();
  // The request is not tied to the page: a logout the server has done is cleaned up locally even
  // when the page has already gone.
  LogoutCleanUp::clickOutLogin(std::weak_ptr<ui::ViewController>(weak), [weak](bool success) {
    auto page = weak.lock();
    if (!page) return;
    stopLoading(*page);
    if (success) page->but_exit->setHidden(true);
  });
  fnd::dispatch::after(kPopDelay, [weak] {
    auto page = weak.lock();
    auto* navigation = page ? page->navigationController() : nullptr;
    // Pops only while this page is on top: if the user has gone back or another page was pushed
    // within the delay, or a second tap set a second timer, no other page is popped by mistake.
    if (navigation && navigation->topViewController() == page) navigation->popViewControllerAnimated(true);
  });
}

}  // namespace mall

/*
 * Shows the start pages over a region panel, hidden at first by a cover picture. createPageScro
 * reads the stored pictures, has the view built and starts the loads; pictureArrived counts the
 * answers, fades the cover and may start the closing timer. The button, the timer, a scroll past
 * the last page and an empty picture list all end in confirmRegion, which acts once and hands the
 * region to the selection block.
 */
#include "kit/LoadingPageViewController.h"

#include "foundation/user_defaults.h"
#include "kit/ColorExtensions.h"
#include "kit/Tools.h"
#include "services/web_image.h"
#include "storage/VTUserDefaults.h"
#include "ui/animation.h"
#include "ui/application.h"

namespace mall {

// Heights are matched exactly: 568 gives "loading_cover_568", while 736 falls through to the plain
// name.
std::string LoadingPageViewController::coverImageName(double screenHeight) {
  if (screenHeight == 480) return "loading_cover_480";
  if (screenHeight == 568) return "loading_cover_568";
  if (screenHeight == 667) return "loading_cover_667";
  return "loading_cover";
}

namespace {
// A static inside a function, so it exists whenever it is first asked for. Until a factory is
// installed it is empty, and the page then leaves out the tree. Install it before the view loads,
// since viewDidLoad is where it is read.
LoadingPageViewController::RegionChooserFactory& regionChooserFactory() {
  static LoadingPageViewController::RegionChooserFactory factory;
  return factory;
}
}  // namespace

void LoadingPageViewController::installRegionChooser(RegionChooserFactory factory) {
  regionChooserFactory() = std::move(factory);
}

// A missing value or one that is not an object becomes an empty object, so showRegion can search
// the result for its keys.
fnd::Value LoadingPageViewController::currentRegion() const {
  auto region = VTUserDefaults::getValueWithKey(UserDefaultsKey::userLocationKey);
  return region && region->is_object() ? *region : fnd::Value::object();
}

// The order of the subviews matters: pictures at the bottom, the region panel above them, the
// cover last so that it hides both until it fades.
void LoadingPageViewController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  const ui::Rect screen = ui::Screen::main().bounds();
  view()->setBackgroundColor(ui::Color::whiteColor());
  pageScroll = ui::make<ui::ScrollView>(screen);
  pageScroll->pagingEnabled = true;
  pageScroll->showsHorizontalScrollIndicator = false;
  pageScroll->setDelegate(self<LoadingPageViewController>());
  view()->addSubview(pageScroll);

  // The tree, when there is one, sits between the welcome line and the region line.
  const double treeHeight = regionChooserFactory() ? 200 : 0;
  // With a tree the panel is 350 high: tree from 45 to 245, region line at 250, button from 290 to
  // 330. Without one it is 150 high, with the line at 50 and the button from 90 to 130.
  const double panelHeight = 150 + treeHeight;
  regionView = ui::make<ui::View>(ui::Rect(0, screen.height() - panelHeight, screen.width(), panelHeight));
  regionView->setBackgroundColor(ui::Color::white(1, 0.9));
  regionView->addSubview(Tools::labelWithFrame(ui::Rect(0, 15, screen.width(), 24), "欢迎使用塔沃商城",
                                               colorWithHex("2e3033"), ui::TextAlignment::Center,
                                               ui::Font::boldSystemFont(18)));
  regionLabel = Tools::labelWithFrame(ui::Rect(20, 50 + treeHeight, screen.width() - 40, 20), "",
                                      colorWithHex("666666"), ui::TextAlignment::Center, ui::Font::systemFont(15));
  regionView->addSubview(regionLabel);
  showRegion(currentRegion());
  // The page owns the chooser and the button, and their callbacks refer back to the page. A weak
  // reference keeps that from becoming a cycle that would never be released.
  std::weak_ptr<LoadingPageViewController> weak = self<LoadingPageViewController>();
  if (auto& factory = regionChooserFactory()) {
    RegionChooser chooser = factory(ui::Rect(0, 45, screen.width(), treeHeight), [weak](const fnd::Value& region) {
      if (auto page = weak.lock()) {
        // Only remembered here; confirmRegion prefers it to the stored region and passes it on.
        page->picked_ = region;
        page->showRegion(region);
      }
    });
    regionTree = std::move(chooser.view);
    chooserOwner_ = std::move(chooser.owner);
    if (regionTree) regionView->addSubview(regionTree);
  }
  confirmButton = ui::make<ui::Button>(ui::ButtonType::Custom, ui::Rect(40, 90 + treeHeight, screen.width() - 80, 40));
  confirmButton->setTitle("确 定", ui::ControlState::Normal);
  confirmButton->setTitleColor(ui::Color::whiteColor(), ui::ControlState::Normal);
  confirmButton->setBackgroundColor(colorWithHex("32beff"));
  confirmButton->layer().cornerRadius = 5;
  confirmButton->addTarget(
      this,
      [weak](ui::Control&) {
        if (auto page = weak.lock()) page->confirmRegion();
      },
      ui::ControlEvent::TouchUpInside);
  regionView->addSubview(confirmButton);
  view()->addSubview(regionView);

  coverView = ui::make<ui::ImageView>(screen);
  coverView->setImageNamed(coverImageName(screen.height()));
  view()->addSubview(coverView);
}

void LoadingPageViewController::createPageScro() {
  auto& defaults = fnd::UserDefaults::standardUserDefaults();
  // Only the presence of the key counts, not its text; confirmRegion writes it.
  firstRun_ = !defaults.objectForKey(UserDefaultsKey::firstRun).has_value();
  fnd::Value stored =
      VTUserDefaults::getMutArrayWithKey(UserDefaultsKey::LoadingPage_Info).value_or(fnd::Value::array());
  std::vector<std::string> pictures;
  for (const auto& entry : stored) {
    auto url = entry.is_object() ? entry.find("bannerImageUrl") : entry.end();
    // An entry without an address still adds an empty text, so it keeps its place as a page with
    // the placeholder.
    pictures.push_back(entry.is_object() && url != entry.end() ? fnd::textForm(*url) : std::string());
  }
  // Later starts show just the last picture: of three stored ones, the first two are dropped.
  if (!firstRun_ && pictures.size() > 1) pictures.erase(pictures.begin(), pictures.end() - 1);
  // This path runs the selection block before createPageScro returns, so the block has to be set
  // beforehand. It also ends the first run.
  if (pictures.empty()) {
    confirmRegion();
    return;
  }
  // Asking for the view runs viewDidLoad, which makes the scroll view and the cover used from here
  // on.
  view();  // the page is built before its pictures
  const ui::Rect screen = ui::Screen::main().bounds();
  pageScroll->setContentSize({screen.width() * static_cast<double>(pictures.size()), screen.height()});
  std::weak_ptr<LoadingPageViewController> weak = self<LoadingPageViewController>();
  for (std::size_t i = 0; i < pictures.size(); ++i) {
    auto guide =
        ui::make<ui::ImageView>(ui::Rect(screen.width() * static_cast<double>(i), 0, screen.width(), screen.height()));
    guide->setImageNamed(kPlaceholderImage);
    pageScroll->addSubview(guide);
    // Joins the list before its load starts, so the answer can find its view by index.
    guideViews.push_back(guide);
    pictureLoads_.push_back(sdk::WebImageManager::sharedManager().loadImage(
        pictures[i], 0, [weak, i, url = pictures[i]](std::shared_ptr<ui::Image> image) {
          if (auto page = weak.lock()) page->pictureArrived(i, url, std::move(image));
        }));
  }
}

// An answer without an image leaves the placeholder but still counts; otherwise one failed picture
// would keep the cover up.
void LoadingPageViewController::pictureArrived(std::size_t index, const std::string& url,
                                               std::shared_ptr<ui::Image> image) {
  if (index < guideViews.size() && image) guideViews[index]->setLoadedImage(url, std::move(image));
  if (++loaded_ != guideViews.size()) return;
  std::weak_ptr<ui::ImageView> cover = coverView;
  ui::Animation::animate(
      0.3,
      [cover] {
        if (auto c = cover.lock()) c->setAlpha(0);
      },
      [cover](bool) {
        if (auto c = cover.lock()) c->removeFromSuperview();
      });
  // On a first run with several pictures no timer starts: the user pages through them and leaves
  // by the button or by scrolling past the end.
  if (firstRun_ && guideViews.size() > 1) return;
  std::weak_ptr<LoadingPageViewController> weak = self<LoadingPageViewController>();
  // Kept in a member so that confirmRegion can stop it when the user is faster.
  closeTimer_ = fnd::Timer::scheduled(kCloseDelay, false, [weak](fnd::Timer&) {
    if (auto page = weak.lock()) page->confirmRegion();
  });
  keepTimer(closeTimer_);
}

// Joins the parts without a separator and skips any that is missing or not text. The label must
// exist before this is called.
void LoadingPageViewController::showRegion(const fnd::Value& region) {
  std::string place;
  for (const char* key : {"province", "city", "area"})
    if (auto it = region.find(key); it != region.end() && it->is_string()) place += it->get<std::string>();
  regionLabel->setText("所选区域：" + place);
}

void LoadingPageViewController::scrollViewDidScroll(ui::ScrollView& scrollView) {
  if (guideViews.empty()) return;
  const double width = ui::Screen::main().bounds().width();
  // Needs a pull of more than a quarter page beyond the last one: with three pages of width 320,
  // an offset above 2 × 320 + 80 = 720.
  if (scrollView.contentOffset().x > width * static_cast<double>(guideViews.size() - 1) + width / 4) confirmRegion();
}

// Scrolling can call this many times, so the flag is set before anything else runs and later or
// nested calls return at once.
void LoadingPageViewController::confirmRegion() {
  if (closed_) return;
  closed_ = true;
  if (closeTimer_) closeTimer_->invalidate();
  // Holds the page until the end of the method, even if the selection block or the dismissal
  // releases its last other owner.
  auto keep = self();
  fnd::UserDefaults::standardUserDefaults().setString(UserDefaultsKey::firstRun, "no");
  if (selectionBlock_) selectionBlock_(picked_ ? *picked_ : currentRegion(), true);
  dismissViewControllerAnimated(true);
}

}  // namespace mall

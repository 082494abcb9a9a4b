/*
 * Offers three ways into the address and region screens: the address page through the caller's
 * opener, the member's address page through the screen registry, and a page with the region tree
 * alone. The caller supplies two functions, one that prepares the regions and one that opens a
 * member screen; the region tree and the address page have the regions prepared before they open.
 * The tree page acts as the tree's delegate and shows what it reports.
 */
#include "demo_region.h"

#include <utility>

#include "demo_widgets.h"
#include "kit/ScreenRegistry.h"
#include "region/AreaTreeView.h"
#include "region/HomePageModel.h"
#include "ui/controls.h"
#include "ui/navigation.h"

namespace tarvomall {

namespace {

using namespace ui;

// The region tree view over the region file, with the chosen names and the region it last
// reported below the lists.
class DemoAreaTree : public ViewController, public mall::AreaTreeDelegate {
 public:
  DemoAreaTree() { setTitle("区域树"); }
  void viewDidLoad() override {
    auto root = view();
    root->setBackgroundColor(Color::whiteColor());
    const Rect screen = Screen::main().bounds();
    // The launch sets the default region; the demo does when no region is stored.
    if (!mall::HomePageModel::isUserHasRegionsInfo()) mall::HomePageModel::createDefaultRegions();
    // If no regions can be read, the tree gets an empty array and the page still opens.
    auto regions = mall::HomePageModel::getRegionsFromLocal();
    // The tree leaves 64 points at the top and 60 at the bottom. The two text lines go into that
    // strip, starting 58 and 32 points above the screen's lower edge.
    tree_ = mall::AreaTreeView::initWithFrame(Rect(0, 64, screen.width(), screen.height() - 64 - 60),
                                              regions ? *regions : fnd::Value::array());
    tree_->delegate = self<DemoAreaTree>();
    root->addSubview(tree_);
    // The names shown in red, and the last region the view reported.
    std::weak_ptr<mall::AreaTreeView> weakTree = tree_;
    // The line reads the names from the tree itself, so it can show a choice the tree has not
    // reported. Once the tree is gone it gives an empty text.
    addLiveLine(*root, screen.height() - 58, [weakTree] {
      auto tree = weakTree.lock();
      return tree ? "已选：" + tree->pName + " " + tree->cName + " " + tree->rName : std::string();
    });
    reported_ = make<Label>(Rect(15, screen.height() - 32, screen.width() - 30, 24));
    reported_->setText("报告：无");
    root->addSubview(reported_);
  }
  // Each report replaces the text of the one before, so comparing the two lines shows whether the
  // tree has reported its current names.
  void dynamicTree(mall::AreaTreeView&, const mall::UserRegionInfo& region) override {
    reported_->setText("报告：" + mall::HomePageModel::regionAllName(region));
  }

 private:
  std::shared_ptr<mall::AreaTreeView> tree_;
  std::shared_ptr<Label> reported_;
};

class DemoRegionList : public ViewController {
 public:
  DemoRegionList(OpenMemberScreen openMemberScreen, std::function<void()> prepareRegions)
      : openMemberScreen_(std::move(openMemberScreen)), prepareRegions_(std::move(prepareRegions)) {
    setTitle("地址与区域");
  }
  void viewDidLoad() override {
    view()->setBackgroundColor(Color::whiteColor());
    std::weak_ptr<DemoRegionList> weak = self<DemoRegionList>();
    // Used only while viewDidLoad runs, so it may capture by reference. The tap block lives on
    // with the button, so it takes over the action and holds the page weakly.
    auto row = [&](const char* title, double y, std::function<void(DemoRegionList&)> action) {
      auto button = make<Button>(ButtonType::System, Rect(15, y, 345, 44));
      button->setTitle(title, ControlState::Normal);
      button->addTarget(
          this,
          [weak, action = std::move(action)](Control&) {
            if (auto self = weak.lock()) action(*self);
          },
          ControlEvent::TouchUpInside);
      view()->addSubview(button);
    };
    row("地址管理", 84, [](DemoRegionList& page) {
      // The regions are prepared before the page opens. Both functions are called without a test
      // for empty, so the caller must supply them.
      page.prepareRegions_();
      page.openMemberScreen_(page.self(), "AddressViewController");
    });
    // Goes straight to the registry, without the member opener or the region preparation.
    row("我的地址", 140,
        [](DemoRegionList& page) { page.push(mall::ScreenRegistry::make("MyAddressViewController")); });
    row("区域树", 196, [](DemoRegionList& page) {
      page.prepareRegions_();
      page.push(make<DemoAreaTree>());
    });
  }

 private:
  // Accepts null, which covers a screen that could not be made, and then leaves the page where it
  // is.
  void push(std::shared_ptr<ViewController> screen) {
    auto* nav = navigationController();
    if (!screen || !nav) return;
    screen->hidesBottomBarWhenPushed = true;
    nav->pushViewController(std::move(screen), true);
  }
  OpenMemberScreen openMemberScreen_;
  std::function<void()> prepareRegions_;
};

}  // namespace

std::shared_ptr<ViewController> makeRegionDemoList(OpenMemberScreen openMemberScreen,
                                                   std::function<void()> prepareRegions) {
  return make<DemoRegionList>(std::move(openMemberScreen), std::move(prepareRegions));
}

}  // namespace tarvomall

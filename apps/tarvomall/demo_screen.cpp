#include "demo_screen.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "demo_account.h"
#include "demo_region.h"
#include "demo_channels.h"
#include "demo_widgets.h"
#include "kit/ConstantSegMCScrollView.h"
#include "kit/CustomSegmentedControl.h"
#include "kit/QEV_SegmentView.h"
#include "kit/ScreenRegistry.h"
#include "network/LoginModel.h"
#include "region/HomePageModel.h"
#include "storage/LocalResourceModel.h"
#include "storage/VTDAOBase.h"
#include "ui/alert.h"
#include "ui/controls.h"
#include "ui/navigation.h"
#include "ui/tab_bar.h"
#include "ui/table_view.h"

namespace tarvomall {

namespace {

using namespace ui;

class DemoList : public ViewController, public TableViewDataSource, public TableViewDelegate {
 public:
  DemoList() { setTitle("商品列表"); }
  void viewDidLoad() override {
    auto table = make<TableView>(view()->bounds());
    table->setDataSource(self<DemoList>());
    table->setDelegate(self<DemoList>());
    view()->addSubview(table);
  }
  int numberOfRowsInSection(TableView&, int) override { return 20; }
  std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& t, IndexPath p) override {
    auto cell = t.dequeueReusableCellWithIdentifier("row");
    if (!cell) cell = make<TableViewCell>(TableViewCellStyle::Value1, "row");
    cell->textLabel()->setText("商品 " + std::to_string(p.row + 1));
    cell->detailTextLabel()->setText("￥" + std::to_string(10 * (p.row + 1)) + ".00");
    cell->accessoryType = TableViewCellAccessoryType::DisclosureIndicator;
    return cell;
  }
  void didSelectRowAtIndexPath(TableView& t, IndexPath p) override {
    t.deselectRowAtIndexPath(p, true);
    make<AlertView>("已选择", "商品 " + std::to_string(p.row + 1), std::weak_ptr<AlertViewDelegate>(), "好的")->show();
  }
};

// The segment bars: titles by content in a strip that scrolls, equal widths, a row of buttons
// from a delegate and titles over pages. The label shows the last choice.
class DemoSegments : public ViewController {
 public:
  DemoSegments() { setTitle("分段栏"); }
  void viewDidLoad() override {
    view()->setBackgroundColor(Color::whiteColor());
    auto chosen = make<Label>(Rect(15, 74, 345, 24));
    chosen->setText("点选一个分段");
    view()->addSubview(chosen);
    std::weak_ptr<Label> weakLabel = chosen;
    auto show = [weakLabel](const std::string& what) {
      if (auto label = weakLabel.lock()) label->setText("已选择：" + what);
    };

    std::vector<std::string> titles{"推荐", "冰箱", "洗衣机", "空调", "热水器", "厨房电器", "电脑办公"};
    auto byContent = mall::QEV_SegmentView::initWithFrame(Rect(0, 104, 375, 40));
    byContent->setSegmentTitleArray(titles);
    byContent->setIndexBlock([show, titles](int i) { show(titles.at(static_cast<std::size_t>(i))); });
    view()->addSubview(byContent);

    std::vector<std::string> tabs{"商品", "详情", "评价"};
    auto equal = mall::QEV_SegmentView::initWithFrame(Rect(0, 154, 375, 40));
    equal->setItemWidthDueToContent(false);
    equal->setTitleFont(Font::boldSystemFont(15));
    equal->setSegmentTitleArray(tabs);
    equal->setIndexBlock([show, tabs](int i) { show(tabs.at(static_cast<std::size_t>(i))); });
    view()->addSubview(equal);

    struct Sorts : mall::CustomSegmentedControlDelegate {
      std::function<void(const std::string&)> show;
      std::vector<std::string> names{"销量", "价格", "新品"};
      std::shared_ptr<Button> buttonFor(mall::CustomSegmentedControl&, std::size_t i) override {
        auto b = make<Button>(ButtonType::Custom);
        b->setTitle(names.at(i), ControlState::Normal);
        b->setTitleColor(Color::darkGrayColor(), ControlState::Normal);
        return b;
      }
      void touchUpInsideSegmentIndex(mall::CustomSegmentedControl&, std::size_t i) override { show(names.at(i)); }
    };
    auto sorts = std::make_shared<Sorts>();
    sorts->show = show;
    auto control = mall::CustomSegmentedControl::initWithSegmentCount(
        3, {124, 30}, Image::withColor(Color::lightGrayColor(), {1, 30}), 0, sorts);
    control->setY(204);
    view()->addSubview(control);

    std::vector<std::string> pages{"第一页", "第二页", "第三页"};
    std::vector<std::shared_ptr<View>> pageViews;
    for (const auto& text : pages) {
      auto page = make<Label>(Rect(0, 0, 375, 40));
      page->setText(text + "的内容");
      page->setTextAlignment(TextAlignment::Center);
      pageViews.push_back(page);
    }
    auto paged = mall::ConstantSegMCScrollView::initWithFrame(Rect(0, 244, 375, 200), pages, pageViews);
    paged->configCompleteWithIndexChangedBlock([show, pages](int i) {
      if (i >= 0 && static_cast<std::size_t>(i) < pages.size()) show(pages[static_cast<std::size_t>(i)]);
    });
    view()->addSubview(paged);
    chosen->setText("点选一个分段");  // the pages called back with their first page: nothing chosen yet
  }
};

// Opens a member's screen by class name, with the local files and database in place. Nobody
// logged in: the app's own login page instead (a member logged in there, or in the app with the
// same data folder, reaches the screen on the next tap).
void prepareLocalFiles() {
  auto& files = mall::LocalResourceModel::sharedLocalResourceModel();
  if (mall::LocalResourceModel::getLocalRegionsFile().empty()) files.initWithCommonFile();
  if (mall::LocalResourceModel::getVtDataBaseFile().empty()) files.initWithUserID("");
}

void openMemberScreen(const std::shared_ptr<ViewController>& from, const std::string& className) {
  prepareLocalFiles();
  std::weak_ptr<ViewController> weak = from;
  auto push = [weak, className] {
    auto page = weak.lock();
    auto* nav = page ? page->navigationController() : nullptr;
    if (auto screen = mall::ScreenRegistry::make(className); screen && nav) {
      screen->hidesBottomBarWhenPushed = true;
      nav->pushViewController(screen, true);
    }
  };
  if (mall::LoginModel::isLogin()) return push();
  if (from) presentLoginPage(*from);
}

// The region file comes from the store, or from the bundle until the store has answered.
void prepareRegionFile() {
  prepareLocalFiles();
  mall::HomePageModel::seedRegionsFromBundleIfNeeded();
  mall::HomePageModel::getRegionInfo(nullptr);
}

// The channel home with its eight channels (nothing in the tab root opens it), with a back button
// beside its region button so that a person can leave it; the region file comes from the bundle
// until the store has answered.
void openChannelHome(const std::shared_ptr<ViewController>& from) {
  prepareLocalFiles();
  mall::HomePageModel::seedRegionsFromBundleIfNeeded();
  if (!mall::HomePageModel::isUserHasRegionsInfo()) mall::HomePageModel::createDefaultRegions();
  auto* nav = from->navigationController();
  auto page = mall::ScreenRegistry::make("HomePageViewController");
  if (!nav || !page) return;
  page->navigationItem().leftItemsSupplementBackButton = true;
  nav->pushViewController(page, true);
}

class DemoHome : public ViewController {
 public:
  DemoHome() { setTitle("首页"); }
  void viewDidLoad() override {
    auto root = view();
    root->setBackgroundColor(Color::whiteColor());
    auto welcome = make<Label>(Rect(15, 84, 345, 24));
    welcome->setText("欢迎使用 TarvoMall");
    root->addSubview(welcome);
    auto name = make<TextField>(Rect(15, 124, 345, 36));
    name->setPlaceholder("你的名字");
    name->borderStyle = TextBorderStyle::RoundedRect;
    root->addSubview(name);
    std::weak_ptr<TextField> weakName = name;
    addButton(*root, 0, 0, "问候", [weakName](DemoHome&) {
      auto field = weakName.lock();
      std::string who = field && !field->text().empty() ? field->text() : "朋友";
      make<AlertView>("你好，" + who, "", std::weak_ptr<AlertViewDelegate>(), "好的")->show();
    });
    addButton(*root, 1, 0, "商品列表", pushing([] { return make<DemoList>(); }));
    addButton(*root, 0, 1, "组件示例", pushing(makeWidgetDemoList));
    addButton(*root, 1, 1, "分段栏", pushing([] { return make<DemoSegments>(); }));
    // The pages nothing in the app opens: the address pages and the region tree, the category
    // channel pages one by one and the channel home.
    addButton(*root, 0, 2, "地址与区域",
              pushing([] { return makeRegionDemoList(openMemberScreen, prepareRegionFile); }));
    addButton(*root, 1, 2, "频道商品", pushing(makeChannelGoodsDemoList));
    addButton(*root, 0, 3, "分类频道", [](DemoHome& home) { openChannelHome(home.self<DemoHome>()); });
    // Who is logged in (through the app's own login, in the app or on a member page below).
    openMemberDatabase();
    addLiveLine(*root, 570, demoMemberLine);
  }

 private:
  // A button of the start screen's two-column grid; `action` gets this screen while it lives.
  void addButton(View& root, int column, int row, const std::string& title, std::function<void(DemoHome&)> action) {
    auto button = make<Button>(ButtonType::System, Rect(column ? 195 : 15, 170 + 50 * row, 165, 40));
    button->setTitle(title, ControlState::Normal);
    std::weak_ptr<DemoHome> weak = self<DemoHome>();
    button->addTarget(
        this,
        [weak, action = std::move(action)](Control&) {
          if (auto home = weak.lock()) action(*home);
        },
        ControlEvent::TouchUpInside);
    root.addSubview(button);
  }
  // Pushes the screen `makeScreen` gives (when it gives one) on this screen's navigation.
  static std::function<void(DemoHome&)> pushing(std::function<std::shared_ptr<ViewController>()> makeScreen) {
    return [makeScreen = std::move(makeScreen)](DemoHome& home) {
      if (auto* nav = home.navigationController())
        if (auto page = makeScreen()) nav->pushViewController(page, true);
    };
  }
};

class DemoAbout : public ViewController {
 public:
  DemoAbout() { setTitle("我的"); }
  void viewDidLoad() override {
    auto version = make<Label>(Rect(15, 84, 345, 24));
    version->setText(std::string("版本 ") + TARVOMALL_VERSION);
    view()->addSubview(version);
    // The member's pages nothing in the app opens (the login page first while nobody is logged in).
    const std::pair<const char*, const char*> pages[] = {
        {"问卷调查", "QuestionnairesCtr"},
        {"我的消息", "MessageListViewController"},
    };
    std::weak_ptr<DemoAbout> weak = self<DemoAbout>();
    double y = 124;
    for (const auto& [title, className] : pages) {
      auto button = make<Button>(ButtonType::System, Rect(15, y, 345, 44));
      button->setTitle(title, ControlState::Normal);
      button->addTarget(
          this,
          [weak, name = std::string(className)](Control&) {
            if (auto self = weak.lock()) openMemberScreen(self, name);
          },
          ControlEvent::TouchUpInside);
      view()->addSubview(button);
      y += 56;
    }
  }
};

}  // namespace

std::shared_ptr<ViewController> makeDemoScreen() {
  auto tabs = make<TabBarController>();
  auto home = make<NavigationController>(make<DemoHome>());
  home->setTitle("首页");
  auto about = make<NavigationController>(make<DemoAbout>());
  about->setTitle("我的");
  tabs->setViewControllers({home, about});
  return tabs;
}

}  // namespace tarvomall

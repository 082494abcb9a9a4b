#include "demo_screen.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/AppDelegate.h"
#include "app/IntroPageViewController.h"
#include "demo_account.h"
#include "demo_widgets.h"
#include "foundation/run_loop.h"
#include "kit/BaseViewController.h"
#include "kit/ConstantSegMCScrollView.h"
#include "kit/CustomSegmentedControl.h"
#include "kit/PhotoBrowser.h"
#include "kit/QEV_SegmentView.h"
#include "kit/ScreenRegistry.h"
#include "network/LoginModel.h"
#include "network/ServerEnvironment.h"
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

// Twenty photos of the sample store (one address that has no picture), shown from the first.
std::shared_ptr<mall::PhotoBrowser> makeDemoPhotoBrowser() {
  const std::string host = mall::ServerEnvironment::host(mall::ServerEnvironment::HostRole::lanServer);
  fnd::Value photos = fnd::Value::array();
  for (int i = 0; i < 20; ++i) {
    const std::string name = i == 7 ? "missing.png" : "photo-" + std::to_string(i % 5 + 1) + ".png";
    photos.push_back({{"url", host + "/images/" + name}});
  }
  auto browser = make<mall::PhotoBrowser>();
  browser->setPhotosMutableArray(std::move(photos));
  browser->setCurIndex(0);
  browser->modalTransitionStyle = ModalTransitionStyle::CrossDissolve;
  return browser;
}

// The application delegate of the terminal client (made on first use until the launch makes it).
std::shared_ptr<mall::AppDelegate> appDelegate() {
  auto delegate = mall::AppDelegate::sharedDelegate();
  if (!delegate) {
    delegate = std::make_shared<mall::AppDelegate>();
    Application::shared().delegate = delegate;
  }
  return delegate;
}

// What every pushed screen inherits: the back button, the bold title, the more-menu (search, cart,
// home), the prompt over the window and the chat entry behind the login check.
class DemoBaseScreen : public mall::BaseViewController {
 public:
  void viewDidLoad() override {
    BaseViewController::viewDidLoad();
    setNavigationBarTitle("页面基类");
    view()->setBackgroundColor(Color::whiteColor());
    std::weak_ptr<DemoBaseScreen> weak = self<DemoBaseScreen>();
    auto button = [&](const std::string& title, double y, std::function<void(DemoBaseScreen&)> action) {
      auto b = make<Button>(ButtonType::System, Rect(15, y, 345, 44));
      b->setTitle(title, ControlState::Normal);
      b->addTarget(
          this,
          [weak, action](Control&) {
            if (auto page = weak.lock()) action(*page);
          },
          ControlEvent::TouchUpInside);
      view()->addSubview(b);
    };
    button("更多菜单", 70, [](DemoBaseScreen& page) {
      page.showMore({"ic-Ellipse.png", "IC-CAR.png", "ic-home.png"}, {"查找", "购物车", "首页"});
    });
    button("提示框", 130, [](DemoBaseScreen& page) {
      page.addPromptView({{"title", "温馨提示"}, {"content", "您没有安装微信"}});
    });
    button("在线客服", 190, [](DemoBaseScreen& page) {
      sdk::ChatGoodsInfo goods;
      goods.goodsId = "1001";
      goods.goodsTitle = "冰箱";
      page.invokeChat(goods, "商品详情");
    });
  }
};

// Opens a member's screen by class name, with the local files and database in place, logging the
// sample member (13800138000) in first when nobody is.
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
  mall::LoginModel::loginTarvoMall("13800138000", "abc_123", [push](bool success, auto) {
    if (success) push();
  });
}

// The address book of the sample member (13800138000), logged in first when nobody is; the
// region file comes from the store, or from the bundle until the store has answered.
void openAddressBook(const std::shared_ptr<ViewController>& from) {
  prepareLocalFiles();
  mall::HomePageModel::seedRegionsFromBundleIfNeeded();
  mall::HomePageModel::getRegionInfo(nullptr);
  openMemberScreen(from, "AddressInfoCtr");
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
    auto greet = make<Button>(ButtonType::System, Rect(15, 176, 165, 44));
    greet->setTitle("问候", ControlState::Normal);
    std::weak_ptr<TextField> weakName = name;
    greet->addTarget(
        this,
        [weakName](Control&) {
          auto field = weakName.lock();
          std::string who = field && !field->text().empty() ? field->text() : "朋友";
          make<AlertView>("你好，" + who, "", std::weak_ptr<AlertViewDelegate>(), "好的")->show();
        },
        ControlEvent::TouchUpInside);
    root->addSubview(greet);
    auto list = make<Button>(ButtonType::System, Rect(195, 176, 165, 44));
    list->setTitle("商品列表", ControlState::Normal);
    std::weak_ptr<DemoHome> weak = self<DemoHome>();
    list->addTarget(
        this,
        [weak](Control&) {
          if (auto self = weak.lock())
            if (auto* nav = self->navigationController()) nav->pushViewController(make<DemoList>(), true);
        },
        ControlEvent::TouchUpInside);
    root->addSubview(list);
    auto widgets = make<Button>(ButtonType::System, Rect(15, 236, 165, 44));
    widgets->setTitle("组件示例", ControlState::Normal);
    widgets->addTarget(
        this,
        [weak](Control&) {
          if (auto self = weak.lock())
            if (auto* nav = self->navigationController()) nav->pushViewController(makeWidgetDemoList(), true);
        },
        ControlEvent::TouchUpInside);
    root->addSubview(widgets);

    auto segments = make<Button>(ButtonType::System, Rect(195, 236, 165, 44));
    segments->setTitle("分段栏", ControlState::Normal);
    segments->addTarget(
        this,
        [weak](Control&) {
          if (auto self = weak.lock())
            if (auto* nav = self->navigationController()) nav->pushViewController(make<DemoSegments>(), true);
        },
        ControlEvent::TouchUpInside);
    root->addSubview(segments);
    auto photos = make<Button>(ButtonType::System, Rect(15, 296, 165, 44));
    photos->setTitle("图片浏览", ControlState::Normal);
    photos->addTarget(
        this,
        [weak](Control&) {
          if (auto self = weak.lock()) self->presentViewController(makeDemoPhotoBrowser(), true);
        },
        ControlEvent::TouchUpInside);
    root->addSubview(photos);

    // The app's own shell: the tab root and the intro pages replace this demo as the window's root
    // (once the current tap is over).
    auto tabRoot = make<Button>(ButtonType::System, Rect(195, 296, 165, 44));
    tabRoot->setTitle("标签栏", ControlState::Normal);
    tabRoot->addTarget(
        this, [](Control&) { fnd::dispatch::main([] { appDelegate()->initRootViewCtrlByTabBar(); }); },
        ControlEvent::TouchUpInside);
    root->addSubview(tabRoot);
    auto intro = make<Button>(ButtonType::System, Rect(15, 356, 165, 44));
    intro->setTitle("引导页", ControlState::Normal);
    intro->addTarget(
        this,
        [](Control&) {
          fnd::dispatch::main([] {
            appDelegate();
            if (auto window = Application::shared().keyWindow())
              window->setRootViewController(make<mall::IntroPageViewController>());
          });
        },
        ControlEvent::TouchUpInside);
    root->addSubview(intro);
    auto base = make<Button>(ButtonType::System, Rect(195, 356, 165, 44));
    base->setTitle("页面基类", ControlState::Normal);
    base->addTarget(
        this,
        [weak](Control&) {
          if (auto self = weak.lock())
            if (auto* nav = self->navigationController()) nav->pushViewController(make<DemoBaseScreen>(), true);
        },
        ControlEvent::TouchUpInside);
    root->addSubview(base);

    auto addresses = make<Button>(ButtonType::System, Rect(15, 416, 165, 44));
    addresses->setTitle("收货地址", ControlState::Normal);
    addresses->addTarget(
        this,
        [weak](Control&) {
          if (auto self = weak.lock()) openAddressBook(self);
        },
        ControlEvent::TouchUpInside);
    root->addSubview(addresses);
    // The member: the login page (registration and password recovery start there), the logout
    // and who is logged in.
    openMemberDatabase();
    auto login = make<Button>(ButtonType::System, Rect(15, 476, 165, 44));
    login->setTitle("登录", ControlState::Normal);
    login->addTarget(
        this,
        [weak](Control&) {
          if (auto self = weak.lock()) presentDemoLogin(*self);
        },
        ControlEvent::TouchUpInside);
    root->addSubview(login);
    auto logout = make<Button>(ButtonType::System, Rect(195, 476, 165, 44));
    logout->setTitle("退出登录", ControlState::Normal);
    logout->addTarget(
        this, [](Control&) { demoLogout(); }, ControlEvent::TouchUpInside);
    root->addSubview(logout);
    addLiveLine(*root, 526, demoMemberLine);
  }
};

class DemoAbout : public ViewController {
 public:
  DemoAbout() { setTitle("我的"); }
  void viewDidLoad() override {
    auto version = make<Label>(Rect(15, 84, 345, 24));
    version->setText(std::string("版本 ") + TARVOMALL_VERSION);
    view()->addSubview(version);
    // The member's own pages (the sample member is logged in first when needed).
    const std::pair<const char*, const char*> pages[] = {
        {"修改密码", "PasswordChangeViewController"},
        {"个人资料", "PersonalChangeViewController"},
        {"我的收藏", "CollectProductsViewController"},
        {"意见反馈", "FeedbackCtr"},
        {"关于", "AboutViewController"},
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

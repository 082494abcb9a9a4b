#include "demo_screen.h"

#include <string>

#include "demo_widgets.h"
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
    auto greet = make<Button>(ButtonType::System, Rect(15, 176, 345, 44));
    greet->setTitle("问候", ControlState::Normal);
    std::weak_ptr<TextField> weakName = name;
    greet->addTarget(this, [weakName](Control&) {
      auto field = weakName.lock();
      std::string who = field && !field->text().empty() ? field->text() : "朋友";
      make<AlertView>("你好，" + who, "", std::weak_ptr<AlertViewDelegate>(), "好的")->show();
    }, ControlEvent::TouchUpInside);
    root->addSubview(greet);
    auto list = make<Button>(ButtonType::System, Rect(15, 236, 345, 44));
    list->setTitle("商品列表", ControlState::Normal);
    std::weak_ptr<DemoHome> weak = self<DemoHome>();
    list->addTarget(this, [weak](Control&) {
      if (auto self = weak.lock())
        if (auto* nav = self->navigationController()) nav->pushViewController(make<DemoList>(), true);
    }, ControlEvent::TouchUpInside);
    root->addSubview(list);
    auto widgets = make<Button>(ButtonType::System, Rect(15, 296, 345, 44));
    widgets->setTitle("组件示例", ControlState::Normal);
    widgets->addTarget(this, [weak](Control&) {
      if (auto self = weak.lock())
        if (auto* nav = self->navigationController()) nav->pushViewController(makeWidgetDemoList(), true);
    }, ControlEvent::TouchUpInside);
    root->addSubview(widgets);
  }
};

class DemoAbout : public ViewController {
 public:
  DemoAbout() { setTitle("我的"); }
  void viewDidLoad() override {
    auto version = make<Label>(Rect(15, 84, 345, 24));
    version->setText(std::string("版本 ") + TARVOMALL_VERSION);
    view()->addSubview(version);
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

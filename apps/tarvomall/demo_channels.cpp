#include "demo_channels.h"

#include "demo_widgets.h"

#include <span>
#include <string>
#include <utility>
#include <vector>

#include "home/GoodsBaseCtr.h"
#include "home/HomePageViewController.h"
#include "home/RecommendGoodsCell.h"
#include "kit/ScreenRegistry.h"
#include "ui/application.h"
#include "ui/navigation.h"
#include "ui/table_view.h"

namespace tarvomall {

namespace {

using namespace ui;

// The seven category channels of the channel home (after its "首页").
std::span<const mall::ChannelInfo> categoryChannels() { return mall::channelHomeChannels().subspan(1); }

// A channel page set up as the channel home sets its pages up, below the navigation bar and
// above the tab bar, and made the current channel.
std::shared_ptr<mall::GoodsBaseCtr> makeChannelPage(const mall::ChannelInfo& channel) {
  auto page = std::dynamic_pointer_cast<mall::GoodsBaseCtr>(mall::ScreenRegistry::make(channel.className));
  if (!page) return nullptr;
  page->setTitle(channel.title);
  page->initPar();
  page->setCategoryId(channel.categoryId);
  const Rect screen = Screen::main().bounds();
  page->view()->setFrame(Rect(0, 64, screen.width(), screen.height() - 20 - 44 - 49));
  page->addTableWithRefresh(true, false);
  page->addBackgroundImageView();
  page->backgroundImageView->setHidden(true);
  page->addUpScrollBarWithShowing(true);
  return page;
}

// The home views' picture strip with five pictures of the sample store; the tag of a tapped
// picture shows under it.
class PictureStripDemo : public ViewController, public mall::HorizontalSlideViewDelegate {
 public:
  PictureStripDemo() { setTitle("滑动图片条"); }
  void viewDidLoad() override {
    view()->setBackgroundColor(Color::whiteColor());
    std::vector<std::string> urls;
    for (int i = 1; i <= 5; ++i) urls.push_back(storePicture(i));
    auto strip = make<mall::HorizontalSlideView>(Rect(0, 74, Screen::main().bounds().width(), 165));
    strip->setDelegate(self<PictureStripDemo>());
    strip->fillViewWithDataArray(urls, "猜你喜欢", {"冰箱", "洗衣机", "空调", "电视", "热水器"}, Color::blackColor(),
                                 Color::darkGrayColor());
    view()->addSubview(strip);
    tapped_ = make<Label>(Rect(15, 259, 345, 24));
    tapped_->setText("点一张图片");
    view()->addSubview(tapped_);
  }
  void horizontalSlideview(mall::HorizontalSlideView&, long tag) override {
    tapped_->setText("点了图片 " + std::to_string(tag));
  }

 private:
  std::shared_ptr<Label> tapped_;
};

}  // namespace

std::shared_ptr<ViewController> makeChannelGoodsDemoList() {
  std::vector<DemoMenuRow> rows;
  for (const mall::ChannelInfo& channel : categoryChannels())
    rows.push_back({channel.title, channel.className, [&channel](NavigationController& nav) {
                      auto page = makeChannelPage(channel);
                      if (!page) return;
                      nav.pushViewController(page, true);
                      page->loadGoods(false);
                    }});
  return makeDemoMenu("频道商品", std::move(rows));
}

std::shared_ptr<ViewController> makePictureStripDemo() { return make<PictureStripDemo>(); }

}  // namespace tarvomall

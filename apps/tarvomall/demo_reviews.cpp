#include "demo_reviews.h"

#include <string>
#include <utility>
#include <vector>

#include "demo_widgets.h"
#include "kit/ScreenRegistry.h"
#include "region/HomePageModel.h"
#include "ui/navigation.h"

namespace tarvomall {

namespace {

// Sample store products: 5003 has fifteen reviews over two pages (some with photos and
// replies) and no stock in 即墨; 5005 has reviews of every kind.
struct ReviewsDemoProduct {
  const char* id;
  const char* name;
};
constexpr ReviewsDemoProduct kReviewsDemoProducts[] = {{"5003", "澜川 冰箱 BCD-470 对开门"},
                                                       {"5005", "青禾 冰箱 BCD-251 三门"}};

}  // namespace

std::shared_ptr<ui::ViewController> makeReviewsDemoList() {
  std::vector<DemoMenuRow> rows;
  for (const auto& product : kReviewsDemoProducts) {
    const std::string id = product.id;
    rows.push_back(pushRow(std::string("评价 ") + product.name, [id] {
      return mall::ScreenRegistry::make("GoodsCommentsAndOdersCtr", {{"goodsId", id}});
    }));
  }
  rows.push_back({"到货通知 澜川 冰箱 BCD-470 对开门", "即墨无货", [](ui::NavigationController& nav) {
                    // The notice names the current region: the app's default until one is chosen.
                    if (!mall::HomePageModel::isUserHasRegionsInfo()) mall::HomePageModel::createDefaultRegions();
                    if (auto page = mall::ScreenRegistry::make("HaveGoodsNoticeViewController", {{"productId", std::string("5003")}}))
                      nav.pushViewController(page, true);
                  }});
  return makeDemoMenu("评价与到货通知", std::move(rows));
}

}  // namespace tarvomall

#include "kit/ScreenRegistry.h"
#include "review/AgainGoodsAssess.h"
#include "review/GoodsCommentVc.h"

namespace mall {

void registerReviewScreens() {
  ScreenRegistry::registerScreen("GoodsCommentVc", [](const fnd::AnyMap& parameters) {
    auto page = ui::make<GoodsCommentVc>();
    page->setParameters(parameters);
    return page;
  });
  ScreenRegistry::registerScreen("AgainGoodsAssess", [](const fnd::AnyMap& parameters) {
    auto page = ui::make<AgainGoodsAssess>();
    page->setParameters(parameters);
    return page;
  });
}

}  // namespace mall

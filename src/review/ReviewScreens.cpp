/*
 * Registers the builder that turns a review route into its page: append chooses AgainGoodsAssess
 * over GoodsCommentVc, and either one gets the route's three values through ReviewEditor.
 */
#include "kit/Router.h"
#include "kit/routes/ReviewRoute.h"
#include "review/AgainGoodsAssess.h"
#include "review/GoodsCommentVc.h"

namespace mall {

void registerReviewScreens() {
  Router::implement<ReviewRoute>([](const ReviewRoute& route) -> std::shared_ptr<ui::ViewController> {
    std::shared_ptr<ReviewEditor> page;
    if (route.append) page = ui::make<AgainGoodsAssess>();
    else page = ui::make<GoodsCommentVc>();
    page->cOrderSn = route.cOrderSn;
    page->indexPath = route.indexPath;
    page->block = route.block;
    return page;
  });
}

}  // namespace mall

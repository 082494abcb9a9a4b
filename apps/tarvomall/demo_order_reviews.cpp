/*
 * Lists the sample member's orders, each with buttons that open its review, follow-up review and
 * logistics pages. Every appearance clears the old rows, makes sure a member is logged in,
 * requests the orders and builds the rows from the reply, so changes made on a pushed page are
 * picked up on return. The replies and taps reach the page through weak pointers and do nothing
 * once it is gone.
 */
#include "demo_order_reviews.h"

#include <optional>
#include <string>
#include <vector>

#include "demo_payment.h"
#include "foundation/lifetime.h"
#include "kit/ScreenRegistry.h"
#include "network/NetWorkTools.h"
#include "network/ServerEnvironment.h"
#include "ui/controls.h"
#include "ui/table_view.h"

namespace tarvomall {

using namespace ui;

namespace {

class DemoOrderReviews : public ViewController {
 public:
  DemoOrderReviews() { setTitle("评价与物流"); }
  void viewDidLoad() override {
    view()->setBackgroundColor(Color::whiteColor());
    state_ = make<Label>(Rect(15, 74, 345, 24));
    view()->addSubview(state_);
  }
  void viewWillAppear(bool animated) override {
    ViewController::viewWillAppear(animated);
    reload();
  }

 private:
  void reload() {
    // Rows must leave the page's view as well as the list; clearing the list alone would leave the
    // old ones on screen under the new.
    for (auto& v : shown_) v->removeFromSuperview();
    shown_.clear();
    state_->setText("加载中…");
    std::weak_ptr<DemoOrderReviews> weak = self<DemoOrderReviews>();
    withSampleMember([weak] {
      if (auto page = weak.lock()) page->loadOrders();
    });
  }
  void loadOrders() {
    auto& tools = mall::NetWorkTools::sharedTools();
    // Set right before the request and after the login, so the headers are made while the member
    // is logged in.
    tools.requestSerializer = mall::NetWorkTools::customHeader();
    std::weak_ptr<DemoOrderReviews> weak = self<DemoOrderReviews>();
    keep(fnd::cancelling(tools.request(1, mall::ServerEnvironment::apiUrl("order/orderList.json"),
                                       {{"orderListType", "0"}, {"pageIndex", "0"}},
                                       [weak](std::optional<fnd::Value> reply, auto) {
                                         if (auto page = weak.lock()) page->show(reply ? *reply : fnd::Value());
                                       })));
  }
  void show(const fnd::Value& reply) {
    // A failed request arrives as a null value and ends like an empty list, with the text "没有订单"
    // and no rows.
    const fnd::Value orders = reply.is_object() ? reply.value("data", fnd::Value()) : fnd::Value();
    state_->setText(orders.is_array() && !orders.empty() ? "订单（每单一件商品，网单号为订单号加01）：" : "没有订单");
    if (!orders.is_array()) return;
    double y = 104;
    std::weak_ptr<DemoOrderReviews> weak = self<DemoOrderReviews>();
    for (const fnd::Value& order : orders) {
      const std::string orderSn = fnd::textForm(order, "orderSn");
      auto label = make<Label>(Rect(15, y, 345, 20));
      label->setText(orderSn + "  " + fnd::textForm(order, "subject"));
      view()->addSubview(label);
      shown_.push_back(label);
      const std::pair<const char*, const char*> actions[] = {
          {"评价", "GoodsCommentVc"}, {"追评", "AgainGoodsAssess"}, {"物流", "LogisticsTrackingViewController"}};
      double x = 15;
      for (const auto& [title, screen] : actions) {
        auto button = make<Button>(ButtonType::System, Rect(x, y + 22, 80, 32));
        // The title carries the last four characters of the order number to tell the rows apart. A
        // number of ten characters is cut from index 6; one of four or fewer is shown whole.
        button->setTitle(std::string(title) + " " + orderSn.substr(orderSn.size() > 4 ? orderSn.size() - 4 : 0),
                         ControlState::Normal);
        const std::string className = screen;
        button->addTarget(
            this,
            [weak, orderSn, className](Control&) {
              auto page = weak.lock();
              if (!page) return;
              fnd::AnyMap parameters;
              parameters.set("orderSn", orderSn);
              // The line's number is the order's with 01 added, so order 1234 gives 123401. This
              // suits orders with a single goods line.
              parameters.set("cOrderSn", orderSn + "01");
              parameters.set("indexPath", IndexPath{0, 0});
              mall::ScreenRegistry::push(*page, className, parameters);
            },
            ControlEvent::TouchUpInside);
        view()->addSubview(button);
        shown_.push_back(button);
        x += 90;
      }
      // The buttons end at y + 54, so a step of 62 leaves 8 before the next order: the first
      // stands at 104, the second at 166.
      y += 62;
    }
  }

  std::shared_ptr<Label> state_;
  std::vector<std::shared_ptr<View>> shown_;
};

}  // namespace

std::shared_ptr<ViewController> makeOrderReviewsDemoList() { return make<DemoOrderReviews>(); }

}  // namespace tarvomall

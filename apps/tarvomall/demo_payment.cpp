/*
 * Lists the sample member's unpaid orders, opens the pay page for a tapped one, and connects the
 * payment clients to the store's payment service. Each appearance runs a chain: login if needed,
 * then the payment methods, then the orders, then one row per order. The connection to the payment
 * service is separate from the page and is made only against a LAN development store.
 */
#include "demo_payment.h"

#include <string>
#include <utility>
#include <vector>

#include "app/OutsideServices.h"
#include "cart/OrderPayNewViewController.h"
#include "cart/ShoppingOrderData.h"
#include "core/NSObject_ABJsonConverter.h"
#include "foundation/http_client.h"
#include "foundation/value.h"
#include "network/LoginModel.h"
#include "network/NetWorkTools.h"
#include "network/ServerEnvironment.h"
#include "services/payment_client.h"
#include "services/social_client.h"
#include "ui/application.h"
#include "ui/controls.h"
#include "ui/navigation.h"
#include "ui/scene.h"

namespace tarvomall {

namespace {

using namespace ui;

// POSTs the form to the store's payment service; `done` gets the reply, or nothing on a failure.
void askPaymentService(const std::string& path, std::string field, std::string value,
                       std::function<void(std::optional<fnd::Value>)> done) {
  // The address is the LAN server's host with the path added, so the path has to begin with a
  // slash.
  fnd::HttpRequest request("POST", mall::ServerEnvironment::host(mall::ServerEnvironment::HostRole::lanServer) + path);
  request.addForm(std::move(field), std::move(value));
  fnd::HttpClient::shared().send(std::move(request), [done = std::move(done)](fnd::HttpResponse response) {
    // An error status, a body that is not JSON and JSON that is not an object all become nothing.
    // Callers therefore only tell an object from no reply.
    auto reply = response.isSuccess() ? fnd::parseJson(response.text()) : std::nullopt;
    done(reply && reply->is_object() ? reply : std::nullopt);
  });
}

// Two states of an installed app, shown and switched by one button.
void addAppSwitch(ViewController& page, double y, const std::string& name, const std::string& scheme) {
  auto button = make<Button>(ButtonType::System, Rect(15, y, 345, 36));
  // Reads the installed schemes anew on each call, so the same lambda gives the first title and
  // the one after a switch. It holds copies of its strings because the button outlives this
  // function.
  auto title = [name, scheme] {
    const bool installed = Application::shared().installedSchemes().contains(scheme);
    return name + (installed ? "：已安装" : "：未安装");
  };
  button->setTitle(title(), ControlState::Normal);
  std::weak_ptr<Button> weak = button;
  button->addTarget(
      &page,
      [weak, scheme, title](Control&) {
        auto schemes = Application::shared().installedSchemes();
        // erase returns how many entries it removed: 1 means the app was installed and now is not,
        // 0 means it was missing and gets inserted. The change is made on a copy, which has to be
        // stored before the title is read again.
        if (!schemes.erase(scheme)) schemes.insert(scheme);
        Application::shared().setInstalledSchemes(std::move(schemes));
        if (auto b = weak.lock()) b->setTitle(title(), ControlState::Normal);
      },
      ControlEvent::TouchUpInside);
  page.view()->addSubview(button);
}

class DemoPaymentList : public ViewController {
 public:
  explicit DemoPaymentList(std::function<void()> prepareApp) : prepareApp_(std::move(prepareApp)) {
    setTitle("订单支付");
  }
  void viewDidLoad() override {
    view()->setBackgroundColor(Color::whiteColor());
    // The payment apps return through the app's URLs, which its delegate takes; the WeChat app
    // knows the app by its registration, which the launch makes.
    if (prepareApp_) prepareApp_();
    // Checked after prepareApp_, which may already have registered the app; an existing
    // registration is kept.
    if (sdk::WeChatClient::registeredAppId().empty())
      sdk::WeChatClient::registerApp(mall::OutsideServices::fromInfoPlist().weChatAppID, "塔沃商城");
    // The payment app installed: its result returns through the app's URL, else to the pay page.
    addAppSwitch(*this, 74, "支付宝App", sdk::PaymentClient::kAppScheme);
    addAppSwitch(*this, 112, "微信", sdk::WeChatClient::kScheme);
    state_ = make<Label>(Rect(15, 152, 345, 24));
    view()->addSubview(state_);
  }
  void viewWillAppear(bool animated) override {
    ViewController::viewWillAppear(animated);
    reload();
  }

 private:
  void reload() {
    // Takes the old rows off the screen before the list forgets them, since a paid order may be
    // missing from the next reply.
    for (auto& row : rows_) row->removeFromSuperview();
    rows_.clear();
    state_->setText("加载中…");
    std::weak_ptr<DemoPaymentList> weak = self<DemoPaymentList>();
    withSampleMember([weak] {
      if (auto page = weak.lock()) page->loadOrders();
    });
  }
  // The two requests run one after the other, not together: the methods are stored before any
  // order row exists, so a tap finds them in place.
  void loadOrders() {
    auto& tools = mall::NetWorkTools::sharedTools();
    tools.requestSerializer = mall::NetWorkTools::customHeader();
    std::weak_ptr<DemoPaymentList> weak = self<DemoPaymentList>();
    keep(fnd::cancelling(tools.request(
        1, mall::ServerEnvironment::apiUrl("order/onlinePaymentList.json"), {{"version", "1"}},
        [weak](std::optional<fnd::Value> reply, auto) {
          auto page = weak.lock();
          if (!page) return;
          // Emptied first, so a failed reply does not leave the methods of an earlier load. The
          // orders are requested in either case.
          page->methods_ = fnd::Value::array();
          if (reply && reply->is_object()) page->methods_ = reply->value("data", fnd::Value::array());
          auto& tools = mall::NetWorkTools::sharedTools();
          // The tools are shared and may have been set up for another request since the first one
          // was sent, so the headers are set again.
          tools.requestSerializer = mall::NetWorkTools::customHeader();
          page->keep(fnd::cancelling(tools.request(
              1, mall::ServerEnvironment::apiUrl("order/orderList.json"),
              {{"orderListType", "1"}, {"pageIndex", "0"}}, [weak](std::optional<fnd::Value> orders, auto) {
                if (auto shown = weak.lock()) shown->showOrders(orders ? *orders : fnd::Value());
              })));
        })));
  }
  void showOrders(const fnd::Value& reply) {
    const fnd::Value orders = reply.is_object() ? reply.value("data", fnd::Value()) : fnd::Value();
    // An empty list, a reply without a list and a failed request all end here with the same text.
    if (!orders.is_array() || orders.empty()) {
      state_->setText("没有待支付的订单");
      return;
    }
    state_->setText("待支付的订单：");
    double y = 184;
    std::weak_ptr<DemoPaymentList> weak = self<DemoPaymentList>();
    for (const fnd::Value& order : orders) {
      auto row = make<Button>(ButtonType::System, Rect(15, y, 345, 40));
      row->setTitle(fnd::textForm(order, "orderSn") + "  ￥" + fnd::textForm(order, "orderAmount") + "  " +
                        fnd::textForm(order, "subject"),
                    ControlState::Normal);
      // The block keeps its own copy of the order, because the list it comes from is gone by the
      // time of a tap.
      row->addTarget(
          this,
          [weak, order](Control&) {
            if (auto page = weak.lock()) page->pay(order);
          },
          ControlEvent::TouchUpInside);
      view()->addSubview(row);
      rows_.push_back(row);
      y += 46;
    }
  }
  // Opens the pay page as the order list does: the method of the order's code, its amount and number.
  void pay(const fnd::Value& order) {
    auto page = Storyboard::instantiateAs<mall::OrderPayNewViewController>(mall::kAboutVCStoryboard,
                                                                          mall::kOrderPayNewScene);
    // Both are needed: the page may not be found in the storyboard, and this screen may have no
    // navigation controller. Either way the tap does nothing.
    auto* nav = navigationController();
    if (!page || !nav) return;
    page->paymentTypeArray = mall::fields_detail::makeFilledArray<mall::PaymentTypeData>(methods_);
    // With no payment methods returnDictionary is left as the page made it, without even the
    // amount and number.
    if (!page->paymentTypeArray.empty()) {
      // Looks for the method whose code equals the order's. A match replaces the whole object,
      // which is why the amount and number are added after the loop; set earlier, they would be
      // lost. Without a match the object holds only those two.
      fnd::Value chosen = fnd::Value::object();
      for (const auto& method : page->paymentTypeArray)
        if (method->paymentCode == fnd::textForm(order, "paymentCode"))
          chosen = {{"paymentName", method->paymentName},
                    {"paymentCode", method->paymentCode},
                    {"freeInfo", method->paymentDescription}};
      chosen["orderAmount"] = order.value("orderAmount", fnd::Value());
      chosen["orderSn"] = order.value("orderSn", fnd::Value());
      page->returnDictionary = std::move(chosen);
    }
    page->backTapy = mall::OrderPayNewViewController::BackToOrders;
    page->hidesBottomBarWhenPushed = true;
    nav->pushViewController(page, true);
  }

  std::function<void()> prepareApp_;
  std::shared_ptr<Label> state_;
  std::vector<std::shared_ptr<Button>> rows_;
  // The methods as the server sent them; pay turns them into new model objects for each pay page.
  fnd::Value methods_ = fnd::Value::array();
};

}  // namespace

// When somebody is logged in, load runs at once, before this returns. Otherwise it runs later from
// the login's reply, and only if the login succeeded, so callers should put up their loading state
// before the call.
void withSampleMember(std::function<void()> load) {
  if (mall::LoginModel::isLogin()) return load();
  mall::LoginModel::loginTarvoMall("13800138000", "abc_123", [load = std::move(load)](bool success, auto) {
    if (success) load();
  });
}

// Does nothing for any other server kind, which leaves the clients as they were.
void installSamplePaymentServices() {
  if (mall::ServerEnvironment::current() != mall::ServerEnvironmentKind::LanDevelopment) return;
  sdk::PaymentClient::setPaymentService([](const std::string& orderString, sdk::PaymentClient::ResultBlock done) {
    askPaymentService("/payment-service/alipay/pay", "orderString", orderString,
                      [done = std::move(done)](std::optional<fnd::Value> reply) {
                        // The client gets an object in every case: the data of the reply, or, when
                        // there is no reply or its data is no object, a result with status 6002
                        // and a network error text.
                        const fnd::Value result = reply ? reply->value("data", fnd::Value()) : fnd::Value();
                        done(result.is_object() ? result
                                                : fnd::Value{{"resultStatus", "6002"}, {"memo", "网络连接出错"}});
                      });
  });
  sdk::WeChatClient::setPaymentService([](const sdk::WeChatClient::PayReq& request, std::function<void(bool)> done) {
    askPaymentService("/payment-service/wxpay/pay", "prepayid", request.prepayId,
                      [done = std::move(done)](std::optional<fnd::Value> reply) {
                        // The reply is tested before it is read, so no reply counts as not paid,
                        // as does any success value whose text is not "1".
                        done(reply && fnd::textForm(*reply, "success") == "1");
                      });
  });
}

std::shared_ptr<ViewController> makePaymentDemoList(std::function<void()> prepareApp) {
  return make<DemoPaymentList>(std::move(prepareApp));
}

}  // namespace tarvomall

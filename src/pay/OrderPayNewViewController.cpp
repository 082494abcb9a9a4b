/*
 * Shows what an order costs and how it can be paid, and starts the payment the buyer picks. One of
 * the factories at the end fills in the order, the methods and the back target before the page is
 * shown. The button of the preselected method and the rows of the others meet in goToPay, which
 * opens the instalment page, hands a prepared order to the payment manager or goes on to
 * weiXinPay. Requests to the store run between startWaiting and endWaiting, and goToPay ignores
 * taps in between. Payments reported back by either app end in notice, which opens the result
 * page.
 */
#include "pay/OrderPayNewViewController.h"

#include <string_view>
#include <utility>
#include <vector>

#include "pay/HBStagingController.h"
#include "pay/OrderSubmitSucceedCtr.h"
#include "pay/PaySuccessViewController.h"
#include "ordermodel/ShoppingOrderModel.h"
#include "core/ReplyText.h"
#include "pay/WeChatPayment.h"
#include "pay/XMPayManager.h"
#include "foundation/lifetime.h"
#include "foundation/log.h"
#include "foundation/numbers.h"
#include "foundation/text.h"
#include "kit/ColorExtensions.h"
#include "kit/NavigationExtensions.h"
#include "kit/Router.h"
#include "kit/routes/OrderSubmitSucceedRoute.h"
#include "kit/ScreenRegistry.h"
#include "kit/Tools.h"
#include "kit/WSAlertCenter.h"
#include "network/NetWorkTools.h"
#include "network/ServerEnvironment.h"
#include "services/progress_hud.h"
#include "services/social_client.h"
#include "ui/application.h"
#include "ui/image.h"
#include "ui/navigation.h"
#include "ui/scene.h"

namespace mall {

namespace {

constexpr const char* kCartPageClass = "ShoppingCartViewController";
constexpr const char* kProductPageClass = "SingleGoodsCtr";

// Pops to the lowest screen of that class, if the stack holds one.
void popToLowest(ui::NavigationController& navigation, std::string_view className) {
  if (auto* screen = lowestScreenOfClass(navigation, className)) navigation.popToViewController(screen, true);
}

// The text of "orderAmount" as "1999.00": digits with at most two decimals get exactly two; any
// other text is shown as received, followed by ".00".
std::string twoDecimals(const std::string& amount) {
  // Without a dot the whole text becomes the integer part and the fraction stays empty: "1999"
  // gives "1999.00" and "1999.5" gives "1999.50". "1,999" fails the digit test and becomes
  // "1,999.00".
  const std::size_t dot = amount.find('.');
  const std::string whole = amount.substr(0, dot);
  const std::string fraction = dot == std::string::npos ? std::string() : amount.substr(dot + 1);
  // Empty text passes this test, because nothing in it is a non-digit. That is why an empty
  // integer part, and a dot with nothing after it, are tested separately.
  const auto digits = [](const std::string& t) { return t.find_first_not_of("0123456789") == std::string::npos; };
  if (whole.empty() || !digits(whole) || !digits(fraction) || fraction.size() > 2 ||
      (dot != std::string::npos && fraction.empty()))
    return amount + ".00";
  // Pads with as many zeros as are lacking: two for an empty fraction, one for "5", none for "50".
  // The size check above keeps the subtraction from going below zero.
  return whole + "." + fraction + std::string(2 - fraction.size(), '0');
}

// For every "&"-separated piece of the order string holding "out_trade_no=", what follows its last
// "=" (quotes included).
std::vector<std::string> tradeNumbersOf(std::string_view orderInfo) {
  std::vector<std::string> numbers;
  // From partner="1"&out_trade_no="77"&total_fee="9.90" the middle piece matches and yields "77"
  // with its quotes. The match itself contains "=", so rfind always finds one.
  for (const std::string& piece : fnd::componentsSeparatedBy(orderInfo, "&"))
    if (piece.find("out_trade_no=") != std::string::npos) numbers.push_back(piece.substr(piece.rfind('=') + 1));
  return numbers;
}

// A payment method's icon, name and description line, `top` points down in `parent`.
void addMethodViews(ui::View& parent, double top, std::shared_ptr<ui::ImageView>& icon,
                    std::shared_ptr<ui::Label>& name, std::shared_ptr<ui::Label>& comment) {
  // Shared by the table cells, with top 0, and the block of the preselected method, with top 5.
  // The views come back through the reference parameters, with the texts still empty for the
  // caller to fill.
  const double w = ui::Screen::main().bounds().width();
  icon = ui::make<ui::ImageView>(ui::Rect(15, top + 12, 31, 31));
  name = Tools::labelWithFrame(ui::Rect(60, top + 8, w - 150, 20), std::string(), colorWithHex("2E3033"),
                               ui::TextAlignment::Left, ui::Font::systemFont(15));
  comment = Tools::labelWithFrame(ui::Rect(60, top + 30, w - 150, 18), std::string(), colorWithHex("8E8E93"),
                                  ui::TextAlignment::Left, ui::Font::systemFont(12));
  parent.addSubview(icon);
  parent.addSubview(name);
  parent.addSubview(comment);
}

}  // namespace

OrderPayNewCell::OrderPayNewCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)) {
  const double w = ui::Screen::main().bounds().width();
  addMethodViews(contentView(), 0, image, title, contentLaber);
  button = ui::make<ui::Button>(ui::ButtonType::Custom, ui::Rect(w - 80, 13, 65, 29));
  button->setTitle("去支付", ui::ControlState::Normal);
  button->setTitleColor(colorWithHex("EB2E66"), ui::ControlState::Normal);
  contentView().addSubview(button);
}

// Replaces the icon and both texts each time, so a reused cell keeps nothing of its former method.
void OrderPayNewCell::addData(const PaymentTypeData& data) {
  image->setImage(ui::Image::named(OrderPayNewViewController::iconForPaymentCode(data.paymentCode)));
  title->setText(data.paymentName);
  contentLaber->setText(data.paymentDescription);
  // A decoration: a tap on it goes to the row.
  button->setUserInteractionEnabled(false);
}

std::string OrderPayNewViewController::iconForPaymentCode(const std::string& paymentCode) {
  if (paymentCode == "alipayapp" || paymentCode == "alipaymobile") return "ic-zfb";
  if (paymentCode == "wxpay") return "ic-weixin";
  if (paymentCode == "hb") return "ic-hbf";
  // Any other code, "cod" and the empty string included, gets this icon.
  return "ic-hdfk";
}

std::string OrderPayNewViewController::amountText(const fnd::Value& orderAmount) {
  // An amount whose text is "1999.5" reads "应支付金额￥1999.50".
  return "应支付金额￥" + twoDecimals(fnd::textForm(orderAmount));
}

// A missing key, a null value and an order that is not an object all come back as null. Callers
// that must tell a missing key from a null one have to ask returnDictionary itself.
fnd::Value OrderPayNewViewController::input(const char* key) const {
  return returnDictionary.is_object() ? returnDictionary.value(key, fnd::Value()) : fnd::Value();
}

// An empty result means that no method was preselected. Layout, row filtering and the texts at the
// top all depend on this one answer.
std::string OrderPayNewViewController::chosenCode() const {
  const fnd::Value code = input("paymentCode");
  return code.is_null() ? std::string() : fnd::textForm(code);
}

void OrderPayNewViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  setNavigationBarTitle("订单支付");
  view()->setBackgroundColor(colorWithHex("F4F4F4"));
  const double w = ui::Screen::main().bounds().width();
  titleLab = Tools::labelWithFrame(ui::Rect(15, 12, w - 30, 20), std::string("订单提交成功，请您尽快付款！"),
                                   colorWithHex("454547"), ui::TextAlignment::Left, ui::Font::systemFont(14));
  Amount = Tools::labelWithFrame(ui::Rect(15, 36, w - 30, 20), std::string(), colorWithHex("EB2E66"),
                                 ui::TextAlignment::Left, ui::Font::systemFont(14));
  defaultPayView = ui::make<ui::View>(ui::Rect(0, 64, w, 66));
  defaultPayView->setBackgroundColor(ui::Color::whiteColor());
  // The block is always built, even without a preselected method; viewDidLayoutSubviews then hides
  // it.
  addMethodViews(*defaultPayView, 5, DefImage, DefName, DefComments);
  DefButton = ui::make<ui::Button>(ui::ButtonType::Custom, ui::Rect(w - 85, 18, 70, 30));
  DefButton->setTitle("立即支付", ui::ControlState::Normal);
  DefButton->setTitleColor(ui::Color::whiteColor(), ui::ControlState::Normal);
  DefButton->setBackgroundColor(colorWithHex("EB2E66"));
  // A plain pointer, because the page owns the button and a shared one would form a cycle.
  DefButton->addTarget(this, [this](ui::Control&) { difButtonAction(); }, ui::ControlEvent::TouchUpInside);
  defaultPayView->addSubview(DefButton);
  OtherPayLabel = Tools::labelWithFrame(ui::Rect(15, 138, w - 30, 22), std::string("其他支付方式"),
                                        colorWithHex("8E8E93"), ui::TextAlignment::Left, ui::Font::systemFont(13));
  // This frame is provisional: viewDidLayoutSubviews sets the final one, depending on whether a
  // method is preselected.
  tableView = ui::make<ui::TableView>(ui::Rect(0, 165, w, viewH - 165), ui::TableViewStyle::Plain);
  tableView->setDelegate(self<OrderPayNewViewController>());
  tableView->setDataSource(self<OrderPayNewViewController>());
  tableView->setTableFooterView(ui::make<ui::View>());  // no separator lines below the rows
  tableView->setScrollEnabled(false);
  tableView->setBackgroundColor(colorWithHex("F4F4F4"));
  for (const auto& v :
       std::initializer_list<std::shared_ptr<ui::View>>{titleLab, Amount, defaultPayView, OtherPayLabel, tableView})
    view()->addSubview(v);

  // The result of a WeChat payment does not return through the call that started it, so the page
  // registers here for it, before any payment can begin.
  WeChatPayment::observe(*this, [this] { notice(); });
  const std::string code = chosenCode();
  if (!code.empty()) {
    DefImage->setImage(ui::Image::named(iconForPaymentCode(code)));
    // A missing or null name shows none, not a placeholder.
    DefName->setText(ReplyText(input("paymentName")).text());
    // A missing description shows none; the null value keeps the scene's text.
    if (const fnd::Value info = input("freeInfo"); !info.is_null() || !returnDictionary.contains("freeInfo"))
      DefComments->setText(info.is_null() ? std::string() : fnd::textForm(info));
  }
  // Outside the branch, since the amount is due whether or not a method was preselected.
  Amount->setText(amountText(input("orderAmount")));
}

void OrderPayNewViewController::viewWillAppear(bool animated) {
  BaseViewController::viewWillAppear(animated);
  // addPaymentData appends, and this method runs again whenever the buyer comes back to the page;
  // without the clearing the rows would double each time.
  otherypeArray.clear();
  addPaymentData(paymentTypeArray);
}

void OrderPayNewViewController::viewDidLayoutSubviews() {
  BaseViewController::viewDidLayoutSubviews();
  const double w = ui::Screen::main().bounds().width();
  // Screens 320 points wide get a smaller font for the two lines at the top.
  if (w == 320) {
    titleLab->setFont(ui::Font::systemFont(12));
    Amount->setFont(ui::Font::systemFont(12));
  }
  // Can run many times, so it only assigns states computed afresh and adds no views.
  const bool chosen = !chosenCode().empty();
  OtherPayLabel->setHidden(!chosen);
  defaultPayView->setHidden(!chosen);
  // Every row stays reachable: the table ends at the bottom of the page.
  const double top = chosen ? 165 : 80;
  // With viewH at 600 the table is 435 points high below the preselected method, and 520 when that
  // block is hidden and the table moves up to 80.
  tableView->setFrame(ui::Rect(0, top, w, viewH - top));
}

void OrderPayNewViewController::addPaymentData(const PaymentTypeList& methods) {
  const std::string code = chosenCode();
  for (const auto& method : methods) {
    // Null methods are left out, so the row methods can dereference the entries of otherypeArray
    // unchecked.
    if (!method) continue;
    // With "wxpay" preselected, the methods wxpay, alipayapp, cod and hb leave the rows alipayapp
    // and hb: the preselected one already has its own button, and "cod" is not offered beside it.
    // Without a preselected method every entry that is not null is listed, "cod" included.
    if (!code.empty() && (method->paymentCode == "cod" || method->paymentCode == code)) continue;
    otherypeArray.push_back(method);
  }
  tableView->reloadData();
}

int OrderPayNewViewController::numberOfRowsInSection(ui::TableView&, int) {
  return static_cast<int>(otherypeArray.size());
}

std::shared_ptr<ui::TableViewCell> OrderPayNewViewController::cellForRowAtIndexPath(ui::TableView& table,
                                                                                    ui::IndexPath path) {
  auto cell = std::dynamic_pointer_cast<OrderPayNewCell>(table.dequeueReusableCellWithIdentifier(OrderPayNewCell::kIdentifier));
  if (!cell) cell = ui::make<OrderPayNewCell>(ui::TableViewCellStyle::Default, OrderPayNewCell::kIdentifier);
  const auto row = static_cast<std::size_t>(path.row);
  // The index refers to the filtered list, not to paymentTypeArray, whose positions can differ.
  if (row < otherypeArray.size()) cell->addData(*otherypeArray[row]);
  return cell;
}

void OrderPayNewViewController::didSelectRowAtIndexPath(ui::TableView& table, ui::IndexPath path) {
  table.deselectRowAtIndexPath(path, false);
  const auto row = static_cast<std::size_t>(path.row);
  // Reads the same filtered list as the cells, so the method paid with is the one shown in the
  // tapped row.
  if (row < otherypeArray.size()) goToPay(otherypeArray[row]->paymentCode);
}

// The button is in the block that is hidden while no method is preselected, so a tap normally
// brings a non-empty code.
void OrderPayNewViewController::difButtonAction() { goToPay(chosenCode()); }

void OrderPayNewViewController::goToPay(const std::string& paymentCode) {
  // One payment at a time: a second tap would open the payment app twice for one order.
  if (isWaiting()) return;
  // Leaves before startWaiting: no payment is requested here, and the instalment page guards
  // against double taps with its own flag.
  if (paymentCode == "hb") {
    auto page = ui::Storyboard::instantiate(kAboutVCStoryboard, kHBStagingScene);
    if (!page || !navigationController()) return fnd::log("OrderPayNewViewController: no instalment page");
    // The inputs go through an interface, so this code does not depend on the members of the
    // instalment page.
    if (auto inputs = std::dynamic_pointer_cast<HBStagingInputs>(page)) {
      for (const auto& method : paymentTypeArray)
        if (method && method->paymentCode == "hb") inputs->setData(method);
      // Passed as received, not formatted, because the instalment page adds the sign and the
      // decimals itself.
      inputs->setPrice(fnd::textForm(input("orderAmount")));
      inputs->setOrderSn(fnd::textForm(input("orderSn")));
    }
    // Comes after the inputs: the pushed page reads the price and the order number in its
    // viewDidLoad, and later changes would not be picked up there.
    navigationController()->pushViewController(page, true);
    return;
  }
  startWaiting();
  // The empty third argument means no instalments; the instalment page passes its number of terms
  // in that place.
  keep(fnd::cancelling(ShoppingOrderModel::getPaymentInfo(
      fnd::textForm(input("orderSn")), paymentCode, "",
      fnd::weakly(self<OrderPayNewViewController>(),
                  [paymentCode](auto page, bool success, std::shared_ptr<PaymentInfoData> info) {
                    // Ends the waiting before any of the exits below, so that a failed request
                    // does not block further taps.
                    page->endWaiting();
                    if (!success || !info) return ShoppingOrderModel::tellUnanswered(info);
                    // The store prepares what is due now; another amount than the page shows (the
                    // balance, after a deposit whose payment went unconfirmed) is not paid from here.
                    if (!page->showsAmountOf(info->orderInfo)) return Tools::alertWithMessage(kPayAmountChangedText);
                    if (paymentCode == "alipaymobile" || paymentCode == "alipayapp") {
                      auto& manager = XMPayManager::sharedInstance();
                      // Resets the field that the instalment page sets on the same shared manager,
                      // so an ordinary payment does not carry the terms of an earlier one.
                      manager.stagingNum = "0";
                      // Held weakly for the time the buyer spends in the payment app; if the page
                      // has gone by then, the result opens nothing from here.
                      std::weak_ptr<OrderPayNewViewController> weak = page;
                      manager.aliPayOrder(info, [weak](bool paid) {
                        if (auto shown = weak.lock(); shown && paid) shown->notice();
                      });
                    } else if (paymentCode == "wxpay") {
                      // For WeChat the prepared order only supplies the trade number; weiXinPay
                      // then asks for the actual payment request. An order string without a trade
                      // number starts nothing.
                      for (const std::string& orderSn : tradeNumbersOf(info->orderInfo)) page->weiXinPay(orderSn);
                    }
                  }))));
}

void OrderPayNewViewController::weiXinPay(const std::string& orderSn) {
  // Tested before the request, so the store is not asked to prepare a payment that no app on the
  // device could take over.
  if (!sdk::WeChatClient::isWXAppInstalled() || !sdk::WeChatClient::isWXAppSupportApi()) {
    bagViewAction = false;
    addPromptView({{"title", "温馨提示"}, {"content", "您没有安装微信"}});
    return;
  }
  auto& tools = NetWorkTools::sharedTools();
  // Set on the shared tools before the request is made, so that this request goes out with the
  // custom header.
  tools.requestSerializer = NetWorkTools::customHeader();
  // The waiting of goToPay ended when its reply came, so this request needs its own.
  startWaiting();
  const auto handle = tools.request(
      1, ServerEnvironment::apiUrl("wxpay/request.json"), {{"orderSn", orderSn}},
      fnd::weakly(self<OrderPayNewViewController>(),
                  [](auto page, std::optional<fnd::Value> reply, std::optional<fnd::Error> error) {
                    page->endWaiting();
                    if (error) {
                      fnd::log("发生错误！" + error->localizedDescription);
                      // Only code -1 brings a message on the screen; other errors are just logged.
                      if (error->code == -1) {
                        auto hud = sdk::ProgressHUD::showHUDAddedTo(*page->view(), true);
                        hud->setMode(sdk::ProgressHUDMode::Text);
                        hud->setLabelText("微信出现未知异常，请检查");
                        hud->hide(true, 1.5);
                      }
                      return;
                    }
                    if (!reply || !reply->is_object()) return;
                    // Only a prepared payment goes to the WeChat app; otherwise the store says why.
                    if (fnd::textForm(reply->value("success", fnd::Value())) != "1") {
                      // A missing message becomes an empty text, and then no alert is posted.
                      const std::string message = fnd::textForm(reply->value("message", fnd::Value("")));
                      if (!message.empty()) WSAlertCenter::defaultCenter().postAlertWithMessage(message);
                      return;
                    }
                    const fnd::Value data = reply->value("data", fnd::Value());
                    // Without an object there are no fields to fill the request with, so the
                    // attempt ends here and the buyer can tap again.
                    if (!data.is_object()) return;
                    sdk::WeChatClient::PayReq request;
                    request.partnerId = fnd::textForm(data, "partnerid");
                    request.prepayId = fnd::textForm(data, "prepayid");
                    request.nonceStr = fnd::textForm(data, "noncestr");
                    // The field is 32 bits wide: enough for a count of seconds until the year
                    // 2106, but not for milliseconds.
                    request.timeStamp = static_cast<std::uint32_t>(fnd::longLongValue(data.value("timestamp", fnd::Value())));
                    request.package = fnd::textForm(data, "package");
                    request.sign = fnd::textForm(data, "sign");
                    // Which part of the order (a deposit or what is due otherwise) this payment
                    // pays is read before the WeChat app has it: its confirmation depends on it.
                    const std::string order = fnd::textForm(page->input("orderSn"));
                    // The waiting from the first request is already over. Without a second one, a
                    // tap during this question could start another payment for the same order.
                    page->startWaiting();
                    page->keep(fnd::cancelling(
                        askPartDue(order, fnd::weakly(page, [request, order](auto page, WeChatPayment::Part part) {
                                     // The request and the order number were captured by value,
                                     // because the callback that built them has returned by the
                                     // time this answer arrives.
                                     page->endWaiting();
                                     // The payment is followed up only if the WeChat app accepted
                                     // the request; otherwise there is no result to wait for.
                                     if (sdk::WeChatClient::sendReq(request)) WeChatPayment::start(*page, order, part);
                                   }))));
                  }));
  keep(fnd::cancelling(handle));
}

bool OrderPayNewViewController::showsAmountOf(const std::string& orderInfo) const {
  // Compares amounts, not texts. A total_fee of "100.00" against a shown 1999.00 gives false, and
  // goToPay then alerts instead of paying.
  const auto prepared = fnd::Money::parse(fnd::quotedPairValue(orderInfo, "total_fee"));
  const auto shown = fnd::Money::fromValue(input("orderAmount"));
  // False needs two readable amounts that differ. If either cannot be read there is nothing to
  // compare, and the payment goes on.
  return !prepared || !shown || *prepared == *shown;
}

// The common end of both ways to pay: the payment manager's callback and the WeChat observer call
// it.
void OrderPayNewViewController::notice() { pushPaySuccessPage(*this); }

void OrderPayNewViewController::backAction(ui::Control*) {
  auto* navigation = navigationController();
  if (!navigation) return;
  // The pops below can release the navigation stack's hold on this page while the method is still
  // running; this local reference keeps it alive until the return.
  auto keepAlive = self<OrderPayNewViewController>();
  switch (backTapy) {
    case BackToOrders:
      // Goes back one screen first, then on to the cart if the stack holds one; without a cart the
      // buyer stays on the screen below this page.
      navigation->popViewControllerAnimated(true);
      popToLowest(*navigation, kCartPageClass);
      break;
    case BackToProduct:
      // The second pop works on what the first one left. With product, cart and this page from the
      // bottom up, the first stops at the cart and the second at the product page. If the first
      // already removed the product page, the second finds nothing and the buyer stays at the
      // cart.
      popToLowest(*navigation, kCartPageClass);
      popToLowest(*navigation, kProductPageClass);
      break;
    case BackToCart:
      // The reverse order: with cart, product and this page from the bottom up, it goes to the
      // product page and from there to the cart. With only one of the two in the stack, it ends at
      // that one.
      popToLowest(*navigation, kProductPageClass);
      popToLowest(*navigation, kCartPageClass);
      break;
    // The target can arrive as a plain int from the screen registry, so values outside the three
    // cases have to be handled. Without a cart in the stack nothing is popped.
    default:
      popToLowest(*navigation, kCartPageClass);
      break;
  }
}

// Makes the page reachable by scene, by class name and by route. The factories for the last two
// instantiate the scene registered first, so all three build the same page.
void registerPayScreens() {
  ui::Storyboard::registerController(kAboutVCStoryboard, kOrderPayNewScene,
                                     [] { return ui::make<OrderPayNewViewController>(); });
  // By class name for the other features: the order ("returnDictionary"), the methods
  // ("paymentTypeArray") and the back target ("backTapy").
  ScreenRegistry::registerScreen("OrderPayNewViewController", [](const fnd::AnyMap& parameters) {
    auto page = ui::Storyboard::instantiateAs<OrderPayNewViewController>(kAboutVCStoryboard, kOrderPayNewScene);
    if (!page) return std::shared_ptr<ui::ViewController>();
    // Absent parameters get defaults: an empty order, for which input returns null for every key,
    // no methods, and the cart as the back target.
    page->returnDictionary = parameters.get<fnd::Value>("returnDictionary").value_or(fnd::Value::object());
    page->paymentTypeArray = parameters.get<PaymentTypeList>("paymentTypeArray").value_or(PaymentTypeList{});
    page->backTapy = parameters.get<int>("backTapy").value_or(OrderPayNewViewController::BackToCart);
    return std::static_pointer_cast<ui::ViewController>(page);
  });
  Router::implement<OrderPayRoute>([](const OrderPayRoute& route) -> std::shared_ptr<ui::ViewController> {
    auto page = ui::Storyboard::instantiateAs<OrderPayNewViewController>(kAboutVCStoryboard, kOrderPayNewScene);
    if (!page) return nullptr;
    // The typed route always carries these three values, so no defaults are needed here.
    page->returnDictionary = route.order;
    page->paymentTypeArray = route.methods;
    page->backTapy = route.back;
    return page;
  });
  Router::implement<OrderSubmitSucceedRoute>([](const OrderSubmitSucceedRoute& route) {
    auto page = ui::make<OrderSubmitSucceedCtr>();
    page->succeedPar = route.order;
    return std::static_pointer_cast<ui::ViewController>(page);
  });
  // Registers the scene that goToPay instantiates for "hb", so this one call sets up both payment
  // pages.
  registerHBStagingScreens();
}

}  // namespace mall

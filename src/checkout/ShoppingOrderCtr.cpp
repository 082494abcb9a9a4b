#include "checkout/ShoppingOrderCtr.h"

#include <cmath>

#include "cart/OrderAmountText.h"
#include "checkout/ShoppingOrderModel.h"
#include "coupon/CouponModel.h"
#include "foundation/text.h"
#include "giftcard/GiftCardModel.h"
#include "kit/ColorExtensions.h"
#include "kit/ScreenRegistry.h"
#include "kit/Tools.h"
#include "kit/routes/ShoppingOrderRoute.h"
#include "kit/Router.h"
#include "kit/routes/AddressInfoRoute.h"
#include "kit/routes/InvoiceRoute.h"
#include "region/AddressModel.h"
#include "services/progress_hud.h"
#include "ui/animation.h"
#include "ui/application.h"
#include "ui/gesture.h"
#include "ui/navigation.h"

namespace mall {

namespace {
constexpr double kPickerHeight = 220;
constexpr double kNavigationBarsHeight = 64;
constexpr double kSpacedHeight = 8;
constexpr double kNoSpacing = 0.01;

const char* const kCellIdentifiers[] = {"orderCell_0", "orderCell_5", "orderCell_1", "orderCell_2", "orderCell_3",
                                        "orderCell_4", "orderCell_7", "orderCell_8", "orderCell_9", "orderCell_10",
                                        "orderCell_11", "orderCell_12", "orderCell_13"};

std::shared_ptr<ui::View> spacingView(double height) {
  auto spacing = ui::make<ui::View>(ui::Rect(0, 0, ui::Screen::main().bounds().width(), height));
  spacing->setBackgroundColor(colorWithHex("ececf3"));
  return spacing;
}

// A text of a notification's userInfo; unset when the key is missing or holds no text.
std::optional<std::string> infoText(const fnd::Notification& notification, const char* key) {
  if (auto text = notification.userInfo.get<std::string>(key)) return text;
  if (auto value = notification.userInfo.get<fnd::Value>(key); value && !value->is_null()) return fnd::textForm(*value);
  return std::nullopt;
}

bool isPositive(const std::optional<std::string>& amount) {
  return amount && orderAmountOf(*amount) > fnd::Money();
}

// Pushes a page another feature registered by class name; a page not registered yet does nothing.
void pushRegistered(ui::ViewController& from, const std::string& className, const fnd::AnyMap& parameters,
                    bool animated) {
  auto page = ScreenRegistry::make(className, parameters);
  auto* navigation = from.navigationController();
  if (!page || !navigation) return;
  page->hidesBottomBarWhenPushed = true;
  navigation->pushViewController(page, animated);
}
}  // namespace

ShoppingOrderCtr::~ShoppingOrderCtr() {
  fnd::NotificationCenter::defaultCenter().removeObserver(static_cast<const ui::ViewController*>(this));
}

void ShoppingOrderCtr::viewDidLoad() {
  BaseViewController::viewDidLoad();
  view()->setBackgroundColor(colorWithHex("efeff4"));
  setTitle("确认订单");
  setNavigationBarTitle("确认订单");
  normalSelectedCouponTag = 0;
  normalSelectTag = 1;
  buildLayout();
  requestInitData();

  auto page = self<ShoppingOrderCtr>();
  observe(kOperatingAddressSuccess,
          fnd::weakly(page, [](auto p, const fnd::Notification& n) { p->addressOperatingSuccess(n); }));
  // Gift-card results carry passwords: only those posted for this page count.
  const auto* sender = static_cast<const ui::ViewController*>(this);
  auto& center = fnd::NotificationCenter::defaultCenter();
  center.addObserver(
      sender, kEmployNewCardNotification,
      fnd::weakly(page, [](auto p, const fnd::Notification& n) { p->EmployNewCardSuccess(n); }), sender);
  observe(kTMarNotification, fnd::weakly(page, [](auto p, const fnd::Notification& n) { p->TMarSuccess(n); }));
  for (const char* name : {ui::KeyboardWillShowNotification, ui::KeyboardWillHideNotification})
    observe(name, fnd::weakly(page, [](auto p, const fnd::Notification& n) { p->keyboardWillChange(n); }));

  auto tap = std::make_shared<ui::TapGestureRecognizer>(
      fnd::weakly(page, [](auto p, ui::GestureRecognizer&) { p->view()->endEditing(true); }));
  tap->setCancelsTouchesInView(false);
  view()->addGestureRecognizer(tap);
  keyBoardShow = false;
}

void ShoppingOrderCtr::buildLayout() {
  const ui::Rect screen = ui::Screen::main().bounds();
  tableView = ui::make<ui::TableView>(ui::Rect(0, 0, screen.width(), viewH), ui::TableViewStyle::Plain);
  tableView->showsVerticalScrollIndicator = false;
  tableView->separatorStyle = ui::TableViewCellSeparatorStyle::None;
  tableView->setBackgroundColor(colorWithHex("efeff4"));
  tableView->setDataSource(self<ShoppingOrderCtr>());
  tableView->setDelegate(self<ShoppingOrderCtr>());
  // Lets the last rows scroll clear of the footer bar.
  tableView->setTableFooterView(ui::make<ui::View>(ui::Rect(0, 0, screen.width(), 44)));
  view()->addSubview(tableView);

  std::weak_ptr<ShoppingOrderCtr> weak = self<ShoppingOrderCtr>();
  // At the bottom of the content below the bars.
  orderFooterView = ui::make<OrderFooterView>(ui::Rect(0, viewH - 44, screen.width(), 44), [weak] {
    if (auto page = weak.lock()) page->submitOrder();
  });
  view()->addSubview(orderFooterView);

  // Right above the footer bar.
  orderPreView = ui::make<OrderPreferentialView>(ui::Rect(0, viewH - 44 - 40, screen.width(), 40), "");
  orderPreView->setHidden(true);
  view()->addSubview(orderPreView);
}

void ShoppingOrderCtr::viewWillAppear(bool animated) {
  BaseViewController::viewWillAppear(animated);
  if (timeChoosePickerView) timeChoosePickerView->setY(ui::Screen::main().bounds().height());
  // A method chosen on the payment-method list shows.
  if (tableView && orderData)
    tableView->reloadRowsAtIndexPaths({ui::IndexPath{PaymentSection, 0}}, ui::TableViewRowAnimation::None);
}

std::string ShoppingOrderCtr::getAllGoods() const {
  if (!id_numArray.empty()) return id_numArray.front();
  std::vector<std::string> ids;
  for (const auto& row : goodsInfoArray)
    if (row) ids.push_back(row->productId);
  return fnd::joined(ids, ",");
}

std::string ShoppingOrderCtr::getAllCounts() const {
  if (!id_numArray.empty()) return id_numArray.size() > 1 ? id_numArray[1] : std::string();
  std::vector<std::string> counts;
  for (const auto& row : goodsInfoArray)
    if (row) counts.push_back(row->number);
  return fnd::joined(counts, ",");
}

// --- Loading -------------------------------------------------------------------------------

void ShoppingOrderCtr::requestInitData() {
  sdk::ProgressHUD::hideAllHUDsForView(*view(), false);
  sdk::ProgressHUD::showHUDAddedTo(*view(), true);
  auto page = self<ShoppingOrderCtr>();
  keep(RIAWebRequestLib::cancelling(ShoppingOrderModel::getShoppingOrderDataWithAllGoods(
      getAllGoods(), getAllCounts(), regionId, std::to_string(isBook),
      fnd::weakly(page, [](auto p, bool ok, std::shared_ptr<ShoppingOrderData> data, std::optional<std::string>) {
        sdk::ProgressHUD::hideAllHUDsForView(*p->view(), true);
        if (ok && data) {
          p->orderData = std::move(data);
          p->initViewData();
          p->refreshUI();
          return;
        }
        // The footer stays as it is: without the order's information nothing can be submitted.
        p->tableView->removeFromSuperview();
        p->orderPreView->removeFromSuperview();
      }))));
}

void ShoppingOrderCtr::initViewData() {
  const ShoppingOrderData& data = *orderData;
  // Addresses: the first one marked default.
  defaultAddress = nullptr;
  if (!data.addressList.empty()) {
    addressInfo = data.addressList;
    for (const auto& address : *addressInfo)
      if (address && fnd::boolValue(std::string_view(address->isDefault))) {
        defaultAddress = address;
        break;
      }
  } else {
    addressInfo.reset();
  }
  // Payment: the last method marked default; none marked keeps the earlier choice.
  const std::string earlierCode = paymentTypeData ? paymentTypeData->paymentCode : std::string();
  paymentRows = std::make_shared<OrderRowPaymentList>();
  std::shared_ptr<OrderRowPayment> marked, earlier;
  for (const auto& method : data.paymentList) {
    if (!method) continue;
    auto row = std::make_shared<OrderRowPayment>(
        OrderRowPayment{method->paymentCode, method->paymentName, method->paymentDescription, method->isDefault});
    if (fnd::boolValue(std::string_view(method->isDefault))) marked = row;
    if (!earlierCode.empty() && method->paymentCode == earlierCode && !earlier) earlier = row;
    paymentRows->push_back(std::move(row));
  }
  if (marked) paymentTypeData = marked;
  else if (earlier) paymentTypeData = earlier;
  // Delivery times: every offered day carries the same slots.
  sendTimeArray = fnd::Value::array();
  const fnd::Value& days = data.shippingDate;
  const fnd::Value& slots = data.shippingTime;
  if (days.is_array() && !days.empty() && slots.is_array() && !slots.empty()) {
    for (const auto& day : days)
      if (day.is_string()) sendTimeArray.push_back(fnd::Value{{"day", day}, {"timeInter", slots}});
    sendTime = fnd::textForm(days.front()) + "," + fnd::textForm(slots.front());
  } else {
    sendTime.reset();
  }
  goodsArray = data.productList;
  goodsNum = static_cast<std::int32_t>(goodsArray.size());
  // Coupon: the first available one, and the chooser's mark on it.
  dataDic = data.couponsMap;
  selectedcouponSn.reset();
  couponValue = fnd::Money();
  const fnd::Value available = dataDic.is_object() ? dataDic.value("available", fnd::Value()) : fnd::Value();
  if (available.is_array() && !available.empty() && available.front().is_object()) {
    selectedcouponSn = fnd::textFormIfPresent(available.front(), "couponSn");
    couponValue = orderAmountOf(available.front().value("couponValue", fnd::Value()));
  }
  normalSelectedCouponTag = (selectedcouponSn || couponValue != fnd::Money()) ? 0 : -1;
  // Gift cards: the member's balance; the card applied stays.
  employCardDic = data.giftcardMap;
  const fnd::Value total = employCardDic.is_object() ? employCardDic.value("totalNum", fnd::Value()) : fnd::Value();
  totalNum = total.is_null() ? "0" : fnd::textForm(total);
  // A T码 was checked against the order's region: a reload (after an address change) drops it.
  clearTCode();
  // The invoice starts as an electronic one with the reply's title; later loads keep the
  // shopper's choice.
  if (!firstLoadDone_) {
    tf_fapiaoType = "0";
    if (!data.invoiceTitle.empty() && defaultAddress) tf_fapiao = data.invoiceTitle;
    else tf_fapiao.reset();
    firstLoadDone_ = true;
  }
}

void ShoppingOrderCtr::clearTCode() {
  TMarCouponCode.reset();
  TMarCouponValue = "0";
  if (TnumberCell) {
    TnumberCell->TnumberMoney.clear();
    TnumberCell->TnumberLabel->setText("未使用");
  }
}

bool ShoppingOrderCtr::isDepositOrder() const {
  return orderData && orderAmountOf(orderData->advance) > fnd::Money();
}

// --- Table ---------------------------------------------------------------------------------

bool ShoppingOrderCtr::rowShown(int section) const {
  if (!orderData)
    return section != PackageSection && section != DeliveryTimeSection && section != OrderReductionSection &&
           section != FullReductionSection;
  switch (section) {
    case DeliveryTimeSection:
      return orderData->timeIsShow;
    case PackageSection:
      return false;
    case OrderReductionSection:
      return orderAmountOf(orderData->underOrderAmount) > fnd::Money() && !isDepositOrder();
    case FullReductionSection:
      return orderAmountOf(orderData->orderReductionAmount) > fnd::Money() && !isDepositOrder();
    case CouponSection:
    case GiftCardSection:
      return !isDepositOrder();
    default:
      return true;
  }
}

int ShoppingOrderCtr::numberOfRowsInSection(ui::TableView&, int section) {
  return section == GoodsSection ? goodsNum : 1;
}

std::optional<double> ShoppingOrderCtr::heightForRowAtIndexPath(ui::TableView&, ui::IndexPath path) {
  if (!rowShown(path.section)) return 0.0;
  switch (path.section) {
    case AddressSection:
      return ShoppingOrderCell_0::cellHeightWithContent(defaultAddress ? std::any(std::string("yes")) : std::any());
    case GoodsSection:
      return ShoppingOrderCell_5::cellHeightWithContent(std::string());
    case AmountsSection:
      return ShoppingOrderCell_13::cellHeightWithContent(fnd::Value(orderData ? orderData->advance : std::string()));
    default:
      return OrderChooserRowCell::cellHeightWithContent(std::string());
  }
}

std::optional<double> ShoppingOrderCtr::heightForHeaderInSection(ui::TableView&, int section) {
  const bool spaced = section == GoodsSection || section == PaymentSection || section == AmountsSection;
  return spaced ? kSpacedHeight : kNoSpacing;
}

std::optional<double> ShoppingOrderCtr::heightForFooterInSection(ui::TableView&, int section) {
  return section == RemarkSection || section == AmountsSection ? kSpacedHeight : kNoSpacing;
}

std::shared_ptr<ui::View> ShoppingOrderCtr::viewForHeaderInSection(ui::TableView&, int section) {
  const bool spaced = section == GoodsSection || section == PaymentSection || section == AmountsSection;
  auto header = spacingView(spaced ? kSpacedHeight : kNoSpacing);
  if (spaced) {
    // The keyboard handling hides the last of these while the keyboard is up.
    sectionHeader2 = header;
    header->setHidden(keyBoardShow);
  }
  return header;
}

std::shared_ptr<ui::View> ShoppingOrderCtr::viewForFooterInSection(ui::TableView&, int section) {
  if (section == RemarkSection || section == AmountsSection) return spacingView(kSpacedHeight);
  return nullptr;
}

namespace {
template <class Cell>
std::shared_ptr<Cell> reusedCell(ui::TableView& table, const char* identifier, bool highlight, bool* made = nullptr) {
  auto cell = std::dynamic_pointer_cast<Cell>(table.dequeueReusableCellWithIdentifier(identifier));
  if (made) *made = !cell;
  if (!cell) {
    cell = ui::make<Cell>(ui::TableViewCellStyle::Default, identifier);
    if (!highlight) cell->selectionStyle = ui::TableViewCellSelectionStyle::None;
  }
  return cell;
}

OrderRowGoods goodsRow(const OrderGoodsData& goods) {
  return OrderRowGoods{goods.productId, goods.number, goods.productName, goods.price, goods.imageUrl,
                       goods.stockStatus};
}
}  // namespace

std::shared_ptr<ui::TableViewCell> ShoppingOrderCtr::cellForRowAtIndexPath(ui::TableView& table, ui::IndexPath path) {
  const char* identifier = kCellIdentifiers[path.section];
  std::shared_ptr<ui::TableViewCell> shown;
  switch (path.section) {
    case AddressSection: {
      auto cell = reusedCell<ShoppingOrderCell_0>(table, identifier, true);
      cell->layoutViewWithContent(defaultAddress, addressInfo && !addressInfo->empty());
      shown = cell;
      break;
    }
    case GoodsSection: {
      auto cell = reusedCell<ShoppingOrderCell_5>(table, identifier, false);
      const auto index = static_cast<std::size_t>(path.row);
      if (index < goodsArray.size() && goodsArray[index]) cell->layoutViewWithContent(goodsRow(*goodsArray[index]));
      cell->line2->setHidden(path.row + 1 != goodsNum);
      shown = cell;
      break;
    }
    case PaymentSection: {
      auto cell = reusedCell<ShoppingOrderCell_1>(table, identifier, true);
      cell->updateCellWithPaymentData(paymentTypeData);
      shown = cell;
      break;
    }
    case DeliveryTimeSection: {
      bool made = false;
      auto cell = reusedCell<ShoppingOrderCell_2>(table, identifier, true, &made);
      if (made) {
        cell->textLabel()->setFont(ui::Font::systemFont(14));
        cell->textLabel()->setTextColor(ui::Color::lightGrayColor());
        cell->setTransform(ui::AffineTransform::identity());
        cell->arrow->setTransform(ui::AffineTransform::rotation(M_PI / 2));
      }
      configureDeliveryTimeCell(*cell);
      shown = cell;
      break;
    }
    case InvoiceSection: {
      faPiaoCell = reusedCell<ShoppingOrderCell_3>(table, identifier, false);
      configureInvoiceCell(*faPiaoCell);
      shown = faPiaoCell;
      break;
    }
    case RemarkSection: {
      auto cell = reusedCell<ShoppingOrderCell_4>(table, identifier, false);
      cell->tf_remarks->setDelegate(self<ShoppingOrderCtr>());
      tf_beizhu = cell->tf_remarks;
      shown = cell;
      break;
    }
    case PackageSection:
      shown = reusedCell<ShoppingOrderCell_7>(table, identifier, false);
      break;
    case OrderReductionSection: {
      auto cell = reusedCell<ShoppingOrderCell_8>(table, identifier, false);
      if (rowShown(path.section)) cell->setUnderOrderMoney(orderData->underOrderAmount);
      shown = cell;
      break;
    }
    case FullReductionSection: {
      auto cell = reusedCell<ShoppingOrderCell_9>(table, identifier, false);
      if (rowShown(path.section)) cell->setFullActivityMoney(orderData->orderReductionAmount);
      shown = cell;
      break;
    }
    case CouponSection: {
      couponCell = reusedCell<ShoppingOrderCell_10>(table, identifier, false);
      const fnd::Value available = dataDic.is_object() ? dataDic.value("available", fnd::Value()) : fnd::Value();
      couponCell->setAvailableCouponNum(available.is_array() ? static_cast<long>(available.size()) : 0);
      couponCell->updateCellWithCouponData(fnd::Value(couponValue.twoDecimals()));
      shown = couponCell;
      break;
    }
    case GiftCardSection: {
      giftCardCell = reusedCell<ShoppingOrderCell_11>(table, identifier, false);
      giftCardCell->setGiftCardMoney(totalNum);
      const bool applied = isPositive(employCardAmount);
      giftCardCell->giftCardLabel->setHidden(applied);
      giftCardCell->UseGiftCardLabel->setText(applied ? "-¥" + orderAmountOf(*employCardAmount).twoDecimals()
                                                      : std::string("未使用"));
      shown = giftCardCell;
      break;
    }
    case TCodeSection: {
      TnumberCell = reusedCell<ShoppingOrderCell_12>(table, identifier, false);
      shown = TnumberCell;
      break;
    }
    default: {
      goodsAndCouponCell = reusedCell<ShoppingOrderCell_13>(table, identifier, false);
      goodsAndCouponCell->setIsAdvance(isDepositOrder());
      const bool deposit = isDepositOrder();
      goodsAndCouponCell->couponStr->setHidden(deposit);
      goodsAndCouponCell->couponMoneyLabel->setHidden(deposit);
      fnd::Money goods, discounts;
      if (orderData) {
        amountDue(&goods, &discounts);
        if (deposit) {
          if (!goodsArray.empty() && goodsArray.front()) goodsAndCouponCell->setGoodsMoney(goodsArray.front()->price);
        } else {
          goodsAndCouponCell->setGoodsMoney(goods.twoDecimals());
          goodsAndCouponCell->setCouponMoney(discounts.twoDecimals());
        }
      }
      shown = goodsAndCouponCell;
      break;
    }
  }
  shown->setHidden(!rowShown(path.section));
  return shown;
}

void ShoppingOrderCtr::configureDeliveryTimeCell(ShoppingOrderCell_2& cell) {
  const bool haveAddress = defaultAddress != nullptr;
  if (haveAddress) {
    const std::string time = sendTime.value_or("");
    const auto comma = time.find(',');
    cell.lab_day->setText(sendTime ? time.substr(0, comma) : std::string());
    cell.lab_time->setText(sendTime && comma != std::string::npos ? time.substr(comma + 1) : std::string());
  } else {
    cell.textLabel()->setText("请先设置收货人地址信息!");
  }
  for (const auto& part : {cell.lab_day, cell.lab_time, cell.lab_title}) part->setHidden(!haveAddress);
  cell.textLabel()->setHidden(haveAddress);
}

void ShoppingOrderCtr::configureInvoiceCell(ShoppingOrderCell_3& cell) {
  cell.setTf_receiptText(tf_fapiao.value_or(""));
  if (faPiaoKind) cell.setFaPiaoTypeText(*faPiaoKind);
}

// --- Taps ----------------------------------------------------------------------------------

void ShoppingOrderCtr::didSelectRowAtIndexPath(ui::TableView& table, ui::IndexPath path) {
  table.deselectRowAtIndexPath(path, true);
  if (!orderData) return;
  auto page = self<ShoppingOrderCtr>();
  std::weak_ptr<ui::ViewController> orderPage = std::static_pointer_cast<ui::ViewController>(page);
  switch (path.section) {
    case AddressSection:
      if (addressInfo && !addressInfo->empty()) {
        mall::open(*this, AddressInfoRoute{*addressInfo});
      } else if (auto editor = ScreenRegistry::make("EditAddressViewController")) {
        presentViewController(ui::make<ui::NavigationController>(editor), true);
      }
      break;
    case PaymentSection: {
      auto list = ui::make<PaymentTypeCtr>();
      list->paymentTypeArray = paymentRows;
      list->parent = std::static_pointer_cast<PaymentTypeParent>(page);
      list->supportPayAfter = fnd::boolValue(std::string_view(orderData->isSupportCOD));
      list->hidesBottomBarWhenPushed = true;
      if (auto* navigation = navigationController()) navigation->pushViewController(list, true);
      break;
    }
    case DeliveryTimeSection:
      showTimePicker();
      break;
    case InvoiceSection: {
      InvoiceBlock block = fnd::weakly(
          page, [](auto p, const std::string& kind, const std::string& title) { p->chooseInvoice(kind, title); });
      mall::open(*this, InvoiceRoute{orderData->invoiceContent, normalSelectTag, block}, false);
      break;
    }
    case CouponSection: {
      CouponBlock block = fnd::weakly(
          page, [](auto p, std::shared_ptr<CouponModel> coupon, long index) { p->chooseCoupon(coupon, index); });
      pushRegistered(*this, CouponChooser::kClassName,
                     {{CouponChooser::kSelectedCouponTag, static_cast<long>(normalSelectedCouponTag)},
                      {CouponChooser::kDataDic, dataDic},
                      {CouponChooser::kChoosedCoupon, block}},
                     true);
      break;
    }
    case GiftCardSection:
      updatePayTotal();
      if (amountDue() > fnd::Money() || isPositive(employCardAmount)) requestCardList();
      break;
    case TCodeSection: {
      updatePayTotal();
      if (!(amountDue() > fnd::Money() || isPositive(TMarCouponValue))) break;
      fnd::Value diction = {{"productIds", getAllGoods()}, {"numbers", getAllCounts()}};
      if (defaultAddress) diction["regionId"] = defaultAddress->regionId;
      pushRegistered(*this, "MyTYardController", {{"diction", diction}, {"orderPage", orderPage}}, true);
      break;
    }
    default:
      break;
  }
}

void ShoppingOrderCtr::requestCardList() {
  auto windows = ui::Application::shared().windows();
  std::shared_ptr<ui::View> window = windows.empty() ? nullptr : windows.front();
  if (window) sdk::ProgressHUD::showHUDAddedTo(*window, true);
  auto dismiss = [window] {
    if (window) sdk::ProgressHUD::hideAllHUDsForView(*window, true);
  };
  auto page = self<ShoppingOrderCtr>();
  keep(fnd::cancelling(GiftCardModel::PayGiftCardList(
      [weak = std::weak_ptr<ShoppingOrderCtr>(page), dismiss](bool ok,
                                                               std::vector<std::shared_ptr<MyGiftCardListModel>> cards) {
        dismiss();
        auto p = weak.lock();
        if (!p || !ok) return;
        std::weak_ptr<ui::ViewController> orderPage = std::static_pointer_cast<ui::ViewController>(p);
        if (!cards.empty()) {
          // The card used last time, only when there is one: no choice marks no card.
          fnd::AnyMap parameters{{"mutableArr", cards}, {"orderPage", orderPage}};
          if (p->seleNumber) parameters.set("seleNum", *p->seleNumber);
          pushRegistered(*p, "MyGiftCardController", std::move(parameters), true);
        } else pushRegistered(*p, "EmployNewCardController", {{"orderPage", orderPage}}, true);
      },
      dismiss)));
}

// --- Delivery-time picker --------------------------------------------------------------------

void ShoppingOrderCtr::showTimePicker() {
  if (timeChoosePickerView) timeChoosePickerView->removeFromSuperview();
  if (aCoverView) aCoverView->removeFromSuperview();
  timeChoosePickerView = nullptr;
  const ui::Rect screen = ui::Screen::main().bounds();
  auto page = self<ShoppingOrderCtr>();
  aCoverView = ui::make<ui::Control>(ui::Rect(0, 0, screen.width(), viewH));
  aCoverView->setBackgroundColor(ui::Color::rgba(0, 0, 0, 0.5));
  aCoverView->setAlpha(0);
  aCoverView->addTarget(
      this, fnd::weakly(page, [](auto p, ui::Control&) { p->hideTimePicker(); }), ui::ControlEvent::TouchDown);
  view()->addSubview(aCoverView);
  if (!sendTimeArray.is_array() || sendTimeArray.empty()) return;
  timeChoosePickerView = TimeChoosePickerView::initWithFrame(
      ui::Rect(0, screen.height(), screen.width(), kPickerHeight), sendTimeArray,
      fnd::weakly(page, [](auto p, std::optional<std::string> time) {
        if (time) {
          p->sendTime = std::move(time);
          p->tableView->reloadRowsAtIndexPaths({ui::IndexPath{DeliveryTimeSection, 0}}, ui::TableViewRowAnimation::None);
        }
        p->hideTimePicker();
      }));
  view()->addSubview(timeChoosePickerView);
  auto picker = timeChoosePickerView;
  auto cover = aCoverView;
  ui::Animation::animate(0.3, [picker, cover, screen] {
    picker->setY(screen.height() - kPickerHeight - kNavigationBarsHeight);
    cover->setAlpha(0.5);
  });
}

void ShoppingOrderCtr::hideTimePicker() {
  auto picker = timeChoosePickerView;
  auto cover = aCoverView;
  const double bottom = ui::Screen::main().bounds().height();
  ui::Animation::animate(0.3, [picker, cover, bottom] {
    if (picker) picker->setY(bottom);
    if (cover) cover->setAlpha(0);
  });
}

// --- Results of child pages ------------------------------------------------------------------

void ShoppingOrderCtr::chooseInvoice(const std::optional<std::string>& kind, const std::optional<std::string>& title) {
  if (!kind && !title) return;
  tf_fapiao = title.value_or("");
  faPiaoKind = kind.value_or("");
  if (faPiaoCell) configureInvoiceCell(*faPiaoCell);
  const bool vat = kind && *kind == "增值税发票";
  normalSelectTag = vat ? 2 : 1;
  tf_fapiaoType = vat ? "1" : "0";
}

void ShoppingOrderCtr::chooseCoupon(std::shared_ptr<CouponModel> coupon, std::int64_t index) {
  if (coupon) {
    couponValue = orderAmountOf(coupon->couponValue);
    selectedcouponSn = coupon->couponSn;
  } else {
    couponValue = fnd::Money();
    selectedcouponSn.reset();
  }
  if (couponCell) couponCell->updateCellWithCouponData(fnd::Value(couponValue.twoDecimals()));
  normalSelectedCouponTag = index;
  refreshUI();
}

void ShoppingOrderCtr::EmployNewCardSuccess(const fnd::Notification& notification) {
  if (notification.userInfo.empty()) return;
  employCardAmount = infoText(notification, "balance");
  cardPassword = infoText(notification, "cardPassword");
  payPwd = infoText(notification, "payPwd");
  seleNumber = infoText(notification, "seleNumber");
  refreshUI();
}

void ShoppingOrderCtr::TMarSuccess(const fnd::Notification& notification) {
  if (notification.userInfo.empty()) return;
  TMarCouponCode = infoText(notification, "couponCode");
  TMarCouponValue = infoText(notification, "couponValue");
  if (TnumberCell) TnumberCell->setTnumberMoney(TMarCouponValue.value_or(""));
  if (isDepositOrder() && TMarCouponValue) Tools::alertWithMessage("订金尾款商品T码金额仅用于扣减尾款金额。");
  refreshUI();
}

void ShoppingOrderCtr::addressOperatingSuccess(const fnd::Notification& notification) {
  if (notification.userInfo.empty()) return;
  auto address = notification.userInfo.get<std::shared_ptr<AddressSingleData>>(kAddressObjKey);
  auto type = infoText(notification, kAddressTypeKey);
  if (!address || !*address || !type) return;
  operatingAddressInfoManagement(*address, fnd::intValue(std::string_view(*type)));
}

void ShoppingOrderCtr::operatingAddressInfoManagement(const std::shared_ptr<AddressSingleData>& address,
                                                      std::int32_t type) {
  auto matching = [&]() -> AddressList::iterator {
    if (!addressInfo) return {};
    for (auto it = addressInfo->begin(); it != addressInfo->end(); ++it)
      if (*it && (*it)->id == address->id) return it;
    return addressInfo->end();
  };
  switch (type) {
    case AddressOperationSetDefault:
      defaultAddress = address;
      if (addressInfo)
        for (const auto& entry : *addressInfo)
          if (entry) entry->isDefault = entry->id == address->id ? "1" : "0";
      return reloadAfterAddressChange();
    case AddressOperationDelete: {
      if (!addressInfo) return;
      auto it = matching();
      if (it == addressInfo->end()) return;
      const bool wasDefault = fnd::intValue(std::string_view(address->isDefault)) == 1;
      addressInfo->erase(it);
      if (!wasDefault) return;
      defaultAddress = nullptr;
      return reloadAfterAddressChange();
    }
    case AddressOperationUpdate: {
      if (!addressInfo) return;
      auto it = matching();
      if (it == addressInfo->end()) return;
      auto& entry = **it;
      entry.consignee = address->consignee;
      entry.provinceId = address->provinceId;
      entry.cityId = address->cityId;
      entry.regionId = address->regionId;
      entry.regionName = address->regionName;
      entry.address = address->address;
      entry.mobile = address->mobile;
      if (fnd::intValue(std::string_view(entry.isDefault)) != 1) return;
      defaultAddress = *it;
      return reloadAfterAddressChange();
    }
    case AddressOperationAdd:
      if (addressInfo && !addressInfo->empty()) {
        addressInfo->push_back(address);
        return;
      }
      defaultAddress = address;
      if (addressInfo) addressInfo->push_back(address);
      return reloadAfterAddressChange();
    default:
      return;
  }
}

void ShoppingOrderCtr::reloadAfterAddressChange() {
  if (tableView) tableView->reloadRowsAtIndexPaths({ui::IndexPath{AddressSection, 0}}, ui::TableViewRowAnimation::None);
  requestInitData();
}

// --- Keyboard ------------------------------------------------------------------------------

void ShoppingOrderCtr::textFieldDidBeginEditing(ui::TextField& field) {
  currTextField = &field;
  field.textAlignment = ui::TextAlignment::Left;
  field.returnKeyType = ui::ReturnKeyType::Done;
  field.clearButtonMode = ui::TextFieldViewMode::WhileEditing;
}

bool ShoppingOrderCtr::textFieldShouldReturn(ui::TextField& field) {
  field.textAlignment = ui::TextAlignment::Right;
  currTextField = nullptr;
  view()->endEditing(true);
  return true;
}

void ShoppingOrderCtr::keyboardWillChange(const fnd::Notification& notification) {
  if (!isViewLoaded() || !view()->window() || !tableView) return;
  const auto end = notification.userInfo.get<ui::Rect>(ui::KeyboardFrameEndUserInfoKey);
  const double duration = notification.userInfo.get<double>(ui::KeyboardAnimationDurationUserInfoKey).value_or(0.25);
  if (!end) return;
  const double screenHeight = ui::Screen::main().bounds().height();
  keyBoardShow = end->y() < screenHeight;
  // Shift the table up just enough for the edited field to clear the keyboard; back to none when
  // the keyboard goes.
  transformY = 0;
  if (keyBoardShow && tf_beizhu && tf_beizhu->superview()) {
    const ui::Rect inTable = tf_beizhu->convertRectTo(tf_beizhu->bounds(), tableView.get());
    const double fieldBottom = tableView->frame().y() + inTable.maxY() - tableView->bounds().y();
    const double keyboardTop = view()->convertRectFrom(*end, nullptr).y();
    transformY = std::min(0.0, keyboardTop - fieldBottom);
  }
  auto table = tableView;
  const double shift = transformY;
  ui::Animation::animate(duration, [table, shift] { table->setTransform(ui::AffineTransform::translation(0, shift)); });
  if (sectionHeader2) sectionHeader2->setHidden(keyBoardShow);
}

// --- Registration ----------------------------------------------------------------------------

void registerShoppingOrderScreen() {
  Router::implement<ShoppingOrderRoute>([](const ShoppingOrderRoute& route) -> std::shared_ptr<ui::ViewController> {
    auto page = ui::make<ShoppingOrderCtr>();
    page->goodsInfoArray = route.goodsInfoArray;
    page->id_numArray = route.id_numArray;
    page->regionId = route.regionId;
    page->isBook = route.isBook;
    page->isGoodsDetails = route.isGoodsDetails;
    return page;
  });
}

}  // namespace mall

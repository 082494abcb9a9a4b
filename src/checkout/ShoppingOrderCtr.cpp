/*
 * Loads the order's data, shows it as a table of fixed sections and feeds each choice made
 * elsewhere back into draft_. A good reply is kept in orderData_, loaded into the draft and the
 * payment rows, and then totalled by refreshUI. The table callbacks show rows from the draft, and
 * a tap opens a chooser whose result returns through a block (invoice, coupon, time) or a
 * notification (address, gift card, T码). An address change that the draft reports as needing it
 * starts a new load, which replaces the one under way. Some cells are kept as members so that a
 * result can update its row directly.
 */
#include "checkout/ShoppingOrderCtr.h"

#include <cmath>

#include "ordermodel/ShoppingOrderModel.h"
#include "coupon/CouponModel.h"
#include "foundation/text.h"
#include "foundation/value.h"
#include "giftcard/GiftCardModel.h"
#include "kit/ColorExtensions.h"
#include "kit/Tools.h"
#include "network/LoginModel.h"
#include "kit/routes/ShoppingOrderRoute.h"
#include "kit/Router.h"
#include "kit/routes/AddressEditorRoute.h"
#include "kit/routes/AddressInfoRoute.h"
#include "kit/routes/CouponChooserRoute.h"
#include "kit/routes/InvoiceRoute.h"
#include "kit/routes/NewGiftCardRoute.h"
#include "kit/routes/PayGiftCardsRoute.h"
#include "kit/routes/TCodeRoute.h"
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

// Indexed by the Section enum, so the entries must keep the enum's order and number 13 like
// kSectionCount. The digits in the names are not section numbers: section 1, the goods, uses
// "orderCell_5".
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
  // The value may have been posted as an fnd::Value rather than a string; its text form is then
  // used, and a null value counts as missing.
  if (auto value = notification.userInfo.get<fnd::Value>(key); value && !value->is_null()) return fnd::textForm(*value);
  return std::nullopt;
}

}  // namespace

// With several base classes the ViewController part may have another address than `this`, so the
// cast must match the one used in viewDidLoad, or the center would not find the observer to
// remove.
ShoppingOrderCtr::~ShoppingOrderCtr() {
  fnd::NotificationCenter::defaultCenter().removeObserver(static_cast<const ui::ViewController*>(this));
}

// Builds the views before starting the load, because the reply handler uses the table, the footer
// and the discount strip. The callbacks hold the page weakly, so a registration does not keep it
// alive.
void ShoppingOrderCtr::viewDidLoad() {
  BaseViewController::viewDidLoad();
  view()->setBackgroundColor(colorWithHex("efeff4"));
  setTitle("确认订单");
  setNavigationBarTitle("确认订单");
  member_ = LoginModel::storedMemberId();
  buildLayout();
  requestInitData();

  auto page = self<ShoppingOrderCtr>();
  observe(kOperatingAddressSuccess,
          fnd::weakly(page, [](auto p, const fnd::Notification& n) { p->addressOperatingSuccess(n); }));
  // Gift-card and T码 results count only when posted for this page: the card's carry passwords,
  // and either may arrive after its page was left, when another order page may be open.
  const auto* sender = static_cast<const ui::ViewController*>(this);
  auto& center = fnd::NotificationCenter::defaultCenter();
  // The page is passed twice: first as the observer, the key by which the destructor removes it,
  // and last as the object whose postings are wanted. The gift-card and T码 pages are therefore
  // handed this page when they are opened.
  center.addObserver(
      sender, kEmployNewCardNotification,
      fnd::weakly(page, [](auto p, const fnd::Notification& n) { p->EmployNewCardSuccess(n); }), sender);
  center.addObserver(sender, kTMarNotification,
                     fnd::weakly(page, [](auto p, const fnd::Notification& n) { p->TMarSuccess(n); }), sender);
  // Showing and hiding share one handler, which tells them apart by the keyboard's end frame and
  // not by the notification's name.
  for (const char* name : {ui::KeyboardWillShowNotification, ui::KeyboardWillHideNotification})
    observe(name, fnd::weakly(page, [](auto p, const fnd::Notification& n) { p->keyboardWillChange(n); }));

  auto tap = std::make_shared<ui::TapGestureRecognizer>(
      fnd::weakly(page, [](auto p, ui::GestureRecognizer&) { p->view()->endEditing(true); }));
  // Lets the touch go on to the view under the finger; otherwise the recognizer that closes the
  // keyboard would also swallow taps on rows and buttons.
  tap->setCancelsTouchesInView(false);
  view()->addGestureRecognizer(tap);
  keyBoardShow_ = false;
}

// Creates the table first and the two bars after it, so the bars lie on top. With viewH at 600 the
// footer starts at 556 and the discount strip at 516. The strip stays hidden at first.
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

  // The footer belongs to the page and keeps this callback, so a strong pointer here would form a
  // cycle and the page would never be freed.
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

// Runs on each return from a child page. The payment list writes its choice into paymentTypeData
// through its parent pointer and sends no message, so the row is reloaded here, once there is
// order data.
void ShoppingOrderCtr::viewWillAppear(bool animated) {
  BaseViewController::viewWillAppear(animated);
  if (timeChoosePickerView) timeChoosePickerView->setY(ui::Screen::main().bounds().height());
  // A method chosen on the payment-method list shows.
  if (tableView && orderData_)
    tableView->reloadRowsAtIndexPaths({ui::IndexPath{PaymentSection, 0}}, ui::TableViewRowAnimation::None);
}

// A non-empty id_numArray wins over the cart rows and holds the ids first and the counts second.
// Rows for product 12 (two pieces) and product 7 (one piece) give "12,7" here and "2,1" from
// getAllCounts.
std::string ShoppingOrderCtr::getAllGoods() const {
  if (!id_numArray.empty()) return id_numArray.front();
  std::vector<std::string> ids;
  for (const auto& row : goodsInfoArray)
    if (row) ids.push_back(row->productId);
  return fnd::joined(ids, ",");
}

// Skips the same null rows as getAllGoods, so the n-th count belongs to the n-th id; a change to
// the filter in one must be made in the other. An id_numArray with one entry gives an empty text.
std::string ShoppingOrderCtr::getAllCounts() const {
  if (!id_numArray.empty()) return id_numArray.size() > 1 ? id_numArray[1] : std::string();
  std::vector<std::string> counts;
  for (const auto& row : goodsInfoArray)
    if (row) counts.push_back(row->number);
  return fnd::joined(counts, ",");
}

std::int64_t ShoppingOrderCtr::getOrderGoodsCount() const {
  const std::string counts = getAllCounts();
  if (counts.empty()) return 0;
  std::int64_t total = 0;
  for (const auto& count : fnd::componentsSeparatedBy(counts, ",")) total += fnd::intValue(std::string_view(count));
  return total;
}

// --- Loading -------------------------------------------------------------------------------

void ShoppingOrderCtr::requestInitData() {
  // Clears the indicator of a load still on its way before showing a new one, so that reloads do
  // not stack them.
  sdk::ProgressHUD::hideAllHUDsForView(*view(), false);
  sdk::ProgressHUD::showHUDAddedTo(*view(), true);
  // The draft keeps the same texts that are sent with the request; the T码 page is later given its
  // product ids and numbers from there.
  draft_.goods.productIds = getAllGoods();
  draft_.goods.numbers = getAllCounts();
  draft_.goods.isBook = isBook;
  loading_ = true;
  auto page = self<ShoppingOrderCtr>();
  // Only the latest load counts: an earlier one, answered late, would bring back the address
  // (and the prices) the shopper has since changed.
  orderRequest_ = RIAWebRequestLib::cancelling(ShoppingOrderModel::getShoppingOrderDataWithAllGoods(
      getAllGoods(), getAllCounts(), regionId, std::to_string(isBook),
      fnd::weakly(page, [](auto p, bool ok, std::shared_ptr<ShoppingOrderData> data, std::optional<std::string>) {
        sdk::ProgressHUD::hideAllHUDsForView(*p->view(), true);
        p->loading_ = false;
        // The order of these steps matters: initViewData reads orderData_ and fills the draft, and
        // refreshUI then totals the draft. A reply that is ok but carries no data is treated as a
        // failure.
        if (ok && data) {
          p->orderData_ = std::move(data);
          p->initViewData();
          p->refreshUI();
          return;
        }
        // Without the order's information nothing can be submitted: after a failed reload the
        // earlier information no longer shows, so the order does not go with it either.
        p->orderFooterView->setSubmitEnabled(false);
        p->tableView->removeFromSuperview();
        p->orderPreView->removeFromSuperview();
      })));
}

// Needs orderData_ to be set. Runs after each successful load, the first as well as reloads, so it
// must cope with choices made earlier.
void ShoppingOrderCtr::initViewData() {
  const ShoppingOrderData& data = *orderData_;
  draft_.load(data);
  // Payment: the last method marked default; none marked keeps the earlier choice.
  const std::string earlierCode = paymentTypeData ? paymentTypeData->paymentCode : std::string();
  // A new list is made for each load instead of clearing the old one, because an open payment page
  // shares the old list through its pointer.
  paymentRows_ = std::make_shared<OrderRowPaymentList>();
  std::shared_ptr<OrderRowPayment> marked, earlier;
  for (const auto& method : data.paymentList) {
    if (!method) continue;
    auto row = std::make_shared<OrderRowPayment>(
        OrderRowPayment{method->paymentCode, method->paymentName, method->paymentDescription, method->isDefault});
    // Overwriting lets the last marked method win, while the earlier choice is matched by code,
    // since its row object belongs to the previous load. With A chosen before and a reply of A, B
    // (marked), C (marked), the result is C; with none marked it is the new row for A.
    if (fnd::boolValue(std::string_view(method->isDefault))) marked = row;
    if (!earlierCode.empty() && method->paymentCode == earlierCode && !earlier) earlier = row;
    paymentRows_->push_back(std::move(row));
  }
  if (marked) paymentTypeData = marked;
  else if (earlier) paymentTypeData = earlier;
  // A T码 was checked against the order's region: a reload (after an address change) drops it.
  showNoTCode();
}

// Does nothing until the T码 row has been made. cellForRowAtIndexPath does not set this row's text,
// so it is written here and in TMarSuccess.
void ShoppingOrderCtr::showNoTCode() {
  if (!TnumberCell) return;
  TnumberCell->TnumberMoney.clear();
  TnumberCell->TnumberLabel->setText("未使用");
}

// --- Table ---------------------------------------------------------------------------------

bool ShoppingOrderCtr::rowShown(int section) const {
  // Decides whether a section's row is visible. Each section other than goods reports one row at
  // all times; a hidden one gets height 0 and a hidden cell, which keeps section numbers fixed for
  // the identifier table and the row reloads. Before the first load the four optional sections
  // listed here are hidden.
  if (!orderData_)
    return section != PackageSection && section != DeliveryTimeSection && section != OrderReductionSection &&
           section != FullReductionSection;
  switch (section) {
    case DeliveryTimeSection:
      return draft_.deliveryTime.asked;
    case PackageSection:
      return false;
    case OrderReductionSection:
      return draft_.showsOrderReduction();
    case FullReductionSection:
      return draft_.showsFullReduction();
    case CouponSection:
    case GiftCardSection:
      return draft_.showsCouponAndGiftCard();
    default:
      return true;
  }
}

int ShoppingOrderCtr::numberOfRowsInSection(ui::TableView&, int section) {
  return section == GoodsSection ? static_cast<int>(draft_.goods.lines.size()) : 1;
}

std::optional<double> ShoppingOrderCtr::heightForRowAtIndexPath(ui::TableView&, ui::IndexPath path) {
  if (!rowShown(path.section)) return 0.0;
  switch (path.section) {
    case AddressSection:
      // The height function only asks whether the std::any holds something, so the text "yes" has
      // no meaning of its own: a chosen address gives 94, none gives 44.
      return ShoppingOrderCell_0::cellHeightWithContent(draft_.address.chosen ? std::any(std::string("yes")) : std::any());
    case GoodsSection:
      return ShoppingOrderCell_5::cellHeightWithContent(std::string());
    case AmountsSection:
      return ShoppingOrderCell_13::cellHeightWithContent(fnd::Value(draft_.amounts.advance));
    default:
      return OrderChooserRowCell::cellHeightWithContent(std::string());
  }
}

// The sections listed here must be the same as in viewForHeaderInSection, and the footer pair must
// agree likewise, or the spacing views and the heights reserved for them would differ.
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
    sectionHeader2_ = header;
    // The keyboard handler changes only the header it knows at that moment, so one made while the
    // keyboard is up has to start out hidden.
    header->setHidden(keyBoardShow_);
  }
  return header;
}

std::shared_ptr<ui::View> ShoppingOrderCtr::viewForFooterInSection(ui::TableView&, int section) {
  if (section == RemarkSection || section == AmountsSection) return spacingView(kSpacedHeight);
  return nullptr;
}

namespace {
// Takes a cell from the table's reuse pool or makes one when the pool has none of this type. The
// selection style is set only on creation, as a reused cell keeps it. `made` tells the caller
// whether one-time setup is still due.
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

// Copies one order line into the record the goods cell takes. The values are given by position, so
// their order must follow the record's fields.
OrderRowGoods goodsRow(const OrderGoodsData& goods) {
  return OrderRowGoods{goods.productId, goods.number, goods.productName, goods.price, goods.imageUrl,
                       goods.stockStatus};
}
}  // namespace

// Configures the row from the draft each time, since a reused cell may still show old content. The
// cells stored in members are the ones last configured, which the result handlers then update.
std::shared_ptr<ui::TableViewCell> ShoppingOrderCtr::cellForRowAtIndexPath(ui::TableView& table, ui::IndexPath path) {
  const char* identifier = kCellIdentifiers[path.section];
  std::shared_ptr<ui::TableViewCell> shown;
  switch (path.section) {
    case AddressSection: {
      auto cell = reusedCell<ShoppingOrderCell_0>(table, identifier, true);
      cell->layoutViewWithContent(draft_.address.chosen, draft_.address.hasEntries());
      shown = cell;
      break;
    }
    case GoodsSection: {
      auto cell = reusedCell<ShoppingOrderCell_5>(table, identifier, false);
      const auto& lines = draft_.goods.lines;
      const auto index = static_cast<std::size_t>(path.row);
      if (index < lines.size() && lines[index]) cell->layoutViewWithContent(goodsRow(*lines[index]));
      // Only the last line shows the bottom separator: with three lines, index 2 passes because 2
      // + 1 equals 3. Adding to the index also avoids subtracting from an unsigned size that could
      // be 0.
      cell->line2->setHidden(index + 1 != lines.size());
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
      // Font, colour and the arrow's quarter turn stay with the cell, so they are set once; the
      // texts depend on the draft and are set on each pass.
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
      // Remembered for keyboardWillChange, which measures where this field lies in order to shift
      // the table.
      tf_beizhu = cell->tf_remarks;
      shown = cell;
      break;
    }
    case PackageSection:
      shown = reusedCell<ShoppingOrderCell_7>(table, identifier, false);
      break;
    case OrderReductionSection: {
      auto cell = reusedCell<ShoppingOrderCell_8>(table, identifier, false);
      // The table asks for a cell even when the row is hidden, so the amount is filled in only for
      // an order that has this reduction.
      if (rowShown(path.section)) cell->setUnderOrderMoney(draft_.amounts.underOrderAmount);
      shown = cell;
      break;
    }
    case FullReductionSection: {
      auto cell = reusedCell<ShoppingOrderCell_9>(table, identifier, false);
      if (rowShown(path.section)) cell->setFullActivityMoney(draft_.amounts.orderReductionAmount);
      shown = cell;
      break;
    }
    case CouponSection: {
      couponCell_ = reusedCell<ShoppingOrderCell_10>(table, identifier, false);
      couponCell_->setAvailableCouponNum(draft_.coupon.availableCount());
      couponCell_->updateCellWithCouponData(fnd::Value(draft_.coupon.value.twoDecimals()));
      shown = couponCell_;
      break;
    }
    case GiftCardSection: {
      giftCardCell = reusedCell<ShoppingOrderCell_11>(table, identifier, false);
      giftCardCell->setGiftCardMoney(draft_.giftCard.totalNum);
      // The hint label and the deduction text switch together: with a card applied and 50 deducted
      // the row reads "-¥50.00" and the hint is hidden; without a card it reads "未使用".
      const bool applied = draft_.giftCard.applied();
      giftCardCell->giftCardLabel->setHidden(applied);
      giftCardCell->UseGiftCardLabel->setText(applied ? "-¥" + draft_.giftCard.deduction().twoDecimals()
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
      goodsAndCouponCell->setIsAdvance(draft_.isDepositOrder());
      // Takes no cell as argument, so goodsAndCouponCell must already point to this row's cell.
      showAmountsRow();
      shown = goodsAndCouponCell;
      break;
    }
  }
  // Set in both directions, because a reused cell may have been hidden by an earlier pass.
  shown->setHidden(!rowShown(path.section));
  return shown;
}

// Splits the chosen time at its first comma: "A,B" puts A in the day label and B in the time
// label. Without a comma the whole text is the day and the time stays empty; with nothing chosen
// both are empty. Without an address the prompt replaces all three labels.
void ShoppingOrderCtr::configureDeliveryTimeCell(ShoppingOrderCell_2& cell) {
  const bool haveAddress = draft_.address.chosen != nullptr;
  if (haveAddress) {
    const auto& sendTime = draft_.deliveryTime.chosen;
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
  cell.setTf_receiptText(draft_.invoice.title.value_or(""));
  // An unset kind leaves the cell's own text in place, whereas an unset title clears the title
  // field.
  if (draft_.invoice.kind) cell.setFaPiaoTypeText(*draft_.invoice.kind);
}

// --- Taps ----------------------------------------------------------------------------------

void ShoppingOrderCtr::didSelectRowAtIndexPath(ui::TableView& table, ui::IndexPath path) {
  table.deselectRowAtIndexPath(path, true);
  // The cases below read orderData_ directly, so a tap before the first successful load only
  // removes the row's highlight.
  if (!orderData_) return;
  auto page = self<ShoppingOrderCtr>();
  switch (path.section) {
    case AddressSection:
      if (draft_.address.hasEntries()) {
        // Dereferences the address list on the strength of hasEntries(). Without entries the
        // editor is presented directly, in a navigation controller of its own.
        mall::open(*this, AddressInfoRoute{*draft_.address.list});
      } else if (auto editor = Router::make(AddressEditorRoute{})) {
        presentViewController(ui::make<ui::NavigationController>(editor), true);
      }
      break;
    case PaymentSection: {
      auto list = ui::make<PaymentTypeCtr>();
      list->paymentTypeArray = paymentRows_;
      // The list stores the picked method in paymentTypeData through this pointer; viewWillAppear
      // shows it when the page returns.
      list->parent = std::static_pointer_cast<PaymentTypeParent>(page);
      list->supportPayAfter = fnd::boolValue(std::string_view(orderData_->isSupportCOD));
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
      mall::open(*this, InvoiceRoute{orderData_->invoiceContent, draft_.invoice.selectTag, block}, false);
      break;
    }
    case CouponSection: {
      CouponBlock block = fnd::weakly(
          page, [](auto p, std::shared_ptr<CouponModel> coupon, long index) { p->chooseCoupon(coupon, index); });
      mall::open(*this, CouponChooserRoute{static_cast<long>(draft_.coupon.tag), draft_.coupon.map, block});
      break;
    }
    case GiftCardSection:
      // Called for its effect, the returned text being ignored: the totals are brought up to date
      // before the draft decides whether a gift card may be chosen. The T码 case does the same.
      updatePayTotal();
      if (draft_.mayChooseGiftCard()) requestCardList();
      break;
    case TCodeSection: {
      updatePayTotal();
      if (!draft_.mayEnterTCode()) break;
      // The region goes along only when an address is chosen; otherwise the key is left out
      // instead of being sent empty.
      fnd::Value diction = {{"productIds", draft_.goods.productIds}, {"numbers", draft_.goods.numbers}};
      if (draft_.address.chosen) diction["regionId"] = draft_.address.chosen->regionId;
      mall::open(*this, TCodeRoute{diction, std::static_pointer_cast<ui::ViewController>(page)});
      break;
    }
    default:
      break;
  }
}

// Fetches the member's cards and then opens a page: the card list when there are any, the new-card
// page when there are none. A failed request opens neither.
void ShoppingOrderCtr::requestCardList() {
  auto windows = ui::Application::shared().windows();
  if (!windows.empty()) {
    auto shown = sdk::ProgressHUD::showHUDAddedTo(*windows.front(), true);
    shown->uncovered = barArea();  // the window's own coordinates: the person can go back
    std::weak_ptr<sdk::ProgressHUD> hud = shown;
    // Ending this subscription hides the indicator, so hideCover is enough to remove both. The
    // indicator is held weakly, as it may already be gone by then.
    showCover(fnd::Subscription([hud] {
      if (auto shown = hud.lock()) shown->hide(true);
    }));
  }
  auto page = self<ShoppingOrderCtr>();
  auto dismiss = fnd::weakly(page, [](auto p) { p->hideCover(); });
  keep(fnd::cancelling(GiftCardModel::PayGiftCardList(
      [weak = std::weak_ptr<ShoppingOrderCtr>(page), dismiss](bool ok,
                                                               std::vector<std::shared_ptr<MyGiftCardListModel>> cards) {
        // Comes before the checks, so the cover is also removed when the request has failed.
        dismiss();
        auto p = weak.lock();
        if (!p || !ok) return;
        // The page that opens gets the order page only weakly, and needs it to address its result:
        // viewDidLoad accepts gift-card notifications only when posted for this page.
        std::weak_ptr<ui::ViewController> orderPage = std::static_pointer_cast<ui::ViewController>(p);
        // The card used last time, only when there is one: no choice marks no card.
        if (!cards.empty()) mall::open(*p, PayGiftCardsRoute{std::move(cards), p->draft_.giftCard.seleNumber, orderPage});
        else mall::open(*p, NewGiftCardRoute{orderPage});
      },
      dismiss)));
}

// --- Delivery-time picker --------------------------------------------------------------------

void ShoppingOrderCtr::showTimePicker() {
  // Picker and cover are rebuilt at each opening, because the offered days come from the draft and
  // may have changed with a reload.
  if (timeChoosePickerView) timeChoosePickerView->removeFromSuperview();
  if (aCoverView_) aCoverView_->removeFromSuperview();
  timeChoosePickerView = nullptr;
  const ui::Rect screen = ui::Screen::main().bounds();
  auto page = self<ShoppingOrderCtr>();
  aCoverView_ = ui::make<ui::Control>(ui::Rect(0, 0, screen.width(), viewH));
  aCoverView_->setBackgroundColor(ui::Color::rgba(0, 0, 0, 0.5));
  aCoverView_->setAlpha(0);
  aCoverView_->addTarget(
      this, fnd::weakly(page, [](auto p, ui::Control&) { p->hideTimePicker(); }), ui::ControlEvent::TouchDown);
  view()->addSubview(aCoverView_);
  if (!draft_.deliveryTime.offered()) return;
  timeChoosePickerView = TimeChoosePickerView::initWithFrame(
      ui::Rect(0, screen.height(), screen.width(), kPickerHeight), draft_.deliveryTime.days,
      fnd::weakly(page, [](auto p, std::optional<std::string> time) {
        // An unset time means the picker was closed without a choice; the earlier time is kept and
        // the picker just slides away.
        if (time) {
          p->draft_.deliveryTime.chosen = std::move(time);
          p->tableView->reloadRowsAtIndexPaths({ui::IndexPath{DeliveryTimeSection, 0}}, ui::TableViewRowAnimation::None);
        }
        p->hideTimePicker();
      }));
  view()->addSubview(timeChoosePickerView);
  // Local copies let the animation keep the views alive even if the members are replaced
  // meanwhile.
  auto picker = timeChoosePickerView;
  auto cover = aCoverView_;
  ui::Animation::animate(0.3, [picker, cover, screen] {
    // The screen's height is used, but the page's view starts below the bars, so their 64 is taken
    // off: on a screen 667 high the picker ends at 667 - 220 - 64 = 383.
    picker->setY(screen.height() - kPickerHeight - kNavigationBarsHeight);
    cover->setAlpha(0.5);
  });
}

// Slides the picker below the screen and fades the cover; either may be null. The views stay
// attached until showTimePicker removes them.
void ShoppingOrderCtr::hideTimePicker() {
  auto picker = timeChoosePickerView;
  auto cover = aCoverView_;
  const double bottom = ui::Screen::main().bounds().height();
  ui::Animation::animate(0.3, [picker, cover, bottom] {
    if (picker) picker->setY(bottom);
    if (cover) cover->setAlpha(0);
  });
}

// --- Results of child pages ------------------------------------------------------------------

void ShoppingOrderCtr::chooseInvoice(const std::optional<std::string>& kind, const std::optional<std::string>& title) {
  // Both unset means the invoice page brought no choice, so the draft stays as it was. The cell
  // may not exist yet; it is filled from the draft once it is made.
  if (!kind && !title) return;
  draft_.invoice.choose(kind, title);
  if (faPiaoCell) configureInvoiceCell(*faPiaoCell);
}

void ShoppingOrderCtr::chooseCoupon(std::shared_ptr<CouponModel> coupon, std::int64_t index) {
  draft_.coupon.choose(coupon.get(), index);
  // Writes the new value into the row at once; refreshUI follows because the amount due depends on
  // the coupon.
  if (couponCell_) couponCell_->updateCellWithCouponData(fnd::Value(draft_.coupon.value.twoDecimals()));
  refreshUI();
}

void ShoppingOrderCtr::EmployNewCardSuccess(const fnd::Notification& notification) {
  if (notification.userInfo.empty()) return;
  draft_.giftCard.apply(infoText(notification, "balance"), infoText(notification, "cardPassword"),
                        infoText(notification, "payPwd"), infoText(notification, "seleNumber"));
  refreshUI();
}

void ShoppingOrderCtr::TMarSuccess(const fnd::Notification& notification) {
  if (notification.userInfo.empty()) return;
  // Code and value are both overwritten, so a key missing from the new result clears the old one
  // rather than leaving a mixed pair.
  draft_.tCode.code = infoText(notification, "couponCode");
  draft_.tCode.value = infoText(notification, "couponValue");
  if (TnumberCell) TnumberCell->setTnumberMoney(draft_.tCode.value.value_or(""));
  if (draft_.isDepositOrder() && draft_.tCode.value) Tools::alertWithMessage("订金尾款商品T码金额仅用于扣减尾款金额。");
  refreshUI();
}

void ShoppingOrderCtr::addressOperatingSuccess(const fnd::Notification& notification) {
  if (notification.userInfo.empty()) return;
  auto address = notification.userInfo.get<std::shared_ptr<AddressSingleData>>(kAddressObjKey);
  auto type = infoText(notification, kAddressTypeKey);
  // The notification must carry an address object that is not null and a type; anything less
  // leaves the draft untouched.
  if (!address || !*address || !type) return;
  // The draft takes over the change and answers whether the order has to be loaded again; only
  // then is the request repeated.
  const bool reload = draft_.address.apply(*address, fnd::intValue(std::string_view(*type)));
  if (reload) reloadAfterAddressChange();
}

void ShoppingOrderCtr::reloadAfterAddressChange() {
  // Shows the new address right away, without waiting for the reply.
  if (tableView) tableView->reloadRowsAtIndexPaths({ui::IndexPath{AddressSection, 0}}, ui::TableViewRowAnimation::None);
  requestInitData();
}

// --- Keyboard ------------------------------------------------------------------------------

void ShoppingOrderCtr::textFieldDidBeginEditing(ui::TextField& field) {
  currTextField_ = &field;
  field.textAlignment = ui::TextAlignment::Left;
  field.returnKeyType = ui::ReturnKeyType::Done;
  field.clearButtonMode = ui::TextFieldViewMode::WhileEditing;
}

bool ShoppingOrderCtr::textFieldShouldReturn(ui::TextField& field) {
  field.textAlignment = ui::TextAlignment::Right;
  currTextField_ = nullptr;
  view()->endEditing(true);
  return true;
}

void ShoppingOrderCtr::keyboardWillChange(const fnd::Notification& notification) {
  // The keyboard may belong to another page, so a page that is not in a window ignores it.
  if (!isViewLoaded() || !view()->window() || !tableView) return;
  const auto end = notification.userInfo.get<ui::Rect>(ui::KeyboardFrameEndUserInfoKey);
  const double duration = notification.userInfo.get<double>(ui::KeyboardAnimationDurationUserInfoKey).value_or(0.25);
  if (!end) return;
  const double screenHeight = ui::Screen::main().bounds().height();
  // The keyboard is up when its top edge lies above the bottom of the screen: on a screen 667
  // high, an end y of 409 means shown and 667 means hidden.
  keyBoardShow_ = end->y() < screenHeight;
  // Shift the table up just enough for the edited field to clear the keyboard; back to none when
  // the keyboard goes.
  transformY_ = 0;
  if (keyBoardShow_ && tf_beizhu && tf_beizhu->superview()) {
    const ui::Rect inTable = tf_beizhu->convertRectTo(tf_beizhu->bounds(), tableView.get());
    // Turns the field's place in the scrolled content into a place in the page's view: add the
    // table's top, subtract the scroll offset. A bottom edge at 700 with the table at 0 and
    // scrolled by 200 gives 500. With the keyboard's top at 345 the shift is -155; a field ending
    // at 300 gives +45, which the minimum cuts to 0.
    const double fieldBottom = tableView->frame().y() + inTable.maxY() - tableView->bounds().y();
    const double keyboardTop = view()->convertRectFrom(*end, nullptr).y();
    transformY_ = std::min(0.0, keyboardTop - fieldBottom);
  }
  auto table = tableView;
  const double shift = transformY_;
  // The translation is set as a whole and not added to the previous one, so a shift of 0 puts the
  // table back in place.
  ui::Animation::animate(duration, [table, shift] { table->setTransform(ui::AffineTransform::translation(0, shift)); });
  if (sectionHeader2_) sectionHeader2_->setHidden(keyBoardShow_);
}

// --- Registration ----------------------------------------------------------------------------

void registerShoppingOrderScreen() {
  Router::implement<ShoppingOrderRoute>([](const ShoppingOrderRoute& route) -> std::shared_ptr<ui::ViewController> {
    auto page = ui::make<ShoppingOrderCtr>();
    // The inputs must be in place before the view loads, because viewDidLoad builds its request
    // from them.
    page->goodsInfoArray = route.goodsInfoArray;
    page->id_numArray = route.id_numArray;
    page->regionId = route.regionId;
    page->isBook = route.isBook;
    page->isGoodsDetails = route.isGoodsDetails;
    return page;
  });
}

}  // namespace mall

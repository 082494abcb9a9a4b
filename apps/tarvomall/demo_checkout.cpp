/*
 * Builds the checkout demo menu and the pages behind its rows, which fill the checkout views with
 * sample values written here. The order page is the hub: its taps open the payment methods, the
 * coupon chooser and the invoice page. A coupon choice comes back through a block that only stores
 * it, and the order page shows it when its table reloads on the next appearance. Blocks that reach
 * back to a page or its footer hold it weakly, so the views a page owns do not own it in return.
 */
#include "demo_checkout.h"

#include "demo_widgets.h"

#include <string>
#include <utility>
#include <vector>

#include "cart/CartBars.h"
#include "cart/CouponTabs.h"
#include "cart/InvoiceRuleController.h"
#include "cart/InvoiceViews.h"
#include "cart/OrderAmountCells.h"
#include "cart/OrderAmountText.h"
#include "cart/OrderDiscountCells.h"
#include "cart/OrderSettingCells.h"
#include "cart/PaymentTypeCtr.h"
#include "cart/ShoppingOrderCells.h"
#include "kit/BaseViewController.h"
#include "kit/ScreenRegistry.h"
#include "ui/alert.h"
#include "ui/application.h"
#include "ui/bar_item.h"
#include "ui/navigation.h"
#include "ui/table_view.h"

namespace tarvomall {

namespace {

using namespace ui;

// Makes one new coupon per pair of number and value, in the order given; minimum amount, category
// and period are the same for each. Every call makes its own objects, so two sample lists share no
// coupon.
mall::CouponList sampleCoupons(const std::vector<std::pair<std::string, std::string>>& values) {
  mall::CouponList out;
  for (const auto& [sn, value] : values) {
    auto coupon = std::make_shared<mall::CouponModel>();
    coupon->couponSn = sn;
    coupon->couponValue = value;
    coupon->minOrderAmount = "1000";
    coupon->category = "全场通用";
    coupon->startTime = "2026-12-01 00:00:00";
    coupon->endTime = "2026-12-31 23:59:59";
    out.push_back(coupon);
  }
  return out;
}

// The invoice views as the invoice page shows them: the type switch, then the electronic rows
// or the VAT form with its confirm row; "发票规则" opens the rules page.
class DemoInvoiceViews : public ViewController, public mall::InvoiceVatConfirming {
 public:
  // Only the title and the tab bar flag are set here; the views wait for viewDidLoad, which needs
  // the screen size and the page's own view.
  DemoInvoiceViews() {
    setTitle("发票");
    hidesBottomBarWhenPushed = true;
  }
  void viewDidLoad() override {
    view()->setBackgroundColor(Color::groupTableViewBackgroundColor());
    // The views come in a fixed order and are picked by position constants. The casts below give
    // null if a position holds another type, so the constants have to match the order that
    // loadInvoiceViews returns.
    auto views = mall::loadInvoiceViews();
    typeView_ = std::dynamic_pointer_cast<mall::InvoiceTypeView>(views[mall::InvoiceTypeViewPosition]);
    const double w = Screen::main().bounds().width();
    typeView_->setFrame(Rect(0, 64, w, 94));
    view()->addSubview(typeView_);
    electronic_ = {views[mall::InvoiceTitleRowPosition], views[mall::InvoiceContentRowPosition]};
    vat_ = {views[mall::VatInvoiceRowPosition], views[mall::InvoiceSubmitPosition]};
    // Both groups start at the same height, because just one of them is meant to be seen at a
    // time. The type switch ends at 64 + 94 = 158, which leaves a gap of 6 above the rows. Within
    // a group each row starts where the one before it ended.
    double y = 164;
    for (auto* group : {&electronic_, &vat_}) {
      double top = y;
      for (auto& row : *group) {
        row->setY(top);
        top += row->height();
        view()->addSubview(row);
      }
    }
    // Index 1 is the content row because of the order in which electronic_ was filled above.
    if (auto content = std::dynamic_pointer_cast<mall::InvoiceContentViewCell>(electronic_[1]))
      content->lableCon->setText("商品明细");
    vatForm_ = std::dynamic_pointer_cast<mall::VatInvoiceCell>(vat_[0]);
    // The sample covers the uneven replies a form can get: the register address, register phone
    // and bank card number are left out, and the bank name is the text "<null>" instead of a real
    // null.
    vatForm_->obtainFromVatDictionary({{"invoiceTitle", "青岛某某电器有限公司"},
                                       {"taxPayerNumber", "91370200000000000X"},
                                       {"bankName", "<null>"},
                                       {"labContent", "商品明细"}});
    // The page owns typeView_ and typeView_ keeps the block, so a strong pointer here would form a
    // cycle that never lets the page go.
    std::weak_ptr<DemoInvoiceViews> weak = self<DemoInvoiceViews>();
    typeView_->setSelectBlock([weak](long tag) {
      if (auto page = weak.lock()) page->showKind(tag);
    });
    // This comes after the block is set and both groups are filled, since showKind walks them. Up
    // to the first showKind call this page hides neither group, and they lie on top of each other.
    typeView_->setNormalSelectTag(mall::InvoiceTypeView::kElectronicTag);
    auto rules = BarButtonItem::withTitle("发票规则", [weak](BarButtonItem&) {
      if (auto page = weak.lock())
        if (auto* nav = page->navigationController()) nav->pushViewController(make<mall::InvoiceRuleController>(), false);
    });
    navigationItem().setRightBarButtonItem(rules);
  }
  // The VAT form's fields as the invoice page would read them.
  void addVatInfoConfirm() override {
    // The fields are read from the form at the moment of the confirm, so the alert shows edits
    // made since the sample values were put in.
    const fnd::Value fields = vatForm_->vatInfoDict();
    std::string lines;
    // A fixed list of keys gives the lines a steady order, whatever order the form's value keeps
    // them in.
    for (const char* key : {"invoiceTitle", "taxPayerNumber", "registerAddress", "registerPhone", "bankName",
                            "bankCardNumber", "labContent"}) {
      // The line break goes before each line but the first, so the message has none at its end.
      if (!lines.empty()) lines += '\n';
      lines += key;
      lines += ": ";
      lines += fnd::textForm(fields, key);
    }
    // The empty weak pointer means there is no delegate: nothing on this page reacts when the
    // alert closes.
    make<AlertView>("增值税发票", lines, std::weak_ptr<AlertViewDelegate>(), "好的")->show();
  }

 private:
  // Tag 1 shows the electronic rows and hides the VAT rows, tag 2 does the reverse. Any other tag
  // returns before a row is touched, so the group on screen stays as it is.
  void showKind(long tag) {
    if (tag != 1 && tag != 2) return;
    for (auto& row : electronic_) row->setHidden(tag != 1);
    for (auto& row : vat_) row->setHidden(tag != 2);
  }
  std::shared_ptr<mall::InvoiceTypeView> typeView_;
  std::shared_ptr<mall::VatInvoiceCell> vatForm_;
  // Rows of each kind from top to bottom. viewDidLoad relies on the places: the content row is
  // electronic_[1] and the VAT form is vat_[0].
  std::vector<std::shared_ptr<View>> electronic_, vat_;
};

// The thirteen sections of the order confirmation page with sample content. Taps open the
// payment-method list, the coupon chooser's usable tab and the invoice views.
class DemoOrderRows : public ViewController,
                      public TableViewDataSource,
                      public TableViewDelegate,
                      public mall::PaymentTypeParent {
 public:
  // The flag is fixed for the page's life and decides the title, the sections that collapse, the
  // total row and whether paying after delivery is offered.
  explicit DemoOrderRows(bool deposit) : deposit_(deposit) {
    setTitle(deposit ? "订单行(订金)" : "订单行");
    hidesBottomBarWhenPushed = true;
    // Kept behind a shared pointer because the payment list page is handed this same list when
    // section 2 is tapped.
    payments_ = std::make_shared<mall::OrderRowPaymentList>(mall::OrderRowPaymentList{
        std::make_shared<mall::OrderRowPayment>(mall::OrderRowPayment{"alipaymobile", "支付宝", "支付宝支持大额订单支付", "1"}),
        std::make_shared<mall::OrderRowPayment>(mall::OrderRowPayment{"wxpay", "微信支付", "微信安全支付", "0"}),
        std::make_shared<mall::OrderRowPayment>(mall::OrderRowPayment{"hb", "花呗分期", "花呗分期付款", "0"}),
        std::make_shared<mall::OrderRowPayment>(mall::OrderRowPayment{"cod", "货到付款", "送货上门后付款", "0"})});
    // The payment row reads this member on each reload, so it needs a value before the first one;
    // the first method in the list serves.
    paymentTypeData = (*payments_)[0];
    // Counts and prices are text and are turned into numbers only where the total row adds them
    // up.
    goods_ = {{"1001", "2", "青禾 冰箱 BCD-520", "375.99", "", "0"}, {"1002", "1", "青禾 空调 KFR-35", "2999.00", "", "3"}};
    coupons_ = sampleCoupons({{"C-20", "20"}, {"C-50", "50"}});
    address_ = std::make_shared<mall::AddressSingleData>();
    address_->consignee = "李雷";
    address_->mobile = "13800138000";
    address_->regionName = "山东 青岛 即墨区";
    address_->address = "鹤山路 1 号";
  }
  void viewDidLoad() override {
    const Rect screen = Screen::main().bounds();
    // Kept as a member and passed to the banner as the table's full height; 64 is the room left
    // for the bars at the top.
    tableHeight_ = screen.height() - 64;
    table_ = make<TableView>(Rect(0, 64, screen.width(), tableHeight_));
    table_->separatorStyle = TableViewCellSeparatorStyle::None;
    table_->setBackgroundColor(Color::groupTableViewBackgroundColor());
    table_->setDataSource(self<DemoOrderRows>());
    table_->setDelegate(self<DemoOrderRows>());
    view()->addSubview(table_);
    // The banner takes the bottom 40 points of the screen, which the table also covers, and is
    // added after the table so that it lies above it. It starts hidden, and a deposit order leaves
    // it so.
    banner_ = make<mall::OrderPreferentialView>(Rect(0, screen.height() - 40, screen.width(), 40), "");
    banner_->setHidden(true);
    view()->addSubview(banner_);
    if (!deposit_) banner_->showUnderTable(*table_, tableHeight_, "50");
  }
  // Reloads on every appearance, so that a payment method or coupon changed on a pushed page shows
  // on return. The coupon block does not reload by itself.
  void viewWillAppear(bool animated) override {
    ViewController::viewWillAppear(animated);
    if (table_) table_->reloadData();
  }
  // Section numbers tie together the heights, the cells and the taps below. Adding or moving a
  // section means changing this count and all three.
  int numberOfSectionsInTableView(TableView&) override { return 13; }
  int numberOfRowsInSection(TableView&, int section) override {
    return section == 1 ? static_cast<int>(goods_.size()) : 1;
  }
  // A section is dropped by giving it no height, not by taking it out, so the numbers of the
  // others hold. Section 6 is always dropped, and 7 to 10 are dropped for a deposit order.
  std::optional<double> heightForRowAtIndexPath(TableView&, IndexPath path) override {
    switch (path.section) {
      case 0: return mall::ShoppingOrderCell_0::cellHeightWithContent(std::any(true));
      case 1: return mall::ShoppingOrderCell_5::cellHeightWithContent({});
      case 6: return 0;
      case 7: case 8: case 9: case 10: return deposit_ ? 0 : 44;
      case 12: return mall::ShoppingOrderCell_13::cellHeightWithContent(fnd::Value(deposit_ ? "100" : ""));
      default: return 44;
    }
  }
  // Headers and footers are set to zero explicitly, so the sections follow each other without
  // gaps.
  std::optional<double> heightForHeaderInSection(TableView&, int) override { return 0; }
  std::optional<double> heightForFooterInSection(TableView&, int) override { return 0; }
  // Builds a new cell on each call and takes none from a reuse queue, so no cell carries over text
  // or hidden flags from another row. The section order here is that of heightForRowAtIndexPath.
  std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView&, IndexPath path) override {
    const auto style = TableViewCellStyle::Default;
    switch (path.section) {
      case 0: {
        auto cell = make<mall::ShoppingOrderCell_0>(style, "orderCell_0");
        cell->layoutViewWithContent(address_, true);
        return cell;
      }
      case 1: {
        auto cell = make<mall::ShoppingOrderCell_5>(style, "orderCell_5");
        cell->layoutViewWithContent(goods_[static_cast<std::size_t>(path.row)]);
        // Only the last goods row shows line2. With two goods, row 0 compares 1 with 2 and hides
        // it, and row 1 compares 2 with 2 and shows it.
        cell->line2->setHidden(static_cast<std::size_t>(path.row) + 1 != goods_.size());
        return cell;
      }
      case 2: {
        auto cell = make<mall::ShoppingOrderCell_1>(style, "orderCell_1");
        cell->updateCellWithPaymentData(paymentTypeData);
        return cell;
      }
      case 3: {
        auto cell = make<mall::ShoppingOrderCell_2>(style, "orderCell_2");
        // The angle is in radians: half of pi turns the arrow by a quarter turn.
        cell->arrow->setTransform(AffineTransform::rotation(3.14159265358979 / 2));
        cell->lab_day->setText("12月20日");
        cell->lab_time->setText("09:00-18:00");
        return cell;
      }
      case 4: {
        auto cell = make<mall::ShoppingOrderCell_3>(style, "orderCell_3");
        cell->setTf_receiptText("个人");
        return cell;
      }
      case 5: return make<mall::ShoppingOrderCell_4>(style, "orderCell_4");
      case 6: {
        auto cell = make<mall::ShoppingOrderCell_7>(style, "orderCell_7");
        // Hidden as well as given no height, since a height of zero alone need not keep a cell's
        // content from being drawn. Sections 7 to 10 do the same for a deposit order.
        cell->setHidden(true);
        return cell;
      }
      case 7: {
        auto cell = make<mall::ShoppingOrderCell_8>(style, "orderCell_8");
        cell->setUnderOrderMoney("30");
        cell->setHidden(deposit_);
        return cell;
      }
      case 8: {
        auto cell = make<mall::ShoppingOrderCell_9>(style, "orderCell_9");
        cell->setFullActivityMoney("100");
        cell->setHidden(deposit_);
        return cell;
      }
      case 9: {
        auto cell = make<mall::ShoppingOrderCell_10>(style, "orderCell_10");
        // The count follows the sample list, so it reads 2 here, while the value on the next line
        // is the coupon chosen last.
        cell->setAvailableCouponNum(static_cast<long>(coupons_.size()));
        cell->updateCellWithCouponData(fnd::Value(couponValue_));
        cell->setHidden(deposit_);
        return cell;
      }
      case 10: {
        auto cell = make<mall::ShoppingOrderCell_11>(style, "orderCell_11");
        cell->setGiftCardMoney("0");
        cell->setHidden(deposit_);
        return cell;
      }
      case 11: return make<mall::ShoppingOrderCell_12>(style, "orderCell_12");
      // This is section 12, the totals. A deposit order hides the coupon figures and takes the
      // first goods line's price as it stands; a normal order adds up the lines.
      default: {
        auto cell = make<mall::ShoppingOrderCell_13>(style, "orderCell_13");
        cell->setIsAdvance(deposit_);
        cell->couponStr->setHidden(deposit_);
        cell->couponMoneyLabel->setHidden(deposit_);
        if (deposit_) {
          cell->setGoodsMoney(goods_[0].price);
        } else {
          // Adds price times count over the goods: 375.99 × 2 + 2999.00 × 1 gives 3750.98. The sum
          // is kept as Money and becomes text only at the end.
          fnd::Money sum;
          for (const auto& line : goods_)
            sum += mall::orderAmountOf(line.price) * fnd::intValue(std::string_view(line.number));
          cell->setGoodsMoney(sum.twoDecimals());
          // 18000 cents are 180.00, to which the chosen coupon is added: 200.00 with the first
          // coupon of 20, 230.00 after choosing the one of 50, and 180.00 with none.
          cell->setCouponMoney((fnd::Money::fromCents(18000) + mall::orderAmountOf(couponValue_)).twoDecimals());
        }
        return cell;
      }
    }
  }
  // The row is deselected first, so the highlight also goes for rows that open nothing. Without a
  // navigation controller there is nowhere to push, and the tap ends there.
  void didSelectRowAtIndexPath(TableView& table, IndexPath path) override {
    table.deselectRowAtIndexPath(path, true);
    auto* nav = navigationController();
    if (!nav) return;
    if (path.section == 2) {
      auto list = make<mall::PaymentTypeCtr>();
      list->paymentTypeArray = payments_;
      // The list gets this page as its parent, the role the page takes on through
      // PaymentTypeParent. Its fields are set before the push, so they are in place when it
      // appears.
      list->parent = self<DemoOrderRows>();
      list->supportPayAfter = !deposit_;
      nav->pushViewController(list, true);
    } else if (path.section == 9) {
      // The coupon chooser as the order page opens it: the order's coupon map, the coupon
      // applied now and the block that hears the choice.
      fnd::Value map = {{"available", fnd::Value::array()}, {"unavailable", fnd::Value::array()}};
      // The usable coupons go out in the order of coupons_, so that couponIndex_ points at the
      // same coupon in both lists.
      for (const auto& coupon : coupons_) map["available"].push_back(coupon->outPutDic());
      for (const auto& coupon : sampleCoupons({{"C-80", "80"}})) map["unavailable"].push_back(coupon->outPutDic());
      std::weak_ptr<DemoOrderRows> weak = self<DemoOrderRows>();
      // Called with the coupon chosen, or with null for none, which is stored as "0" so the total
      // row still has a number to add. Value and index are stored together: the value feeds
      // sections 9 and 12, the index marks the choice when the chooser opens again. The variable
      // is declared as CouponChoiceBlock so that the parameters receive that type and not the
      // lambda's own.
      mall::CouponChoiceBlock choice = [weak](std::shared_ptr<mall::CouponModel> coupon, long index) {
        if (auto page = weak.lock()) {
          page->couponValue_ = coupon ? coupon->couponValue : "0";
          page->couponIndex_ = index;
        }
      };
      mall::ScreenRegistry::push(*this, mall::CouponChooser::kClassName,
                                 {{mall::CouponChooser::kSelectedCouponTag, couponIndex_},
                                  {mall::CouponChooser::kDataDic, map},
                                  {mall::CouponChooser::kChoosedCoupon, choice}});
    } else if (path.section == 4) {
      nav->pushViewController(make<DemoInvoiceViews>(), false);
    }
  }

 private:
  bool deposit_;
  double tableHeight_ = 0;
  std::shared_ptr<TableView> table_;
  std::shared_ptr<mall::OrderPreferentialView> banner_;
  std::shared_ptr<mall::OrderRowPaymentList> payments_;
  std::vector<mall::OrderRowGoods> goods_;
  std::shared_ptr<mall::AddressSingleData> address_;
  mall::CouponList coupons_;
  // Matches the first sample coupon, C-20, which is at couponIndex_ 0. Change one and the other
  // must follow, or the row and the chooser's mark disagree.
  std::string couponValue_ = "20";
  long couponIndex_ = 0;
};

// Two cart section headers and the footer; the selection buttons flip as the cart page flips
// them, and "编辑" switches the footer to its delete part.
class DemoCartBars : public ViewController {
 public:
  DemoCartBars() { setTitle("购物车栏"); }
  void viewDidLoad() override {
    view()->setBackgroundColor(Color::groupTableViewBackgroundColor());
    const Rect screen = Screen::main().bounds();
    // Gathers the two header buttons and the footer's select-all button, which all get the same
    // handler below.
    std::vector<std::shared_ptr<mall::OrderSelectBtn>> buttons;
    // Headers are 38 high and 48 apart, so they stand at 74 and 122 with a gap of 10.
    double y = 74;
    int section = 0;
    for (const char* name : {"青禾 冰箱 BCD-520", "青禾 空调 KFR-35"}) {
      auto header = make<mall::CustomHeaderView>("header", Rect(0, 0, screen.width(), 38));
      header->setY(y);
      header->titleLabel->setText(name);
      header->selectedButton->setTag(section++);
      buttons.push_back(header->selectedButton);
      view()->addSubview(header);
      y += 48;
    }
    footer_ = make<mall::ShoppingCartFooter>(Rect(0, screen.height() - 48, screen.width(), 48));
    footer_->totalPriceLabel->setText("总计：¥0");
    buttons.push_back(footer_->selectAllBtn);
    view()->addSubview(footer_);
    for (const auto& button : buttons)
      button->addTarget(this, [](Control& sender) {
        // The cast holds because the handler is attached to OrderSelectBtn objects only. The image
        // is set from the flag's old value and the flag flips after it: an unselected button shows
        // the selected image and then becomes selected. Swapped, the two lines would show the
        // opposite image. Each button flips only itself, select-all included.
        auto& b = static_cast<mall::OrderSelectBtn&>(sender);
        b.showSelectionImage(!b.isSelected);
        b.isSelected = !b.isSelected;
      }, ControlEvent::TouchUpInside);
    std::weak_ptr<mall::ShoppingCartFooter> footer = footer_;
    navigationItem().setRightBarButtonItem(BarButtonItem::withTitle("编辑", [footer](BarButtonItem& item) {
      auto bar = footer.lock();
      if (!bar) return;
      // The footer's visible part is the only record of the mode. editing is the mode being
      // entered: if the delete part is hidden, it is shown, the normal part is hidden and the
      // title becomes "完成"; the next tap undoes all three.
      const bool editing = bar->editView->isHidden();
      bar->editView->setHidden(!editing);
      bar->noEditView->setHidden(editing);
      item.title = editing ? "完成" : "编辑";
    }));
  }

 private:
  std::shared_ptr<mall::ShoppingCartFooter> footer_;
};

// Shows the chooser's unusable tab as a page of its own, so it needs its title and its coupons set
// here before it is pushed.
std::shared_ptr<ViewController> makeUnusableCouponsDemo() {
  auto tab = make<mall::UnUseCouponVc>();
  tab->setTitle("不可用优惠卷");
  tab->setUnUseCoupons(sampleCoupons({{"C-80", "80"}, {"C-100", "100"}}));
  return tab;
}

}  // namespace

// Each row is given a maker and not a finished page, so every opening can start from fresh sample
// content.
std::shared_ptr<ViewController> makeCheckoutDemoList() {
  return makeDemoMenu("结算组件", {pushRow("订单行", [] { return make<DemoOrderRows>(false); }),
                                   pushRow("订单行(订金)", [] { return make<DemoOrderRows>(true); }),
                                   pushRow("购物车栏", [] { return make<DemoCartBars>(); }),
                                   pushRow("发票", [] { return make<DemoInvoiceViews>(); }),
                                   pushRow("不可用优惠卷", makeUnusableCouponsDemo)});
}

}  // namespace tarvomall

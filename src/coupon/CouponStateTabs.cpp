/*
 * Builds the tables behind the three coupon tabs and, for the unused tab, its empty state and its
 * reactions to taps. The page hands each tab a list; the table reads that list section by section,
 * one card to a section with the gap as its header. The unused tab differs: a new list drops its
 * view, and loadView then picks table or empty state from what the list holds, so the list has to
 * be stored before the view is asked for. A tapped card ends in didSelectCoupon, where the unused
 * tab lets the coupon's category decide what opens.
 */
#include "coupon/CouponStateTabs.h"

#include "coupon/CouponCell.h"
#include "coupon/CouponEventListController.h"
#include "coupon/CouponSearchGoodsController.h"
#include "foundation/log.h"
#include "kit/ColorExtensions.h"
#include "kit/ImageExtensions.h"
#include "kit/BaseViewController.h"
#include "kit/PPHudView.h"
#include "kit/Tools.h"
#include "network/NetWorkTools.h"
#include "network/ServerEnvironment.h"
#include "ui/application.h"
#include "ui/navigation.h"
#include "ui/tab_bar.h"

namespace mall {

namespace {

// Lengths multiplied by sw or sh below are given for a screen of 375 by 667 and scaled to the real
// one: at a width of 414, a button of 264 becomes 264 * 414 / 375, about 291.
ui::Size couponTabScreen() { return ui::Screen::main().bounds().size; }

// A button's background colour for one state, as a one-colour picture.
void setCouponButtonFill(ui::Button& button, const ui::Color& color, unsigned state) {
  // A button has one background colour for all its states but a background image for each, so a
  // separate pressed look needs a picture.
  button.setBackgroundImage(createImageWithColor(color), state);
}

// A custom button with the coupon pages' outlined look.
std::shared_ptr<ui::Button> couponOutlinedButton(const std::string& title, const ui::Color& titleColor, double fontSize,
                                                 const ui::Color& highlighted, double cornerRadius,
                                                 const ui::Color& border) {
  auto button = ui::make<ui::Button>(ui::ButtonType::Custom);
  button->setTitle(title, ui::ControlState::Normal);
  button->setTitleColor(titleColor, ui::ControlState::Normal);
  button->titleLabel().setFont(ui::Font::named("PingFangSC-Regular", fontSize));
  setCouponButtonFill(*button, colorWithHex("FFFFFF"), ui::ControlState::Normal);
  setCouponButtonFill(*button, highlighted, ui::ControlState::Highlighted);
  button->layer().cornerRadius = cornerRadius;
  // Clips the background pictures to the rounded corners; without it their square corners would
  // show past the border.
  button->layer().masksToBounds = true;
  button->layer().borderColor = border;
  button->layer().borderWidth = 1;
  return button;
}

}  // namespace

NotCouponView::NotCouponView(ui::Rect frame) : ui::View(frame) {
  // The order matters: configConstraint measures and places the views that setupUI makes.
  setupUI();
  configConstraint();
}

void NotCouponView::setupUI() {
  const double sw = couponTabScreen().width / 375;
  setBackgroundColor(ui::Color::whiteColor());
  noImageView = ui::make<ui::ImageView>();
  noImageView->setImageNamed("缺省状态");
  noImageView->setBackgroundColor(ui::Color::whiteColor());
  addSubview(noImageView);
  textLabel = ui::make<ui::Label>();
  textLabel->setText(kText);
  textLabel->setFont(ui::Font::named("PingFangSC-Regular", 13 * sw));
  textLabel->setTextColor(colorWithHex("969699"));
  // Zero lifts the line limit, so both lines of kText can show.
  textLabel->setNumberOfLines(0);
  addSubview(textLabel);
  goRushCoupon = couponOutlinedButton(kButtonTitle, colorWithHex("2196f3"), 14 * sw, colorWithHex("2196F3", 0.2), 4,
                                      colorWithHex("2196f3"));
  goRushCoupon->addTarget(
      this, [this](ui::Control&) { goRushCouponClick(); }, ui::ControlEvent::TouchUpInside);
  addSubview(goRushCoupon);
}

// Runs on every layout as well as once at construction, so it works only from the current size. On
// a 375 by 667 screen, a view 573 high puts the picture's bottom at 573 - 342 = 231 and its top at
// 99, the text at 244 and the button's top at 573 - 133 - 36 = 404.
void NotCouponView::configConstraint() {
  const ui::Size screen = couponTabScreen();
  const double sw = screen.width / 375, sh = screen.height / 667, w = width(), h = height();
  const double imageW = 153 * sw, imageH = 132 * sh;
  const double imageBottom = h - 342 * sh;
  noImageView->setFrame(ui::Rect((w - imageW) / 2, imageBottom - imageH, imageW, imageH));
  // The huge height leaves the width as the only real limit, so the label reports the height its
  // lines need.
  const ui::Size text = textLabel->sizeThatFits(ui::Size(w, 1e6));
  textLabel->setFrame(ui::Rect((w - text.width) / 2, imageBottom + 13 * sh, text.width, text.height));
  const double buttonW = 264 * sw, buttonH = 36 * sh;
  goRushCoupon->setFrame(ui::Rect((w - buttonW) / 2, h - 133 * sh - buttonH, buttonW, buttonH));
}

void NotCouponView::goRushCouponClick() {
  // The owner sets rushCoupon after construction; while it is empty a tap does nothing.
  if (rushCoupon) rushCoupon();
}

double CouponStateTab::gapHeight() { return couponTabScreen().height * 8 / 667; }

void CouponStateTab::loadView() {
  // The base class goes first because the lines below set up its table. The footer comes from a
  // virtual call, which is how the unused tab gets its button in there.
  ui::TableViewController::loadView();
  auto table = tableView();
  const ui::Size screen = couponTabScreen();
  table->rowHeight = screen.height * 100 / 667;
  table->showsVerticalScrollIndicator = false;
  table->setBackgroundColor(ui::Color::whiteColor());
  table->setTableFooterView(footerView());
}

std::shared_ptr<ui::View> CouponStateTab::footerView() {
  return ui::make<ui::View>(ui::Rect(0, 0, couponTabScreen().width, gapHeight()));
}

std::shared_ptr<ui::TableViewCell> CouponStateTab::cellForRowAtIndexPath(ui::TableView& table, ui::IndexPath path) {
  auto cell = CouponCell::cellWithTableView(table);
  // The section is the index into the list, as each coupon has a section of its own. One past the
  // end, or a negative one, which the cast turns into a huge number, yields a cell with no model
  // set.
  if (static_cast<std::size_t>(path.section) < coupons_.size()) {
    const auto& coupon = coupons_[static_cast<std::size_t>(path.section)];
    // Written to the coupon object the list points to, not to a copy, and before the cell receives
    // it.
    coupon->cellType = cellType_;
    cell->setModel(coupon);
  }
  return cell;
}

std::shared_ptr<ui::View> CouponStateTab::viewForHeaderInSection(ui::TableView&, int) {
  return ui::make<ui::View>(ui::Rect(0, 0, couponTabScreen().width, gapHeight()));
}

void CouponStateTab::didSelectRowAtIndexPath(ui::TableView&, ui::IndexPath path) {
  if (static_cast<std::size_t>(path.section) < coupons_.size())
    didSelectCoupon(coupons_[static_cast<std::size_t>(path.section)]);
}

void CouponStateTab::didSelectCoupon(const std::shared_ptr<CouponModel>& coupon) {
  fnd::log("选择的优惠卷ID是" + coupon->couponLogId);
}

// The section gaps scroll away with the cards instead of sticking under the tag bar.
void CouponStateTab::scrollViewDidScroll(ui::ScrollView& scrollView) {
  // A sticking header stops at the top inset, so a negative inset lets it slide out of sight. With
  // a gap of 8, an offset of 5 gives an inset of -5; from 8 on it stays at -8, one whole gap.
  // Pulling down past the top gives a negative offset and leaves the inset alone.
  const double h = gapHeight(), y = scrollView.contentOffset().y;
  if (y < 0) return;
  scrollView.setContentInset(ui::EdgeInsets(y <= h ? -y : -h, 0, 0, 0));
}

void CouponStateTab::replaceCoupons(CouponList coupons) {
  coupons_ = std::move(coupons);
  // A table not made yet needs no reload, since it reads the stored list when it first loads.
  if (isViewLoaded()) tableView()->reloadData();
}

void UnusedVc::setUnusedCoupons(CouponList coupons) {
  coupons_ = std::move(coupons);
  setView(nullptr);
}

void UnusedVc::loadView() {
  if (!coupons_.empty()) return CouponStateTab::loadView();
  const ui::Size screen = couponTabScreen();
  // Only a starting size, 573 high on a screen of 667: the tab container gives the view its final
  // frame, and the next layout places its parts again.
  auto empty = ui::make<NotCouponView>(ui::Rect(0, 0, screen.width, screen.height - 64 - 30));
  // Weak because the tab owns this view and the view owns the closure; a strong pointer would
  // close the circle and keep the tab alive.
  std::weak_ptr<UnusedVc> weak = self<UnusedVc>();
  empty->rushCoupon = [weak] {
    fnd::log("点击了去抢劵按钮,跳转到去抢劵页面");
    if (auto tab = weak.lock()) tab->pushEventsPage();
  };
  setView(empty);
}

std::shared_ptr<ui::View> UnusedVc::creatFooterView() {
  const ui::Size screen = couponTabScreen();
  const double sw = screen.width / 375, sh = screen.height / 667;
  auto footer = ui::make<ui::View>(ui::Rect(0, 0, screen.width, screen.height * 100 / 667));
  footer->setBackgroundColor(ui::Color::whiteColor());
  auto more = couponOutlinedButton(kMoreTitle, colorWithHex("646466"), 14, colorWithHex("EBEBF0"), 2,
                                   colorWithHex("c8c8cc"));
  more->adjustsImageWhenHighlighted = false;
  const double w = 264 * sw;
  // On a screen 667 high the footer is 100 high and the button spans 32 to 68, which leaves 32
  // below it as above.
  more->setFrame(ui::Rect((screen.width - w) / 2, 32 * sh, w, 36 * sh));
  std::weak_ptr<UnusedVc> weak = self<UnusedVc>();
  more->addTarget(
      more.get(),
      [weak](ui::Control&) {
        if (auto tab = weak.lock()) tab->moreBtnClick();
      },
      ui::ControlEvent::TouchUpInside);
  footer->addSubview(more);
  return footer;
}

void UnusedVc::moreBtnClick() {
  fnd::log("更多活动可以领卷享受优惠...");
  pushEventsPage();
}

void UnusedVc::pushEventsPage() {
  if (auto* navigation = navigationController())
    navigation->pushViewController(ui::make<CouponEventListController>(), true);
}

void UnusedVc::didSelectCoupon(const std::shared_ptr<CouponModel>& coupon) {
  if (coupon->category == "限产品") {
    if (info_.active()) return;  // the goods of an earlier tap are on their way
    infoCover_ = PPHudView::cover(navigationBarArea(*this));
    auto& tools = NetWorkTools::sharedTools();
    // The serializer belongs to the shared tools object, so it is set right before the request
    // that relies on it.
    tools.requestSerializer = NetWorkTools::customHeader();
    fnd::Value parameters = fnd::Value::object();
    if (!coupon->couponLogId.empty()) parameters["couponLogId"] = coupon->couponLogId;
    info_ = fnd::cancelling(tools.request(
        1, ServerEnvironment::apiUrl(kInfoPath), parameters,
        fnd::weakly(self<UnusedVc>(), [](auto tab, std::optional<fnd::Value> reply, std::optional<fnd::Error>) {
          // Both calls come before the reply is judged, so a failure also ends the spinner and
          // leaves the tab ready for another tap.
          tab->info_.release();
          tab->infoCover_.end();
          // No reply, a reply that is not an object and one without `success` all count as
          // failure.
          const bool ok = reply && reply->is_object() && fnd::boolValue(reply->value("success", fnd::Value(false)));
          if (!ok) {
            Tools::alertWithMessage("请求数据失败!");
            const fnd::Value message = reply && reply->is_object() ? reply->value("message", fnd::Value("")) : fnd::Value("");
            fnd::log("请求数据失败!errorMessage = " + fnd::textForm(message));
            return;
          }
          auto goods = ui::make<CouponSearchGoodsController>();
          const fnd::Value& data = (*reply)["data"];
          // A successful reply without a product list still opens the goods page, with an empty
          // array.
          goods->setDataArr(data.is_object() && data.contains("products") ? data["products"] : fnd::Value::array());
          if (auto* navigation = tab->navigationController()) navigation->pushViewController(goods, true);
        })));
  } else if (coupon->category == "限品类") {
    // With no category id, or outside a navigation stack, the tap has no effect beyond this log
    // line.
    fnd::log("选择的优惠卷是限品类");
    // A coupon that names its category opens that category's goods.
    auto* navigation = navigationController();
    if (navigation && !coupon->productCateId.empty()) pushCategoryGoods(*navigation, coupon->productCateId);
  } else {
    // Store-wide: the Home tab, and the my-coupons page leaves the stack it was on.
    auto* navigation = navigationController();
    // Every category text other than the two above lands here, an empty one included. The page's
    // own stack is looked up before the tab changes, and the pop happens even when there is no tab
    // bar.
    if (auto* tabs = tabBarController()) tabs->setSelectedIndex(0);
    if (navigation) navigation->popViewControllerAnimated(false);
  }
}

}  // namespace mall

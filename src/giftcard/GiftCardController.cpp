/*
 * Shows the member's gift cards as a table, or an empty state with a button for binding one. Each
 * appearance of the page fetches the list, and so does a card bound while this page is on top. An
 * answer flows through takeGiftCardList, which puts usable cards first, to addGiftCardList, which
 * builds and switches between table and empty state, and then to a reload of the table. The cells
 * and the header row take their positions from the same column computation, which keeps titles
 * above values. Selecting a row opens the details of that card.
 */
#include "giftcard/GiftCardController.h"

#include <cmath>

#include "coupon/CouponRule.h"
#include "foundation/lifetime.h"
#include "foundation/log.h"
#include "foundation/text.h"
#include "giftcard/GiftCardDetailsController.h"
#include "kit/NavigationExtensions.h"
#include "kit/Tools.h"
#include "services/progress_hud.h"
#include "ui/application.h"
#include "ui/navigation.h"
#include "ui/scene.h"

namespace mall {

namespace {

const ui::Color kGiftCardLineColor = ui::Color::rgb255(200, 199, 204);
const ui::Color kGiftCardBlue = ui::Color::rgb255(33, 150, 243);

double giftCardScreenWidth() { return ui::Screen::main().bounds().width(); }
double giftCardScreenHeight() { return ui::Screen::main().bounds().height(); }

// The x positions count from the left edge of the strip the label is added to, not from the
// screen.
std::shared_ptr<ui::Label> giftCardColumnLabel(const GiftCardColumns& columns, int column, double y, double height,
                                               const std::string& text, double fontSize) {
  return Tools::labelWithFrame(ui::Rect(columns.x[column], y, columns.width[column], height), text,
                               ui::Color::blackColor(), ui::TextAlignment::Center, ui::Font::systemFont(fontSize));
}

}  // namespace

// Column 0 is fixed at 10 to 82; three columns of width E follow, each after a gap D. On a 375 by
// 667 screen E is 72 and D is trunc(245 / 3 - 72) = 9, so they start at 91, 172 and 253 and the
// arrow at 315. On 320 by 568 E is 50 and D is 10, which gives 92, 152, 212 and an arrow at 262.
GiftCardColumns GiftCardColumns::forScreen() {
  const double W = giftCardScreenWidth();
  const bool small = giftCardScreenHeight() == 568;
  const double E = small ? 50 : 72;
  // Truncated so that the columns start on whole points.
  const double D = std::trunc(small ? (W - 140) / 3 - 50 : (W - 130) / 3 - 72);
  GiftCardColumns c;
  c.x[0] = 10;
  c.width[0] = 72;
  for (int i = 1; i < 4; ++i) {
    c.x[i] = 82 + i * D + (i - 1) * E;
    c.width[i] = E;
  }
  c.arrowX = c.x[3] + E - (small ? 0 : 10);
  return c;
}

std::shared_ptr<ui::View> giftCardStrip(double y, double height) {
  auto strip = ui::make<ui::View>(ui::Rect(15, y, giftCardScreenWidth() - 30, height));
  strip->setBackgroundColor(ui::Color::whiteColor());
  Tools::setView(*strip, 5, 0.5, ui::Color::rgb255(200, 199, 204, 0.7));
  return strip;
}

void registerGiftCardListHeadNib() {
  ui::Nib::registerNib(GiftCardListHeadView::kNib, [] {
    // The width of 375 is provisional: loadHeadView sets the frame to the real screen width.
    auto view = ui::make<GiftCardListHeadView>(ui::Rect(0, 0, 375, 129));
    view->setBackgroundColor(ui::Color::groupTableViewBackgroundColor());
    view->MarkImage = ui::make<ui::ImageView>(ui::Rect(15, 15, 60, 60));
    view->MarkImage->setImageNamed("我的_礼品卡");
    view->AvailableAmount = Tools::labelWithFrame(ui::Rect(90, 30, 200, 30), std::string(), ui::Color::blackColor(),
                                                  ui::TextAlignment::Left, ui::Font::systemFont(16));
    view->addSubview(view->MarkImage);
    view->addSubview(view->AvailableAmount);
    return std::vector<std::shared_ptr<ui::View>>{view};
  });
}

// ---- GiftCardTableCell ----

GiftCardTableCell::GiftCardTableCell(std::string reuseIdentifier)
    : ui::TableViewCell(ui::TableViewCellStyle::Value1, std::move(reuseIdentifier)) {
  // The header row calls the same function and puts its labels in a strip with the same left edge,
  // so a change to the columns moves both together.
  const auto columns = GiftCardColumns::forScreen();
  auto strip = giftCardStrip(0, 63);
  timeLabel = giftCardColumnLabel(columns, 0, 25, 20, std::string(), 14);
  priceLabel = giftCardColumnLabel(columns, 1, 25, 20, std::string(), 14);
  balanceLabel = giftCardColumnLabel(columns, 2, 25, 20, std::string(), 14);
  stateLabel = giftCardColumnLabel(columns, 3, 25, 20, std::string(), 14);
  image = ui::make<ui::ImageView>(ui::Rect(columns.arrowX, 27, 16, 16));
  for (const auto& v : {timeLabel, priceLabel, balanceLabel, stateLabel}) strip->addSubview(v);
  strip->addSubview(image);
  contentView().addSubview(strip);
}

void GiftCardTableCell::setModel(const GiftCardTableModel& model) {
  // An empty time is passed as no value instead of as an empty text.
  timeLabel->setText(CommonModel::timeConverSion(
      model.addTime.empty() ? std::nullopt : std::optional<fnd::Value>(model.addTime), 2));
  priceLabel->setText(fnd::stringWithFormat("￥%@", model.amount));
  balanceLabel->setText(fnd::stringWithFormat("￥%@", model.balance));
  const std::int32_t status = fnd::intValue(std::string_view(model.status));
  const ui::Color faded = kGiftCardLineColor;
  const ui::Color normal = ui::Color::blackColor();
  // Expired (1) and used (2) cards are greyed alike. A status outside 0 to 2 keeps black text but
  // gets no state text and no arrow.
  const bool usedUp = status == 1 || status == 2;
  stateLabel->setText(status == 0 ? "可用" : status == 1 ? "已过期" : status == 2 ? "已使用" : "");
  if (status == 0) image->setImageNamed("我的_礼品卡绿色箭头.png");
  else if (usedUp) image->setImageNamed("箭头.png");
  else image->setImage(nullptr);
  for (const auto& label : {timeLabel, priceLabel, balanceLabel}) label->setTextColor(usedUp ? faded : normal);
}

// ---- GiftCardController ----

void GiftCardController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  view()->setBackgroundColor(ui::Color::groupTableViewBackgroundColor());
  setNavigationBarTitle("礼品卡");
  mutableArr.clear();
  isHaveCard = false;
  addRightBut();
  // A card bound after its page was left: the list shown meanwhile is fetched again. While the
  // binding page is on top, coming back to the list fetches it anyway.
  observe(kGiftCardBound, fnd::weakly(self<GiftCardController>(), [](auto page, const fnd::Notification&) {
            if (isTopOfNavigation(*page)) page->requestGiftCardData();
          }));
}

void GiftCardController::addRightBut() {
  auto button = Tools::customNavButton(navigationItem(), "right", "使用规则", std::string("1"),
                                       ui::Color::hex("6e6e6e"), ui::Color::clearColor());
  // The button may be null, in which case the page simply has no rules button.
  if (button)
    button->addTarget(this, [this](ui::Control& c) { ruleAction(&c); }, ui::ControlEvent::TouchUpInside);
}

// Only the list request: the base page's appearance step does not run here.
void GiftCardController::viewWillAppear(bool animated) {
  ui::ViewController::viewWillAppear(animated);
  requestGiftCardData();
}

void GiftCardController::requestGiftCardData() {
  // Requests can overlap, for instance when a bound card is announced during a fetch. Removing the
  // old spinner first leaves just one on the page.
  sdk::ProgressHUD::hideAllHUDsForView(*view(), false);
  sdk::ProgressHUD::showHUDAddedTo(*view(), true);
  auto page = self<GiftCardController>();
  // An answer to an earlier appearance's request may come in last and miss a card bound since.
  listRequest_ = fnd::cancelling(GiftCardModel::MemberGiftcardList(
      fnd::weakly(page,
                  [](auto p, bool, std::vector<std::shared_ptr<GiftCardTableModel>> cards,
                     std::optional<fnd::Value> total) { p->takeGiftCardList(std::move(cards), std::move(total)); }),
      // A refused or failed request leaves the list as it was; the spinner goes.
      fnd::weakly(page, [](auto p) { sdk::ProgressHUD::hideAllHUDsForView(*p->view(), true); })));
}

void GiftCardController::takeGiftCardList(std::vector<std::shared_ptr<GiftCardTableModel>> cards,
                                          std::optional<fnd::Value> totalNum) {
  sdk::ProgressHUD::hideAllHUDsForView(*view(), true);
  // Runs for each empty answer, so the message appears again whenever the page returns with no
  // cards.
  if (cards.empty()) Tools::alertWithMessage("暂无礼品卡数据");
  // Two passes keep the store's order within each group: statuses 1, 0, 2, 0 come out as 0, 0, 1,
  // 2.
  std::vector<std::shared_ptr<GiftCardTableModel>> ordered, others;
  for (auto& card : cards) {
    (fnd::intValue(std::string_view(card->status)) == 0 ? ordered : others).push_back(std::move(card));
  }
  for (auto& card : others) ordered.push_back(std::move(card));
  mutableArr = std::move(ordered);
  amount = std::move(totalNum);
  // Set for an empty list as well, so it tells that a list has arrived, not that the member owns a
  // card.
  isHaveCard = true;
  // Must follow the assignment of mutableArr, whose emptiness decides what is shown. The reload
  // comes last because the table may only just have been created.
  addGiftCardList();
  if (tableView) tableView->reloadData();
}

void GiftCardController::addGiftCardList() {
  const bool empty = mutableArr.empty();
  if (empty) addNotCardView();
  // Created on the first list with cards and kept from then on. A later empty list merely hides
  // it, so its delegate and data source are set once.
  if (!empty && !tableView) {
    tableView = ui::make<ui::TableView>(ui::Rect(0, 0, giftCardScreenWidth(), giftCardScreenHeight() - 64),
                                        ui::TableViewStyle::Grouped);
    tableView->separatorStyle = ui::TableViewCellSeparatorStyle::None;
    tableView->setDelegate(self<GiftCardController>());
    tableView->setDataSource(self<GiftCardController>());
    view()->addSubview(tableView);
  }
  // One empty state and one table, shown or hidden by the list's emptiness.
  if (tableView) tableView->setHidden(empty);
  if (notCard) notCard->setHidden(!empty);
  if (emptyHead_) emptyHead_->setHidden(!empty);
}

std::shared_ptr<GiftCardListHeadView> GiftCardController::loadHeadView() {
  // The last view of the nib is taken. If it is missing or of another type, a plain head view
  // stands in, so callers never get null.
  auto views = ui::Nib::loadNibNamed(GiftCardListHeadView::kNib);
  // Each call overwrites headView, and the table header calls this too. The empty state therefore
  // keeps its own head in emptyHead_, or hiding it later would hit the wrong view.
  headView = views.empty() ? nullptr : std::dynamic_pointer_cast<GiftCardListHeadView>(views.back());
  if (!headView) headView = ui::make<GiftCardListHeadView>();
  headView->setFrame(ui::Rect(0, 0, giftCardScreenWidth(), 129));
  return headView;
}

void GiftCardController::addNotCardView() {
  if (notCard) return;  // built once; shown again whenever the list is empty
  const double W = giftCardScreenWidth();
  emptyHead_ = loadHeadView();
  if (emptyHead_->AvailableAmount) emptyHead_->AvailableAmount->setText("可用金额:￥0");
  notCard = ui::make<ui::View>(ui::Rect(0, 129, W, giftCardScreenHeight() - 129));
  notCard->setBackgroundColor(ui::Color::groupTableViewBackgroundColor());
  auto picture = ui::make<ui::ImageView>(ui::Rect((W - 153) / 2, 80, 153, 127));
  picture->setImageNamed("缺省图形.png");
  notCard->addSubview(picture);
  notCard->addSubview(Tools::labelWithFrame(ui::Rect(0, 222, W, 21), std::string("您暂时还没有绑定的礼品卡"),
                                            ui::Color::grayColor(), ui::TextAlignment::Center,
                                            ui::Font::systemFont(14)));
  notCard->addSubview(bindNewCardButton(ui::Rect(56, 400, W - 112, 36)));
  view()->addSubview(emptyHead_);
  view()->addSubview(notCard);
}

// Shared by the empty state and the table footer, so both open the binding page through the same
// handler.
std::shared_ptr<ui::Button> GiftCardController::bindNewCardButton(const ui::Rect& frame) {
  auto button = ui::make<ui::Button>(ui::ButtonType::System, frame);
  button->setTitle("绑定新卡", ui::ControlState::Normal);
  button->setTintColor(kGiftCardBlue);
  button->setBackgroundColor(ui::Color::whiteColor());
  Tools::setView(*button, 5, 0.5, ui::Color::rgb255(33, 150, 243, 0.7));
  button->addTarget(this, [this](ui::Control& c) { BindingNewCard(&c); }, ui::ControlEvent::TouchUpInside);
  return button;
}

// Builds a new head and strip on every call. The strip lies 114 down inside a head 129 high and
// reaches 162, so its lower part shows only as long as the head doesn't clip its subviews.
std::shared_ptr<ui::View> GiftCardController::addHeaderView(ui::TableView&) {
  const double W = giftCardScreenWidth();
  auto section = ui::make<ui::View>(ui::Rect(0, 0, W, 161));
  section->setBackgroundColor(ui::Color::groupTableViewBackgroundColor());
  auto head = loadHeadView();
  section->addSubview(head);
  const auto columns = GiftCardColumns::forScreen();
  auto strip = giftCardStrip(114, 48);
  const char* titles[] = {"到期时间", "面值", "余额", "状态"};
  for (int i = 0; i < 4; ++i) strip->addSubview(giftCardColumnLabel(columns, i, 0, 48, titles[i], 13));
  head->addSubview(strip);
  return section;
}

void GiftCardController::ruleAction(ui::Control*) {
  CouponRule::showInKeyWindow(1);
}

void GiftCardController::BindingNewCard(ui::Control*) {
  auto page = ui::Storyboard::instantiate("GiftCardStoryboard", "GiftCardBindingController");
  if (!page || !navigationController()) return;
  // No result is passed back: returning here triggers viewWillAppear, which fetches the list
  // again.
  navigationController()->pushViewController(page, true);
}

int GiftCardController::numberOfRowsInSection(ui::TableView&, int) { return static_cast<int>(mutableArr.size()); }

std::shared_ptr<ui::TableViewCell> GiftCardController::cellForRowAtIndexPath(ui::TableView& table,
                                                                             ui::IndexPath path) {
  // The cast yields null both when no cell is free for reuse and when one has another type; a new
  // cell is made in either case.
  auto cell = std::dynamic_pointer_cast<GiftCardTableCell>(
      table.dequeueReusableCellWithIdentifier(GiftCardTableCell::kReuseIdentifier));
  if (!cell) cell = ui::make<GiftCardTableCell>();
  cell->setBackgroundColor(ui::Color::groupTableViewBackgroundColor());
  const auto row = static_cast<std::size_t>(path.row);
  if (row < mutableArr.size()) cell->setModel(*mutableArr[row]);
  return cell;
}

std::shared_ptr<ui::View> GiftCardController::viewForHeaderInSection(ui::TableView& table, int) {
  return addHeaderView(table);
}

std::shared_ptr<ui::View> GiftCardController::viewForFooterInSection(ui::TableView&, int) {
  auto footer = ui::make<ui::View>(ui::Rect(0, 0, giftCardScreenWidth(), 40));
  footer->addSubview(bindNewCardButton(ui::Rect(56, 10, giftCardScreenWidth() - 112, 36)));
  return footer;
}

void GiftCardController::didSelectRowAtIndexPath(ui::TableView& table, ui::IndexPath path) {
  // Done before the guard, so the row doesn't stay highlighted when no page opens.
  table.deselectRowAtIndexPath(path, false);
  const auto row = static_cast<std::size_t>(path.row);
  // Protects the index below against a row the current list no longer has; without a navigation
  // controller there is nowhere to push.
  if (row >= mutableArr.size() || !navigationController()) return;
  auto details = ui::make<GiftCardDetailsController>();
  // The card is set before the push, so the details page has it by the time it is shown.
  details->setGiftCard(mutableArr[row]);
  navigationController()->pushViewController(details, true);
}

}  // namespace mall

/*
 * Lets the member mark at most one gift card for an order and sends it with the pay password for
 * checking. The marks in isSeleArr run parallel to mutableArr and decide how the radio buttons
 * look: a tap goes from the cell through its delegate to the page, which rewrites the marks and
 * reloads the table. seleNum holds the index of the card in use, and backAction compares it with
 * the marks to decide what the order page is told. The inputs must be set before the view loads,
 * because viewDidLoad builds the marks from them.
 */
#include "giftcard/MyGiftCardController.h"

#include <cmath>

#include "foundation/lifetime.h"
#include "foundation/log.h"
#include "foundation/notification_center.h"
#include "foundation/numbers.h"
#include "giftcard/EmployNewCardNotification.h"
#include "giftcard/GiftCardDetailsController.h"
#include "kit/Router.h"
#include "kit/routes/NewGiftCardRoute.h"
#include "kit/routes/PayGiftCardsRoute.h"
#include "kit/Tools.h"
#include "network/CommonModel.h"
#include "ui/animation.h"
#include "ui/application.h"
#include "ui/navigation.h"
#include "ui/scene.h"

namespace mall {

namespace {

// Added to the row to form a radio button's tag, so row 2 carries 602. employButAction subtracts
// it again to find the card, so both places must use the same base.
constexpr int kCardButtonTag = 600;
// A card's mark.
const std::string kCardMarked = "1", kCardUnmarked = "0";
// How far the list slides up while the keyboard would cover the pay-password footer.
constexpr double kFooterLift = -217;

double myCardsScreenWidth() { return ui::Screen::main().bounds().width(); }
// The gap between the columns: the screen's width less the three columns, halved.
double myCardsColumnGap() { return (myCardsScreenWidth() - 240) / 2; }

std::shared_ptr<ui::Label> myCardsLabel(const ui::Rect& frame, const std::string& text) {
  return Tools::labelWithFrame(frame, text, ui::Color::blackColor(), ui::TextAlignment::Left,
                               ui::Font::systemFont(14));
}

// The index a text names, when it names one of `count` cards.
std::optional<std::size_t> cardIndex(const std::optional<std::string>& text, std::size_t count) {
  // An absent text counts as index 0, not as no index: with three cards it gives 0, and only an
  // empty list gives nothing. A caller that must tell "no card chosen" from "the first card" has
  // to test the text itself, as viewDidLoad does.
  const long long k = text ? fnd::longLongValue(fnd::Value(*text)) : 0;
  if (k < 0 || static_cast<unsigned long long>(k) >= count) return std::nullopt;
  return static_cast<std::size_t>(k);
}

}  // namespace

// ---- PayPasswordFooter ----

PayPasswordFooter::PayPasswordFooter(const ui::Rect& frame) : ui::View(frame) {
  setBackgroundColor(ui::Color::whiteColor());
  const double W = frame.width();
  textField = ui::make<ui::TextField>(ui::Rect(15, 8, W - 130, 34));
  textField->setPlaceholder("请输入支付密码");
  textField->font = ui::Font::systemFont(14);
  textField->borderStyle = ui::TextBorderStyle::RoundedRect;
  textField->setSecureTextEntry(true);
  textField->returnKeyType = ui::ReturnKeyType::Done;
  passwordButton = ui::make<ui::Button>(ui::ButtonType::Custom, ui::Rect(W - 105, 10, 90, 30));
  passwordButton->setTitle("忘记密码?", ui::ControlState::Normal);
  passwordButton->setTitleColor(ui::Color::rgb255(32, 150, 243), ui::ControlState::Normal);
  addSubview(textField);
  addSubview(passwordButton);
}

// ---- MyGiftCardCell ----

MyGiftCardCell::MyGiftCardCell(std::string reuseIdentifier)
    : ui::TableViewCell(ui::TableViewCellStyle::Value1, std::move(reuseIdentifier)) {
  const double W = myCardsScreenWidth();
  const double gap = myCardsColumnGap();
  timeLabel = myCardsLabel(ui::Rect(15, 10, 90, 20), std::string());
  // The columns are 90, 90 and 30 wide with a margin of 15 at both sides, which makes the 240
  // taken off in the gap. On a screen 375 wide the gap is 67.5, so the price starts at 172.5 and
  // the button at 262 + 67.5 = 329.5.
  priceLabel = myCardsLabel(ui::Rect(std::floor(timeLabel->frame().maxX()) + gap, 10, 90, 20), std::string());
  priceLabel->setTextColor(ui::Color::hex("646466"));
  button = ui::make<ui::Button>(ui::ButtonType::Custom,
                                ui::Rect(std::floor(priceLabel->frame().maxX()) + gap, 10, 30, 30));
  button->setImage(ui::Image::named("danxuanN.png"), ui::ControlState::Normal);
  button->setImage(ui::Image::named("danxuanH.png"), ui::ControlState::Selected);
  button->addTarget(this, [this](ui::Control& c) { employCard(static_cast<ui::Button&>(c)); },
                    ui::ControlEvent::TouchUpInside);
  line = ui::make<ui::View>(ui::Rect(15, 44, W - 30, 1));
  line->setBackgroundColor(ui::Color::hex("ebebf0"));
  for (const auto& v : std::initializer_list<std::shared_ptr<ui::View>>{timeLabel, priceLabel, button, line})
    contentView().addSubview(v);
}

void MyGiftCardCell::setModel(const MyGiftCardListModel& card) {
  timeLabel->setText(CommonModel::timeConverSion(
      card.addTime.empty() ? std::nullopt : std::optional<fnd::Value>(card.addTime), 1));
  priceLabel->setText(giftCardYuanText(card.balance));
}

void MyGiftCardCell::employCard(ui::Button& sender) {
  // The cell holds its delegate weakly, so a tap that comes after the page is gone changes no
  // mark.
  if (auto d = delegate.lock()) d->employButAction(sender);
  fnd::log("使用礼品卡单选按钮被选中");
}

// ---- MyGiftCardController ----

void MyGiftCardController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  view()->setBackgroundColor(ui::Color::whiteColor());
  setNavigationBarTitle("礼品卡");
  // The marks are rebuilt to the length of the card list before one is set. With three cards and
  // seleNum "1" they become "0", "1", "0"; with "3" the index is out of range and no card is
  // marked. An absent seleNum would come back as index 0, hence the separate test of seleNum
  // below.
  const auto marked = cardIndex(seleNum, mutableArr.size());
  isSeleArr.assign(mutableArr.size(), kCardUnmarked);
  if (seleNum && marked) isSeleArr[*marked] = kCardMarked;

  NewCard = Tools::customNavButton(navigationItem(), "right", "使用新卡", std::string("1"), ui::Color::hex("6e6e6e"),
                                   ui::Color::clearColor());
  if (NewCard) NewCard->addTarget(this, [this](ui::Control&) { newCardAction(); }, ui::ControlEvent::TouchUpInside);

  const double W = myCardsScreenWidth();
  const double H = ui::Screen::main().bounds().height();
  // The table's height and the submit button's top are the same expression, so the list ends
  // exactly where the button begins: at 543 on a screen 667 high. Change the two together.
  tableView = ui::make<ui::TableView>(ui::Rect(0, 0, W, H - 64 - 60), ui::TableViewStyle::Plain);
  tableView->separatorStyle = ui::TableViewCellSeparatorStyle::None;
  tableView->setTableFooterView(ui::make<ui::View>());
  tableView->setDelegate(self<MyGiftCardController>());
  tableView->setDataSource(self<MyGiftCardController>());
  view()->addSubview(tableView);

  submitButton = ui::make<ui::Button>(ui::ButtonType::Custom, ui::Rect(15, H - 64 - 60, W - 30, 40));
  submitButton->setTitle("确定", ui::ControlState::Normal);
  submitButton->setTitleColor(ui::Color::whiteColor(), ui::ControlState::Normal);
  submitButton->setBackgroundColor(ui::Color::rgb255(32, 150, 243));
  Tools::setView(*submitButton, 4, 0, ui::Color::clearColor());
  submitButton->addTarget(this, [this](ui::Control&) { SubmitEmploy(); }, ui::ControlEvent::TouchUpInside);
  view()->addSubview(submitButton);

  // The stand-in posts will-show and will-hide; both carry the keyboard's end frame.
  for (const char* name : {ui::KeyboardWillShowNotification, ui::KeyboardWillHideNotification})
    observe(name, fnd::weakly(self<MyGiftCardController>(),
                              [](auto page, const fnd::Notification& note) { page->passwordKeyboardWillChange(note); }));
}

// Makes the footer on the first call and hands out the same view afterwards. The table asks for
// its footer again on a reload, and every change of mark reloads it, so a new footer each time
// would lose the password already typed.
PayPasswordFooter& MyGiftCardController::footer() {
  if (!footerView) {
    const auto views = ui::Nib::loadNibNamed(kPayPasswordFooterXib);
    // The last view of the nib is taken if it has the right type; otherwise a footer is built in
    // code, so the reference returned below is always valid.
    if (!views.empty()) footerView = std::dynamic_pointer_cast<PayPasswordFooter>(views.back());
    if (!footerView) footerView = ui::make<PayPasswordFooter>(ui::Rect(0, 0, myCardsScreenWidth(), 50));
    footerView->setFrame(ui::Rect(0, 0, myCardsScreenWidth(), 50));
    footerView->textField->setDelegate(self<MyGiftCardController>());
    footerView->passwordButton->addTarget(this, [this](ui::Control&) { forgetPasswordAction(); },
                                          ui::ControlEvent::TouchUpInside);
  }
  return *footerView;
}

int MyGiftCardController::numberOfRowsInSection(ui::TableView&, int) { return static_cast<int>(mutableArr.size()); }

std::shared_ptr<ui::TableViewCell> MyGiftCardController::cellForRowAtIndexPath(ui::TableView& table,
                                                                               ui::IndexPath path) {
  auto cell = std::dynamic_pointer_cast<MyGiftCardCell>(table.dequeueReusableCellWithIdentifier(MyGiftCardCell::kIdentifier));
  if (!cell) cell = ui::make<MyGiftCardCell>(MyGiftCardCell::kIdentifier);
  const auto row = static_cast<std::size_t>(path.row);
  // A dequeued cell may have served another row, so its tag, selection and separator are all set
  // again here. The selection is read from the marks, never from the button's earlier state.
  cell->delegate = self<MyGiftCardController>();
  cell->button->setTag(kCardButtonTag + path.row);
  cell->button->setSelected(row < isSeleArr.size() && fnd::intValue(fnd::Value(isSeleArr[row])) == 1);
  if (row < mutableArr.size() && mutableArr[row]) cell->setModel(*mutableArr[row]);
  // The last row has no separator: with three cards that is row 2, as 2 + 1 equals the count.
  cell->line->setHidden(row + 1 == mutableArr.size());
  return cell;
}

std::shared_ptr<ui::View> MyGiftCardController::viewForHeaderInSection(ui::TableView&, int) {
  const double W = myCardsScreenWidth();
  auto header = ui::make<ui::View>(ui::Rect(0, 0, W, 95));
  header->setBackgroundColor(ui::Color::whiteColor());
  header->addSubview(myCardsLabel(ui::Rect(15, 0, W, 50), "我的礼品卡"));
  header->addSubview(myCardsLabel(ui::Rect(15, 50, 90, 45), "到期时间"));
  header->addSubview(myCardsLabel(ui::Rect(105 + myCardsColumnGap(), 50, 90, 45), "可用余额"));
  return header;
}

std::shared_ptr<ui::View> MyGiftCardController::viewForFooterInSection(ui::TableView&, int) {
  footer();
  return footerView;
}

bool MyGiftCardController::textFieldShouldReturn(ui::TextField& field) {
  field.resignFirstResponder();
  return true;
}

// Works as a radio button that can also be switched off. With marks "0", "1", "0" a tap on row 0
// clears them all and gives "1", "0", "0"; a second tap on row 0 leaves none marked. Clearing
// before setting is what keeps at most one card marked, which SubmitEmploy relies on. A tag
// outside the list is ignored.
void MyGiftCardController::employButAction(ui::Button& sender) {
  const long k = static_cast<long>(sender.tag()) - kCardButtonTag;
  if (k < 0 || static_cast<std::size_t>(k) >= isSeleArr.size()) return;
  const auto at = static_cast<std::size_t>(k);
  if (fnd::intValue(fnd::Value(isSeleArr[at])) == 1) {
    isSeleArr[at] = kCardUnmarked;
  } else {
    isSeleArr.assign(isSeleArr.size(), kCardUnmarked);
    isSeleArr[at] = kCardMarked;
  }
  tableView->reloadData();
}

void MyGiftCardController::SubmitEmploy() {
  // One check at a time: each wrong pay password counts toward the account's lock.
  if (isWaiting()) return;
  std::shared_ptr<MyGiftCardListModel> card;
  // Both lengths bound the loop, since the marks and the cards are separate public lists. If two
  // marks were ever set, the later card would win. A marked entry that holds no card ends in the
  // same message as no mark at all.
  for (std::size_t i = 0; i < isSeleArr.size() && i < mutableArr.size(); ++i)
    if (fnd::intValue(fnd::Value(isSeleArr[i])) == 1) {
      card = mutableArr[i];
      seleNum = std::to_string(i);
    }
  if (!card) return Tools::alertWithMessage("请选择礼品卡");
  const std::string payPwd = footerText();
  if (payPwd.empty()) return Tools::alertWithMessage("请填写支付密码");
  startWaiting();
  const fnd::Value parameters = {{"bindFlag", 0}, {"cardPassword", card->cardPassword}, {"payPwd", payPwd}};
  // The last argument of the call below ends the waiting state, which would otherwise block each
  // further tap on the button. It goes through fnd::weakly so that the pending request does not
  // own the page.
  auto page = self<MyGiftCardController>();
  sendCardForOrder(page, orderPage, parameters, seleNum, fnd::weakly(page, [](auto page) { page->endWaiting(); }));
}

void MyGiftCardController::backAction(ui::Control*) {
  // Popping can drop the navigation stack's hold on this page while the method is still running;
  // this reference keeps it alive to the end.
  auto keepAlive = self<MyGiftCardController>();
  auto order = orderPageBelow(*this, orderPage);
  // With seleNum "1" and marks "0", "0", "0" or "1", "0", "0", the card in use has lost its mark,
  // and the order page is sent empty values. With "0", "1", "0" nothing has changed, so the page
  // goes straight back to the order without a word. If no order page is found, either case falls
  // through to a plain pop.
  const auto k = cardIndex(seleNum, isSeleArr.size());
  // The card used last time is no longer marked (or the list no longer holds it): the order
  // page forgets it.
  if (!k || isSeleArr[*k] == kCardUnmarked) {
    if (order) return employCardAndReturn(*this, order, {"", "", "", std::nullopt});
  } else if (order) {
    navigationController()->popToViewController(order.get(), true);
    return;
  }
  if (auto* navigation = navigationController()) navigation->popViewControllerAnimated(true);
}

void MyGiftCardController::newCardAction() {
  // The order page is passed along, so that the new-card page has the same order to report to.
  auto page = Router::make(NewGiftCardRoute{orderPage});
  if (page && navigationController()) navigationController()->pushViewController(page, false);
}

void MyGiftCardController::forgetPasswordAction() {
  auto page = ui::Storyboard::instantiate(kGiftCardAndHStoryboard, kForgetPasswordScene);
  if (page && navigationController()) navigationController()->pushViewController(page, false);
}

void MyGiftCardController::passwordKeyboardWillChange(const fnd::Notification& note) {
  // Keyboard news is ignored while the page is not in a window, and before the table has asked for
  // the footer there is nothing to keep in view.
  if (!isViewLoaded() || !view()->window() || !footerView) return;
  const double duration = note.userInfo.get<double>(ui::KeyboardAnimationDurationUserInfoKey).value_or(0.25);
  const auto end = note.userInfo.get<ui::Rect>(ui::KeyboardFrameEndUserInfoKey);
  if (!end) return;
  const double H = ui::Screen::main().bounds().height();
  const ui::Rect inPage = tableView->convertRectTo(footerView->frame(), view().get());
  // The footer scrolls with the table, so its place is first converted to the page's coordinates.
  // The remainder keeps a footer far down a long list within one screen height: 900 on a screen
  // 667 high counts as 233. For a keyboard top at 409, a footer at 500 lifts the list and one at
  // 300 does not; a hidden keyboard, whose top lies at the screen's bottom edge, always gives 0.
  const double footerTop = std::fmod(inPage.minY(), H);
  transformY = end->minY() < footerTop ? kFooterLift : 0;
  const double shift = transformY;
  // The shift is set as a whole and not added to the last one, so repeated notifications do not
  // push the list further. The block holds the table and a copy of the number, not the page.
  ui::Animation::animate(duration, [table = tableView, shift] {
    table->setTransform(ui::AffineTransform::translation(0, shift));
  });
}

// ---- Registration ----

void registerGiftCardCheckoutScreens() {
  ui::Nib::registerNib(kPayPasswordFooterXib, [] {
    return std::vector<std::shared_ptr<ui::View>>{ui::make<PayPasswordFooter>(ui::Rect(0, 0, 375, 50))};
  });
  // The three inputs are filled in before the page is returned, ahead of its view loading: the
  // marks are sized from the cards and the first mark comes from seleNum.
  Router::implement<PayGiftCardsRoute>([](const PayGiftCardsRoute& route) -> std::shared_ptr<ui::ViewController> {
    auto page = ui::make<MyGiftCardController>();
    page->setMutableArr(route.cards);
    page->setSeleNum(route.seleNum);
    page->orderPage = route.orderPage;
    return page;
  });
}

}  // namespace mall

/*
 * Lets the buyer split an order into monthly terms and pay it through the payment app. The terms
 * loaded from the store sit in payArray as shared records; a tap on a row's button changes their
 * marks and copies the number of terms into stagNum, and a table reload redraws the cells from
 * those records. The pay button works from stagNum, so a choice has to be made after the page
 * loads. The scene and the explanation are built in code and found by name, which makes
 * registration a precondition for opening the page.
 */
#include "pay/HBStagingController.h"

#include "pay/PaySuccessViewController.h"
#include "ordermodel/ShoppingOrderModel.h"
#include "pay/XMPayManager.h"
#include "foundation/lifetime.h"
#include "foundation/numbers.h"
#include "foundation/text.h"
#include "kit/Tools.h"
#include "services/progress_hud.h"
#include "ui/animation.h"
#include "ui/application.h"
#include "ui/navigation.h"
#include "ui/scene.h"

namespace mall {

namespace {

// Offset between a row and its button's tag: row 2 carries tag 102, and selecterType subtracts the
// same 100. Both places must use this constant.
constexpr int kChoiceButtonTag = 100;
const ui::Color kStagingBlue = ui::Color::rgb255(32, 150, 243);

std::shared_ptr<ui::Label> stagingLabel(const ui::Rect& frame, double size, const ui::Color& colour,
                                        ui::TextAlignment alignment = ui::TextAlignment::Left) {
  return Tools::labelWithFrame(frame, std::string(), colour, alignment, ui::Font::systemFont(size));
}

// The explanation shown above the choices.
std::vector<std::shared_ptr<ui::View>> makeHBStagingHeaderViews() {
  const double W = ui::Screen::main().bounds().width();
  auto view = ui::make<ui::View>(ui::Rect(0, 0, W, 65));
  view->setBackgroundColor(ui::Color::whiteColor());
  auto text = Tools::labelWithFrame(ui::Rect(15, 5, W - 30, 55),
                                    std::string("花呗分期：先收货，后按月还款；每期还款含本金和手续费，免息期数不收手续费。"),
                                    ui::Color::hex("6e6e6e"), ui::TextAlignment::Left, ui::Font::systemFont(12));
  // Zero lifts the line limit, so the sentence wraps within the 55 points of the label. The view's
  // height of 65 has to agree with the open height in heightForHeaderInSection.
  text->setNumberOfLines(0);
  view->addSubview(text);
  return {view};
}

// Creates the outlets but does not attach them; viewDidLoad does that and uses them without null
// checks, so the page has to come from this builder.
std::shared_ptr<HBStagingController> makeHBStagingScene() {
  auto page = ui::make<HBStagingController>();
  const double W = ui::Screen::main().bounds().width();
  // The table and the pay button are both placed from H. On a screen 667 points high H is 603: the
  // table runs from 70 to 543 and the button from 551 to 595, leaving 8 points below it.
  const double H = ui::Screen::main().bounds().height() - 64;
  page->orderAmount = stagingLabel(ui::Rect(15, 10, W - 30, 30), 20, ui::Color::hex("EB2E66"));
  page->freePrompt = stagingLabel(ui::Rect(15, 40, W - 150, 20), 13, ui::Color::hex("8E8E93"));
  page->hbButton = ui::make<ui::Button>(ui::ButtonType::Custom, ui::Rect(W - 135, 40, 120, 20));
  page->hbButton->setTitle("什么是花呗分期?", ui::ControlState::Normal);
  page->hbButton->setTitleColor(kStagingBlue, ui::ControlState::Normal);
  page->tableView = ui::make<ui::TableView>(ui::Rect(0, 70, W, H - 70 - 60), ui::TableViewStyle::Grouped);
  page->payButton = ui::make<ui::Button>(ui::ButtonType::Custom, ui::Rect(15, H - 52, W - 30, 44));
  page->payButton->setTitle("确认支付", ui::ControlState::Normal);
  page->payButton->setTitleColor(ui::Color::whiteColor(), ui::ControlState::Normal);
  page->payButton->setBackgroundColor(ui::Color::hex("EB2E66"));
  return page;
}

}  // namespace

// ---- HBStagingCell ----

HBStagingCell::HBStagingCell(std::string reuseIdentifier)
    : ui::TableViewCell(ui::TableViewCellStyle::Default, std::move(reuseIdentifier)) {
  const double W = ui::Screen::main().bounds().width();
  const ui::Color dark = ui::Color::hex("2E3033"), grey = ui::Color::hex("8E8E93");
  button = ui::make<ui::Button>(ui::ButtonType::Custom, ui::Rect(10, 17, 30, 30));
  button->setImage(ui::Image::named("danxuanN.png"), ui::ControlState::Normal);
  // The selected state alone swaps the picture, so setDataModel moves the mark by calling
  // setSelected.
  button->setImage(ui::Image::named("danxuanH.png"), ui::ControlState::Selected);
  StagingNum = stagingLabel(ui::Rect(45, 10, 30, 20), 15, dark);
  auto terms = Tools::labelWithFrame(ui::Rect(75, 10, 20, 20), std::string("期"), dark, ui::TextAlignment::Left,
                                     ui::Font::systemFont(15));
  FreeLabel = Tools::labelWithFrame(ui::Rect(95, 11, 34, 18), std::string("免息"), ui::Color::whiteColor(),
                                    ui::TextAlignment::Center, ui::Font::systemFont(11));
  FreeLabel->setBackgroundColor(ui::Color::hex("EB2E66"));
  // Captures the local colour by reference, which is fine because the lambda is used up within
  // this constructor.
  const auto caption = [&](const ui::Rect& frame, const char* text) {
    return Tools::labelWithFrame(frame, std::string(text), grey, ui::TextAlignment::Left, ui::Font::systemFont(12));
  };
  amount = stagingLabel(ui::Rect(W - 135, 10, 120, 20), 15, dark, ui::TextAlignment::Right);
  everyTermRepayment = stagingLabel(ui::Rect(95, 35, 70, 20), 12, grey);
  everyFee = stagingLabel(ui::Rect(W / 2 + 72, 35, 70, 20), 12, grey);
  // Read in this order: the mark, the terms and the badge, the total, then the amounts per term.
  for (const auto& v : std::initializer_list<std::shared_ptr<ui::View>>{
           button, StagingNum, terms, FreeLabel, caption(ui::Rect(W - 160, 10, 25, 20), "共计"), amount,
           caption(ui::Rect(45, 35, 50, 20), "每期本金"), everyTermRepayment,
           caption(ui::Rect(W / 2 + 10, 35, 62, 20), "每期手续费"), everyFee})
    contentView().addSubview(v);
}

// Writes each of the six outlets on every call, because a reused cell still shows the term of its
// former row.
void HBStagingCell::setDataModel(const HbStagingNumberData& term) {
  button->setSelected(term.selecter);
  StagingNum->setText(std::to_string(term.number));
  // The badge shows for exactly 1; any other value hides it.
  FreeLabel->setHidden(term.isFree != 1);
  everyTermRepayment->setText(fnd::stringWithFormat("%.2f", term.eachPrin));
  everyFee->setText(fnd::stringWithFormat("%.2f", term.eachFee));
  amount->setText(fnd::stringWithFormat("%.2f", term.prinAndFee));
}

// ---- HBStagingController ----

std::string HBStagingController::amountDueText(const std::string& price) {
  // Text that Money cannot parse is still shown, as received and followed by ".00", rather than
  // leaving the amount out.
  if (auto money = fnd::Money::parse(price)) return "￥" + money->twoDecimals();
  return fnd::stringWithFormat("￥%@.00", price);
}

void HBStagingController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  setNavigationBarTitle("花呗分期");
  view()->setBackgroundColor(ui::Color::rgb255(244, 244, 244));
  for (const auto& v : std::initializer_list<std::shared_ptr<ui::View>>{orderAmount, freePrompt, hbButton, tableView,
                                                                      payButton})
    view()->addSubview(v);
  // The handlers capture a plain pointer: a shared one would make the page and its own buttons
  // keep each other alive.
  hbButton->addTarget(this, [this](ui::Control&) { whatHuaBei(); }, ui::ControlEvent::TouchUpInside);
  payButton->addTarget(this, [this](ui::Control&) { hbPayAction(); }, ui::ControlEvent::TouchUpInside);
  tableView->setDelegate(self<HBStagingController>());
  tableView->setDataSource(self<HBStagingController>());

  // Zero stands for "nothing chosen" and makes hbPayAction ask for a choice first.
  stagNum = 0;
  loadStagingNumbers();
  if (!Price.empty()) orderAmount->setText(amountDueText(Price));
  Tools::setView(*payButton, 5, 0, ui::Color::clearColor());
  tableView->setBackgroundColor(ui::Color::rgb255(244, 244, 244));
  tableView->setTableFooterView(ui::make<ui::View>());  // no separator lines below the last row
}

void HBStagingController::setHbStagingModel(const HbStagingData& model) {
  // A freeInfo of "3期" gives "3期免息".
  freePrompt->setText(fnd::stringWithFormat("%@免息", model.freeInfo));
}

void HBStagingController::loadStagingNumbers() {
  sdk::ProgressHUD::showHUDAddedTo(*view(), true);
  keep(fnd::cancelling(ShoppingOrderModel::getHBStagingNumber(
      orderSn, fnd::weakly(self<HBStagingController>(), [](auto page, bool ok, std::shared_ptr<HbStagingData> terms) {
        // A failed reply leaves the note, the choices and the table as they were.
        if (ok && terms) {
          page->setHbStagingModel(*terms);
          // The list is refilled by appending, so without this a second load would show the
          // choices twice.
          page->payArray.clear();
          // Null entries are dropped here because cellForRowAtIndexPath and selecterType
          // dereference the records unchecked.
          for (const auto& term : terms->payList)
            if (term) page->payArray.push_back(term);
          page->tableView->reloadData();
        }
        // Stands outside the success branch so that the progress overlay goes away after a failure
        // too.
        sdk::ProgressHUD::hideAllHUDsForView(*page->view(), true);
      }))));
}

std::shared_ptr<ui::TableViewCell> HBStagingController::cellForRowAtIndexPath(ui::TableView& table,
                                                                              ui::IndexPath path) {
  auto cell = std::dynamic_pointer_cast<HBStagingCell>(table.dequeueReusableCellWithIdentifier(HBStagingCell::kIdentifier));
  if (!cell) {
    cell = ui::make<HBStagingCell>(HBStagingCell::kIdentifier);
    // Attached once, when the cell is created. Attaching it on every call would add another
    // handler each time the cell is reused.
    cell->button->addTarget(this, [this](ui::Control& c) { selecterType(static_cast<ui::Button&>(c)); },
                            ui::ControlEvent::TouchUpInside);
  }
  // Renewed on every call, since a reused cell carries the tag of the row it served before.
  cell->button->setTag(kChoiceButtonTag + path.row);
  const auto row = static_cast<std::size_t>(path.row);
  if (row < payArray.size()) cell->setDataModel(*payArray[row]);
  return cell;
}

std::shared_ptr<ui::View> HBStagingController::viewForHeaderInSection(ui::TableView&, int) {
  if (hedsdf) {
    // The last view of the nib is the header. If the nib yields none, the plain spacer below is
    // used instead.
    const auto views = ui::Nib::loadNibNamed(kHBStagingHeaderNib);
    if (!views.empty()) return views.back();
  }
  auto spacer = ui::make<ui::View>(ui::Rect(0, 0, ui::Screen::main().bounds().width(), 10));
  spacer->setBackgroundColor(ui::Color::groupTableViewBackgroundColor());
  return spacer;
}

void HBStagingController::selecterType(ui::Button& sender) {
  const long index = sender.tag() - kChoiceButtonTag;
  // A tag under 100 gives a negative index, and a tag from before a shorter reload may point past
  // the end; both are ignored.
  if (index < 0 || static_cast<std::size_t>(index) >= payArray.size()) return;
  // Runs over all records, so marking one choice clears the previous mark in the same pass.
  for (std::size_t i = 0; i < payArray.size(); ++i) payArray[i]->selecter = static_cast<long>(i) == index;
  stagNum = payArray[static_cast<std::size_t>(index)]->number;
  tableView->reloadData();
}

void HBStagingController::whatHuaBei() {
  // The flag decides both the header's height and its view; the reload afterwards makes the table
  // ask for both again.
  ui::Animation::animate(0.5, [this] { hedsdf = !hedsdf; });
  tableView->reloadData();
}

void HBStagingController::hbPayAction() {
  // Returns before paying_ is set, so the buyer can choose and tap again at once.
  if (stagNum == 0) {
    auto hud = sdk::ProgressHUD::showHUDAddedTo(*view(), true);
    hud->setMode(sdk::ProgressHUDMode::Text);
    hud->setLabelText("请选择分期数");
    hud->hide(true, 1.5);
    return;
  }
  // One payment at a time: a second tap would open the payment app twice for one order.
  if (paying_) return;
  paying_ = true;
  // Copied now, so that the request and the payment manager get the same number even if another
  // row is marked while the store answers.
  const std::string terms = std::to_string(stagNum);
  // Instalments are always paid through the "hb" interface, whatever method the pay page handed in.
  keep(fnd::cancelling(ShoppingOrderModel::getPaymentInfo(
      orderSn, "hb", terms,
      fnd::weakly(self<HBStagingController>(), [terms](auto page, bool success, std::shared_ptr<PaymentInfoData> info) {
        // Cleared before the outcome is looked at; otherwise the early return on failure would
        // leave the pay button dead.
        page->paying_ = false;
        if (!success || !info) return ShoppingOrderModel::tellUnanswered(info);
        auto& manager = XMPayManager::sharedInstance();
        // The manager is shared with the order payment page, which writes "0" here. Each page sets
        // its own value before aliPayOrder, so none is left over from an earlier payment.
        manager.stagingNum = terms;
        // The manager's callback holds the page weakly: it does not prolong the page's life, and a
        // result that arrives after the page is gone opens nothing.
        std::weak_ptr<HBStagingController> weak = page;
        manager.aliPayOrder(info, [weak](bool paid) {
          if (auto shown = weak.lock(); shown && paid) pushPaySuccessPage(*shown);
        });
      }))));
}

// Uses the same name constants as goToPay and viewForHeaderInSection, which look up the scene and
// the explanation.
void registerHBStagingScreens() {
  ui::Nib::registerNib(kHBStagingHeaderNib, [] { return makeHBStagingHeaderViews(); });
  ui::Storyboard::registerController(kAboutVCStoryboard, kHBStagingScene, [] { return makeHBStagingScene(); });
}

}  // namespace mall

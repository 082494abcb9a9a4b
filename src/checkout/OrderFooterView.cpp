/*
 * Shows the order page's bottom bar, with an amount and the submit button, and the picker for a
 * delivery day and slot. The bar has two title and amount pairs in the same place; updateCash()
 * and updatepayMentMoney() each show one, hide the other and lay out again, because positions
 * depend on the width of the text. The picker has to be made through initWithFrame(), which fills
 * its lists and connects its buttons. It reports through a single block and does not remove itself
 * from the screen.
 */
#include "checkout/OrderFooterView.h"

#include <algorithm>

#include "cart/OrderAmountText.h"
#include "kit/ColorExtensions.h"
#include "kit/Tools.h"
#include "ui/application.h"
#include "ui/font.h"

namespace mall {

namespace {
// Used for the button's frame and for the labels' right edge, so both move together.
constexpr double kSubmitWidth = 112;
constexpr double kLabelHeight = 15;

ui::Font footerFont() { return ui::Font::named("STHeitiSC-Light", 15); }

std::shared_ptr<ui::Label> footerLabel(const std::string& text, const std::string& hex) {
  auto label = ui::make<ui::Label>();
  label->setText(text);
  label->setTextColor(colorWithHex(hex));
  label->setFont(footerFont());
  return label;
}
}  // namespace

OrderFooterView::OrderFooterView(const ui::Rect& frame, CommitBlock block)
    : ui::View(frame), commitBlock(std::move(block)) {
  setBackgroundColor(ui::Color::whiteColor());
  // No amounts until the page's first total.
  realPayLabel = footerLabel("实付款", "ff5722");
  realPayMoney = footerLabel("", "FF5722");
  paymentMoneyLabel = footerLabel("支付定金", "ff5722");
  paymentMoney = footerLabel("", "FF5722");
  for (const auto& label : {realPayLabel, realPayMoney, paymentMoneyLabel, paymentMoney}) addSubview(label);
  submitButton = ui::make<ui::Button>(ui::ButtonType::Custom);
  submitButton->setTitle("提交订单", ui::ControlState::Normal);
  submitButton->setTitleColor(ui::Color::whiteColor(), ui::ControlState::Normal);
  submitButton->titleLabel().setFont(footerFont());
  submitButton->addTarget(
      this,
      [this](ui::Control&) {
        // The block is looked up at the tap, and an empty one makes the tap do nothing.
        if (commitBlock) commitBlock();
      },
      ui::ControlEvent::TouchUpInside);
  addSubview(submitButton);
  // Nothing to submit until the order's information has loaded.
  setSubmitEnabled(false);
  // Called directly so that the subviews have frames at once; inside a constructor the call
  // resolves to this class's own version.
  layoutSubviews();
}

// Switches touches off rather than changing the control's state, so the white title for Normal
// serves both looks. It needs submitButton to exist already.
void OrderFooterView::setSubmitEnabled(bool enabled) {
  submitButton->setBackgroundColor(enabled ? colorWithHex("fc5830") : ui::Color::lightGrayColor());
  submitButton->setUserInteractionEnabled(enabled);
}

void OrderFooterView::layoutSubviews() {
  const ui::Rect b = bounds();
  submitButton->setFrame(ui::Rect(b.width() - kSubmitWidth, 0, kSubmitWidth, b.height()));
  const double centreY = b.height() / 2 - kLabelHeight / 2;
  // Works from right to left. In a bar 375 wide, an amount 60 wide starts at 375 − 112 − 10 − 60 =
  // 193, and a title 45 wide starts at 148, touching it. The hidden pair is placed too.
  auto place = [&](ui::Label& title, ui::Label& amount) {
    const double amountWidth = amount.sizeThatFits(ui::Size(0, 0)).width;
    const double amountX = b.width() - kSubmitWidth - 10 - amountWidth;
    amount.setFrame(ui::Rect(amountX, centreY, amountWidth, kLabelHeight));
    const double titleWidth = title.sizeThatFits(ui::Size(0, 0)).width;
    title.setFrame(ui::Rect(amountX - titleWidth, centreY, titleWidth, kLabelHeight));
  };
  place(*realPayLabel, *realPayMoney);
  place(*paymentMoneyLabel, *paymentMoney);
}

void OrderFooterView::updateCash(const std::string& cash) {
  std::string plain = cash;
  // remove only moves the kept characters forward; erase then cuts off the tail. "1,234.5" becomes
  // "1234.5" before it is read as an amount.
  plain.erase(std::remove(plain.begin(), plain.end(), ','), plain.end());
  realPayMoney->setText("￥" + orderAmountOf(plain).twoDecimals());
  for (const auto& label : {realPayLabel, realPayMoney}) label->setHidden(false);
  for (const auto& label : {paymentMoneyLabel, paymentMoney}) label->setHidden(true);
  layoutSubviews();
}

// Unlike updateCash(), this passes the text on without taking out commas.
void OrderFooterView::updatepayMentMoney(const std::string& money) {
  paymentMoney->setText("¥ " + orderAmountOf(money).twoDecimals());
  for (const auto& label : {paymentMoneyLabel, paymentMoney}) label->setHidden(false);
  for (const auto& label : {realPayLabel, realPayMoney}) label->setHidden(true);
  layoutSubviews();
}

// A factory rather than a constructor, because the weak pointer and the picker's data source and
// delegate need a view that is already shared.
std::shared_ptr<TimeChoosePickerView> TimeChoosePickerView::initWithFrame(const ui::Rect& frame, const fnd::Value& days,
                                                                          SelectTimeBlock block) {
  auto view = ui::make<TimeChoosePickerView>(frame);
  const double w = ui::Screen::main().bounds().width();
  view->setBackgroundColor(ui::Color::whiteColor());
  view->selectTimeBlock = std::move(block);
  // The second column starts with the first day's slots. Without days both lists stay as they were
  // made.
  if (days.is_array() && !days.empty()) {
    view->timeArray = days;
    view->oneDayArray = days.front().is_object() ? days.front().value("timeInter", fnd::Value()) : fnd::Value();
  }
  auto bar = ui::make<ui::Label>(ui::Rect(0, 0, w, 40));
  bar->setBackgroundColor(colorWithHex("efeff4"));
  // The buttons sit inside this label, which has to accept touches for them to receive any.
  bar->setUserInteractionEnabled(true);
  view->addSubview(bar);
  const ui::Color buttonColour = ui::Color::rgba(1.0, 118 / 255.0, 50 / 255.0, 1);
  view->but_cansel = Tools::buttonWithFrame(ui::Rect(5, 3, 60, 34), "取消", buttonColour, std::nullopt, std::nullopt);
  view->but_finished =
      Tools::buttonWithFrame(ui::Rect(w - 60 - 10, 3, 60, 34), "完成", buttonColour, std::nullopt, std::nullopt);
  // The view holds the buttons and they hold these handlers; a strong pointer here would form a
  // cycle and keep the view alive.
  std::weak_ptr<TimeChoosePickerView> weak = view;
  for (const auto& button : {view->but_cansel, view->but_finished}) {
    button->titleLabel().setFont(ui::Font::systemFont(14));
    const bool finish = button == view->but_finished;
    button->addTarget(
        view.get(),
        [weak, finish](ui::Control&) {
          if (auto self = weak.lock()) finish ? self->finished() : self->cansel();
        },
        ui::ControlEvent::TouchUpInside);
    bar->addSubview(button);
  }
  // Starts right below the 40 high bar and is 162 high, so the view needs a height of 202 to hold
  // both.
  view->picker = ui::make<ui::PickerView>(ui::Rect(0, 40, frame.width(), 162));
  view->picker->showsSelectionIndicator = true;
  // Set after the lists are filled, so the picker's first questions already find rows.
  view->picker->setDataSource(view);
  view->picker->setDelegate(view);
  view->addSubview(view->picker);
  return view;
}

int TimeChoosePickerView::numberOfRowsInComponent(ui::PickerView&, int component) {
  const fnd::Value& list = component == 0 ? timeArray : oneDayArray;
  return list.is_array() ? static_cast<int>(list.size()) : 0;
}

// Column 0 holds objects with a "day" text, the other column plain values. A row outside the list,
// such as −1 for no selection, gives an empty text.
std::string TimeChoosePickerView::textAt(int row, int component) const {
  const fnd::Value& list = component == 0 ? timeArray : oneDayArray;
  if (!list.is_array() || row < 0 || static_cast<std::size_t>(row) >= list.size()) return {};
  const fnd::Value& entry = list[static_cast<std::size_t>(row)];
  return component == 0 ? fnd::textForm(entry, "day") : fnd::textForm(entry);
}

// The view offered for reuse is ignored; each row gets a new label half the screen wide, one half
// per column.
std::shared_ptr<ui::View> TimeChoosePickerView::viewForRow(ui::PickerView&, int row, int component,
                                                           std::shared_ptr<ui::View>) {
  const double w = ui::Screen::main().bounds().width();
  return Tools::labelWithFrame(ui::Rect(0, 0, w * 0.5, 30), textAt(row, component), ui::Color::blackColor(),
                               ui::TextAlignment::Center, ui::Font::systemFont(14));
}

// The slots must be replaced before the reload, which asks for their number again. Going back to
// row 0 avoids a leftover position: row 3 of four slots does not exist on a day with two.
void TimeChoosePickerView::didSelectRow(ui::PickerView& pickerView, int row, int component) {
  if (component != 0) return;
  const bool inRange = timeArray.is_array() && row >= 0 && static_cast<std::size_t>(row) < timeArray.size() &&
                       timeArray[static_cast<std::size_t>(row)].is_object();
  oneDayArray = inRange ? timeArray[static_cast<std::size_t>(row)].value("timeInter", fnd::Value()) : fnd::Value();
  pickerView.reloadComponent(1);
  pickerView.selectRow(0, 1, true);
}

// Reads the picker's current rows, so pressing the button without scrolling still gives a choice.
// The result has the "day,slot" form that OrderDraft::DeliveryTime splits at the comma.
void TimeChoosePickerView::finished() {
  const std::string day = textAt(picker->selectedRowInComponent(0), 0);
  const std::string slot = textAt(picker->selectedRowInComponent(1), 1);
  if (selectTimeBlock) selectTimeBlock(day + "," + slot);
}

// No value tells the block that the shopper backed out, as distinct from a chosen text.
void TimeChoosePickerView::cansel() {
  if (selectTimeBlock) selectTimeBlock(std::nullopt);
}

}  // namespace mall

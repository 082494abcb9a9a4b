/*
 * Fills the gift card details page: six titled data rows in section 0 and the card's history in
 * section 1. Loading the page asks for the card's record and then builds the table; the reply
 * stores the record in detailsModel and reloads, and the data source methods read their rows from
 * it. The history arrow flips isShowCell and reloads, which changes how section 1 is drawn but not
 * its size. Until a record arrives the six rows show titles with empty values and the history has
 * no rows.
 */
#include "giftcard/GiftCardDetailsController.h"

#include "foundation/lifetime.h"
#include "foundation/numbers.h"
#include "foundation/text.h"
#include "kit/Tools.h"
#include "ui/application.h"

namespace mall {

namespace {

std::shared_ptr<ui::Label> detailsRowLabel(const ui::Rect& frame, ui::TextAlignment alignment) {
  return Tools::labelWithFrame(frame, std::string(), ui::Color::hex("2e3033"), alignment, ui::Font::systemFont(14));
}

// An empty time becomes no value at all, so timeConverSion is never handed an empty string.
std::optional<fnd::Value> detailsTime(const std::string& seconds) {
  if (seconds.empty()) return std::nullopt;
  return fnd::Value(seconds);
}

}  // namespace

std::string giftCardYuanText(const std::string& amount) {
  // The parsed route gives "99.5" its two decimals. Text that does not parse as money is kept as
  // it stands, between the sign and ".00".
  if (auto money = fnd::Money::parse(amount)) return "￥" + money->twoDecimals();
  return fnd::stringWithFormat("￥%@.00", amount);
}

GiftCardDetailsCell1::GiftCardDetailsCell1(std::string reuseIdentifier)
    : ui::TableViewCell(ui::TableViewCellStyle::Default, std::move(reuseIdentifier)) {
  const double W = ui::Screen::main().bounds().width();
  TitleLabel = detailsRowLabel(ui::Rect(15, 12, 80, 21), ui::TextAlignment::Left);
  // Starts 5 after the title's right edge at 95 and ends 15 short of the screen edge: for W = 375
  // it is 260 wide, from 100 to 360.
  ContentLabel = detailsRowLabel(ui::Rect(100, 12, W - 115, 21), ui::TextAlignment::Left);
  contentView().addSubview(TitleLabel);
  contentView().addSubview(ContentLabel);
}

GiftCardDetailsCell2::GiftCardDetailsCell2(std::string reuseIdentifier)
    : ui::TableViewCell(ui::TableViewCellStyle::Default, std::move(reuseIdentifier)) {
  const double W = ui::Screen::main().bounds().width();
  timeLabel = detailsRowLabel(ui::Rect(15, 5, 90, 20), ui::TextAlignment::Left);
  // The outer labels are fixed at 90 and the middle one takes the rest, with gaps of 5: for W =
  // 375 the three run 15 to 105, 110 to 265 and 270 to 360.
  orderNumLab = detailsRowLabel(ui::Rect(110, 5, W - 220, 20), ui::TextAlignment::Center);
  amountLabel = detailsRowLabel(ui::Rect(W - 105, 5, 90, 20), ui::TextAlignment::Right);
  contentView().addSubview(timeLabel);
  contentView().addSubview(orderNumLab);
  contentView().addSubview(amountLabel);
}

void GiftCardDetailsCell2::setDiction(const fnd::Value& entry) {
  // A fresh record for each entry, and all three labels set from it, so a reused cell keeps no
  // text of the row it showed before.
  GiftCardHistoryOperation operation;
  operation.safeSetValuesForKeysWithDictionary(entry);
  timeLabel->setText(CommonModel::timeConverSion(detailsTime(operation.addTime), 1));
  orderNumLab->setText(fnd::stringWithFormat("%@", operation.orderSn));
  amountLabel->setText(giftCardYuanText(operation.amount));
}

void GiftCardDetailsController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  setNavigationBarTitle("礼品卡详情");
  titleArr = {"卡类别", "卡号", "面值", "余额", "有效期", "状态"};
  // Sent before the table exists, which is why the reply block tests tableView before reloading.
  requestDetailsData(giftCard ? giftCard->cardNumber : std::string());
  isShowCell = false;
  tableView = ui::make<ui::TableView>(ui::Screen::main().bounds(), ui::TableViewStyle::Plain);
  tableView->setTableFooterView(ui::make<ui::View>());
  tableView->setDelegate(self<GiftCardDetailsController>());
  tableView->setDataSource(self<GiftCardDetailsController>());
  view()->addSubview(tableView);
  // cellForRowAtIndexPath casts the dequeued cell to the type registered here and uses it without
  // a null check, so each identifier must keep building its own class.
  tableView->registerCell(GiftCardDetailsCell1::kIdentifier,
                          [](const std::string& id) { return ui::make<GiftCardDetailsCell1>(id); });
  tableView->registerCell(GiftCardDetailsCell2::kIdentifier,
                          [](const std::string& id) { return ui::make<GiftCardDetailsCell2>(id); });
}

// Nothing: the detail is not asked for again when the page reappears.
void GiftCardDetailsController::viewWillAppear(bool animated) { ui::ViewController::viewWillAppear(animated); }

// The block ignores its flag because GiftcardDetails calls it only for an accepted reply, with
// true. No failure block is passed, so after a refused or failed request detailsModel stays as it
// was.
void GiftCardDetailsController::requestDetailsData(const std::string& cardNumber) {
  keep(fnd::cancelling(GiftCardModel::GiftcardDetails(
      cardNumber, fnd::weakly(self<GiftCardDetailsController>(),
                              [](auto page, bool, std::shared_ptr<GiftCardDetailsModel> details) {
                                page->detailsModel = std::move(details);
                                if (page->tableView) page->tableView->reloadData();
                              }))));
}

void GiftCardDetailsController::showSecondSection(ui::Button*) {
  isShowCell = !isShowCell;
  // The reload rebuilds both things that depend on the flag: the hidden state of the history cells
  // and the selected state of the header's arrow.
  tableView->reloadData();
}

std::string GiftCardDetailsController::contentText(int row) const {
  if (!detailsModel) return {};
  const GiftCardDetailsModel& d = *detailsModel;
  switch (row) {
    case 0: {
      // Codes without a name here show an empty value: "2" gives "增值卡", "3" gives nothing. The
      // status row below works the same way.
      const auto type = fnd::intValue(std::string_view(d.giftCardType));
      return type == 1 ? "电子礼品卡" : type == 2 ? "增值卡" : "";
    }
    case 1:
      return fnd::stringWithFormat("%@", d.cardNumber);
    case 2:
      return giftCardYuanText(d.amount);
    case 3:
      return giftCardYuanText(d.balance);
    case 4:
      return timeConverSion(detailsTime(d.addTime), 1);
    case 5: {
      const auto status = fnd::intValue(std::string_view(d.status));
      return status == 0 ? "可用" : status == 1 ? "已过期" : status == 2 ? "已使用" : "";
    }
    default:
      return {};
  }
}

// Returns the history entries in reply order, as copies; without a record, or when its
// giftCardLogs is not an array, the result is empty.
std::vector<fnd::Value> GiftCardDetailsController::logs() const {
  std::vector<fnd::Value> out;
  if (detailsModel && detailsModel->giftCardLogs.is_array())
    for (const auto& entry : detailsModel->giftCardLogs) out.push_back(entry);
  return out;
}

int GiftCardDetailsController::numberOfRowsInSection(ui::TableView&, int section) {
  // Must agree with the six titles in titleArr and with cases 0 to 5 of contentText. The history
  // count below follows the same array test as logs() and does not depend on isShowCell.
  if (section == 0) return 6;
  return detailsModel && detailsModel->giftCardLogs.is_array() ? static_cast<int>(detailsModel->giftCardLogs.size())
                                                                : 0;
}

std::shared_ptr<ui::TableViewCell> GiftCardDetailsController::cellForRowAtIndexPath(ui::TableView& table,
                                                                                    ui::IndexPath path) {
  if (path.section == 0) {
    auto cell =
        std::dynamic_pointer_cast<GiftCardDetailsCell1>(table.dequeueReusableCellWithIdentifier(GiftCardDetailsCell1::kIdentifier, path));
    cell->selectionStyle = ui::TableViewCellSelectionStyle::None;
    const auto row = static_cast<std::size_t>(path.row);
    cell->TitleLabel->setText(row < titleArr.size() ? titleArr[row] : std::string());
    cell->ContentLabel->setText(contentText(static_cast<int>(path.row)));
    return cell;
  }
  auto cell =
      std::dynamic_pointer_cast<GiftCardDetailsCell2>(table.dequeueReusableCellWithIdentifier(GiftCardDetailsCell2::kIdentifier, path));
  cell->selectionStyle = ui::TableViewCellSelectionStyle::None;
  const auto entries = logs();
  const auto row = static_cast<std::size_t>(path.row);
  // A row beyond the entries is left unfilled instead of reading past the end of the vector.
  if (row < entries.size()) cell->setDiction(entries[row]);
  // A closed history keeps its rows' height, without their content.
  cell->contentView().setHidden(!isShowCell);
  return cell;
}

std::optional<double> GiftCardDetailsController::heightForRowAtIndexPath(ui::TableView&, ui::IndexPath path) {
  // History rows are 30 high whether open or closed, so four entries take 120 either way.
  return path.section == 0 ? 45 : 30;
}

std::optional<double> GiftCardDetailsController::heightForHeaderInSection(ui::TableView&, int section) {
  return section == 0 ? 10 : 45;
}

// Built anew on each call, so the arrow picks up the current isShowCell. Section 0 has no view,
// only its height of 10.
std::shared_ptr<ui::View> GiftCardDetailsController::viewForHeaderInSection(ui::TableView&, int section) {
  if (section == 0) return nullptr;
  const double W = ui::Screen::main().bounds().width();
  auto header = ui::make<ui::View>(ui::Rect(0, 0, W, 45));
  header->setBackgroundColor(ui::Color::whiteColor());
  // Two hairlines, at the top and near the bottom: the second covers 44 to 44.5, inside the
  // header's 45.
  for (double y : {0.0, 44.0}) {
    auto line = ui::make<ui::View>(ui::Rect(15, y, W - 15, 0.5));
    line->setBackgroundColor(ui::Color::rgb255(200, 199, 204));
    header->addSubview(line);
  }
  header->addSubview(Tools::labelWithFrame(ui::Rect(15, 12, 60, 21), std::string("历史操作"), ui::Color::blackColor(),
                                           ui::TextAlignment::Left, ui::Font::systemFont(15)));
  auto arrow = ui::make<ui::Button>(ui::ButtonType::Custom, ui::Rect(W - 45, 7, 40, 40));
  arrow->setImage(ui::Image::named("ic_arrow"), ui::ControlState::Normal);
  arrow->setImage(ui::Image::named("ic-xl"), ui::ControlState::Selected);
  arrow->setSelected(isShowCell);
  arrow->addTarget(
      this, [this](ui::Control& c) { showSecondSection(static_cast<ui::Button*>(&c)); },
      ui::ControlEvent::TouchUpInside);
  header->addSubview(arrow);
  return header;
}

}  // namespace mall

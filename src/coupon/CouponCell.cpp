#include "coupon/CouponCell.h"

#include "kit/ColorExtensions.h"
#include "ui/application.h"

namespace mall {

namespace {
std::shared_ptr<ui::Label> addCouponCardLabel(ui::View& card, const ui::Rect& frame, double size,
                                              const ui::Color& color) {
  auto label = ui::make<ui::Label>(frame);
  label->setFont(ui::Font::named("PingFangSC-Regular", size));
  label->setTextColor(color);
  card.addSubview(label);
  return label;
}
// The calendar date of a date-time text: its part before the first blank.
std::string couponCardDate(const std::string& time) { return time.substr(0, time.find(' ')); }
}  // namespace

CouponCell::CouponCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)) {
  const ui::Rect screen = ui::Screen::main().bounds();
  const double sx = screen.width() / 375, sy = screen.height() / 667;
  setFrame(ui::Rect(0, 0, screen.width(), 100 * sy));
  selectionStyle = ui::TableViewCellSelectionStyle::None;
  ContainerView = ui::make<ui::View>(ui::Rect(16 * sx, 0, screen.width() - 32 * sx, 100 * sy));
  ContainerView->layer().borderWidth = 0.5;
  ContainerView->layer().borderColor = ui::Color::lightGrayColor();
  contentView().addSubview(ContainerView);
  const ui::Color ink = colorWithHex("2E3033");
  CouponMoney = addCouponCardLabel(*ContainerView, ui::Rect(20 * sx, 39 * sy, 150 * sx, 40 * sy), 40 * sx,
                                   colorWithHex("EB2E66"));
  CouponMoney->setFont(ui::Font::named("PingFangSC-Medium", 40 * sx));
  subLabel = addCouponCardLabel(*ContainerView, ui::Rect(24 * sx, 79 * sy, 160 * sx, 14 * sy), 12 * sx, ink);
  couponName = addCouponCardLabel(*ContainerView, ui::Rect(192 * sx, 59 * sy, 140 * sx, 20 * sy), 20 * sx, ink);
  dateLabel = addCouponCardLabel(*ContainerView, ui::Rect(192 * sx, 79 * sy, 150 * sx, 14 * sy), 12 * sx, ink);
  causeLabel = addCouponCardLabel(*ContainerView, ui::Rect(24 * sx, 9 * sy, 200 * sx, 14 * sy), 12 * sx,
                                  colorWithHex("646466"));
  causeLabel->layer().borderWidth = 0.5;
  causeLabel->layer().borderColor = ui::Color::grayColor();
  chooseBtn = ui::make<ui::Button>(ui::ButtonType::Custom,
                                   ui::Rect(ContainerView->width() - 14 * sx - 24 * sx, 4 * sy, 24 * sx, 24 * sy));
  chooseBtn->setImage(ui::Image::named("chooseNormal"), ui::ControlState::Normal);
  chooseBtn->setImage(ui::Image::named("chooseSelected"), ui::ControlState::Selected);
  chooseBtn->addTarget(
      this,
      [this](ui::Control& sender) {
        if (auto* button = dynamic_cast<ui::Button*>(&sender)) BtnClick(*button);
      },
      ui::ControlEvent::TouchUpInside);
  ContainerView->addSubview(chooseBtn);
}

std::shared_ptr<CouponCell> CouponCell::cellWithTableView(ui::TableView& table) {
  auto cell = std::dynamic_pointer_cast<CouponCell>(table.dequeueReusableCellWithIdentifier(kIdentifier));
  return cell ? cell : ui::make<CouponCell>(ui::TableViewCellStyle::Default, kIdentifier);
}

void CouponCell::setModel(std::shared_ptr<CouponModel> model) {
  model_ = std::move(model);
  if (!model_) return;
  CouponMoney->setText("¥" + model_->couponValue);
  subLabel->setText(model_->minOrderAmount.empty() ? "" : "满" + model_->minOrderAmount + "元可用");
  couponName->setText(model_->category);
  dateLabel->setText(couponCardDate(model_->startTime) + "至" + couponCardDate(model_->endTime));
  const bool usable = model_->cellType == CouponCellCheckoutUsable;
  const bool unusable = model_->cellType == CouponCellCheckoutUnusable;
  chooseBtn->setHidden(!usable);
  chooseBtn->setSelected(usable && model_->isSelected);
  causeLabel->setHidden(!unusable);
  causeLabel->setText(unusable ? kUnusableCause : "");
}

void CouponCell::setCellTag(long tag) {
  cellTag_ = tag;
  chooseBtn->setTag(tag);
}

void CouponCell::BtnClick(ui::Button& button) {
  if (chooseCouponBlock_) chooseCouponBlock_(button);
}

}  // namespace mall

/*
 * Builds a coupon card once and restyles it each time a coupon is set. The constructor creates the
 * views and then places them; setModel writes the texts, picks frame, colour and arrow by the
 * coupon's state and scope, and then shows or hides the parts that state needs. The chosen style
 * passes through the name, colorName and imageName fields, which keep their values between
 * coupons. Taps on the choose button go to the block the list has set.
 */
#include "coupon/CouponCell.h"

#include "foundation/log.h"
#include "kit/ColorExtensions.h"
#include "ui/application.h"

namespace mall {

namespace {

// Screen-proportional lengths: horizontal ones and font sizes by width / 375, vertical ones by
// height / 667.
struct CouponCardScale {
  // On a 375 by 667 screen both factors are 1; on a 414 by 736 one they are about 1.104 and 1.103.
  double w, h;
  CouponCardScale() {
    const ui::Size screen = ui::Screen::main().bounds().size;
    w = screen.width / 375;
    h = screen.height / 667;
  }
};

// The label is added to its parent without a frame; configConstraint places it later.
std::shared_ptr<ui::Label> couponCardLabel(ui::View& parent, const char* font, double size) {
  auto label = ui::make<ui::Label>();
  label->setFont(ui::Font::named(font, size));
  label->setNumberOfLines(1);
  parent.addSubview(label);
  return label;
}

}  // namespace

CouponCell::CouponCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)) {
  const CouponCardScale s;
  // The frame has to be set before setupUI, because the dashed line copies the card's bounds when
  // it is made.
  setFrame(ui::Rect(0, 0, ui::Screen::main().bounds().width(), 100 * s.h));
  setBackgroundColor(ui::Color::clearColor());
  contentView().setBackgroundColor(ui::Color::clearColor());
  selectionStyle = ui::TableViewCellSelectionStyle::None;
  setupUI();
  // Placing comes after setupUI since it works on the views created there.
  configConstraint();
}

void CouponCell::setupUI() {
  const CouponCardScale s;
  ContainerView = ui::make<ui::View>();
  contentView().addSubview(ContainerView);
  // The frame picture and the background are added first so that the texts and buttons added later
  // lie above them.
  backGroundView = ui::make<ui::ImageView>();
  backGroundView->setImageNamed("Bitmap");
  ContainerView->addSubview(backGroundView);
  backGroundBoxView = ui::make<ui::ImageView>();
  ContainerView->addSubview(backGroundBoxView);
  // Needs ContainerView, whose layer takes the line.
  creatDashLine();
  lookLabel = couponCardLabel(*ContainerView, "PingFangSC-Regular", 12 * s.w);
  lookLabel->setText(kLookText);
  arrowImageView = ui::make<ui::ImageView>();
  ContainerView->addSubview(arrowImageView);
  chooseBtn = ui::make<ui::Button>(ui::ButtonType::Custom);
  chooseBtn->setImage(ui::Image::named("chooseNormal"), ui::ControlState::Normal);
  chooseBtn->setImage(ui::Image::named("chooseSelected"), ui::ControlState::Selected);
  // The action holds a plain pointer to the card, so the button must not be used after the card is
  // gone.
  chooseBtn->addTarget(
      this,
      [this](ui::Control& sender) {
        if (auto* button = dynamic_cast<ui::Button*>(&sender)) BtnClick(*button);
      },
      ui::ControlEvent::TouchUpInside);
  ContainerView->addSubview(chooseBtn);
  causeLabel = couponCardLabel(*ContainerView, "PingFangSC-Regular", 12 * s.w);
  CouponMoney = couponCardLabel(*ContainerView, "PingFangSC-Medium", 40 * s.w);
  // The currency sign is a child of the amount label, not of the container, so its frame is given
  // in that label's coordinates and it moves along with the amount.
  CouponMoneySign = couponCardLabel(*CouponMoney, "PingFangSC-Regular", 20 * s.w);
  CouponMoneySign->setText("¥");
  subLabel = couponCardLabel(*ContainerView, "PingFangSC-Regular", 12 * s.w);
  couponName = couponCardLabel(*ContainerView, "PingFangSC-Regular", 20 * s.w);
  dateLabel = couponCardLabel(*ContainerView, "PingFangSC-Regular", 12 * s.w);
}

// Places everything by the screen scale. Labels whose text depends on the coupon get width 0 here
// and their real width from fitWidth in setModel; left, top and height stay as set here.
void CouponCell::configConstraint() {
  const CouponCardScale s;
  const double cardW = ui::Screen::main().bounds().width() - 32 * s.w, cardH = 100 * s.h;
  ContainerView->setFrame(ui::Rect(16 * s.w, 0, cardW, cardH));
  // Leaves 82 free on the left and 74 on the right: on a 375-wide screen the card is 343 wide and
  // this picture 187.
  backGroundView->setFrame(ui::Rect(82 * s.w, 0, cardW - 82 * s.w - 74 * s.w, cardH));
  backGroundBoxView->setFrame(ui::Rect(0, 0, cardW, cardH));
  lookLabel->setFrame(ui::Rect(235 * s.w, 9 * s.h, 0, 14));
  // This text never changes, so it is fitted at once; the arrow below is placed from its right
  // edge and would sit wrongly if the width were still 0.
  fitWidth(*lookLabel);
  arrowImageView->setFrame(ui::Rect(lookLabel->frame().maxX() + 4 * s.w, lookLabel->frame().midY() - 6 * s.h, 7 * s.w,
                                    12 * s.h));
  // Measured from the right and bottom edges: at scale 1 the button starts at 343 - 14 - 24 = 305
  // across and 100 - 72 - 24 = 4 down.
  chooseBtn->setFrame(ui::Rect(cardW - 14 * s.w - 24 * s.w, cardH - 72 * s.h - 24 * s.h, 24 * s.w, 24 * s.h));
  causeLabel->setFrame(ui::Rect(24 * s.w, 9 * s.h, 0, 14 * s.h));
  CouponMoney->setFrame(ui::Rect(20 * s.w, 39 * s.h, 0, 40 * s.h));
  CouponMoneySign->setFrame(ui::Rect(0, 40 * s.h - 3 - 20 * s.h, 20 * s.w, 20 * s.h));
  subLabel->setFrame(ui::Rect(24 * s.w, 79 * s.h, 0, 14 * s.h));
  couponName->setFrame(ui::Rect(192 * s.w, 59 * s.h, 0, 20 * s.h));
  dateLabel->setFrame(ui::Rect(192 * s.w, 79 * s.h, 0, 14 * s.h));
}

void CouponCell::creatDashLine() {
  const CouponCardScale s;
  ui::ShapeLayer line;
  line.frame = bounds();
  line.path = {ui::Point(6.5 * s.w, 31 * s.h), ui::Point(336.5 * s.w, 31 * s.h)};
  line.lineWidth = 0.5;
  line.lineDashPattern = {2, 2};
  ContainerView->layer().addSublayer(std::move(line));
}

void CouponCell::styleDashLine(const std::string& hex, double opacity) {
  // The line is reached as the first sublayer, so no other layer may be put ahead of it in the
  // container.
  ContainerView->layer().sublayers.at(0).strokeColor = colorWithHex(hex, opacity);
}

void CouponCell::fitWidth(ui::Label& label) {
  // The huge width offered lets the text take its natural length on one line; only the width of
  // the answer is used.
  const ui::Size size = label.sizeThatFits(ui::Size(1e6, label.frame().height()));
  ui::Rect frame = label.frame();
  label.setFrame(ui::Rect(frame.x(), frame.y(), size.width, frame.height()));
}

std::shared_ptr<CouponCell> CouponCell::cellWithTableView(ui::TableView& table) {
  auto cell = std::dynamic_pointer_cast<CouponCell>(table.dequeueReusableCellWithIdentifier(kIdentifier));
  // The cast gives null both when no card is parked and when the parked cell is of another class;
  // either way a new card is made.
  return cell ? cell : ui::make<CouponCell>(ui::TableViewCellStyle::Default, kIdentifier);
}

// The index is the position in all the style tables, so their entries must keep the same order:
// orange, blue, green.
std::size_t CouponCell::scopeIndex(const std::string& category) {
  if (category == "全场通用") return 1;
  if (category == "限产品") return 2;
  return 0;  // "限品类" and anything else
}

// Without a colour table nothing changes, the frame name included; without an image table only
// imageName stays. For "限产品" with the normal tables the index is 2, which gives "绿色框", "56BD47"
// and "绿色箭头".
void CouponCell::couponJudgeWithModel(const CouponModel& model, const StyleTable& nameArray,
                                      const StyleTable* colorArray, const StyleTable* imageArray) {
  const std::size_t index = scopeIndex(model.category);
  if (!colorArray || index >= nameArray.size() || index >= colorArray->size()) return;
  name = nameArray[index];
  colorName = (*colorArray)[index];
  if (imageArray) imageName = (*imageArray)[index];
}

const CouponCell::StyleTable& CouponCell::names() {
  static const StyleTable table{"橙色框", "蓝色框", "绿色框"};
  return table;
}
const CouponCell::StyleTable& CouponCell::lightNames() {
  static const StyleTable table{"已使用橙色框", "已使用蓝色框", "已使用绿色框"};
  return table;
}
const CouponCell::StyleTable& CouponCell::imageNames() {
  static const StyleTable table{"橙色箭头", "蓝色箭头", "绿色箭头"};
  return table;
}
const CouponCell::StyleTable& CouponCell::lightImageNames() {
  static const StyleTable table{"已使用橙色箭头", "已使用蓝色箭头", "已使用绿色箭头"};
  return table;
}
const CouponCell::StyleTable& CouponCell::colorNames() {
  static const StyleTable table{"F49B33", "2196F3", "56BD47"};
  return table;
}

// "2018-05-01 10:00:00" becomes "2018.05.01". A text without a blank is taken whole, and an empty
// one stays empty. The part after the last blank is only logged.
std::string CouponCell::cutString(const std::string& text) {
  const std::string first = text.substr(0, text.find(' '));
  const std::size_t lastBlank = text.rfind(' ');
  fnd::log("截取的值为：" + first);
  fnd::log("截取的值为：" + (lastBlank == std::string::npos ? text : text.substr(lastBlank + 1)));
  std::string date = first;
  for (char& c : date)
    if (c == '-') c = '.';
  return date;
}

// Cards are reused, so each call writes the texts, visibility and opacity anew instead of relying
// on what the previous coupon left. A null model is stored, but the views keep what they showed.
void CouponCell::setModel(std::shared_ptr<CouponModel> model) {
  model_ = std::move(model);
  if (!model_) return;
  const CouponModel& coupon = *model_;
  // The leading blank makes room for the currency sign, which lies at the left edge of this label.
  CouponMoney->setText(" " + coupon.couponValue);
  // A missing threshold or period shows nothing rather than a half-filled text.
  subLabel->setText(coupon.minOrderAmount.empty() ? "" : "满" + coupon.minOrderAmount + "元可用");
  couponName->setText(coupon.category);
  dateLabel->setText(coupon.startTime.empty() && coupon.endTime.empty()
                         ? ""
                         : cutString(coupon.startTime) + "--" + cutString(coupon.endTime));
  // Fitting has to follow the texts, since the width is measured from them.
  for (auto* label : {CouponMoney.get(), subLabel.get(), couponName.get(), dateLabel.get()}) fitWidth(*label);

  // These start with the look of the member's tabs, full opacity and the see-goods link shown; the
  // branches below change only what differs.
  double faded = 1, signFaded = 1;
  bool showLook = true, showChoose = false, showCause = false;
  switch (coupon.cellType) {
    case CouponCellUnused:
      couponJudgeWithModel(coupon, names(), &colorNames(), &imageNames());
      styleDashLine(colorName, 0.4);
      break;
    case CouponCellExpired:
      name = kGreyFrame;
      colorName = kGreyColor;
      imageName = kGreyArrow;
      styleDashLine(colorName, 0.3);
      break;
    case CouponCellUsed:
      // Used coupons keep their scope's colour but take the lighter pictures and fade the texts.
      couponJudgeWithModel(coupon, lightNames(), &colorNames(), &lightImageNames());
      styleDashLine(colorName, 0.2);
      faded = 0.45;
      signFaded = 0.55;
      break;
    case CouponCellCheckoutUsable:
      // No arrow table is passed because the arrow is hidden in this state; imageName may still
      // hold the previous coupon's arrow.
      couponJudgeWithModel(coupon, names(), &colorNames(), nullptr);
      styleDashLine(colorName, 1);
      showLook = false;
      showChoose = true;
      chooseBtn->setSelected(coupon.isSelected);
      break;
    case CouponCellCheckoutUnusable:
    // A cell type not listed above is shown as the grey card with the reason, without a choose
    // button.
    default:
      name = kGreyFrame;
      colorName = kGreyColor;
      styleDashLine(colorName, 1);
      showLook = false;
      showCause = true;
      causeLabel->setText(kUnusableCause);
      causeLabel->setTextColor(colorWithHex("646466"));
      fitWidth(*causeLabel);
      break;
  }
  lookLabel->setTextColor(colorWithHex(colorName));
  arrowImageView->setImageNamed(imageName);
  lookLabel->setHidden(!showLook);
  arrowImageView->setHidden(!showLook);
  chooseBtn->setHidden(!showChoose);
  causeLabel->setHidden(!showCause);
  for (auto* label : {lookLabel.get(), CouponMoney.get(), subLabel.get(), couponName.get(), dateLabel.get()})
    label->setAlpha(faded);
  CouponMoneySign->setAlpha(signFaded);

  backGroundBoxView->setImageNamed(name);
  // The amount, its sign, threshold, scope and dates share the scope's colour, or grey; the reason
  // text keeps its own.
  const ui::Color ink = colorWithHex(colorName);
  for (auto* label : {CouponMoney.get(), CouponMoneySign.get(), subLabel.get(), couponName.get(), dateLabel.get()})
    label->setTextColor(ink);
}

void CouponCell::setCellTag(long tag) {
  cellTag_ = tag;
  // The block receives only the button, so the tag is how the list can tell which coupon was
  // chosen.
  chooseBtn->setTag(tag);
}

void CouponCell::BtnClick(ui::Button& button) {
  // Without a block the tap does nothing. The button's selected state is not changed here; it
  // follows the coupon's isSelected in setModel.
  if (chooseCouponBlock_) chooseCouponBlock_(button);
}

}  // namespace mall

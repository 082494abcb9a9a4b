/*
 * Builds and fills the order page's address row and goods row. The address row switches between an
 * address and a hint, and a fill only requests layout: the frames are computed later in
 * layoutSubviews, from the new texts. The goods row has fixed frames from its constructor, and
 * each fill moves the stock text and resizes the subtotal to suit their contents. Both take reused
 * cells into account by writing each text they show again.
 */
#include "checkout/ShoppingOrderCells.h"

#include <algorithm>
#include <cmath>

#include "cart/OrderAmountText.h"
#include "checkout/OrderRowParts.h"
#include "foundation/text.h"
#include "kit/ColorExtensions.h"
#include "kit/Tools.h"

namespace mall {

namespace {
constexpr const char* kOrderNoAddressText = "无可用收货地址，点击此处编辑";
constexpr const char* kOrderNoDefaultAddressText = "点击此处编辑收货人地址";
constexpr const char* kOrderGoodsPlaceholderImage = "NoImage_horizontal_zaruro";
// The subtotal's label: at least this wide, this far from the row's right edge.
constexpr double kTotalMinWidth = 70, kTotalRightMargin = 10;
}  // namespace

// ---- ShoppingOrderCell_0 ----

ShoppingOrderCell_0::ShoppingOrderCell_0(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)) {
  setFrame(ui::Rect(0, 0, orderRowScreenWidth(), 94));
  // configConstraint measures and places the views made by setUpUI, so the order of these two
  // calls matters.
  setUpUI();
  configConstraint();
}

void ShoppingOrderCell_0::setUpUI() {
  const double w = orderRowScreenWidth();
  addOrderRowLine(*this, ui::Rect(0, 0, w, 0.5), "EBEBF0");
  img_address = ui::make<ui::ImageView>();
  img_address->setImageNamed("orderDetail_address");
  contentView().addSubview(img_address);
  lab_receiver = makeOrderRowLabel("收货人:", ui::Font::named("STHeitiSC-Light", 15), ui::Color::blackColor());
  contentView().addSubview(lab_receiver);
  lab_phone = makeOrderRowLabel("", ui::Font::named("Helvetica Light", 15), ui::Color::blackColor());
  contentView().addSubview(lab_phone);
  arrow = ui::make<ui::ImageView>();
  arrow->setImageNamed("cell_receiver_arrow");
  contentView().addSubview(arrow);
  lab_address = makeOrderRowLabel("收货地址:", ui::Font::named("STHeitiSC-Light", 12), ui::Color::blackColor());
  // Zero lifts the line limit, so a long address wraps; configConstraint then gives the label the
  // height measured for its width.
  lab_address->setNumberOfLines(0);
  lab_address->setLineBreakMode(ui::LineBreakMode::WordWrapping);
  contentView().addSubview(lab_address);
  // The hint shares the row with the address views and nothing is hidden yet.
  // layoutViewWithContent decides which of the two is seen.
  lab_nodata = Tools::labelWithFrame(ui::Rect(10, 0, w - 36, 44), kOrderNoAddressText, ui::Color::lightGrayColor(),
                                     ui::TextAlignment::Left, ui::Font::systemFont(14));
  contentView().addSubview(lab_nodata);
}

// The icon and the arrow are centred vertically at the edges; the texts stand between them.
void ShoppingOrderCell_0::configConstraint() {
  const ui::Rect content = contentView().bounds();
  const double midY = content.height() / 2;
  img_address->setFrame(ui::Rect(12, midY - 29.0 / 2, 23, 29));
  arrow->setFrame(ui::Rect(content.width() - 12 - 9.5, midY - 8, 9.5, 16));
  // In a content area 375 by 94, the icon spans 12 to 35, so the texts start at 47. The arrow
  // starts at 353.5, the phone number ends at 345.5 and the address is 353.5 - 12 - 47 = 294.5
  // wide. The receiver's line covers 12 to 27 vertically, which puts the top of the address at 43.
  const double textLeft = img_address->frame().maxX() + 12;
  placeOrderLabelFromLeft(*lab_receiver, textLeft, 12 + 7.5, 15);
  placeOrderLabelToRight(*lab_phone, arrow->frame().x() - 8, 12 + 7.5, 15);
  const double addressWidth = arrow->frame().x() - 12 - textLeft;
  const double addressHeight = lab_address->sizeThatFits(ui::Size{addressWidth, 0}).height;
  lab_address->setFrame(ui::Rect(textLeft, lab_receiver->frame().maxY() + 16, addressWidth, addressHeight));
}

void ShoppingOrderCell_0::layoutSubviews() {
  ui::TableViewCell::layoutSubviews();
  configConstraint();
}

// A null address is a normal case and shows the hint; `haveAdd` then selects its wording and is
// otherwise ignored. Visibility is set both ways on each call, so a reused cell can change from
// one state to the other.
void ShoppingOrderCell_0::layoutViewWithContent(const std::shared_ptr<AddressSingleData>& address, bool haveAdd) {
  const bool shown = address != nullptr;
  img_address->setHidden(!shown);
  lab_receiver->setHidden(!shown);
  lab_phone->setHidden(!shown);
  lab_address->setHidden(!shown);
  lab_nodata->setHidden(shown);
  if (shown) {
    lab_receiver->setText("收货人:" + address->consignee);
    lab_phone->setText(address->mobile);
    // A copy, so that removing the spaces does not alter the address record. "A B C" is shown as
    // "ABC"; spaces in the detailed address stay.
    std::string region = address->regionName;
    std::erase(region, ' ');
    lab_address->setText("收货地址:" + region + address->address);
  } else {
    lab_nodata->setText(haveAdd ? kOrderNoDefaultAddressText : kOrderNoAddressText);
  }
  // The label widths and the address height depend on the texts just set, so configConstraint has
  // to run again through layoutSubviews.
  setNeedsLayout();
}

// ---- ShoppingOrderCell_5 ----

ShoppingOrderCell_5::ShoppingOrderCell_5(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)) {
  const double w = orderRowScreenWidth();
  setFrame(ui::Rect(0, 0, w, 107));
  const ui::Color ink = colorWithHex("2E3033"), red = colorWithHex("EB2E66");
  // Adds each label to the content view as it is made, so the order of the calls below is also the
  // stacking order.
  auto factoryLabel = [this](const ui::Rect& frame, const std::string& text, const ui::Color& color, double size) {
    auto label = Tools::labelWithFrame(frame, text, color, ui::TextAlignment::Left, ui::Font::systemFont(size));
    contentView().addSubview(label);
    return label;
  };
  line1 = addOrderRowLine(contentView(), ui::Rect(0, 0, w, 0.5), "EBEBF0");
  img_thum = ui::make<ui::ImageView>(ui::Rect(1, 13.5, 89, 80));
  img_thum->setContentMode(ui::ContentMode::ScaleAspectFit);
  img_thum->setImageNamed("shoppingOrder_goodsThum");
  contentView().addSubview(img_thum);
  lab_title = factoryLabel(ui::Rect(90, 20.5, w - 95, 14), "冰箱 BCD-000", ink, 15);
  lab_num = factoryLabel(ui::Rect(94, 52.5, 100, 14), "x1", ink, 13);
  lab_stock = factoryLabel(ui::Rect(w / 2 - 10, 52.5, w / 2, 14), "有货", red, 13);
  lab_price = factoryLabel(ui::Rect(90, 70.5, 100, 36), "￥0", ink, 14);
  lab_total =
      factoryLabel(ui::Rect(w - kTotalRightMargin - kTotalMinWidth, 70.5, kTotalMinWidth, 36), "小计:0", red, 13);
  line2 = addOrderRowLine(contentView(), ui::Rect(0, 106.5, w, 0.5), "EBEBF0");
  line2->setHidden(true);
}

void ShoppingOrderCell_5::layoutViewWithContent(const OrderRowGoods& goods) {
  const double w = orderRowScreenWidth();
  img_thum->setImageWithURL(goods.imageUrl, ui::Image::named(kOrderGoodsPlaceholderImage));
  img_thum->setContentMode(ui::ContentMode::ScaleAspectFit);
  lab_title->setText(goods.productName);
  lab_num->setText("x" + goods.number);

  // 0 and -1 have their own texts, and other values are put into the partial-stock text: "3" gives
  // "部分缺货（只能购买3件）".
  const std::int32_t stock = fnd::intValue(std::string_view(goods.stockStatus));
  std::string stockText = stock == 0    ? "有货"
                          : stock == -1 ? "无货"
                                        : "部分缺货（只能购买" + std::to_string(stock) + "件）";
  // The longer text starts further left, at 215 instead of 295 on a screen 375 wide. This test
  // must come before the next statement, which moves stockText away.
  lab_stock->setX(stockText.starts_with("部分缺货") ? w - 160 : w - 80);
  lab_stock->setText(std::move(stockText));

  // If the price yields no grouped text, only the "￥" is shown.
  lab_price->setText("￥" + Tools::stringSegmentation(fnd::Value(goods.price)).value_or(""));
  // Exact: the unit price in cents times the whole quantity.
  const fnd::Money subtotal = orderAmountOf(goods.price) * fnd::intValue(std::string_view(goods.number));
  lab_total->setText("小计:" + groupedAmount(subtotal));
  // Wide enough for the subtotal, growing to the left from the row's right margin, no further than
  // the price's column.
  const ui::Rect total = lab_total->frame();
  // On a screen 375 wide the right edge is 365 and the price's column ends at 190, so the subtotal
  // can take at most 175.
  const double right = w - kTotalRightMargin, leftmost = lab_price->frame().maxX();
  // Rounded up so that a fractional text width does not leave the label slightly too narrow.
  const double fitted = std::ceil(lab_total->sizeThatFits(ui::Size{0, 0}).width);
  // The minimum is applied first and the column limit last, so the limit wins. A text of 120.4
  // gives 121 and starts at 244, one of 50 gives 70 and starts at 295. The old width plays no
  // part, so a reused cell can shrink again.
  const double width = std::min(std::max(kTotalMinWidth, fitted), right - leftmost);
  lab_total->setFrame(ui::Rect(right - width, total.y(), width, total.height()));
}

}  // namespace mall

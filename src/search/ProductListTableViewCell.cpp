/*
 * Builds a product row once and fills it from one of two models. The constructor makes the views
 * and places the picture and the title; a configWithData overload then sets the texts each time
 * the cell is used. A list product gets positions worked out from kRowHeight and the screen width,
 * with layoutReviewLine placing the bottom line from measured text widths. A favourite hides that
 * line and leaves its title and price to layoutSubviews, which works from the height the cell
 * really has. The favourite_ flag keeps the two layouts apart.
 */
#include "search/ProductListTableViewCell.h"

#include <algorithm>
#include <cstdio>

#include "ui/application.h"
#include "ui/text_metrics.h"

namespace mall {

namespace {

constexpr double kPictureSide = 115;
constexpr double kFavouritePictureSide = 85;
// Comes to 140: margin 10, picture 115, gap 15. The row height of 135 is the same picture with 10
// above and below, so a new picture side also needs a new kRowHeight.
constexpr double kTitleLeft = 10 + kPictureSide + 15;
constexpr double kSmallLineHeight = 15;
constexpr double kPriceHeight = 24;

std::shared_ptr<ui::Label> rowLabel(double size, const char* hex) {
  auto label = ui::make<ui::Label>();
  label->setFont(ui::Font::systemFont(size));
  label->setTextColor(ui::Color::hex(hex));
  return label;
}

double textWidth(const ui::Label& label) { return ui::sizeOfText(label.text(), label.font()).width; }

}  // namespace

ProductListTableViewCell::ProductListTableViewCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)) {
  const double w = ui::Screen::main().bounds().width();
  productImageView = ui::make<ui::ImageView>(ui::Rect(10, 10, kPictureSide, kPictureSide));
  productImageView->setImage(ui::Image::named("square_default_img"));
  titleLabel = rowLabel(14, "323232");
  titleLabel->setNumberOfLines(0);
  titleLabel->setFrame(ui::Rect(kTitleLeft, 15, w - kTitleLeft - 10, 40));
  priceLabel = rowLabel(20, "e41750");
  goodCommentRateLabel = rowLabel(12, "646464");
  commentCountImageView = ui::make<ui::ImageView>(ui::Rect(0, 0, 18, 18));
  commentCountImageView->setImage(ui::Image::named("comment_count"));
  commentCountLabel = rowLabel(12, "646464");
  stockFlagLabel = rowLabel(12, "e41750");
  for (const auto& view : std::initializer_list<std::shared_ptr<ui::View>>{
           productImageView, titleLabel, priceLabel, goodCommentRateLabel, commentCountImageView, commentCountLabel,
           stockFlagLabel})
    contentView().addSubview(view);
}

// 135 - 15 - 15 = 105, which leaves 15 free under the line.
double ProductListTableViewCell::bottomLineY() const { return kRowHeight - 15 - kSmallLineHeight; }

// Sets favourite_ before asking for layout, because layoutSubviews leaves the frames alone without
// it.
void ProductListTableViewCell::configWithData(const CollectProductModel& favourite) {
  type = 2;
  favourite_ = true;
  for (const auto& view : std::initializer_list<std::shared_ptr<ui::View>>{goodCommentRateLabel, commentCountImageView,
                                                                          commentCountLabel, stockFlagLabel})
    view->setHidden(true);
  titleLabel->setText(favourite.productFullName);
  priceLabel->setText("¥" + favourite.price);
  productImageView->setImageWithURL(favourite.imageUrl, ui::Image::named("square_default_img"));
  productImageView->setFrame(ui::Rect(10, 10, kFavouritePictureSide, kFavouritePictureSide));
  setNeedsLayout();
}

void ProductListTableViewCell::layoutSubviews() {
  ui::TableViewCell::layoutSubviews();
  if (!favourite_) return;
  // A favourite: the title beside the smaller picture, the price 10 above the row's bottom,
  // whatever height the favourites list gives its rows.
  const double w = contentView().bounds().width(), h = contentView().bounds().height();
  const double left = 10 + kFavouritePictureSide + 15;
  // In a row 105 high the title gets 105 - 15 - 10 - 24 - 5 = 51 and ends at 66, 5 above the price
  // at 71. Below a height of 54 the result would be negative, hence the lower bound of 0.
  titleLabel->setFrame(ui::Rect(left, 15, w - left - 10, std::max(0.0, h - 15 - 10 - kPriceHeight - 5)));
  priceLabel->setFrame(ui::Rect(left, h - 10 - kPriceHeight, w - left - 10, kPriceHeight));
}

void ProductListTableViewCell::configWithData(const std::shared_ptr<ProductInfoModel>& data, std::int64_t kind) {
  type = kind;
  productInfo = data;
  // Null data stops here: type and productInfo are already replaced, the views stay untouched.
  if (!data) return;
  const double w = ui::Screen::main().bounds().width();
  productImageView->setImageWithURL(data->getProductImageURL(), ui::Image::named("square_default_img"));
  titleLabel->setText(data->getProductTitle());
  char price[64];
  std::snprintf(price, sizeof price, "¥%.2f", static_cast<double>(data->price));
  priceLabel->setText(price);
  if (!favourite_)
    priceLabel->setFrame(ui::Rect(kTitleLeft, kRowHeight - 35 - kPriceHeight, w - kTitleLeft - 10, kPriceHeight));
  commentCountLabel->setText(data->getProductCommentCount());
  // The city name becomes part of the text here, so setCityName has to be called before this
  // method.
  stockFlagLabel->setText(cityName.empty() ? data->getProductStock() : cityName + data->getProductStock());
  if (kind == 1)
    goodCommentRateLabel->setText((data->goodCommentRate.empty() ? std::string("0") : data->goodCommentRate) + "%好评");
  else
    goodCommentRateLabel->setText("");
  layoutReviewLine();
}

// Needs the texts set first, since it measures them. With a share 50 wide the icon starts at 140 +
// 50 + 10 = 200 and the count at 221; without a share they start at 140 and 161.
void ProductListTableViewCell::layoutReviewLine() {
  const double w = ui::Screen::main().bounds().width();
  const double y = bottomLineY();
  const double rateWidth = textWidth(*goodCommentRateLabel);
  goodCommentRateLabel->setFrame(ui::Rect(kTitleLeft, y, rateWidth, kSmallLineHeight));
  // A keyword item has no share: the icon and the count move to the start of the line.
  const double iconLeft = type == 1 ? kTitleLeft + rateWidth + 10 : kTitleLeft;
  // The icon is taller than the text, 18 against 15, so it is centred on the line: 105 + 7.5 - 9 =
  // 103.5.
  const double centre = y + kSmallLineHeight / 2;
  commentCountImageView->setFrame(ui::Rect(iconLeft, centre - 9, 18, 18));
  commentCountLabel->setFrame(
      ui::Rect(iconLeft + 18 + 3, y, textWidth(*commentCountLabel), kSmallLineHeight));
  const double stockWidth = textWidth(*stockFlagLabel);
  stockFlagLabel->setFrame(ui::Rect(w - 10 - stockWidth, y, stockWidth, kSmallLineHeight));
}

}  // namespace mall

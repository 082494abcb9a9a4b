// The product row: its texts and the review line for the kinds of content.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "search/ProductListTableViewCell.h"

namespace product_row_test {

using mall::ProductListTableViewCell;

// Builds a product from a common base. Fields in extra are added or replace those of the base, so
// {"price", 2999.5} overrides 1999. A dictionary the model rejects fails the test here.
std::shared_ptr<mall::ProductInfoModel> item(const fnd::Value& extra) {
  fnd::Value dict = {{"productId", 1},        {"price", 1999},    {"productTypeId", 1},
                     {"bookable", 0},         {"sku", "S"},       {"productTitle", "t"},
                     {"defaultImageFileId", "d"}};
  for (auto it = extra.begin(); it != extra.end(); ++it) dict[it.key()] = it.value();
  auto model = mall::initWithDictionary<mall::ProductInfoModel>(dict);
  EXPECT_TRUE(model);
  return model;
}

TEST(ProductRowTest, TextsOfTheKinds) {
  struct Case {
    const char* name;
    fnd::Value fields;
    std::int64_t kind;
    std::string city, title, price, rate, comments, stock;
  };
  // The same text can come from different fields: the count from totalCommentCount or commentNum,
  // the title from title or from two name parts joined by a space. Only kind 1 shows a rate, and a
  // missing one reads "0%好评"; the keyword item carries 98 and still shows none. The city goes in
  // front of the stock text, and an empty city leaves "无货" as it is.
  const Case cases[] = {
      {"category item", {{"title", "冰箱A"}, {"goodCommentRate", "98"}, {"totalCommentCount", "12"}, {"stockFlag", "有货"}},
       1, "青岛", "冰箱A", "¥1999.00", "98%好评", "12", "青岛有货"},
      {"without a rate", {{"title", "冰箱A"}, {"commentNum", "5"}, {"stock", "无货"}}, 1, "", "冰箱A", "¥1999.00",
       "0%好评", "5", "无货"},
      {"keyword item", {{"productNameFirst", "澜川"}, {"productNameSecond", "BCD-216"}, {"goodCommentRate", "98"}}, 0,
       "", "澜川 BCD-216", "¥1999.00", "", "", ""},
      {"fraction", {{"price", 2999.5}, {"title", "x"}}, 7, "", "x", "¥2999.50", "", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto cell = ui::make<ProductListTableViewCell>(ui::TableViewCellStyle::Default, "row");
    cell->setCityName(c.city);
    cell->configWithData(item(c.fields), c.kind);
    EXPECT_EQ(cell->titleLabel->text(), c.title);
    EXPECT_EQ(cell->priceLabel->text(), c.price);
    EXPECT_EQ(cell->goodCommentRateLabel->text(), c.rate);
    EXPECT_EQ(cell->commentCountLabel->text(), c.comments);
    EXPECT_EQ(cell->stockFlagLabel->text(), c.stock);
    // The review icon follows the share of good reviews, or starts the line without one.
    const auto& rate = cell->goodCommentRateLabel->frame();
    // Read after configWithData, since the icon's place depends on the content: a rate label
    // ending at x 90 would put it at 100.
    const double iconLeft = cell->commentCountImageView->frame().x();
    if (c.kind == 1) EXPECT_DOUBLE_EQ(iconLeft, rate.x() + rate.width() + 10);
    else EXPECT_DOUBLE_EQ(iconLeft, cell->titleLabel->frame().x());
  }
}

TEST(ProductRowTest, AReusedRowMovesBetweenKindsAndAFavouriteShowsItsPriceText) {
  auto cell = ui::make<ProductListTableViewCell>(ui::TableViewCellStyle::Default, "row");
  // The first call leaves a rate text and an icon moved to its right. The second has to undo both,
  // or a recycled row would show the previous product's rate.
  cell->configWithData(item({{"title", "a"}, {"goodCommentRate", "90"}}), 1);
  cell->configWithData(item({{"title", "b"}}), 0);
  EXPECT_EQ(cell->goodCommentRateLabel->text(), "");
  EXPECT_DOUBLE_EQ(cell->commentCountImageView->frame().x(), cell->titleLabel->frame().x());

  auto favourite = ui::make<ProductListTableViewCell>(ui::TableViewCellStyle::Default, "row");
  mall::CollectProductModel product;
  product.productFullName = "澜川 冰箱";
  product.price = "1999";
  // This overload takes no kind and sets type to 2 itself. The price is already text and only gets
  // the sign in front, giving "¥1999", where a numeric price of 1999 gives "¥1999.00".
  favourite->configWithData(product);
  EXPECT_EQ(favourite->priceLabel->text(), "¥1999");
  EXPECT_EQ(favourite->type, 2);
  EXPECT_TRUE(favourite->stockFlagLabel->isHidden());
  EXPECT_EQ(favourite->productImageView->frame(), ui::Rect(10, 10, 85, 85));
}

}  // namespace product_row_test

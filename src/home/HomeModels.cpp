/*
 * Turns reply dictionaries into records of plain strings and shows one goods record in a grid
 * cell. Both records share one key-driven copy, in which a lambda maps a key to the member it
 * fills; banner items take their own path because their picture comes under another key. The cell
 * builds its views once, in the constructor, and configData only replaces their contents.
 */
#include "home/HomeModels.h"

#include "ui/application.h"
#include "ui/image.h"

namespace mall {

namespace {
std::string homeFieldText(const fnd::Value& v) { return v.is_null() ? std::string() : fnd::textForm(v); }

// `fields` returns the member for a key, or null to skip it. The loop follows the dictionary's
// keys, so a member whose key is absent keeps its earlier value, and a value that is not an object
// changes nothing.
template <class Fields>
void setKnownKeys(const fnd::Value& item, Fields fields) {
  if (!item.is_object()) return;
  for (auto it = item.begin(); it != item.end(); ++it)
    if (std::string* field = fields(it.key())) *field = homeFieldText(it.value());
}
}  // namespace

void HeaderModel::setValuesForKeysWithDictionary(const fnd::Value& item) {
  setKnownKeys(item, [this](const std::string& key) -> std::string* {
    if (key == "picurl") return &picurl;
    if (key == "deadline") return &deadline;
    if (key == "title") return &title;
    if (key == "image") return &image;
    if (key == "url") return &url;
    return nullptr;
  });
}

std::shared_ptr<HeaderModel> HeaderModel::withDictionary(const fnd::Value& item) {
  auto model = std::make_shared<HeaderModel>();
  model->setValuesForKeysWithDictionary(item);
  return model;
}

std::shared_ptr<HeaderModel> HeaderModel::bannerWithDictionary(const fnd::Value& item) {
  auto model = std::make_shared<HeaderModel>();
  // Anything but an object gives an empty record, not a null pointer.
  if (!item.is_object()) return model;
  model->picurl = homeFieldText(item.value("image", fnd::Value()));
  model->url = homeFieldText(item.value("url", fnd::Value()));
  model->title = homeFieldText(item.value("title", fnd::Value()));
  return model;
}

void YXListModel::setValuesForKeysWithDictionary(const fnd::Value& item) {
  setKnownKeys(item, [this](const std::string& key) -> std::string* {
    if (key == "productId") return &productId;
    if (key == "mobileImageUrl") return &mobileImageUrl;
    if (key == "title") return &title;
    if (key == "price") return &price;
    if (key == "sku") return &sku;
    return nullptr;
  });
}

std::shared_ptr<YXListModel> YXListModel::withDictionary(const fnd::Value& item) {
  auto model = std::make_shared<YXListModel>();
  model->setValuesForKeysWithDictionary(item);
  return model;
}

// A 375-point screen gives (375 - 30) / 2 = 172.5.
double homeGridItemWidth() { return (ui::Screen::main().bounds().size.width - 30) / 2; }

HomeListCollectionViewCell::HomeListCollectionViewCell(ui::Rect frame) : ui::CollectionViewCell(frame) { setTarvoUI(); }

void HomeListCollectionViewCell::setTarvoUI() {
  const double w = ui::Screen::main().bounds().size.width;
  layer().cornerRadius = 2;
  layer().masksToBounds = true;
  layer().borderWidth = 0.25;
  layer().borderColor = ui::Color::lightGrayColor();
  // The picture takes the column width and not the cell's frame, so the grid's item size has to
  // match. With the 185-point picture the name starts at y 190 and the price at 209.
  imageView = ui::make<ui::ImageView>(ui::Rect{0, 0, homeGridItemWidth(), w > 320 ? 185.0 : 130.0});
  imageView->setBackgroundColor(ui::Color::clearColor());
  contentView().addSubview(imageView);
  nameLabel = ui::make<ui::Label>(ui::Rect{4, imageView->frame().maxY() + 5, 140, 17});
  nameLabel->setTextAlignment(ui::TextAlignment::Left);
  nameLabel->setTextColor(ui::Color::blackColor());
  nameLabel->setFont(ui::Font::systemFont(12));
  contentView().addSubview(nameLabel);
  priceLabel = ui::make<ui::Label>(ui::Rect{4, nameLabel->frame().maxY() + 2, 120, 13});
  priceLabel->setTextAlignment(ui::TextAlignment::Left);
  priceLabel->setTextColor(ui::Color::redColor());
  priceLabel->setFont(ui::Font::systemFont(12));
  contentView().addSubview(priceLabel);
}

// Sets all three views each time, so a reused cell shows nothing of its previous goods.
void HomeListCollectionViewCell::configData(const YXListModel& goods) {
  imageView->setImageWithURL(goods.mobileImageUrl, ui::Image::named("squr.png"));
  nameLabel->setText(goods.title);
  priceLabel->setText("价格:￥" + goods.price);
}

}  // namespace mall

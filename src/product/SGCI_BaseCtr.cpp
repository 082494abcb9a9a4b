/*
 * Fills two table pages with a product's description pictures and its parameters. showGoodsInfo
 * goes through beginLoading, which either finds the data already kept or shows the HUD; the reply
 * then reaches loaded, which hides the HUD, stores the data and reloads the table, and the table
 * asks back for row counts, heights and cells. viewDidLoad has to run first, because it makes the
 * table that loaded writes to. Row heights and cell layouts use the same formulas, so a change to
 * one needs the matching change in the other.
 */
#include "product/SGCI_BaseCtr.h"

#include <algorithm>
#include <cstdio>
#include <limits>

#include "foundation/run_loop.h"
#include "kit/ColorExtensions.h"
#include "kit/Tools.h"
#include "services/web_image.h"
#include "ui/application.h"
#include "ui/image.h"

namespace mall {

namespace {

constexpr double kPullBack = 60;       // a pull further than this returns to the product information
constexpr float kPictureRowDefault = 200;  // a picture not (yet) at hand

double pageWidth() { return ui::Screen::main().bounds().width(); }

std::string heightText(double height) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", height);
  return text;
}

// The height is left unlimited, so the text wraps at `width` and the result tells how much room
// the wrapped block takes.
double wrappedSize(const std::string& text, const ui::Font& font, double width, bool wantWidth) {
  const ui::Rect r = Tools::sizeForText(text, font, ui::Size(width, std::numeric_limits<double>::max()));
  return wantWidth ? r.width() : r.height();
}

}  // namespace

IndicateView::IndicateView(ui::Rect frame) : ui::View(frame) {
  indicateLab = Tools::labelWithFrame(ui::Rect(0, 0, frame.width(), frame.height()), "下拉查看商品信息",
                                      ui::Color::lightGrayColor(), ui::TextAlignment::Center, ui::Font::systemFont(12));
  addSubview(indicateLab);
}

// ---- The base ----

void SGCI_BaseCtr::viewDidLoad() {
  BaseViewController::viewDidLoad();
  const double w = pageWidth();
  // showIndicate is read only here, so it must be set before the view loads.
  if (showIndicate) {
    categoryTable = ui::make<ui::TableView>(ui::Rect(0, 0, w, view()->bounds().height()), ui::TableViewStyle::Plain);
  } else {
    categoryTable = ui::make<ui::TableView>(ui::Rect(0, 0, w, viewH), ui::TableViewStyle::Plain);
  }
  categoryTable->setDelegate(self<SGCI_BaseCtr>());
  categoryTable->setDataSource(self<SGCI_BaseCtr>());
  categoryTable->setScrollEnabled(true);
  categoryTable->separatorStyle = ui::TableViewCellSeparatorStyle::None;
  view()->addSubview(categoryTable);
  if (showIndicate) {
    // The negative y puts the hint just above the first row, out of sight until the table is
    // pulled down. Its height equals the pull distance, so the hint is fully uncovered just as the
    // threshold is reached.
    indicateView = ui::make<IndicateView>(ui::Rect(0, -kPullBack, w, kPullBack));
    categoryTable->addSubview(indicateView);
  }
}

void SGCI_BaseCtr::goBackToGoodsBaseInfo() {
  if (backBlock) backBlock();
}

// The offset is negative while the table is pulled below its top. The comparison is strict:
// letting go at -60 stays on the page, at -61 it goes back.
void SGCI_BaseCtr::scrollViewDidEndDragging(ui::ScrollView& scrollView, bool) {
  if (&scrollView == categoryTable.get() && scrollView.contentOffset().y < -kPullBack) goBackToGoodsBaseInfo();
}

// Callers send their request only on false. The HUD covers the view's bounds as they are at the
// first call and is reused afterwards.
bool SGCI_BaseCtr::beginLoading(bool loaded) {
  if (!hud) {
    hud = ui::make<sdk::ProgressHUD>(view()->bounds());
    view()->addSubview(hud);
  }
  if (loaded) return true;
  hud->show(true);
  return false;
}

void SGCI_BaseCtr::endLoading() {
  if (hud) hud->hide(true);
}

// ---- The rows ----

SGIAT_Cell::SGIAT_Cell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)) {
  imgAndTextView = ui::make<ui::ImageView>(ui::Rect(0, 0, pageWidth(), kPictureRowDefault));
  imgAndTextView->setContentMode(ui::ContentMode::ScaleAspectFit);
  contentView().addSubview(imgAndTextView);
}

SGS_Cell::SGS_Cell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)) {
  const double w = pageWidth();
  const ui::Font nameFont = ui::Font::systemFont(14), valueFont = ui::Font::systemFont(13);
  // The name column runs from 20 to the middle and the value column from 20 past the middle to 20
  // before the right edge. On a 320-point screen that is 20 to 160 and 180 to 300.
  standerNameLab = Tools::labelWithFrame(ui::Rect(20, 10, w / 2 - 20, Tools::heightForFont(nameFont)), "",
                                         ui::Color::blackColor().withAlpha(0.6), ui::TextAlignment::Left, nameFont);
  // Zero lines means no limit; without it a long text would stay on one line in a row measured for
  // several.
  standerNameLab->setNumberOfLines(0);
  standerLab = Tools::labelWithFrame(ui::Rect(w / 2 + 20, 10, 100, Tools::heightForFont(valueFont)), "",
                                     ui::Color::blackColor().withAlpha(0.8), ui::TextAlignment::Left, valueFont);
  standerLab->setNumberOfLines(0);
  // A label serves as the vertical rule; the 44 is only a starting height, replaced for each
  // filled row.
  line = ui::make<ui::Label>(ui::Rect(w / 2, 0, 0.5, 44));
  line->setBackgroundColor(ui::Color::lightGrayColor());
  for (const auto& v : {standerNameLab, standerLab, line}) contentView().addSubview(v);
}

// Uses the same fonts and column widths as updataCellWithStanderName, so the labels fit the row.
// The 20 is the 10-point gap above the labels and as much below: texts 17 and 48 high give 68.
// Only the labels' fonts are read, so a cell that holds no text can measure too.
double SGS_Cell::getCellHWithStanderName(const std::string& name, const std::string& value) const {
  const double w = pageWidth();
  return std::max(wrappedSize(name, standerNameLab->font(), w / 2 - 20, false),
                  wrappedSize(value, standerLab->font(), w / 2 - 40, false)) +
         20;
}

// Widths shrink to the text but are capped at the column, so a name ends at the rule at the latest
// and a value 20 points before the screen's edge.
void SGS_Cell::updataCellWithStanderName(const std::string& name, const std::string& value) {
  const double w = pageWidth();
  const double nameWidth = std::min(wrappedSize(name, standerNameLab->font(), w / 2 - 20, true), w / 2 - 20);
  const double valueWidth = std::min(wrappedSize(value, standerLab->font(), w / 2 - 40, true), w / 2 - 40);
  standerNameLab->setFrame(
      ui::Rect(20, 10, nameWidth, wrappedSize(name, standerNameLab->font(), w / 2 - 20, false)));
  standerLab->setFrame(ui::Rect(w / 2 + 20, 10, valueWidth, wrappedSize(value, standerLab->font(), w / 2 - 40, false)));
}

// ---- The picture-and-text page ----

void GoodsImgAndIntroduceCtr::viewDidLoad() {
  // The base goes first: it creates categoryTable, which is changed below.
  SGCI_BaseCtr::viewDidLoad();
  setTitle("图文介绍");
  categoryTable->separatorStyle = ui::TableViewCellSeparatorStyle::None;
}

void GoodsImgAndIntroduceCtr::showGoodsInfo() {
  if (!beginLoading(goodsInfo != nullptr)) requestPart<GoodsImgAndIntroduceCtr, GoodsImgAndTexInfo>(GoodsInfoTypeImgText);
}

// An earlier "no picture" image is removed first, so repeated calls do not stack them.
void GoodsImgAndIntroduceCtr::loaded(bool success, std::shared_ptr<GoodsImgAndTexInfo> info) {
  endLoading();
  if (backgroundImageView) {
    backgroundImageView->removeFromSuperview();
    backgroundImageView = nullptr;
  }
  // Stored even on failure, when it is null, so the next showGoodsInfo asks again. A successful
  // reply with an empty list is kept and not asked for again.
  goodsInfo = std::move(info);
  if (success && goodsInfo && !goodsInfo->data.empty()) {
    // Heights must be rebuilt before the reload, which asks for them by row.
    handleCellHeightArray();
    categoryTable->reloadData();
    categoryTable->setBackgroundColor(colorWithHex("EFEFF4"));
    return;
  }
  // The table has to be see-through here, because the "no picture" image is inserted underneath
  // it. The table stays on top and can still be pulled down.
  categoryTable->setBackgroundColor(ui::Color::clearColor());
  backgroundImageView = ui::make<ui::ImageView>(ui::Rect(0, 100, pageWidth(), 150));
  backgroundImageView->setImageNamed("NoImage_horizontal_zaruro_2");
  view()->insertSubviewBelow(backgroundImageView, categoryTable.get());
}

// Pushes exactly one height per address, in the order of the data, so a row number indexes both
// lists. Pictures already cached get their real height at once; the others start at 200.
void GoodsImgAndIntroduceCtr::handleCellHeightArray() {
  cellHeightArray.clear();
  if (!goodsInfo) return;
  auto& images = sdk::WebImageManager::sharedManager();
  for (const auto& url : goodsInfo->data) {
    auto cached = images.cachedImage(url);
    cellHeightArray.push_back(heightText(cached ? getCellHeightWithImage(*cached) : kPictureRowDefault));
  }
}

// On a 375-point-wide screen a 750 x 1000 picture gives 375 * (1000 / 750) = 500.
float GoodsImgAndIntroduceCtr::getCellHeightWithImage(const ui::Image& image) {
  const ui::Size size = image.size();
  if (size.width <= 0) return kPictureRowDefault;  // no proportions to keep
  return static_cast<float>(pageWidth() * (size.height / size.width));
}

// Runs when a row's picture load ends. The height is recorded before the reload, since the reload
// asks for the row's height and cell again; with the picture now cached, the cell takes its cached
// branch.
void GoodsImgAndIntroduceCtr::updateCellWithIndexPath(ui::IndexPath path, const std::shared_ptr<ui::Image>& image) {
  const auto row = static_cast<std::size_t>(path.row);
  if (!image || row >= cellHeightArray.size()) return;  // a failed load keeps the row's height
  cellHeightArray[row] = heightText(getCellHeightWithImage(*image));
  categoryTable->reloadRowsAtIndexPaths({path}, ui::TableViewRowAnimation::Fade);
}

int GoodsImgAndIntroduceCtr::numberOfRowsInSection(ui::TableView&, int) {
  return goodsInfo ? static_cast<int>(goodsInfo->data.size()) : 0;
}

// A row without a recorded height gets the default.
std::optional<double> GoodsImgAndIntroduceCtr::heightForRowAtIndexPath(ui::TableView&, ui::IndexPath path) {
  const auto row = static_cast<std::size_t>(path.row);
  if (row >= cellHeightArray.size()) return kPictureRowDefault;
  return fnd::doubleValue(std::string_view(cellHeightArray[row]));
}

std::shared_ptr<ui::TableViewCell> GoodsImgAndIntroduceCtr::cellForRowAtIndexPath(ui::TableView& table,
                                                                                  ui::IndexPath path) {
  auto cell = std::dynamic_pointer_cast<SGIAT_Cell>(table.dequeueReusableCellWithIdentifier("sgiatId"));
  if (!cell) cell = ui::make<SGIAT_Cell>(ui::TableViewCellStyle::Default, "sgiatId");
  const auto row = static_cast<std::size_t>(path.row);
  if (!goodsInfo || row >= goodsInfo->data.size()) return cell;
  const std::string& url = goodsInfo->data[row];
  if (auto picture = sdk::WebImageManager::sharedManager().cachedImage(url)) {
    // A reused cell may have been hidden and sized for another row, so visibility and frame are
    // both set again.
    cell->imgAndTextView->setHidden(false);
    cell->imgAndTextView->setFrame(ui::Rect(0, 0, pageWidth(), getCellHeightWithImage(*picture)));
    // Shown as the picture of its address, as a load that found it at hand shows it.
    cell->imgAndTextView->setLoadedImage(url, picture);
    return cell;
  }
  // Hides whatever a reused cell showed before; the view is unhidden in the cached branch above.
  cell->imgAndTextView->setHidden(true);
  cell->imgAndTextView->setContentMode(ui::ContentMode::ScaleAspectFit);
  cell->imgAndTextView->setImageWithURL(url, ui::Image::named("NoImage_horizontal_zaruro"));
  // insert reports true only for an address not seen before. It is recorded before the load
  // starts, so a reload of the row in the meantime starts no second one. The callback holds the
  // page weakly: the page keeps the load, and a strong reference back would keep both alive.
  if (requested_.insert(url).second) {
    // One fetch per picture: a failed one is not asked again (its row keeps its height).
    std::weak_ptr<GoodsImgAndIntroduceCtr> weak = self<GoodsImgAndIntroduceCtr>();
    pictures_.push_back(
        sdk::WebImageManager::sharedManager().loadImage(url, 0, [weak, path](std::shared_ptr<ui::Image> image) {
          if (auto page = weak.lock()) page->updateCellWithIndexPath(path, image);
        }));
  }
  return cell;
}

// ---- The parameter page ----

void GoodsStanderParCtr::viewDidLoad() {
  SGCI_BaseCtr::viewDidLoad();
  setTitle("规格参数");
  // Replaces the base's "no separator" setting, so this must follow the base call.
  categoryTable->separatorStyle = ui::TableViewCellSeparatorStyle::SingleLine;
}

void GoodsStanderParCtr::showGoodsInfo() {
  if (!beginLoading(goodsInfo != nullptr)) requestPart<GoodsStanderParCtr, GoodsStanders>(GoodsInfoTypeStanders);
}

// On failure goodsInfo stays unset, so showing the page again sends a new request. A successful
// empty list is kept and gives no rows.
void GoodsStanderParCtr::loaded(bool success, std::shared_ptr<GoodsStanders> info) {
  endLoading();
  categoryTable->setBackgroundColor(colorWithHex("EFEFF4"));
  if (!success || !info) return;
  goodsInfo = std::move(info);
  categoryTable->reloadData();
}

int GoodsStanderParCtr::numberOfRowsInSection(ui::TableView&, int) {
  return goodsInfo ? static_cast<int>(goodsInfo->data.size()) : 0;
}

std::optional<double> GoodsStanderParCtr::heightForRowAtIndexPath(ui::TableView&, ui::IndexPath path) {
  const auto row = static_cast<std::size_t>(path.row);
  // An entry of the list may be null; such a row keeps the plain 44 height and
  // cellForRowAtIndexPath adds no text to its cell.
  if (!goodsInfo || row >= goodsInfo->data.size() || !goodsInfo->data[row]) return 44.0;
  // Made once and never put in the table; it only lends its fonts for measuring, which saves
  // building a cell for each height asked.
  if (!measuringCell_) measuringCell_ = ui::make<SGS_Cell>(ui::TableViewCellStyle::Default, "sgsId");
  return measuringCell_->getCellHWithStanderName(goodsInfo->data[row]->attrName, goodsInfo->data[row]->attrValue);
}

std::shared_ptr<ui::TableViewCell> GoodsStanderParCtr::cellForRowAtIndexPath(ui::TableView& table, ui::IndexPath path) {
  auto cell = std::dynamic_pointer_cast<SGS_Cell>(table.dequeueReusableCellWithIdentifier("sgsId"));
  if (!cell) cell = ui::make<SGS_Cell>(ui::TableViewCellStyle::Default, "sgsId");
  const auto row = static_cast<std::size_t>(path.row);
  if (!goodsInfo || row >= goodsInfo->data.size() || !goodsInfo->data[row]) return cell;
  const GoodsStanderItem& item = *goodsInfo->data[row];
  cell->standerNameLab->setText(item.attrName);
  cell->standerLab->setText(item.attrValue);
  // The same result as heightForRowAtIndexPath gives, so the rule spans the whole row and meets
  // those of its neighbours.
  const double h = cell->getCellHWithStanderName(item.attrName, item.attrValue);
  ui::Rect rule = cell->line->frame();
  rule.size.height = h;
  cell->line->setFrame(rule);
  cell->updataCellWithStanderName(item.attrName, item.attrValue);
  return cell;
}

}  // namespace mall

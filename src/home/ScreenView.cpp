/*
 * Runs a drop-down panel that lets the user pick one sort order, one stock filter and one price
 * range. Three numberings run through it: a button's tag, the choice code kept in sortType, kcType
 * and priceType, and the condition text handed to completionBlock. Taps change the codes and the
 * buttons' look; confirming turns the codes into texts. Opening builds all views anew and marks
 * the confirmed choices from selectedType. The panel must be given its root and product type
 * before it is shown, and the layout method needs the built views.
 */
#include "home/ScreenView.h"

#include <algorithm>
#include <utility>

#include "foundation/bundle.h"
#include "ui/animation.h"
#include "ui/application.h"
#include "ui/image.h"

namespace mall {

namespace {
// A button's tag is its group's first tag plus its index. Codes 1 to 5 are sort orders, 6 and 7
// stock states, 8 to 14 price entries, so price tags run from 300 to 306. Four sort buttons cover
// five codes because the price button has two directions.
constexpr long kSortFirstTag = 100, kKcFirstTag = 200, kPriceFirstTag = 300;
constexpr std::int64_t kFirstPriceCode = 8, kLastPriceCode = 14;
constexpr double kFinishHeight = 48;

// The price entries of a category in the bundle's "PriceType" list (texts only).
std::vector<std::string> priceEntriesOf(const std::string& productType) {
  // A missing list, an unknown category or an entry of the wrong type gives an empty result, and
  // the price section then shows its title without buttons.
  std::vector<std::string> entries;
  const auto list = fnd::Bundle::mainBundle().plistForResource("PriceType");
  if (!list || !list->is_object()) return entries;
  const auto it = list->find(productType);
  if (it == list->end() || !it->is_array()) return entries;
  // Skipped entries move the later ones up. The position in this result, not in the list, decides
  // an entry's tag and code.
  for (const auto& entry : *it)
    if (entry.is_string()) entries.push_back(entry.get<std::string>());
  return entries;
}

constexpr const char* kChosenLook = "shaixuan_lan";

// A choice of the panel. The chosen one is told by its look (white on kChosenLook), not by the
// control's selected state; its text adds "(selected)" for that look, which its title does not say.
class ChoiceButton : public ui::Button {
 public:
  explicit ChoiceButton(const ui::Rect& frame) : ui::Button(ui::ButtonType::Custom, frame) {}
  std::optional<std::string> renderText() const override {
    std::optional<std::string> text = ui::Button::renderText();
    // The look is recognised by image name, so showButtonBorder has to go on using the same
    // constant.
    const auto look = currentBackgroundImage();
    if (isSelected() || !look || look->name() != kChosenLook) return text;
    return text ? *text + " (selected)" : "(selected)";
  }
};

// Needs exactly this width and height; 960 by 640 is not a match.
bool isScreenMode640x960() {
  const auto pixels = ui::Screen::main().pixelSize();
  return pixels.width == 640 && pixels.height == 960;
}
}  // namespace

// Gives back a panel that is set up but not on screen; show() puts it there.
std::shared_ptr<ScreenView> ScreenView::screenTableAlertWithContent(const fnd::Value& content,
                                                                    const std::shared_ptr<ui::View>& root,
                                                                    const std::string& type) {
  auto panel = ui::make<ScreenView>();
  panel->initWithRegionSelected(content, root, type);
  return panel;
}

void ScreenView::initWithRegionSelected(const fnd::Value& content, const std::shared_ptr<ui::View>& root,
                                        const std::string& type) {
  dataArray = content;
  // Held weakly: the panel does not keep the page alive, and show() does nothing once the page is
  // gone.
  rootView = root;
  productType = type;
  selectedType.clear();
  selectedTempType.clear();
}

// ---- Opening and closing ----

void ScreenView::show() {
  auto root = rootView.lock();
  if (!root) return;
  // With nothing confirmed, the panel opens without a choice, and choices tapped earlier but not
  // confirmed are forgotten. Otherwise buildViews restores the confirmed codes.
  if (selectedType.empty()) {
    sortType = kcType = priceType = kNoChoice;
    tempSortTag = tempKcTag = tempPriceTag = 0;
  }
  isOpen = true;
  // Closing switched touches off, so a panel that is opened again must switch them back on.
  setUserInteractionEnabled(true);
  // Has to come before buildViews, which takes the sizes of its views from this frame.
  setFrame(root->bounds());
  buildViews();
  setBackgroundColor(ui::Color::blackColor().withAlpha(0));
  subObjView->setAlpha(0);
  root->addSubview(shared());
  // On a screen 667 high the open panel is 528 high, with the finish button at 480.
  const double panelHeight = ui::Screen::main().bounds().size.height - 139;
  std::weak_ptr<ScreenView> weak = std::static_pointer_cast<ScreenView>(shared());
  // The panel grows from the height of 0 that buildViews left. Its contents fade to half during
  // the growth and become opaque when it ends.
  ui::Animation::animate(
      kDuration,
      [weak, panelHeight] {
        auto panel = weak.lock();
        if (!panel) return;
        panel->setBackgroundColor(ui::Color::blackColor().withAlpha(0.3));
        panel->layoutPanel(panelHeight);
        panel->subObjView->setAlpha(0.5);
      },
      [weak](bool) {
        if (auto panel = weak.lock()) panel->subObjView->setAlpha(1);
      });
}

void ScreenView::removeSelectedAlertView(bool confirm) {
  // Runs before the slide, so completionBlock is called while the panel is still on screen and
  // isOpen has not yet been cleared.
  if (confirm) callBackToHomePage();
  // The leaving panel takes no more touches: a tap during the slide reaches the page below.
  setUserInteractionEnabled(false);
  std::weak_ptr<ScreenView> weak = std::static_pointer_cast<ScreenView>(shared());
  ui::Animation::animate(
      kDuration,
      [weak] {
        auto panel = weak.lock();
        // alertBg is null when the panel was never built, and layoutPanel would then fail.
        if (!panel || !panel->alertBg) return;
        panel->setBackgroundColor(ui::Color::blackColor().withAlpha(0));
        panel->layoutPanel(0);
        panel->subObjView->setAlpha(0);
      },
      [weak](bool) {
        auto panel = weak.lock();
        if (!panel) return;
        panel->isOpen = false;
        panel->removeFromSuperview();
      });
}

void ScreenView::tapRecognized(ui::GestureRecognizer& recognizer) {
  // A gesture passes through several states; acting on the end alone closes the panel once,
  // without confirming.
  if (recognizer.state() == ui::GestureState::Ended) removeSelectedAlertView(false);
}

// ---- Building ----

void ScreenView::layoutPanel(double height) {
  alertBg->setHeight(height);
  bgScrollView->setFrame({0, 0, alertBg->width(), height});
  finishButton->setY(std::max(0.0, height - kFinishHeight));
}

void ScreenView::buildViews() {
  removeAllSubviews();
  const ui::Size screen = ui::Screen::main().bounds().size;
  const double w = screen.width, h = screen.height;

  // Added first and as large as the whole view, so it lies under the white panel and gets the taps
  // beside it.
  auto dismiss = ui::make<ui::Button>(ui::ButtonType::Custom, bounds());
  dismiss->setBackgroundColor(ui::Color::clearColor());
  dismiss->addTarget(
      this, [this](ui::Control&) { dismissAlert(); }, ui::ControlEvent::TouchUpInside);
  addSubview(dismiss);

  alertBg = ui::make<ui::View>(ui::Rect{0, 0, width(), 0});
  alertBg->setBackgroundColor(ui::Color::whiteColor());
  alertBg->setClipsToBounds(true);
  addSubview(alertBg);
  bgScrollView = ui::make<ui::ScrollView>(alertBg->bounds());
  bgScrollView->showsHorizontalScrollIndicator = false;
  bgScrollView->showsVerticalScrollIndicator = false;
  // The open panel is h - 139 high, so the contents can scroll by 9 points, or by 139 on a 640 by
  // 960 screen.
  bgScrollView->setContentSize(isScreenMode640x960() ? ui::Size{w, h} : ui::Size{w, h - 130});
  alertBg->addSubview(bgScrollView);

  finishButton = ui::make<ui::Button>(ui::ButtonType::Custom, ui::Rect{0, 0, alertBg->width(), kFinishHeight});
  finishButton->setBackgroundColor(ui::Color::whiteColor());
  finishButton->setTitle("确定", ui::ControlState::Normal);
  finishButton->setTitleColor(ui::Color::hex("32beff"), ui::ControlState::Normal);
  finishButton->titleLabel().setFont(ui::Font::systemFont(16));
  finishButton->addTarget(
      this, [this](ui::Control&) { clickFinishButton(); }, ui::ControlEvent::TouchUpInside);
  auto finishLine = ui::make<ui::View>(ui::Rect{0, 0, alertBg->width(), 0.5});
  finishLine->setBackgroundColor(ui::Color::hex("c8c7cc"));
  finishButton->addSubview(finishLine);
  alertBg->addSubview(finishButton);

  // Must come before the sections are added: it sets the temp tags by which addSection picks the
  // marked buttons. Codes "2" and "7" give tags 101 and 201.
  for (const auto& code : selectedType) defaultSelectedButton(fnd::longLongValue(std::string_view(code)));

  subObjView = ui::make<ui::View>(ui::Rect{0, 0, alertBg->width(), h - 89});
  bgScrollView->addSubview(subObjView);
  // Kept in a member because getProductPric reads the same entries when the user confirms.
  priceArray = priceEntriesOf(productType);
  double y = addSection("综合排序", 25, {"销量", "价格", "新品", "热评"}, kSortFirstTag, tempSortTag, tempSortButton);
  y = addSection("库存状态", y, {"显示全部", "仅显示有货"}, kKcFirstTag, tempKcTag, tempKcButton);
  addSection("价格区间", y, priceArray, kPriceFirstTag, tempPriceTag, tempPriceButton);
  // addSection gave the price button its plain title; this puts back the arrow for the restored
  // direction.
  if (tempSortTag == kSortFirstTag + 1 && tempSortButton) updatePriceSortButton(sortType, *tempSortButton);
  layoutPanel(0);
}

// One titled section of buttons, four to a row; answers the y of the next section's title (25
// below the line under this one).
double ScreenView::addSection(const std::string& title, double y, const std::vector<std::string>& titles, long firstTag,
                              std::int64_t chosenTag, std::shared_ptr<ui::Button>& chosen) {
  const double w = ui::Screen::main().bounds().size.width;
  auto label = ui::make<ui::Label>(ui::Rect{10, y, 100, 22});
  label->setText(title);
  label->setTextColor(ui::Color::darkGrayColor());
  label->setFont(ui::Font::systemFont(14));
  subObjView->addSubview(label);
  const double titleBottom = label->frame().maxY();
  // Four buttons and five gaps of 10 fill the width: on a 375-point screen a button is 81.25 wide.
  const double buttonWidth = (w - 50) / 4;
  for (std::size_t i = 0; i < titles.size(); ++i) {
    const double column = static_cast<double>(i % 4), row = static_cast<double>(i / 4);
    // Rows are 50 apart, 30 for the button and 20 between. Index 5 lands in column 1 of row 1.
    std::shared_ptr<ui::Button> button = ui::make<ChoiceButton>(
        ui::Rect{10 + column * 10 + column * buttonWidth, titleBottom + 15 + row * 50, buttonWidth, 30});
    button->setTitle(titles[i], ui::ControlState::Normal);
    button->titleLabel().setFont(ui::Font::systemFont(12));
    button->setTag(firstTag + static_cast<long>(i));
    button->addTarget(
        this, [this](ui::Control& sender) { clickSortButton(static_cast<ui::Button&>(sender)); },
        ui::ControlEvent::TouchUpInside);
    // A chosen tag of 0 matches no button; `chosen` then keeps the value it had.
    if (button->tag() == chosenTag) {
      showButtonBorder(*button);
      chosen = button;
    } else {
      dismissButtonBorder(*button);
    }
    subObjView->addSubview(button);
  }
  // Leaves room for one row of buttons. The price section can have two rows, and its line is not
  // shown. For the first section, at 25, the title ends at 47, the line lies at 120 and the next
  // title starts at 145.5.
  auto line = ui::make<ui::View>(ui::Rect{0, titleBottom + 73, w, 0.5});
  line->setBackgroundColor(ui::Color::lightGrayColor());
  if (firstTag != kPriceFirstTag) subObjView->addSubview(line);
  return line->frame().maxY() + 25;
}

// ---- Choosing ----

void ScreenView::clickSortButton(ui::Button& button) {
  selectedStatusForButton(button);
  auto shared = std::static_pointer_cast<ui::Button>(button.shared());
  const long tag = button.tag();
  if (tag == 100 || tag == 102 || tag == 103) {
    const std::int64_t code = tag == 100 ? 1 : (tag == 102 ? 4 : 5);
    // A second tap on the chosen button changes nothing, so a tap can't undo a choice.
    if (sortType == code) return;
    // Must run while sortType and tempSortButton still describe the old choice, as both are used
    // to find the button to reset. Going from tag 100 to 102 resets the button of code 1, then
    // stores 4.
    sortButtonMutexMethod(sortType);
    sortType = code;
    tempSortButton = shared;
  } else if (tag == 101) {
    // Tapping the price button again flips between 2 (dearest first) and 3 (cheapest first). The
    // button stays the same, so none is reset; coming from another order, it starts at 2.
    if (sortType == 2) {
      sortType = 3;
    } else if (sortType == 3) {
      sortType = 2;
    } else {
      sortButtonMutexMethod(sortType);
      sortType = 2;
    }
    tempSortButton = shared;
    updatePriceSortButton(sortType, button);
  } else if (tag == 200 || tag == 201) {
    const std::int64_t code = tag == 200 ? 6 : 7;
    if (kcType == code) return;
    kcButtonMutexMethod(kcType);
    kcType = code;
    tempKcButton = shared;
  } else if (tag >= kPriceFirstTag && tag <= kPriceFirstTag + (kLastPriceCode - kFirstPriceCode)) {
    // Tag 303 gives code 11. Tags above 306 have no code and leave the choice as it was.
    const std::int64_t code = kFirstPriceCode + (tag - kPriceFirstTag);
    if (priceType == code) return;
    priceButtonMutexMethod(priceType);
    priceType = code;
    tempPriceButton = shared;
  }
}

// Besides answering the tag, this writes the group's code and temp tag, so it is a setter as well
// as a lookup. Code 3 sets sortType to 3 and tempSortTag to 101; an unknown code changes nothing
// and gives 0.
std::int64_t ScreenView::getObjTag(std::int64_t code) {
  if (code >= 1 && code <= 5) {
    const std::int64_t tag = code == 1 ? 100 : (code <= 3 ? 101 : (code == 4 ? 102 : 103));
    sortType = code;
    tempSortTag = tag;
    return tag;
  }
  if (code == 6 || code == 7) {
    kcType = code;
    tempKcTag = code == 6 ? 200 : 201;
    return tempKcTag;
  }
  if (code >= kFirstPriceCode && code <= kLastPriceCode) {
    priceType = code;
    tempPriceTag = kPriceFirstTag + (code - kFirstPriceCode);
    return tempPriceTag;
  }
  return 0;
}

// The tag decides the group, not the button: 100 and 103 both give the last chosen sort button.
// The result can be null.
std::shared_ptr<ui::Button> ScreenView::getObjFromObjTagByView(std::int64_t tag) const {
  if (tag >= 100 && tag <= 103) return tempSortButton;
  if (tag == 200 || tag == 201) return tempKcButton;
  if (tag >= 300 && tag <= 309) return tempPriceButton;
  return nullptr;
}

// Called for what getObjTag stores; the returned tag is not needed.
void ScreenView::defaultSelectedButton(std::int64_t code) {
  if (code != kNoChoice) getObjTag(code);
}

// The button that shows a code as chosen: the group's last chosen one, and the button of the
// code's tag on the panel now shown (a panel built again holds new buttons).
void ScreenView::resetButtonWithCode(std::int64_t oldCode) {
  // Works out the tag without getObjTag, which would also store the old code as the current
  // choice.
  std::int64_t tag = 0;
  if (oldCode >= 1 && oldCode <= 5) tag = oldCode == 1 ? 100 : (oldCode <= 3 ? 101 : (oldCode == 4 ? 102 : 103));
  else if (oldCode == 6 || oldCode == 7) tag = oldCode == 6 ? 200 : 201;
  else if (oldCode >= kFirstPriceCode && oldCode <= kLastPriceCode) tag = kPriceFirstTag + (oldCode - kFirstPriceCode);
  if (tag == 0) return;
  // Both entries may be the same button; resetting it twice gives the same look.
  std::vector<ui::Button*> buttons;
  if (auto last = getObjFromObjTagByView(tag)) buttons.push_back(last.get());
  if (subObjView)
    if (auto* shown = dynamic_cast<ui::Button*>(subObjView->viewWithTag(static_cast<long>(tag))))
      buttons.push_back(shown);
  for (auto* button : buttons) {
    dismissButtonBorder(*button);
    // Takes the arrow off, since the price button no longer orders the list.
    if (tag == 101) button->setTitle("价格", ui::ControlState::Normal);
  }
}

// This guard and those of the two methods below let a code through for its own group alone, so a
// group without a choice resets nothing.
void ScreenView::sortButtonMutexMethod(std::int64_t oldCode) {
  if (oldCode >= 1 && oldCode <= 5) resetButtonWithCode(oldCode);
}

void ScreenView::kcButtonMutexMethod(std::int64_t oldCode) {
  if (oldCode == 6 || oldCode == 7) resetButtonWithCode(oldCode);
}

void ScreenView::priceButtonMutexMethod(std::int64_t oldCode) {
  if (oldCode >= kFirstPriceCode && oldCode <= kLastPriceCode) resetButtonWithCode(oldCode);
}

void ScreenView::showButtonBorder(ui::Button& button) {
  button.setTitleColor(ui::Color::whiteColor(), ui::ControlState::Normal);
  button.setBackgroundImage(ui::Image::named(kChosenLook), ui::ControlState::Normal);
}

void ScreenView::dismissButtonBorder(ui::Button& button) {
  button.setTitleColor(ui::Color::blackColor(), ui::ControlState::Normal);
  button.setBackgroundImage(ui::Image::named("shaixuan_hui"), ui::ControlState::Normal);
}

void ScreenView::updatePriceSortButton(std::int64_t code, ui::Button& button) {
  if (code == 2) button.setTitle("价格↓", ui::ControlState::Normal);
  else if (code == 3) button.setTitle("价格↑", ui::ControlState::Normal);
}

// ---- Confirming ----

void ScreenView::callBackToHomePage() {
  // selectedType keeps the plain codes for the next opening, while selectedTempType holds the
  // conditions for the receiver. Codes 3, 7 and 10 give "3", "7", "10" in the first and "3", "7"
  // and price entry 2 in the second. A group without a choice adds nothing to either.
  selectedType.clear();
  selectedTempType.clear();
  const std::int64_t codes[] = {sortType, kcType, priceType};
  for (std::size_t group = 0; group < 3; ++group) {
    if (codes[group] == kNoChoice) continue;
    const std::string text = std::to_string(codes[group]);
    selectedType.push_back(text);
    selectedTempType.push_back(group == 2 ? getProductPric(text) : text);
  }
  if (completionBlock) completionBlock(selectedTempType);
}

// Turns a price code into a range in the form OtherGoodsData::sortWithConditionString reads. Code
// 8, the first entry, means any price, and so does a code beyond the list. The last entry has no
// upper bound and gets "-0" added: with four entries, code 11 and a last entry "500XX" give
// "500XX-0", at least 500. Entries between them are passed on as they are.
std::string ScreenView::getProductPric(const std::string& code) const {
  const std::int64_t k = fnd::longLongValue(std::string_view(code));
  if (k < kFirstPriceCode + 1) return "-1-0";
  const auto i = static_cast<std::size_t>(k - kFirstPriceCode);
  if (i >= priceArray.size()) return "-1-0";
  if (i + 1 == priceArray.size()) return priceArray[i] + "-" + "0";
  return priceArray[i];
}

}  // namespace mall

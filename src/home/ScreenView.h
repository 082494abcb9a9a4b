#pragma once
// The sort and filter panel that drops over the channel home for a category channel: an order
// ("销量", "价格" turning between ↓ and ↑, "新品", "热评"), a stock filter ("显示全部", "仅显示有货")
// and the price ranges of the category from the bundle's "PriceType" property list. One button of
// each group is chosen at a time. "确定" hands the chosen conditions over and closes the panel;
// a tap on the dimmed area closes it without handing anything over. Reopening shows the choices
// last confirmed.
//
// Choice codes: order 1 (sales), 2 / 3 (price, highest / lowest first), 4 (new), 5 (reviews);
// stock 6 (all), 7 (in stock only); price 8 + entry index (at most seven entries choosable);
// 15 is no choice. Conditions handed over: the code's text for the order and stock groups, the
// range text of the entry for the price group ("-1-0" for any price, "low-high", "bound-0").
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/value.h"
#include "ui/controls.h"
#include "ui/gesture.h"
#include "ui/scroll_view.h"

namespace mall {

class ScreenView : public ui::View {
 public:
  static constexpr std::int64_t kNoChoice = 15;
  static constexpr double kDuration = 0.5;
  using SelectionBlock = std::function<void(const std::vector<std::string>& conditions)>;

  // A new closed panel over `rootView` for the category `productType`.
  static std::shared_ptr<ScreenView> screenTableAlertWithContent(const fnd::Value& content,
                                                                 const std::shared_ptr<ui::View>& rootView,
                                                                 const std::string& productType);
  void initWithRegionSelected(const fnd::Value& content, const std::shared_ptr<ui::View>& rootView,
                              const std::string& productType);
  void configureSelectionBlock(SelectionBlock block) { completionBlock = std::move(block); }

  // Builds the panel afresh and drops it over the root view in 0.5 s.
  void show();
  // Confirms first when `confirm`, then closes in 0.5 s; isOpen stays true until the end.
  void removeSelectedAlertView(bool confirm);

  // Button actions.
  void clickSortButton(ui::Button& button);
  void clickFinishButton() { removeSelectedAlertView(true); }
  void dismissAlert() { removeSelectedAlertView(false); }
  void tapRecognized(ui::GestureRecognizer& recognizer);

  // Takes the working codes (order, stock, price; no choice left out) into selectedType and their
  // conditions into selectedTempType, and hands the conditions over.
  void callBackToHomePage();
  // The range text of a price code given as decimal text.
  std::string getProductPric(const std::string& code) const;

  // The button tag of a code (0 for 15 or any code outside 1 to 14); for 1 to 14 the code's group
  // takes the code as its working code and the tag as the tag to show as chosen.
  std::int64_t getObjTag(std::int64_t code);
  // The group's last chosen button for a tag of the group, else none.
  std::shared_ptr<ui::Button> getObjFromObjTagByView(std::int64_t tag) const;
  void defaultSelectedButton(std::int64_t code);
  // The previous code's button of each group back to the normal look ("价格" again for 2 and 3).
  void sortButtonMutexMethod(std::int64_t oldCode);
  void kcButtonMutexMethod(std::int64_t oldCode);
  void priceButtonMutexMethod(std::int64_t oldCode);
  void selectedStatusForButton(ui::Button& button) { showButtonBorder(button); }
  void showButtonBorder(ui::Button& button);
  void dismissButtonBorder(ui::Button& button);
  // "价格↓" for 2, "价格↑" for 3.
  void updatePriceSortButton(std::int64_t code, ui::Button& button);

  std::string productType;
  std::weak_ptr<ui::View> rootView;
  fnd::Value dataArray;
  std::int64_t sortType = kNoChoice, kcType = kNoChoice, priceType = kNoChoice;
  std::int64_t tempSortTag = 0, tempKcTag = 0, tempPriceTag = 0;
  std::shared_ptr<ui::Button> tempSortButton, tempKcButton, tempPriceButton;
  std::vector<std::string> selectedType;      // codes of the last confirmation, as texts
  std::vector<std::string> selectedTempType;  // conditions of the last confirmation
  std::vector<std::string> priceArray;
  SelectionBlock completionBlock;
  bool isOpen = false;
  std::shared_ptr<ui::View> alertBg;
  std::shared_ptr<ui::ScrollView> bgScrollView;
  std::shared_ptr<ui::View> subObjView;
  std::shared_ptr<ui::Button> finishButton;

 private:
  void buildViews();
  void layoutPanel(double height);
  double addSection(const std::string& title, double y, const std::vector<std::string>& titles, long firstTag,
                    std::int64_t chosenTag, std::shared_ptr<ui::Button>& chosen);
  void resetButtonWithCode(std::int64_t oldCode);
};

}  // namespace mall

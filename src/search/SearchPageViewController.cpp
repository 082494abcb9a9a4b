/*
 * Drives a table page with two modes, chosen by whether promptSearchList is empty: one section of
 * suggestions, or hot words and history in two sections. An edit restarts a timer, the timer sends
 * a request, and its reply fills tempPromptSearchList and reloads the table.
 * numberOfSectionsInTableView then copies that list into promptSearchList, which the other table
 * callbacks read. Submitting the box, tapping a hot word and tapping a row all end in
 * searchProductByKeyWord, which records the keyword, closes the page and calls the opener's block.
 */
#include "search/SearchPageViewController.h"

#include <algorithm>

#include "foundation/text.h"
#include "kit/GlobalUtil.h"
#include "kit/ViewControllerProgressHUD.h"
#include "network/InterfaceManager.h"
#include "foundation/user_defaults.h"
#include "ui/application.h"
#include "ui/navigation.h"

namespace mall {

namespace {

constexpr const char* kHotCellId = "cell_identifier_hot";
constexpr const char* kRowCellId = "cell_identifier";
constexpr const char* kSearchHeaderId = "searchTable_headerview_identifier";
// Equal to the header label's tag without a clash: this one is looked up in a cell's content view,
// the other in a section header.
constexpr long kSearchTagListTag = 101;
constexpr long kSearchHeaderLabelTag = 101;
constexpr std::size_t kHotWordsPerLine = 4;
constexpr double kHotLineHeight = 40;

// Division rounded up: 8 words give (8 + 3) / 4 = 2 lines, 9 give 3, and none give 0.
std::size_t hotLines(std::size_t words) { return (words + kHotWordsPerLine - 1) / kHotWordsPerLine; }

}  // namespace

void SearchPageViewController::viewDidLoad() {
  BaseTableViewController::viewDidLoad();
  hideBackButton(*this);
  // The handlers hold the page weakly. The page owns the text field, so a strong capture in the
  // field's handler would make the two keep each other alive.
  std::weak_ptr<SearchPageViewController> weak = self<SearchPageViewController>();
  auto cancel = ui::BarButtonItem::withTitle("取消", [weak](ui::BarButtonItem&) {
    if (auto page = weak.lock()) page->goBackAction();
  });
  cancel->tintColor = ui::Color::blackColor();
  navigationItem().setRightBarButtonItem(cancel);
  searchTextField = showNavigationBarSearchBox(*this);
  searchTextField->setBackgroundColor(ui::Color::hex("E5E5E5"));
  searchTextField->returnKeyType = ui::ReturnKeyType::Search;
  searchTextField->setDelegate(self<SearchPageViewController>());
  searchTextField->addTarget(
      this,
      [weak](ui::Control& field) {
        if (auto page = weak.lock()) page->getPromptSearchKeyByTextField(static_cast<ui::TextField&>(field));
      },
      ui::ControlEvent::EditingChanged);
  // The key is read here, once, so a setSearchKey call after the view has loaded does not reach
  // the box.
  if (!searchKey.empty()) searchTextField->setText(searchKey);
  searchTextField->becomeFirstResponder();
  setTitle("搜索页面");
}

void SearchPageViewController::viewWillAppear(bool animated) {
  BaseTableViewController::viewWillAppear(animated);
  // Both lists are fetched again at each appearance, since addSearchKeyInHistory changes the user
  // defaults and not historySearchList.
  hotSearchList = getHotSearchList();
  historySearchList = getSearchHistoryList();
  tableView()->reloadData();
}

std::vector<std::string> SearchPageViewController::getHotSearchList() {
  return {"冰箱", "洗衣机", "热水器", "空调", "冰吧", "饮水机", "洗碗机", "电脑"};
}

std::vector<std::string> SearchPageViewController::getSearchHistoryList() {
  std::vector<std::string> out;
  auto stored = fnd::UserDefaults::standardUserDefaults().objectForKey(kHistoryKey);
  // A missing value or one that is not an array counts as an empty history; entries that are not
  // strings are skipped below.
  if (!stored || !stored->is_array()) return out;
  for (const auto& entry : *stored)
    if (entry.is_string()) out.push_back(entry.get<std::string>());
  return out;
}

void SearchPageViewController::addSearchKeyInHistory(const std::string& keyword) {
  const std::string trimmed = fnd::trimBlanksAndTabs(keyword);
  std::vector<std::string> history = getSearchHistoryList();
  const std::string lower = fnd::lowercase(trimmed);
  // A repeated keyword leaves the history untouched: with "tv" stored, searching "TV" keeps the
  // old spelling and its old place in the order.
  if (std::any_of(history.begin(), history.end(), [&](const std::string& e) { return fnd::lowercase(e) == lower; }))
    return;
  history.push_back(trimmed);
  auto& defaults = fnd::UserDefaults::standardUserDefaults();
  // Written behind: the history needs no disk sync before the search goes on.
  defaults.setObject(kHistoryKey, fnd::Value(history));
}

void SearchPageViewController::clearSearchHistoryList() {
  auto& defaults = fnd::UserDefaults::standardUserDefaults();
  defaults.removeObject(kHistoryKey);
  // Emptied before the reload, because the row count of the history section and the choice of
  // footer both come from this list.
  historySearchList.clear();
  tableView()->setTableFooterView(nullptr);
  tableView()->reloadData();
}

void SearchPageViewController::searchProductByKeyWord(const std::string& keyword) {
  if (keyword.empty()) {
    showTextPrompt(*this, kEmptyKeywordPrompt);
    return;
  }
  // Recorded before the page closes; the block comes last, so the opener acts once the pop has
  // been asked for.
  addSearchKeyInHistory(keyword);
  // `keyword` may refer to an entry of historySearchList or to a suggestion's word, and
  // searchBlock_ is a member too, so the page has to live until the block returns.
  auto keep = self();  // the pop below lets go of this page
  goBackAction();
  if (searchBlock_) searchBlock_(keyword);
}

// Shared by the cancel button and a finished search. The timer is stopped so that no suggestion
// request starts after leaving; the checks cover a view not yet loaded and a page outside a
// navigation controller.
void SearchPageViewController::goBackAction() {
  if (searchTextField) searchTextField->resignFirstResponder();
  if (suggestionTimer_) suggestionTimer_->invalidate();
  if (auto* navigation = navigationController()) popSearchPageViewController(*navigation);
}

void SearchPageViewController::getPromptSearchKeyByTextField(ui::TextField& field) {
  // Each edit restarts the wait: edits at 0, 0.1 and 0.2 s lead to one request, at 0.2 + 0.25 =
  // 0.45 s.
  if (suggestionTimer_) suggestionTimer_->invalidate();
  const std::string text = fnd::trimBlanksAndTabs(field.text());
  if (text.empty()) {
    // Lets go of the last request. If its reply still came, the text comparison in
    // loadPromptSearchKeyFromServer would turn it away, as the box is now empty and requests are
    // made for non-empty text only.
    suggestionRequest_ = {};
    tempPromptSearchList.clear();
    tableView()->reloadData();
    return;
  }
  std::weak_ptr<SearchPageViewController> weak = self<SearchPageViewController>();
  // The trimmed text travels by value with the timer and the request, so the reply can be compared
  // with what the box holds by then.
  suggestionTimer_ = fnd::Timer::scheduled(kSuggestionDelay, false, [weak, text](fnd::Timer&) {
    if (auto page = weak.lock()) page->loadPromptSearchKeyFromServer(text);
  });
}

void SearchPageViewController::loadPromptSearchKeyFromServer(const std::string& text) {
  if (text.empty()) return;
  auto handle = InterfaceManager::getSearchKeyAssociate(
      text, fnd::weakly(self<SearchPageViewController>(),
                        [text](auto page, bool success, const InterfaceData& data, const auto&, const auto&) {
                          // A failed request leaves the suggestions already on screen in place.
                          if (!success) return;
                          // A reply for a text the box no longer holds would show the wrong words.
                          if (!page->searchTextField || fnd::trimBlanksAndTabs(page->searchTextField->text()) != text)
                            return;
                          const auto* words = data.records<SearchKeyAssociateModel>();
                          // A reply without records empties the list, which brings the hot words
                          // and the history back at the reload.
                          page->tempPromptSearchList = words ? *words : decltype(page->tempPromptSearchList){};
                          page->tableView()->reloadData();
                        }));
  // Kept in a member so that the next request, or clearing the box, replaces it.
  suggestionRequest_ = fnd::cancelling(handle);
}

void SearchPageViewController::showTableViewFooter() {
  const double w = ui::Screen::main().bounds().width();
  auto footer = ui::make<ui::View>(ui::Rect(0, 0, w, 115));
  // The top is 115 - 10 - 42 = 63, which leaves 10 points below the button; with 35 points on
  // either side, a 375-point screen gives a width of 305.
  auto clear = ui::make<ui::Button>(ui::ButtonType::Custom, ui::Rect(35, 115 - 10 - 42, w - 70, 42));
  clear->setBackgroundColor(ui::Color::whiteColor());
  clear->setTitle("清空搜索记录", ui::ControlState::Normal);
  clear->setTitleColor(ui::Color::blackColor(), ui::ControlState::Normal);
  GlobalUtil::borderView(*clear, 2, 1, ui::Color::hex("F0F0F0"));
  std::weak_ptr<SearchPageViewController> weak = self<SearchPageViewController>();
  clear->addTarget(
      this,
      [weak](ui::Control&) {
        if (auto page = weak.lock()) page->clearSearchHistoryList();
      },
      ui::ControlEvent::TouchUpInside);
  footer->addSubview(clear);
  tableView()->setTableFooterView(footer);
}

bool SearchPageViewController::textFieldShouldReturn(ui::TextField& field) {
  searchProductByKeyWord(field.text());
  return true;
}

int SearchPageViewController::numberOfSectionsInTableView(ui::TableView& table) {
  // The table's working copy changes only here. Rows, heights, headers and taps all read
  // promptSearchList, so a reply that refills the other list cannot alter their counts before the
  // table starts its next reload with this call.
  promptSearchList = tempPromptSearchList;
  if (!promptSearchList.empty()) {
    // The empty view takes the place of the clear button, which belongs to the history.
    table.setTableFooterView(ui::make<ui::View>());
    return 1;
  }
  if (!historySearchList.empty()) showTableViewFooter();
  else table.setTableFooterView(nullptr);
  return 2;
}

int SearchPageViewController::numberOfRowsInSection(ui::TableView&, int section) {
  if (!promptSearchList.empty()) return static_cast<int>(promptSearchList.size());
  // All hot words share the single row of section 0; section 1 has a row for each history entry.
  return section == 0 ? 1 : static_cast<int>(historySearchList.size());
}

std::shared_ptr<ui::View> SearchPageViewController::hotWordsView() {
  const double w = ui::Screen::main().bounds().width();
  const std::size_t lines = hotLines(hotSearchList.size());
  auto list = ui::make<ui::View>(ui::Rect(10, 2, w, kHotLineHeight * static_cast<double>(lines)));
  list->setTag(kSearchTagListTag);
  // On a 320-point screen this is (320 - 20) / 4 - 10 = 65, so the columns start at 0, 75, 150 and
  // 225, and the last one ends at 290 inside the list.
  const double tagWidth = (w - 20) / static_cast<double>(kHotWordsPerLine) - 10;
  std::weak_ptr<SearchPageViewController> weak = self<SearchPageViewController>();
  for (std::size_t i = 0; i < hotSearchList.size(); ++i) {
    const double x = static_cast<double>(i % kHotWordsPerLine) * (tagWidth + 10);
    const double y = static_cast<double>(i / kHotWordsPerLine) * kHotLineHeight;
    auto tag = ui::make<ui::Button>(ui::ButtonType::Custom, ui::Rect(x, y, tagWidth, kHotLineHeight - 10));
    tag->setTitle(hotSearchList[i], ui::ControlState::Normal);
    tag->setTitleColor(ui::Color::blackColor(), ui::ControlState::Normal);
    tag->setBackgroundColor(ui::Color::whiteColor());
    tag->layer().cornerRadius = 2;
    tag->layer().borderWidth = 1;
    tag->layer().borderColor = ui::Color::hex("F0F0F0");
    // The word is copied into the handler, so the button does not depend on hotSearchList, which
    // viewWillAppear assigns anew.
    tag->addTarget(
        this,
        [weak, word = hotSearchList[i]](ui::Control&) {
          if (auto page = weak.lock()) page->searchProductByKeyWord(word);
        },
        ui::ControlEvent::TouchUpInside);
    list->addSubview(tag);
  }
  return list;
}

std::shared_ptr<ui::TableViewCell> SearchPageViewController::cellForRowAtIndexPath(ui::TableView& table,
                                                                                   ui::IndexPath path) {
  if (promptSearchList.empty() && path.section == 0) {
    auto cell = table.dequeueReusableCellWithIdentifier(kHotCellId);
    if (!cell) cell = ui::make<ui::TableViewCell>(ui::TableViewCellStyle::Default, kHotCellId);
    cell->setBackgroundColor(ui::Color::clearColor());
    cell->selectionStyle = ui::TableViewCellSelectionStyle::None;
    // A reused cell still carries its earlier list; without the removal, the buttons would pile up
    // on one another.
    if (auto old = cell->contentView().viewWithTag(kSearchTagListTag)) old->removeFromSuperview();
    cell->contentView().addSubview(hotWordsView());
    return cell;
  }
  auto cell = table.dequeueReusableCellWithIdentifier(kRowCellId);
  if (!cell) cell = ui::make<ui::TableViewCell>(ui::TableViewCellStyle::Value1, kRowCellId);
  cell->setBackgroundColor(ui::Color::clearColor());
  cell->textLabel()->setFont(ui::Font::systemFont(14));
  cell->detailTextLabel()->setFont(ui::Font::systemFont(14));
  // A reused cell may still show a suggestion's result count, and history rows set none of their
  // own.
  cell->detailTextLabel()->setText("");
  const auto row = static_cast<std::size_t>(path.row);
  if (!promptSearchList.empty()) {
    if (row < promptSearchList.size()) {
      cell->textLabel()->setText(promptSearchList[row]->mobileWord);
      cell->detailTextLabel()->setText("约" + promptSearchList[row]->mobileCount + "条");
    }
  } else if (row < historySearchList.size()) {
    cell->textLabel()->setText(historySearchList[row]);
  }
  return cell;
}

std::optional<double> SearchPageViewController::heightForRowAtIndexPath(ui::TableView&, ui::IndexPath path) {
  // Has to use the same line count and height as hotWordsView, or the buttons would not fit the
  // row: 8 words need 2 * 40 = 80.
  if (promptSearchList.empty() && path.section == 0)
    return kHotLineHeight * static_cast<double>(hotLines(hotSearchList.size()));
  return 44;
}

std::optional<double> SearchPageViewController::heightForHeaderInSection(ui::TableView&, int) {
  // Suggestions have no header, so the height is 0 to match the null view from
  // viewForHeaderInSection.
  return promptSearchList.empty() ? 44 : 0;
}

std::shared_ptr<ui::View> SearchPageViewController::viewForHeaderInSection(ui::TableView& table, int section) {
  if (!promptSearchList.empty()) return nullptr;
  auto header = table.dequeueReusableHeaderFooterViewWithIdentifier(kSearchHeaderId);
  if (!header) header = ui::make<ui::TableViewHeaderFooterView>(kSearchHeaderId);
  header->setBackgroundColor(ui::Color::rgba(0.957, 0.957, 0.957, 1));
  // The label is found by its tag in a reused header, so it is created once per header and only
  // its text changes.
  auto* label = dynamic_cast<ui::Label*>(header->viewWithTag(kSearchHeaderLabelTag));
  if (!label) {
    auto made = ui::make<ui::Label>(ui::Rect(10, 12, 200, 20));
    made->setTag(kSearchHeaderLabelTag);
    header->addSubview(made);
    // A plain pointer that outlives `made`; it relies on the header holding the label from
    // addSubview on.
    label = made.get();
  }
  label->setText(section == 0 && !hotSearchList.empty() ? "热门搜索" : "历史搜索");
  return header;
}

void SearchPageViewController::didSelectRowAtIndexPath(ui::TableView& table, ui::IndexPath path) {
  table.deselectRowAtIndexPath(path, true);
  const auto row = static_cast<std::size_t>(path.row);
  // Uses the same mode test as the cells, so a row number is looked up in the list it was drawn
  // from. A tap on the hot-word row itself does nothing, since its buttons have handlers of their
  // own.
  if (!promptSearchList.empty()) {
    if (row < promptSearchList.size()) searchProductByKeyWord(promptSearchList[row]->mobileWord);
  } else if (path.section == 1 && row < historySearchList.size()) {
    searchProductByKeyWord(historySearchList[row]);
  }
}

}  // namespace mall

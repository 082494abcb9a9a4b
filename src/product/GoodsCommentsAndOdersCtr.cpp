/*
 * Shows a product's reviews in one table that four tabs share, with a score header and a bar for
 * typing replies. Each tab keeps its own list, fold states, next page number, scroll offset and
 * end-of-list flag, and tableData points at the list of the tab in segmentIndex. Choosing a tab
 * shows its stored list or asks for page 1. Pulling down replaces the list and the footer appends
 * to it. Answers are filed under request.tag, so one that arrives after a tab change updates its
 * own tab and leaves the visible table alone.
 */
#include "product/GoodsCommentsAndOdersCtr.h"

#include <utility>

#include "foundation/lifetime.h"
#include "foundation/text.h"
#include "kit/ColorExtensions.h"
#include "kit/PhotoBrowser.h"
#include "kit/Tools.h"
#include "network/LoginModel.h"
#include "services/keyboard_manager.h"
#include "services/progress_hud.h"
#include "ui/animation.h"
#include "ui/application.h"
#include "ui/gesture.h"

namespace mall {

namespace {

// Guards the per-tab arrays. Tab numbers also come from the segment view and from request tags, so
// they are checked before they index anything.
bool isTabIndex(int n) { return n >= 0 && n < GoodsCommentsAndOdersCtr::kTabCount; }

// Call this only with a number that passed isTabIndex: -1 would turn into a huge index.
std::size_t tabSlot(int n) { return static_cast<std::size_t>(n); }

double reviewsScreenWidth() { return ui::Screen::main().bounds().width(); }

}  // namespace

// ---- Per-tab state ----

std::shared_ptr<CommentListData> GoodsCommentsAndOdersCtr::commentsOfTab(int n) const {
  // Null means either a number outside the tabs or a tab whose first page has not arrived. A
  // loaded tab without reviews has a list with empty data instead.
  return isTabIndex(n) ? comments_[tabSlot(n)] : nullptr;
}
void GoodsCommentsAndOdersCtr::setCommentsOfTab(int n, std::shared_ptr<CommentListData> list) {
  if (isTabIndex(n)) comments_[tabSlot(n)] = std::move(list);
}
// Points into the page's own array so callers can change it in place. The entries run parallel to
// the tab's reviews, "1" for unfolded and "0" for folded, so both must grow and be replaced
// together.
std::vector<std::string>* GoodsCommentsAndOdersCtr::statesOfTab(int n) {
  return isTabIndex(n) ? &states_[tabSlot(n)] : nullptr;
}
// The page the footer will ask for next, not the last one loaded; 0 only for a number outside the
// tabs.
int GoodsCommentsAndOdersCtr::pageOfTab(int n) const { return isTabIndex(n) ? pages_[tabSlot(n)] : 0; }
void GoodsCommentsAndOdersCtr::setPageOfTab(int n, int page) {
  if (isTabIndex(n)) pages_[tabSlot(n)] = page;
}
double GoodsCommentsAndOdersCtr::offsetOfTab(int n) const { return isTabIndex(n) ? offsets_[tabSlot(n)] : 0; }
void GoodsCommentsAndOdersCtr::setOffsetOfTab(int n, double y) {
  if (isTabIndex(n)) offsets_[tabSlot(n)] = y;
}

// ---- Life cycle ----

void GoodsCommentsAndOdersCtr::viewDidLoad() {
  // The order matters: the tab handler uses the table and the footer, so both are built before the
  // segment view is asked for its default index.
  BaseViewController::viewDidLoad();
  setTitle("评价晒单");
  view()->setBackgroundColor(colorWithHex("efeff4"));
  pages_ = {1, 1, 1, 1};
  states_ = {};
  // The longest reply in UTF-16 units, checked in textFieldShouldReturn, whose alert spells out
  // the same 100.
  maxContent = 100;
  buildSegmentView();
  buildTable();
  showGoodsInfo();
  commentSegmentView->getSegmentDefaultIndex();
  observe(ui::KeyboardWillShowNotification,
          fnd::weakly(self<GoodsCommentsAndOdersCtr>(), [](auto page, const fnd::Notification& note) {
            // A notification that carries no end frame is ignored, as the bar could not be placed.
            if (auto end = note.userInfo.get<ui::Rect>(ui::KeyboardFrameEndUserInfoKey)) page->keyboardWillShow(*end);
          }));
}

void GoodsCommentsAndOdersCtr::viewWillAppear(bool animated) {
  BaseViewController::viewWillAppear(animated);
  // The page moves its reply bar itself in keyboardWillShow, so the shared manager is off while
  // the page shows. It serves the whole app, which is why viewWillDisappear has to turn it on
  // again.
  sdk::KeyboardManager::sharedManager().enable = false;
}

void GoodsCommentsAndOdersCtr::viewWillDisappear(bool animated) {
  BaseViewController::viewWillDisappear(animated);
  sdk::KeyboardManager::sharedManager().enable = true;
}

void GoodsCommentsAndOdersCtr::buildSegmentView() {
  commentSegmentView = ui::make<GoodsCommentSegmentView>(ui::Rect(0, 0, reviewsScreenWidth(), 44));
  commentSegmentView->titleArray = {"全部", "好评", "中评", "差评"};
  commentSegmentView->topSpace = 4;
  commentSegmentView->labHeight = 18;
  commentSegmentView->labSpace = 0;
  commentSegmentView->lineHeight = 2;
  const ui::Color bar = ui::Color::rgba(0.9804, 0.9804, 0.9804);
  commentSegmentView->lineNorColor = bar;
  commentSegmentView->lineHiColor = colorWithHex("32beff");
  commentSegmentView->setBackgroundColor(bar);
  Tools::setView(*commentSegmentView, 0, 0.5, colorWithHex("c8c7cc"));
  // The page holds the segment view and the view holds this block, so a strong reference here
  // would keep both alive forever.
  commentSegmentView->getIndexBlock = fnd::weakly(self<GoodsCommentsAndOdersCtr>(),
                                                  [](auto page, int index) { page->showInfoWithIndex(index); });
  commentSegmentView->drawView();
  view()->addSubview(commentSegmentView);
}

void GoodsCommentsAndOdersCtr::buildTable() {
  const double S = reviewsScreenWidth();
  // The table starts 5 points below the 44 point tab bar and ends at viewH: with viewH 600 it is
  // 551 high.
  categoryTable = ui::make<ui::TableView>(ui::Rect(0, 49, S, viewH - 49), ui::TableViewStyle::Plain);
  categoryTable->separatorStyle = ui::TableViewCellSeparatorStyle::None;
  categoryTable->setBackgroundColor(colorWithHex("efeff4"));
  categoryTable->setDataSource(self<GoodsCommentsAndOdersCtr>());
  categoryTable->setDelegate(self<GoodsCommentsAndOdersCtr>());

  auto header = ui::make<ui::View>(ui::Rect(0, 0, S, 165));
  header->setUserInteractionEnabled(true);
  commentScoreView = ui::make<CommentScoreView>(ui::Rect(0, 0, S, 165));
  commentScoreView->setBackgroundColor(ui::Color::whiteColor());
  Tools::setView(*commentScoreView, 0, 0.5, colorWithHex("c8c7cc"));
  header->addSubview(commentScoreView);
  categoryTable->setTableHeaderView(header);

  // The refresh blocks hang on the table the page owns, so they hold the page weakly.
  std::weak_ptr<GoodsCommentsAndOdersCtr> weak = self<GoodsCommentsAndOdersCtr>();
  refreshHeader = sdk::RefreshHeader::attach(*categoryTable, [weak] {
    if (auto page = weak.lock()) page->headerMethod();
  });
  refreshHeader->automaticallyChangeAlpha = true;
  refreshFooter = sdk::RefreshAutoFooter::attach(*categoryTable, [weak] {
    if (auto page = weak.lock()) page->footerMethod();
  });
  refreshFooter->setTitle(kNoMoreDataTitle, sdk::RefreshFooterState::NoMoreData);
  view()->addSubview(categoryTable);
  // Never put on screen: heightForRowAtIndexPath uses it to work out heights without a displayed
  // cell.
  measuringCell_ = ui::make<GCS_CommentCell>(ui::TableViewCellStyle::Default, GCS_CommentCell::kReuseIdentifier);
}

// ---- Score and tabs ----

void GoodsCommentsAndOdersCtr::showGoodsInfo() {
  auto handle = SGCommAndOderModule::getGoodsCommentScoreWithGoodsId(
      goodsId, fnd::weakly(self<GoodsCommentsAndOdersCtr>(), [](auto page, bool success, std::shared_ptr<ScoreData> score) {
        // After a failure the header and the tab counts keep what they showed before.
        if (!success || !score) return;
        page->commentScoreView->configCompleteWithPar(score);
        const std::int32_t good = fnd::intValue(std::string_view(score->goodCount));
        const std::int32_t medium = fnd::intValue(std::string_view(score->mediumCount));
        const std::int32_t bad = fnd::intValue(std::string_view(score->badCount));
        // The first tab's count is the sum of the other three, added in 64 bits so that large
        // counts cannot overflow. Counts of 5, 2 and 1 give "8", "5", "2" and "1".
        page->commentSegmentView->updateSubTitle({std::to_string(std::int64_t{good} + medium + bad),
                                                  std::to_string(good), std::to_string(medium), std::to_string(bad)});
      }));
  scoreRequest_ = RIAWebRequestLib::cancelling(handle);
}

void GoodsCommentsAndOdersCtr::showInfoWithIndex(int n) {
  // The offset must be saved before segmentIndex changes, or the old tab's position would be
  // stored under the new tab.
  setOffsetOfTab(segmentIndex, categoryTable->contentOffset().y);
  segmentIndex = n;
  showCommentWithIndex(n);
}

// A tab with a stored list is shown at once at its saved offset. One without a list asks for page
// 1, so a first load that failed is tried again the next time the tab is chosen.
void GoodsCommentsAndOdersCtr::showCommentWithIndex(int n) {
  tableData = commentsOfTab(n);
  updateFooterForTab(n);
  if (tableData) {
    // Another tab's load may still have its HUD up, and its answer will not remove it once that
    // tab is hidden.
    sdk::ProgressHUD::hideAllHUDsForView(*view(), false);
    categoryTable->reloadData();
    scrollToOffsetOfTab(n);
  } else {
    sdk::ProgressHUD::showHUDAddedTo(*view(), true);
    getCommentFirstPageDataWithType(n, false);
  }
}

void GoodsCommentsAndOdersCtr::updateFooterForTab(int n) {
  if (!isTabIndex(n)) return;
  // The tabs share one footer, so its end state is set again for the tab shown. It is reset only
  // from NoMoreData, which leaves a footer in another state untouched.
  if (noMore_[tabSlot(n)]) refreshFooter->endRefreshingWithNoMoreData();
  else if (refreshFooter->state() == sdk::RefreshFooterState::NoMoreData) refreshFooter->resetNoMoreData();
}

void GoodsCommentsAndOdersCtr::scrollToOffsetOfTab(int n) {
  // Lays out the reloaded rows first, so the offset is clamped against the new content and not the
  // previous tab's.
  categoryTable->layoutIfNeeded();
  categoryTable->setContentOffset(categoryTable->clampedOffset({0, offsetOfTab(n)}), false);
}

// ---- Pages ----

void GoodsCommentsAndOdersCtr::getCommentFirstPageDataWithType(int n, bool refresh) {
  if (!isTabIndex(n)) return;
  // A first load empties the table so the previous tab's rows don't stay under the new tab. A
  // refresh keeps the rows until the answer replaces them.
  if (!refresh) {
    tableData = nullptr;
    categoryTable->reloadData();
  }
  auto handle = SGCommAndOderModule::getGoodsCommentListWithGoodsId(
      goodsId, n, n, 1,
      fnd::weakly(self<GoodsCommentsAndOdersCtr>(),
                  [](auto page, bool success, const RequestModel& request, std::shared_ptr<CommentListData> list) {
                    page->refreshHeader->endRefreshing();
                    const int tab = static_cast<int>(request.tag);
                    // Compared when the answer arrives, since the member may have changed tabs
                    // while the request was under way.
                    const bool shown = tab == page->segmentIndex;
                    if (!success || !list || !isTabIndex(tab)) {
                      if (shown) sdk::ProgressHUD::hideAllHUDsForView(*page->view(), true);
                      return;
                    }
                    // The counter moves only now, so a failed refresh leaves the tab as it was.
                    page->setCommentsOfTab(tab, list);
                    // A first page with reviews makes 2 the next page. An empty one leaves 1 and
                    // marks the list as ended, so the footer will not ask again until a refresh
                    // brings reviews.
                    page->setPageOfTab(tab, list->data.empty() ? 1 : 2);
                    *page->statesOfTab(tab) = std::vector<std::string>(list->data.size(), "0");
                    page->noMore_[tabSlot(tab)] = list->data.empty();
                    // For a hidden tab, storing is enough: showCommentWithIndex picks the list up
                    // when the tab is chosen.
                    if (!shown) return;
                    sdk::ProgressHUD::hideAllHUDsForView(*page->view(), true);
                    page->tableData = list;
                    page->updateFooterForTab(tab);
                    page->categoryTable->reloadData();
                    page->scrollToOffsetOfTab(tab);
                  }));
  // One slot per tab: a repeated load replaces the tab's own earlier request and leaves those of
  // the other tabs alone.
  firstPageRequests_[tabSlot(n)] = RIAWebRequestLib::cancelling(handle);
}

void GoodsCommentsAndOdersCtr::headerMethod() {
  showGoodsInfo();
  const int n = segmentIndex;
  if (!isTabIndex(n)) return;
  // The answer scrolls to the saved offset, so 0 makes the refreshed list start at its top.
  setOffsetOfTab(n, 0);
  // A page still coming for the old list must not land after the new first page.
  morePageRequests_[tabSlot(n)] = {};
  if (refreshFooter->isRefreshing()) refreshFooter->endRefreshing();
  getCommentFirstPageDataWithType(n, true);
}

void GoodsCommentsAndOdersCtr::footerMethod() {
  const int n = segmentIndex;
  // Nothing to add to before the first page; the refresh under way brings page 1; an empty
  // page ended the list.
  if (!isTabIndex(n) || !commentsOfTab(n) || refreshHeader->isRefreshing() || noMore_[tabSlot(n)]) {
    // The footer has already begun refreshing, so it must be ended even when nothing is requested;
    // the next call then restores its end state if the list is complete.
    refreshFooter->endRefreshing();
    updateFooterForTab(n);
    return;
  }
  auto handle = SGCommAndOderModule::getGoodsCommentListWithGoodsId(
      goodsId, n, n, pageOfTab(n),
      fnd::weakly(self<GoodsCommentsAndOdersCtr>(),
                  [](auto page, bool success, const RequestModel& request, std::shared_ptr<CommentListData> more) {
                    page->refreshFooter->endRefreshing();
                    const int tab = static_cast<int>(request.tag);
                    auto list = page->commentsOfTab(tab);
                    // A list that is present also proves that the tag is a valid tab, which the
                    // tabSlot and statesOfTab uses below rely on.
                    if (!success || !more || !list) return;
                    const bool shown = tab == page->segmentIndex;
                    if (more->data.empty()) {
                      page->noMore_[tabSlot(tab)] = true;
                      if (shown) page->updateFooterForTab(tab);
                      return;
                    }
                    // The counter moves only for a page with reviews: after pages 1 and 2 it
                    // stands at 3, and a failed request for page 3 leaves it there to be asked
                    // again.
                    page->setPageOfTab(tab, page->pageOfTab(tab) + 1);
                    list->data.insert(list->data.end(), more->data.begin(), more->data.end());
                    auto* states = page->statesOfTab(tab);
                    // New reviews start folded, and the states stay as long as the list.
                    states->insert(states->end(), more->data.size(), "0");
                    if (!shown) return;
                    page->tableData = list;
                    page->categoryTable->reloadData();
                  }));
  morePageRequests_[tabSlot(n)] = RIAWebRequestLib::cancelling(handle);
}

// ---- Rows ----

std::shared_ptr<CommentItemData> GoodsCommentsAndOdersCtr::reviewAt(int row) const {
  // Returns null for a row outside the list, including the -1 of rowOfCell, so callers need only
  // test the result.
  if (!tableData || row < 0 || static_cast<std::size_t>(row) >= tableData->data.size()) return nullptr;
  return tableData->data[static_cast<std::size_t>(row)];
}

bool GoodsCommentsAndOdersCtr::isExpanded(int row) {
  const auto* states = statesOfTab(segmentIndex);
  return states && row >= 0 && static_cast<std::size_t>(row) < states->size() &&
         (*states)[static_cast<std::size_t>(row)] == "1";
}

// Gives -1 when the table has no path for the cell; the tap handlers turn that into no action.
int GoodsCommentsAndOdersCtr::rowOfCell(const GCS_CommentCell& cell) const {
  auto path = categoryTable->indexPathForCell(cell);
  return path ? path->row : -1;
}

int GoodsCommentsAndOdersCtr::numberOfRowsInSection(ui::TableView&, int) {
  return tableData ? static_cast<int>(tableData->data.size()) : 0;
}

std::shared_ptr<ui::TableViewCell> GoodsCommentsAndOdersCtr::cellForRowAtIndexPath(ui::TableView& table,
                                                                                   ui::IndexPath path) {
  auto cell =
      std::dynamic_pointer_cast<GCS_CommentCell>(table.dequeueReusableCellWithIdentifier(GCS_CommentCell::kReuseIdentifier));
  if (!cell) {
    cell = ui::make<GCS_CommentCell>(ui::TableViewCellStyle::Default, GCS_CommentCell::kReuseIdentifier);
    cell->selectionStyle = ui::TableViewCellSelectionStyle::None;
    // The blocks are set once, when the cell is made. A reused cell serves many rows, so they look
    // up its row at the time of the tap instead of capturing one.
    auto page = self<GoodsCommentsAndOdersCtr>();
    cell->replyBlock = fnd::weakly(page, [](auto p, GCS_CommentCell& c) { p->replyMethodWithIndex(p->rowOfCell(c)); });
    cell->clickArrowBlock =
        fnd::weakly(page, [](auto p, GCS_CommentCell& c) { p->setCellArrowWithIndex(p->rowOfCell(c)); });
    cell->clickImageBlock = fnd::weakly(page, [](auto p, long index, GCS_CommentCell& c) {
      if (auto review = p->reviewAt(p->rowOfCell(c))) p->clickImageWithImageArray(review->shareImages, index);
    });
  }
  if (auto review = reviewAt(path.row)) {
    cell->initCellWithPar(*review, isExpanded(path.row));
    cell->setArrowVisible(cell->isFoldable(review->content));
  }
  return cell;
}

std::optional<double> GoodsCommentsAndOdersCtr::heightForRowAtIndexPath(ui::TableView&, ui::IndexPath path) {
  auto review = reviewAt(path.row);
  if (!review) return 0;
  // Uses the same fold state as cellForRowAtIndexPath, so the height matches what the cell draws.
  return measuringCell_->cellHeightWithPar(*review, isExpanded(path.row));
}

void GoodsCommentsAndOdersCtr::didSelectRowAtIndexPath(ui::TableView& table, ui::IndexPath path) {
  table.deselectRowAtIndexPath(path, true);
}

void GoodsCommentsAndOdersCtr::scrollViewDidScroll(ui::ScrollView& scrollView) {
  // The page is the table's delegate and passes scrolling on to the footer. The delegate is set
  // before the footer is attached, hence the null test.
  if (refreshFooter) refreshFooter->scrollViewDidScroll(scrollView);
}

void GoodsCommentsAndOdersCtr::setCellArrowWithIndex(int row) {
  auto* states = statesOfTab(segmentIndex);
  if (!states || row < 0 || static_cast<std::size_t>(row) >= states->size()) return;
  auto& state = (*states)[static_cast<std::size_t>(row)];
  state = state == "1" ? "0" : "1";
  // Reloading the row makes the table ask again for both its cell and its height, which follow the
  // new state.
  categoryTable->reloadRowsAtIndexPaths({ui::IndexPath{0, row}}, ui::TableViewRowAnimation::Fade);
}

void GoodsCommentsAndOdersCtr::clickImageWithImageArray(const std::vector<std::string>& images, long index) {
  fnd::Value photos = fnd::Value::array();
  // The browser takes a list of dictionaries: two addresses become two entries, each with its
  // address under "url", in the same order as index counts.
  for (const auto& url : images) photos.push_back({{"url", url}});
  auto browser = ui::make<PhotoBrowser>();
  browser->setCurIndex(static_cast<std::int32_t>(index));
  browser->setPhotosMutableArray(std::move(photos));
  browser->modalTransitionStyle = ui::ModalTransitionStyle::CrossDissolve;
  presentViewController(browser, true);
}

// ---- Replying ----

void GoodsCommentsAndOdersCtr::replyMethodWithIndex(int row) {
  auto review = reviewAt(row);
  if (!review) return;
  if (!LoginModel::isLogin()) {
    loginMethod();
    return;
  }
  // The id is kept rather than the row, as a refresh could put another review in that row while
  // the reply is typed.
  commentId = review->commentId;
  const ui::Rect screen = ui::Screen::main().bounds();
  blackBackView = ui::make<ui::View>(ui::Rect(0, 0, screen.width(), screen.height()));
  blackBackView->setBackgroundColor(ui::Color::blackColor());
  blackBackView->setAlpha(0.5);
  blackBackView->setUserInteractionEnabled(true);
  blackBackView->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>(
      fnd::weakly(self<GoodsCommentsAndOdersCtr>(), [](auto page, ui::GestureRecognizer&) { page->hideKeyboard(); })));
  view()->addSubview(blackBackView);

  // The bar starts at viewH, where the table ends, and keyboardWillShow slides it up from there.
  inputView = ui::make<InputView_Simple>(ui::Rect(0, viewH, screen.width(), 44));
  inputView->drawView();
  inputView->textFiled->setDelegate(self<GoodsCommentsAndOdersCtr>());
  view()->addSubview(inputView);
  // Comes last because it brings up the keyboard, and keyboardWillShow does nothing unless
  // inputView is already set.
  inputView->textFiled->becomeFirstResponder();
}

void GoodsCommentsAndOdersCtr::keyboardWillShow(const ui::Rect& keyboardEnd) {
  if (!inputView) return;
  auto bar = inputView;
  // A keyboard top at 400 and a bar 44 high put the bar at 292. The animation holds its own
  // reference to the bar, so hideKeyboard may clear the member meanwhile.
  ui::Animation::animate(0.3, 0, 0, [bar, keyboardEnd] { bar->setY(keyboardEnd.y() - bar->height() - 64); });
}

void GoodsCommentsAndOdersCtr::hideKeyboard() {
  // The field gives up the keyboard while its bar is still in the view; after that the members are
  // emptied, so later keyboard notifications find no bar to move.
  if (inputView && inputView->textFiled) inputView->textFiled->resignFirstResponder();
  if (inputView) inputView->removeFromSuperview();
  if (blackBackView) blackBackView->removeFromSuperview();
  // The bar may be the caller (its return key): it lives until the next reply opens.
  retiredInput_ = std::move(inputView);
  blackBackView.reset();
}

bool GoodsCommentsAndOdersCtr::textFieldShouldReturn(ui::TextField& field) {
  const std::string text = field.text();
  // Counts UTF-16 units, so an emoji outside the basic plane counts as two: 50 of them just fit
  // and 51 are refused. The refusals below return before hideKeyboard, which leaves the bar and
  // its text in place.
  const std::size_t length = fnd::utf16Length(text);
  if (length > static_cast<std::size_t>(maxContent)) {
    Tools::alertWithMessage("回复内容不能超过100字符。");
    return false;
  }
  if (length == 0) {
    Tools::alertWithMessage("回复不能为空。");
    return false;
  }
  // A review without an id cannot take a reply: say so, and keep what was typed.
  if (commentId.empty()) {
    Tools::alertWithMessage("该评价暂时不能回复。");
    return false;
  }
  hideKeyboard();
  sendCommentReplayContent(text, commentId);
  return true;
}

void GoodsCommentsAndOdersCtr::sendCommentReplayContent(const std::string& content, const std::string& id) {
  // Clears a HUD left by a list load first, so only one is up while the reply is sent.
  sdk::ProgressHUD::hideAllHUDsForView(*view(), false);
  sdk::ProgressHUD::showHUDAddedTo(*view(), true);
  // The reply is the member's own writing: it goes on when the page is left before the answer.
  SGCommAndOderModule::replayCommentWithCommentId(
      id, content,
      fnd::weakly(self<GoodsCommentsAndOdersCtr>(), [](auto page, bool success, std::shared_ptr<BaseData>) {
        sdk::ProgressHUD::hideAllHUDsForView(*page->view(), true);
        if (success) Tools::alertWithMessage("回复成功");
      }));
}

}  // namespace mall

/*
 * Shows the member's favourites as a paged list whose rows can be swiped away. Appearing starts
 * the refresh header, whose block calls reloadData to empty the list and loadData to fetch page 1;
 * the footer's block calls loadData alone for the next page. Replies are appended to
 * tempProductList, while cells and taps read productList, a copy made when the table asks for its
 * row count. configTableView has to run before the first appearance, since it creates the header
 * and footer.
 */
#include "account/CollectProductsViewController.h"

#include <algorithm>

#include "core/NotificationNames.h"
#include "foundation/notification_center.h"
#include "kit/TRPromptHUD.h"
#include "kit/Tools.h"
#include "kit/ViewControllerProgressHUD.h"
#include "network/InterfaceManager.h"
#include "network/LoginModel.h"
#include "network/UserManager.h"
#include "search/ProductListTableViewCell.h"
#include "ui/application.h"
#include "ui/bar_item.h"
#include "ui/navigation.h"
#include "kit/NavigationExtensions.h"
#include "kit/routes/ProductRoute.h"
#include "kit/Router.h"

namespace mall {

void CollectProductsViewController::viewDidLoad() {
  BaseTableViewController::viewDidLoad();
  setTitle("我的收藏");
  setupBackButton();
  configTableView();
  // A favourite changed on a product page that was left before the store answered: the list
  // fetched on coming back may predate it, so it is fetched again. Under a product page the list
  // fetches anew on coming back anyway.
  observe(kFavouritesChanged,
          fnd::weakly(self<CollectProductsViewController>(), [](auto page, const fnd::Notification&) {
            if (isTopOfNavigation(*page)) page->reloadData();
          }));
}

void CollectProductsViewController::viewWillAppear(bool animated) {
  BaseTableViewController::viewWillAppear(animated);
  refreshHeader->beginRefreshing();
}

void CollectProductsViewController::setupBackButton() {
  auto* nav = navigationController();
  if (!nav || nav->viewControllers().size() < 2) return;
  auto button = Tools::buttonWithFrame(ui::Rect(0, 0, 44, 44), std::string(), std::nullopt, std::string(kBackChevron),
                                       std::nullopt);
  button->contentHorizontalAlignment = ui::ContentHorizontalAlignment::Left;
  // The navigation item holds the button and the button its action, so a strong pointer to the
  // page would close a ring and keep it alive.
  std::weak_ptr<CollectProductsViewController> weak = self<CollectProductsViewController>();
  button->addTarget(
      this,
      [weak](ui::Control&) {
        if (auto page = weak.lock()) page->backAction();
      },
      ui::ControlEvent::TouchUpInside);
  navigationItem().setLeftBarButtonItems({ui::BarButtonItem::fixedSpace(0), ui::BarButtonItem::withCustomView(button)});
}

void CollectProductsViewController::backAction() {
  if (auto* nav = navigationController(); nav && nav->viewControllers().size() > 1)
    nav->popViewControllerAnimated(true);
}

void CollectProductsViewController::configTableView() {
  auto table = tableView();
  std::weak_ptr<CollectProductsViewController> weak = self<CollectProductsViewController>();
  refreshHeader = sdk::RefreshHeader::attach(*table, [weak] {
    if (auto page = weak.lock()) page->reloadData();
  });
  refreshHeader->automaticallyChangeAlpha = true;
  refreshHeader->stateLabelHidden = true;
  refreshHeader->lastUpdatedTimeLabelHidden = true;
  refreshFooter = sdk::RefreshAutoFooter::attach(*table, [weak] {
    auto page = weak.lock();
    if (!page) return;
    // The refresh under way brings page 1 first.
    if (page->refreshHeader->isRefreshing()) page->refreshFooter->endRefreshing();
    else page->loadData();
  });
  refreshFooter->setTitle(kNoMoreDataTitle, sdk::RefreshFooterState::NoMoreData);
  table->setTableFooterView(ui::make<ui::View>());
}

// Leaves productList and the table alone, so the old rows stay on screen and can still be tapped
// until a reply reloads the table.
void CollectProductsViewController::reloadData() {
  pageSize = kPageSize;
  pageIndex = 1;
  tempProductList.clear();
  // Cancelling comes before loadData because that method returns early when there is no member id,
  // and the old request would then still fill the emptied list.
  pageRequest_ = {};
  refreshFooter->resetNoMoreData();
  loadData();
}

// pageIndex is the next page to ask for and moves on only after a successful reply that is not
// empty, so a failed page is asked for again. With 45 favourites, pages 1 to 3 bring 20, 20 and 5
// rows and pageIndex becomes 4; if the store answers page 4 with null, the footer turns to its
// no-more-data title.
void CollectProductsViewController::loadData() {
  const std::string mid = LoginModel::memberId();
  if (mid.empty()) {
    // Nobody to ask for: nothing is requested, and the spinners do not wait for a reply.
    refreshHeader->endRefreshing();
    refreshFooter->endRefreshing();
    return;
  }
  TRPromptHUD::hideAllHUDInView(*tableView(), false);
  const std::int64_t requested = pageIndex;
  auto handle = InterfaceManager::getUserCollectionProductList(
      mid, pageSize, requested,
      fnd::weakly(
          self<CollectProductsViewController>(), [requested](auto page, bool success, const InterfaceData& data,
                                                             const auto&, const std::optional<std::string>& message) {
            // Both spinners end before the result is looked at: either the header or the footer
            // may have started the request, and a failure must stop them too.
            page->refreshHeader->endRefreshing();
            page->refreshFooter->endRefreshing();
            if (!success) {
              showTextPrompt(*page, message.value_or(""));
              return;
            }
            const fnd::Value* json = data.json();
            const bool noList = json && (json->is_null() || (json->is_string() && json->get<std::string>().empty()));
            if (noList) {
              // An empty page 1 means there are no favourites at all, so the end-of-list title is
              // kept for later pages.
              if (requested > 1) page->refreshFooter->endRefreshingWithNoMoreData();
            } else {
              page->pageIndex += 1;
              if (const auto* items = data.records<CollectProductModel>())
                page->tempProductList.insert(page->tempProductList.end(), items->begin(), items->end());
            }
            page->tableView()->reloadData();
          }));
  // Replacing the subscription also cancels the request before it, so two quick calls for page 2
  // add its rows once.
  pageRequest_ = fnd::cancelling(handle);
}

int CollectProductsViewController::numberOfRowsInSection(ui::TableView&, int) {
  productList = tempProductList;
  return static_cast<int>(productList.size());
}

std::shared_ptr<ui::TableViewCell> CollectProductsViewController::cellForRowAtIndexPath(ui::TableView& table,
                                                                                        ui::IndexPath path) {
  auto cell = std::dynamic_pointer_cast<ProductListTableViewCell>(
      table.dequeueReusableCellWithIdentifier("ProductListTableViewCell"));
  if (!cell) cell = ui::make<ProductListTableViewCell>(ui::TableViewCellStyle::Default, "ProductListTableViewCell");
  // The cast turns a negative row into a huge number, so one comparison guards both ends of the
  // range.
  if (static_cast<std::size_t>(path.row) < productList.size()) cell->configWithData(*productList[path.row]);
  return cell;
}

void CollectProductsViewController::didSelectRowAtIndexPath(ui::TableView& table, ui::IndexPath path) {
  table.deselectRowAtIndexPath(path, true);
  if (static_cast<std::size_t>(path.row) >= productList.size()) return;
  mall::open(*this, ProductRoute{productList[path.row]->productId});
}

void CollectProductsViewController::commitEditingStyle(ui::TableView&, ui::TableViewCellEditingStyle,
                                                       ui::IndexPath path) {
  // While a refresh waits for its reply tempProductList is empty though old rows still show, so a
  // swipe at that time sends nothing.
  if (static_cast<std::size_t>(path.row) >= tempProductList.size()) return;
  auto product = tempProductList[path.row];
  // The member's favourite goes when the page is left first too; only the page's update ends.
  std::weak_ptr<CollectProductsViewController> weak = self<CollectProductsViewController>();
  InterfaceManager::cancelProductCollection(
      product->productId, LoginModel::memberId(),
      [weak, product](bool success, const InterfaceData&, const auto&, const std::optional<std::string>& message) {
        auto page = weak.lock();
        if (!page) {
          // Left before the answer: a list opened since may have been fetched before the store
          // took the removal.
          if (success) fnd::NotificationCenter::defaultCenter().post(kFavouritesChanged);
          return;
        }
        // The row stays; the person is told why it did.
        if (!success) return showTextPrompt(*page, message.value_or(""));
        // The row may have moved while the request was out: remove the product itself.
        auto& list = page->tempProductList;
        // Pointers are compared, not ids: a refresh since the swipe has brought new objects, so
        // the old one is not found and the fetched list stays as it is.
        auto it = std::find(list.begin(), list.end(), product);
        if (it == list.end()) return;
        const int row = static_cast<int>(it - list.begin());
        list.erase(it);
        page->productList = list;
        // The table asks for the row count again during the deletion and expects one less, which
        // holds because the product was erased first: 20 rows become 19.
        page->tableView()->deleteRowsAtIndexPaths({ui::IndexPath{0, row}}, ui::TableViewRowAnimation::Left);
      });
}

void CollectProductsViewController::scrollViewDidScroll(ui::ScrollView& scrollView) {
  // Scrolling may be reported before configTableView has made the footer.
  if (refreshFooter) refreshFooter->scrollViewDidScroll(scrollView);
}

}  // namespace mall

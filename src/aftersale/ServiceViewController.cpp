/*
 * Shows the customer's orders as table sections with their items as rows, and opens the
 * application form for an item that can still be applied for. The refresh header drives the
 * loading: requestDatas fills mutableArr, and the table methods read sections and rows from it. A
 * tap on a row or on its button ends in startApplication, which either explains why no application
 * is possible or fetches the page data and pushes the form. listRequest_ and detailsRequest_ each
 * hold one request, so a newer one takes the place of the older. The kAfterSaleApplied
 * notification reloads the list when it is the top page.
 */
#include "aftersale/ServiceViewController.h"

#include <utility>

#include "aftersale/AftersaleBars.h"
#include "aftersale/ServiceDetailsController.h"
#include "core/NotificationNames.h"
#include "foundation/lifetime.h"
#include "foundation/text.h"
#include "kit/GlobalUtil.h"
#include "kit/NavigationExtensions.h"
#include "kit/TRPromptHUD.h"
#include "kit/Tools.h"
#include "kit/routes/RuleWebRoute.h"
#include "kit/Router.h"
#include "services/progress_hud.h"
#include "ui/alert.h"
#include "ui/application.h"
#include "ui/bar_item.h"
#include "ui/image.h"
#include "ui/navigation.h"
#include "ui/scene.h"

namespace mall {

namespace {

// The resting colour of the two bottom buttons. A tap sets the pressed colour below, and
// viewWillAppear puts this one back.
const ui::Color kServiceButtonBlue = ui::Color::rgb255(110, 208, 254);  // #6ED0FE
const ui::Color kServicePressedBlue = ui::Color::rgb255(50, 190, 255);  // #32BEFF

double serviceScreenWidth() { return ui::Screen::main().bounds().width(); }
double serviceScreenHeight() { return ui::Screen::main().bounds().height(); }

}  // namespace

// ---- ServiceVCCell ----

ServiceVCCell::ServiceVCCell(std::string reuseIdentifier)
    : ui::TableViewCell(ui::TableViewCellStyle::Default, std::move(reuseIdentifier)) {
  // Widths follow the screen so that the right margin stays 15 points: at 375 the title runs from
  // 121 to 360 and the button from 280 to 360.
  const double W = serviceScreenWidth();
  productImage = ui::make<ui::ImageView>(ui::Rect(15, 15, 96, 96));
  productTitle = Tools::labelWithFrame(ui::Rect(121, 15, W - 136, 36), std::string(), ui::Color::blackColor(),
                                       ui::TextAlignment::Left, ui::Font::systemFont(14));
  productTitle->setNumberOfLines(2);
  productCost = Tools::labelWithFrame(ui::Rect(121, 55, W - 136, 20), std::string(), ui::Color::hex("FF5A5A"),
                                      ui::TextAlignment::Left, ui::Font::systemFont(14));
  proNumber = Tools::labelWithFrame(ui::Rect(121, 85, 120, 20), std::string(), ui::Color::grayColor(),
                                    ui::TextAlignment::Left, ui::Font::systemFont(13));
  button = ui::make<ui::Button>(ui::ButtonType::Custom, ui::Rect(W - 95, 80, 80, 30));
  button->setTitle("申请售后", ui::ControlState::Normal);
  button->setTitleColor(ui::Color::hex("333333"), ui::ControlState::Normal);
  button->titleLabel().setFont(ui::Font::systemFont(13));
  Tools::setView(*button, 4, 1.5, ui::Color::rgb255(217, 217, 217));
  button->addTarget(this, [this](ui::Control&) { pushService(); }, ui::ControlEvent::TouchUpInside);
  // The list names the base type because the five views have different classes. Later entries lie
  // above earlier ones.
  for (const std::shared_ptr<ui::View>& v : std::initializer_list<std::shared_ptr<ui::View>>{
           productImage, productTitle, productCost, proNumber, button})
    contentView().addSubview(v);
}

// Fills the cell for the row it is about to show. A null item is stored, and the call ends before
// the views are touched.
void ServiceVCCell::setModel(std::shared_ptr<CustomerDetailsModel> item) {
  model = std::move(item);
  if (!model) return;
  productImage->setImageWithURL(model->imgUrl, ui::Image::named("squr.png"));
  productTitle->setText(model->productFullName);
  productCost->setText(aftersalePriceText(model->price));
  proNumber->setText(fnd::stringWithFormat("共%@件商品", model->effectiveNumber));
  // Only the colour depends on the number: "2" gives a white button and "0" a grey one. The grey
  // button still takes taps, and startApplication answers them with the explanation.
  const bool open = fnd::intValue(std::string_view(model->effectiveNumber)) != 0;
  button->setBackgroundColor(open ? ui::Color::whiteColor() : ui::Color::rgb255(241, 240, 245));
}

void ServiceVCCell::pushService() {
  // The cell hands over itself and no index, since a reused cell can stand for another row later.
  // A delegate that is gone makes the tap do nothing.
  if (auto d = delegate.lock()) d->pushServiceDetails(*this);
}

// ---- ServiceViewController ----

void ServiceViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  setNavigationBarTitle("售后服务");
  mutableArr.clear();
  // From here on, back buttons show no titles anywhere in the app.
  ui::Appearance::shared().barButtonItem.backButtonTitlePositionAdjustment = ui::Size(0, -60);
  // The navigation bar is shared by the pages of the stack, so this tint is not limited to the
  // list.
  if (auto* navigation = navigationController()) navigation->navigationBar().tintColorOverride = ui::Color::grayColor();

  const double W = serviceScreenWidth();
  const double H = serviceScreenHeight();
  view()->setBackgroundColor(ui::Color::whiteColor());
  // The table ends 120 points above the bottom of the screen, which is where bottomButton places
  // its row.
  tableView = ui::make<ui::TableView>(ui::Rect(0, 0, W, H - 120), ui::TableViewStyle::Grouped);
  tableView->setDelegate(self<ServiceViewController>());
  tableView->setDataSource(self<ServiceViewController>());
  tableView->setTableFooterView(ui::make<ui::View>());
  tableView->setBackgroundColor(ui::Color::groupTableViewBackgroundColor());
  tableView->separatorStyle = ui::TableViewCellSeparatorStyle::None;
  view()->addSubview(tableView);

  // The closures below are kept by the page's own bar items and refresh header. A strong pointer
  // in them could keep the page alive through its own parts.
  std::weak_ptr<ServiceViewController> weak = self<ServiceViewController>();
  setAftersaleBarButtons(
      *this, [weak] { if (auto p = weak.lock()) p->ellipsisAction(); },
      [weak] { if (auto p = weak.lock()) p->SmileAction(); });

  // bottomButton also adds the button to the view. The returned pointers are kept for changing the
  // colours later.
  progressBut = bottomButton(0, "进度查询", &ServiceViewController::footProgress);
  aftermarketBut = bottomButton(W / 2, "售后规则", &ServiceViewController::footAftermarket);

  // Passes false because the header has its own loading sign and no second one is wanted over the
  // page.
  refreshHeader = sdk::RefreshHeader::attach(*tableView, [weak] {
    if (auto p = weak.lock()) p->requestDatas(false);
  });
  refreshHeader->automaticallyChangeAlpha = true;
  // This is also the first load: starting the header is meant to run the callback above, so no
  // separate request is made here. The header is stored first, as the reply handler ends its
  // refreshing through that member.
  refreshHeader->beginRefreshing();
  // An application the store took after its form was left: the list the person came back to still
  // offers the item, so it is asked for again. Under the form or the success page it stays as it is.
  observe(kAfterSaleApplied, fnd::weakly(self<ServiceViewController>(), [](auto page, const fnd::Notification&) {
            if (isTopOfNavigation(*page)) page->requestDatas(false);
          }));
}

// Each button takes half the screen width, so x is 0 for the left one and W / 2 for the right one.
// The action is a pointer to a member function, which lets one builder serve both buttons.
std::shared_ptr<ui::Button> ServiceViewController::bottomButton(double x, const char* title,
                                                                void (ServiceViewController::*action)()) {
  auto button = ui::make<ui::Button>(ui::ButtonType::System,
                                     ui::Rect(x, serviceScreenHeight() - 120, serviceScreenWidth() / 2, 60));
  button->setTitle(title, ui::ControlState::Normal);
  button->setTintColor(ui::Color::whiteColor());
  button->setBackgroundColor(kServiceButtonBlue);
  button->addTarget(this, [this, action](ui::Control&) { (this->*action)(); }, ui::ControlEvent::TouchUpInside);
  view()->addSubview(button);
  return button;
}

void ServiceViewController::viewWillAppear(bool animated) {
  BaseViewController::viewWillAppear(animated);
  dismissAftersaleMore(*this, butIsSelect);
  // Undoes the pressed colour left by footProgress or footAftermarket when the person comes back.
  // The checks allow for a call before the buttons exist.
  if (progressBut) progressBut->setBackgroundColor(kServiceButtonBlue);
  if (aftermarketBut) aftermarketBut->setBackgroundColor(kServiceButtonBlue);
}

void ServiceViewController::requestDatas(bool showHud) {
  if (showHud) sdk::ProgressHUD::showHUDAddedTo(*view(), true);
  // Assigning to listRequest_ lets go of the request held before, so an older reply does not
  // overwrite a newer list. The callbacks are bound weakly to the page and are skipped once it is
  // gone.
  listRequest_ = fnd::cancelling(AftermarketModel::aftermarketTable(
      orderSn,
      fnd::weakly(self<ServiceViewController>(),
                  [showHud](auto page, bool success, std::vector<std::shared_ptr<CustomerTableModel>> orders) {
                    // Hiding the loading signs comes before the success check, so a refused reply
                    // ends them as well.
                    if (showHud) sdk::ProgressHUD::hideAllHUDsForView(*page->view(), true);
                    if (page->refreshHeader) page->refreshHeader->endRefreshing();
                    // Only an accepted reply replaces the list; a failure leaves the rows shown.
                    if (!success) return;
                    TRPromptHUD::hideAllHUDInView(*page->tableView, false);
                    // An accepted reply without orders is a valid result: the person is told, and
                    // the empty list still replaces the old rows.
                    if (orders.empty()) Tools::alertWithMessage("暂无售后数据");
                    // The table reads mutableArr during reloadData, so the new orders have to be
                    // in place first.
                    page->mutableArr = std::move(orders);
                    page->tableView->reloadData();
                  }),
      // No answer while no rows are shown is not "no after-sales": the failure panel says so and
      // loads again.
      fnd::weakly(self<ServiceViewController>(), [](auto page, const std::optional<fnd::Error>&) {
        // With rows on screen they simply stay. The retry goes through the refresh header, so it
        // takes the same path as a pull by hand.
        if (page->mutableArr.empty())
          showAftersaleLoadFailure(*page->tableView,
                                   fnd::weakly(page, [](auto p) { p->refreshHeader->beginRefreshing(); }));
      })));
}

// A section is an index into mutableArr and a row an index into that order's cOrderList. A section
// outside the list counts as having no rows.
int ServiceViewController::numberOfRowsInSection(ui::TableView&, int section) {
  if (section < 0 || static_cast<std::size_t>(section) >= mutableArr.size()) return 0;
  return static_cast<int>(mutableArr[static_cast<std::size_t>(section)]->cOrderList.size());
}

// The one place where a table path becomes an item. Either index outside its list gives null,
// which setModel and startApplication both accept, so a path from before a reload can't read past
// the end.
std::shared_ptr<CustomerDetailsModel> ServiceViewController::itemAt(ui::IndexPath path) const {
  if (path.section < 0 || static_cast<std::size_t>(path.section) >= mutableArr.size()) return nullptr;
  const auto& items = mutableArr[static_cast<std::size_t>(path.section)]->cOrderList;
  if (path.row < 0 || static_cast<std::size_t>(path.row) >= items.size()) return nullptr;
  return items[static_cast<std::size_t>(path.row)];
}

std::shared_ptr<ui::TableViewCell> ServiceViewController::cellForRowAtIndexPath(ui::TableView& table,
                                                                               ui::IndexPath path) {
  // The cast gives null both when no cell is waiting for reuse and when it is of another class,
  // and a new one is made in either case.
  auto cell =
      std::dynamic_pointer_cast<ServiceVCCell>(table.dequeueReusableCellWithIdentifier(ServiceVCCell::kReuseIdentifier));
  if (!cell) cell = ui::make<ServiceVCCell>();
  // Set for new and reused cells alike, so the button leads to this page.
  cell->delegate = self<ServiceViewController>();
  cell->setModel(itemAt(path));
  return cell;
}

std::shared_ptr<ui::View> ServiceViewController::viewForHeaderInSection(ui::TableView&, int section) {
  const double W = serviceScreenWidth();
  auto header = ui::make<ui::View>(ui::Rect(0, 0, W, 40));
  header->setBackgroundColor(ui::Color::whiteColor());
  // A section outside the list gets the plain white header without texts.
  if (section < 0 || static_cast<std::size_t>(section) >= mutableArr.size()) return header;
  const auto& order = *mutableArr[static_cast<std::size_t>(section)];
  header->addSubview(Tools::labelWithFrame(ui::Rect(15, 10, W / 2 + 20, 20),
                                           fnd::stringWithFormat("单号:%@", order.orderSn), ui::Color::blackColor(),
                                           ui::TextAlignment::Left, ui::Font::systemFont(13)));
  // The two labels overlap in the middle: at a width of 375 the number's frame ends at 222.5 and
  // this one starts at 187.5. Right alignment keeps the date at the far end, away from the number.
  header->addSubview(Tools::labelWithFrame(ui::Rect(W / 2, 10, W / 2 - 15, 20),
                                           timeConverSion(aftersaleSeconds(order.addTimeNum), 0),
                                           ui::Color::lightGrayColor(), ui::TextAlignment::Right,
                                           ui::Font::systemFont(13)));
  // One point high at y 39, it closes the 40 point header with a line above the first item.
  auto line = ui::make<ui::View>(ui::Rect(0, 39, W, 1));
  line->setBackgroundColor(ui::Color::groupTableViewBackgroundColor());
  header->addSubview(line);
  return header;
}

// An empty strip of 10 points separates one order from the next.
std::shared_ptr<ui::View> ServiceViewController::viewForFooterInSection(ui::TableView&, int) {
  return ui::make<ui::View>(ui::Rect(0, 0, serviceScreenWidth(), 10));
}

// A tap anywhere on the row does the same as its button, since both end in startApplication.
void ServiceViewController::didSelectRowAtIndexPath(ui::TableView& table, ui::IndexPath path) {
  table.deselectRowAtIndexPath(path, false);
  startApplication(path);
}

void ServiceViewController::pushServiceDetails(ServiceVCCell& cell) {
  if (!tableView) return;
  // The path is looked up at the time of the tap. A cell the table no longer shows has none, and
  // the tap is dropped.
  if (auto path = tableView->indexPathForCell(cell)) startApplication(*path);
}

void ServiceViewController::startApplication(ui::IndexPath path) {
  auto item = itemAt(path);
  if (!item) return;
  // The same test that greys the button in setModel. With a number of "0" the alert appears at
  // once and nothing is requested.
  if (fnd::intValue(std::string_view(item->effectiveNumber)) == 0) return addAlertView();
  detailsData({{"orderSn", item->orderSn}, {"cOrderSn", item->cOrderSn}, {"number", "1"}, {"addrId", "0"}});
}

void ServiceViewController::detailsData(const fnd::Value& parameters) {
  // A tap on another item while one is awaited replaces it: one form opens, the last one asked for.
  detailsRequest_ = fnd::cancelling(AftermarketModel::aftermarketDetails(
      parameters,
      fnd::weakly(self<ServiceViewController>(),
                  [](auto page, bool success, std::shared_ptr<AftDetailsPageModel> data) {
                    // A refused reply, or one without page data, gets the same explanation as an
                    // item with nothing left to apply for.
                    if (!success || !data) return page->addAlertView();
                    auto form = ui::Storyboard::instantiateAs<ServiceDetailsController>(
                        ServiceDetailsController::kStoryboard, ServiceDetailsController::kIdentifier);
                    auto* navigation = page->navigationController();
                    if (!form || !navigation) return;
                    // The data has to be set before the push: the form reads it when its view
                    // loads and would otherwise fill itself from an empty model.
                    form->setData(std::move(data));
                    form->hidesBottomBarWhenPushed = true;
                    navigation->pushViewController(form, true);
                  }),
      // A tap that got no answer is told, so that it can be tried again.
      fnd::weakly(self<ServiceViewController>(), [](auto, const std::optional<fnd::Error>& error) {
        // Without error details the code 0 is looked up, so the person gets a message in that case
        // too.
        Tools::alertWithMessage(GlobalUtil::getNetworkErrorCodeDescription(error ? error->code : 0));
      })));
}

void ServiceViewController::addAlertView() {
  auto alert = ui::AlertController::alertControllerWithTitle(
      "提示",
      std::string("本商品已签收，在国家三包期限7天内可以联系在线客服后台添加退款申请，7-15天可以联系客服换机，"
                  "超过三包期限15之后需维修的直接拨打") +
          kAftersaleHotline + "进行保修。",
      ui::AlertControllerStyle::Alert);
  // No handler: this choice only closes the alert.
  alert->addAction({"我知道了", ui::AlertActionStyle::Default, nullptr});
  std::weak_ptr<ServiceViewController> weak = self<ServiceViewController>();
  // The handler holds the page weakly, so a choice made after the page is gone opens no chat. The
  // chat starts with empty goods information, so the item tapped is not passed on.
  alert->addAction({std::string("联系") + kAftersaleChatName, ui::AlertActionStyle::Cancel,
                    [weak](const ui::AlertAction&) {
                      if (auto page = weak.lock()) page->invokeChat(sdk::ChatGoodsInfo{}, "售后服务");
                    }});
  presentViewController(alert, true);
}

void ServiceViewController::footProgress() {
  // The colour stays after the tap until viewWillAppear resets it on the way back.
  progressBut->setBackgroundColor(kServicePressedBlue);
  auto page = ui::Storyboard::instantiate(kStoryboard, "ProgressQueryViewController");
  if (!page || !navigationController()) return;
  page->hidesBottomBarWhenPushed = true;
  navigationController()->pushViewController(page, true);
}

void ServiceViewController::footAftermarket() {
  aftermarketBut->setBackgroundColor(kServicePressedBlue);
  // The rules open through the router with a route value, unlike the progress page, which comes
  // from the storyboard.
  mall::open(*this, RuleWebRoute{});
}

// The same chat as in the alert, but with a different text for where it was opened.
void ServiceViewController::SmileAction() { invokeChat(sdk::ChatGoodsInfo{}, "售后列表页"); }

void ServiceViewController::ellipsisAction() { toggleAftersaleMore(*this, butIsSelect); }

// Scrolling the list dismisses the menu that ellipsisAction toggles; both share butIsSelect.
void ServiceViewController::scrollViewWillBeginDragging(ui::ScrollView&) { dismissAftersaleMore(*this, butIsSelect); }

}  // namespace mall

/*
 * Shows the member's after-sales applications as a list and, for a tapped one, a detail page with
 * its status, refund, texts and timeline. The list page fetches the records into `mutableArr` and
 * shows one per section; a tap hands the record and its `repairsInfo` to the detail page before
 * the push. There `buildScene` makes the views first, `viewWillAppear` then measures the two
 * texts, and `initUI` fills everything in. The measured heights and the status together decide
 * where the blocks and the timeline stand.
 */
#include "aftersale/ProgressQueryViewController.h"

#include <cmath>
#include <utility>

#include "aftersale/AftersaleBars.h"
#include "foundation/lifetime.h"
#include "foundation/text.h"
#include "kit/TRPromptHUD.h"
#include "kit/Tools.h"
#include "ui/application.h"
#include "ui/image.h"
#include "ui/navigation.h"
#include "ui/pasteboard.h"
#include "ui/scene.h"

namespace mall {

namespace {

const ui::Color kProgressBlue = ui::Color::hex("32BEFF");

double progressScreenWidth() { return ui::Screen::main().bounds().width(); }
double progressScreenHeight() { return ui::Screen::main().bounds().height(); }

// The label is already in its parent when returned; callers keep the pointer where they need to
// change it later.
std::shared_ptr<ui::Label> progressLabel(ui::View& in, const ui::Rect& frame, const std::string& text, double size,
                                         const ui::Color& color = ui::Color::blackColor(),
                                         ui::TextAlignment alignment = ui::TextAlignment::Left) {
  auto label = Tools::labelWithFrame(frame, text, color, alignment, ui::Font::systemFont(size));
  in.addSubview(label);
  return label;
}

// A view of the timeline (a dot or a line), hidden until its slot is filled.
std::shared_ptr<ui::View> progressMark(ui::View& in, const ui::Rect& frame, const ui::Color& color) {
  auto mark = ui::make<ui::View>(frame);
  mark->setBackgroundColor(color);
  mark->setHidden(true);
  in.addSubview(mark);
  return mark;
}

// The height of a text block: the wrapped text's height + 30 past `oneLine`, else 51.
int progressBlockHeight(const std::string& text, double fontSize, double oneLine) {
  // W - 103 is the width of AdaptiveView's text label, which starts at 88 and ends 15 before the
  // screen's edge. The two have to change together, or the measured height no longer fits the
  // label.
  const double h = Tools::sizeForText(text, ui::Font::systemFont(fontSize),
                                      ui::Size(progressScreenWidth() - 103, 1000))
                       .height();
  // The 30 is the 15 above and the 15 below the text in AdaptiveView. With `oneLine` 21, a height
  // of 50.6 is cut to 50 and gives a block of 80, whose label is 50 high; a height of 21 or less
  // gives 51, whose label is 21 high.
  return h > oneLine ? static_cast<int>(std::trunc(h)) + 30 : 51;
}

}  // namespace

// ---- ProgressQueryCell ----

ProgressQueryCell::ProgressQueryCell(std::string reuseIdentifier)
    : ui::TableViewCell(ui::TableViewCellStyle::Default, std::move(reuseIdentifier)) {
  // The frames are worked out once from the screen's width, so a reused cell changes its contents
  // and not its layout. The lowest view, the picture, ends at y 120, within `kRowHeight`.
  const double W = progressScreenWidth();
  auto& content = contentView();
  serviceNumLab = progressLabel(content, ui::Rect(15, 10, W / 2, 20), std::string(), 13);
  dateLabe = progressLabel(content, ui::Rect(W / 2, 10, W / 2 - 15, 20), std::string(), 13, ui::Color::lightGrayColor(),
                           ui::TextAlignment::Right);
  image = ui::make<ui::ImageView>(ui::Rect(15, 40, 80, 80));
  content.addSubview(image);
  contentLabel = progressLabel(content, ui::Rect(105, 40, W - 120, 40), std::string(), 14);
  contentLabel->setNumberOfLines(2);
  commodityNum = progressLabel(content, ui::Rect(105, 95, 100, 20), std::string(), 13, ui::Color::grayColor());
  StatusLab = progressLabel(content, ui::Rect(W - 115, 95, 100, 20), std::string(), 14, kProgressBlue,
                            ui::TextAlignment::Right);
}

// A null record is stored, but the labels and the picture stay as they are.
void ProgressQueryCell::setModel(std::shared_ptr<ScheduleTableModel> record) {
  model = std::move(record);
  if (!model) return;
  serviceNumLab->setText(fnd::stringWithFormat("服务号:%@", model->repairSn));
  dateLabe->setText(CommonModel::timeConverSion(aftersaleSeconds(model->addTime), 0));
  image->setImageWithURL(model->imgUrl, ui::Image::named("squr.png"));
  contentLabel->setText(model->productFullName);
  commodityNum->setText(model->count);
  StatusLab->setText(model->repairsStatus);
}

// ---- ProgressQueryViewController ----

void ProgressQueryViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  setNavigationBarTitle("进度查询");
  mutableArr.clear();
  const double W = progressScreenWidth();
  tableView = ui::make<ui::TableView>(ui::Rect(0, 0, W, progressScreenHeight() - 64), ui::TableViewStyle::Grouped);
  tableView->setDelegate(self<ProgressQueryViewController>());
  tableView->setDataSource(self<ProgressQueryViewController>());
  tableView->setTableFooterView(ui::make<ui::View>());
  view()->addSubview(tableView);
  // The bar buttons belong to the page's own navigation item, so callbacks holding the page
  // strongly would form a cycle and keep it from being freed.
  std::weak_ptr<ProgressQueryViewController> weak = self<ProgressQueryViewController>();
  setAftersaleBarButtons(
      *this, [weak] { if (auto p = weak.lock()) p->ellipsisAction(); },
      [weak] { if (auto p = weak.lock()) p->SmileAction(); });
  // Comes last because both answers use `tableView`, which must exist by then.
  requestDatas();
}

void ProgressQueryViewController::viewWillAppear(bool animated) {
  BaseViewController::viewWillAppear(animated);
  // Returning from a page opened over this one thus starts with the menu closed.
  dismissAftersaleMore(*this, butIsSelect);
}

// Each answer replaces the whole list, so a reload does not add records twice. When there is no
// answer, `mutableArr` is left alone and the failure panel lies over whatever the table showed
// before.
void ProgressQueryViewController::requestDatas() {
  keep(fnd::cancelling(AftermarketModel::refundSchedule(
      fnd::weakly(self<ProgressQueryViewController>(),
                  [](auto page, bool, std::vector<std::shared_ptr<ScheduleTableModel>> records) {
                    // Whatever the outcome: a failure brings no records and leaves the list empty.
                    TRPromptHUD::hideAllHUDInView(*page->tableView, false);
                    // The records must be in place before `reloadData`, because the table's
                    // section count and its cells are read from `mutableArr`.
                    page->mutableArr = std::move(records);
                    page->tableView->reloadData();
                  }),
      // No answer is not "no applications": the failure panel says so and loads again.
      fnd::weakly(self<ProgressQueryViewController>(), [](auto page, const std::optional<fnd::Error>&) {
        // The panel's action comes back to `requestDatas`, so a load that fails again brings the
        // panel up again.
        showAftersaleLoadFailure(*page->tableView, fnd::weakly(page, [](auto p) { p->requestDatas(); }));
      }))));
}

std::shared_ptr<ui::TableViewCell> ProgressQueryViewController::cellForRowAtIndexPath(ui::TableView& table,
                                                                                     ui::IndexPath path) {
  // The cast gives null both when the table has no cell to reuse and when the cell is of another
  // type; either way a new one is made.
  auto cell = std::dynamic_pointer_cast<ProgressQueryCell>(
      table.dequeueReusableCellWithIdentifier(ProgressQueryCell::kReuseIdentifier));
  if (!cell) cell = ui::make<ProgressQueryCell>();
  // The section picks the record, since each section has a single row. The cast turns a negative
  // section into a huge number, so the one size test below rejects it too.
  const auto section = static_cast<std::size_t>(path.section);
  cell->setModel(section < mutableArr.size() ? mutableArr[section] : nullptr);
  return cell;
}

void ProgressQueryViewController::didSelectRowAtIndexPath(ui::TableView& table, ui::IndexPath path) {
  const auto section = static_cast<std::size_t>(path.section);
  if (section < mutableArr.size() && navigationController()) {
    auto details = ui::Storyboard::instantiateAs<ProgressDetailsController>(kPayAboutStoryboard,
                                                                             ProgressDetailsController::kIdentifier);
    if (details) {
      // Both are set before the push, because `viewDidLoad` puts empty models in place of missing
      // ones and `viewWillAppear` measures the texts of `model`. `repairsInfo` may be null here;
      // the detail page then falls back to an empty one.
      details->setTabModel(mutableArr[section]);
      details->setModel(mutableArr[section]->repairsInfo);
      details->hidesBottomBarWhenPushed = true;
      navigationController()->pushViewController(details, true);
    }
  }
  // Stands outside the test so that the row loses its highlight even when no page was pushed.
  table.deselectRowAtIndexPath(path, false);
}

void ProgressQueryViewController::SmileAction() { invokeChat(sdk::ChatGoodsInfo{}, "进度列表页"); }

void ProgressQueryViewController::ellipsisAction() { toggleAftersaleMore(*this, butIsSelect); }

void ProgressQueryViewController::scrollViewWillBeginDragging(ui::ScrollView&) {
  dismissAftersaleMore(*this, butIsSelect);
}

// ---- AdaptiveView ----

AdaptiveView::AdaptiveView(ui::Rect frame) : ui::View(frame) {
  // The text label gets the block's height less 30, 15 above and 15 below, while its width comes
  // from the screen and not from `frame`. `progressBlockHeight` counts on both.
  setBackgroundColor(ui::Color::whiteColor());
  titleLab = progressLabel(*this, ui::Rect(15, 15, 68, 21), std::string(), 15);
  textLab = progressLabel(*this, ui::Rect(88, 15, progressScreenWidth() - 103, frame.height() - 30), std::string(), 14,
                          ui::Color::hex("666666"));
  textLab->setNumberOfLines(0);
  line_ = ui::make<ui::View>(ui::Rect(0, frame.height() - 1, frame.width(), 1));
  line_->setBackgroundColor(ui::Color::hex("F1F1F1"));
  addSubview(line_);
}

// Repeats the constructor's layout for the text and the line, so a change to one belongs in the
// other. For a height of 80 the text becomes 50 high and the line moves to y 79; the title keeps
// its place.
void AdaptiveView::setBlockFrame(const ui::Rect& frame) {
  setFrame(frame);
  textLab->setFrame(ui::Rect(88, 15, progressScreenWidth() - 103, frame.height() - 30));
  line_->setFrame(ui::Rect(0, frame.height() - 1, frame.width(), 1));
}

// ---- ProgressDetailsController ----

void ProgressDetailsController::buildScene() {
  // Makes the outlets with fixed frames and no data of the record, because the storyboard factory
  // runs this before `setTabModel` and `setModel` are called. `initUI` fills them in later.
  const double W = progressScreenWidth();
  scene = ui::make<ui::View>(ui::Rect(0, 0, W, progressScreenHeight() - 64));
  scene->setBackgroundColor(ui::Color::groupTableViewBackgroundColor());

  auto head = ui::make<ui::View>(ui::Rect(0, 0, W, 100));
  head->setBackgroundColor(ui::Color::whiteColor());
  scene->addSubview(head);
  StatusImage = ui::make<ui::ImageView>(ui::Rect(15, 15, 30, 30));
  head->addSubview(StatusImage);
  StatusText = progressLabel(*head, ui::Rect(55, 20, W - 70, 20), std::string(), 16);
  ServiceNumLabel = progressLabel(*head, ui::Rect(15, 60, 60, 20), "服务号:", 14, ui::Color::grayColor());
  ServiceNum = progressLabel(*head, ui::Rect(75, 60, W - 160, 20), std::string(), 14);
  button = ui::make<ui::Button>(ui::ButtonType::System, ui::Rect(W - 75, 55, 60, 30));
  button->setTitle("复制", ui::ControlState::Normal);
  head->addSubview(button);

  // Reaches from y 110 to 216, so blocks starting at 226 leave a gap of 10. For a refused
  // application they start at 100, and since the blocks and `bigView` are added to the scene after
  // this card, they lie over it.
  auto refund = ui::make<ui::View>(ui::Rect(0, 110, W, 106));
  refund->setBackgroundColor(ui::Color::whiteColor());
  scene->addSubview(refund);
  amountCaption_ = progressLabel(*refund, ui::Rect(15, 15, 80, 20), "退款金额", 14, ui::Color::grayColor());
  Amount = progressLabel(*refund, ui::Rect(100, 15, W - 115, 20), "暂无", 14, ui::Color::hex("FF5A5A"));
  timeCaption_ = progressLabel(*refund, ui::Rect(15, 60, 80, 20), "退款时间", 14, ui::Color::grayColor());
  timeLab = progressLabel(*refund, ui::Rect(100, 60, W - 115, 20), "暂无", 14);

  // The timeline, latest step at the top: slot 3, then slot 2, then slot 1.
  bigView = ui::make<ui::View>(ui::Rect(0, 0, W, progressScreenHeight()));
  // The frame at y 0 is provisional: `viewDidLayoutSubviews` moves the timeline below the two text
  // blocks.
  bigView->setBackgroundColor(ui::Color::whiteColor());
  scene->addSubview(bigView);
  const ui::Color grey = ui::Color::lightGrayColor();
  // The slots are 60 apart, with centres at y 30, 90 and 150. Large and small dots of a slot share
  // a centre: 22.5 + 7.5 and 25 + 5 both give 30, and across, 20 + 7.5 and 22.5 + 5 both give
  // 27.5. The labels, 20 high from y 20, 80 and 140, are centred on the same heights, so moving a
  // slot means moving all of them.
  HighProgress3 = progressMark(*bigView, ui::Rect(20, 22.5, 15, 15), kProgressBlue);
  normalProgress3 = progressMark(*bigView, ui::Rect(22.5, 25, 10, 10), grey);
  wire2 = progressMark(*bigView, ui::Rect(27, 40, 1, 45), grey);
  normalProgress2 = progressMark(*bigView, ui::Rect(22.5, 85, 10, 10), grey);
  HighProgress2 = progressMark(*bigView, ui::Rect(20, 82.5, 15, 15), kProgressBlue);
  wire1 = progressMark(*bigView, ui::Rect(27, 100, 1, 45), grey);
  normalProgress1 = progressMark(*bigView, ui::Rect(22.5, 145, 10, 10), grey);
  HighProgress1 = progressMark(*bigView, ui::Rect(20, 142.5, 15, 15), kProgressBlue);
  // The step's text runs from 50 to the middle of the screen, where the time begins. On a width of
  // 375 it is 137.5 wide and ends at 187.5.
  const double textWidth = W / 2 - 50;
  auto slotLabel = [&](double y, double x, double width) {
    auto label = progressLabel(*bigView, ui::Rect(x, y, width, 20), std::string(), 14, grey);
    label->setHidden(true);
    return label;
  };
  progress3Text = slotLabel(20, 50, textWidth);
  progress3Time = slotLabel(20, W / 2, W / 2 - 15);
  progress2Text = slotLabel(80, 50, textWidth);
  progress2Time = slotLabel(80, W / 2, W / 2 - 15);
  progress1Text = slotLabel(140, 50, textWidth);
  progress1Time = slotLabel(140, W / 2, W / 2 - 15);
}

void ProgressDetailsController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  setNavigationBarTitle("进度详情");
  // The storyboard factory has already built the scene; a page made directly gets it here. A
  // second build would replace the outlets with new views.
  if (!scene) buildScene();
  view()->addSubview(scene);
  // From here on `initUI` and `viewWillAppear` use both models without testing them, so neither
  // may stay null. The record comes first because the details fall back on its `repairsInfo`, and
  // to an empty model only when that is null as well.
  if (!TabModel) TabModel = std::make_shared<ScheduleTableModel>();
  if (!model) model = TabModel->repairsInfo ? TabModel->repairsInfo : std::make_shared<ScheduleDetailsModel>();
  // The handlers capture the page as a plain pointer: they do not keep it alive, and must not run
  // after it is gone.
  button->addTarget(this, [this](ui::Control&) { buttonCopyText(); }, ui::ControlEvent::TouchUpInside);
  // Built by hand because this page has no more button, which `setAftersaleBarButtons` always
  // adds.
  auto chat = Tools::buttonWithFrame(ui::Rect(0, 0, 24, 22), std::string(), std::nullopt);
  chat->setBackgroundImage(ui::Image::named("ic-kf.png"), ui::ControlState::Normal);
  chat->addTarget(this, [this](ui::Control&) { SmileAction(); }, ui::ControlEvent::TouchUpInside);
  navigationItem().setRightBarButtonItems({ui::BarButtonItem::withCustomView(chat)});
}

void ProgressDetailsController::viewWillAppear(bool animated) {
  BaseViewController::viewWillAppear(animated);
  // Both heights have to be known before `initUI`, which builds the block frames from them. They
  // are measured again on every appearance.
  reasonHeight = progressBlockHeight(model->reason, 15, 35);
  handleHeight = progressBlockHeight(model->handleRemark, 14, 21);
  initUI();
}

// The null test matters because `blocksTop` is also called from layout, which does not itself make
// sure that a record is set.
bool ProgressDetailsController::isRefused() const { return TabModel && TabModel->repairsStatus == "已拒绝"; }

void ProgressDetailsController::initUI() {
  const double W = progressScreenWidth();
  // The blocks are stacked from here. With a reason of 80 and an opinion of 51 on an application
  // that is not refused, they stand at 226 and 306, and the timeline follows at 357.
  const double top = blocksTop();
  const ui::Rect reasonFrame(0, top, W, reasonHeight);
  const ui::Rect handleFrame(0, top + reasonHeight, W, handleHeight);
  // The blocks are made once and take the measured heights on every appearance.
  if (!descriptionText) {
    descriptionText = ui::make<AdaptiveView>(reasonFrame);
    AuditText = ui::make<AdaptiveView>(handleFrame);
    scene->addSubview(descriptionText);
    scene->addSubview(AuditText);
  } else {
    descriptionText->setBlockFrame(reasonFrame);
    AuditText->setBlockFrame(handleFrame);
  }
  // The 5 here and the 7.5 below are half the sides of the small and large dots, 10 and 15, and
  // have to follow those sizes if `buildScene` changes them.
  for (const auto& dot : {normalProgress1, normalProgress2, normalProgress3})
    Tools::setView(*dot, 5, 0, ui::Color::clearColor());
  for (const auto& dot : {HighProgress1, HighProgress2, HighProgress3})
    Tools::setView(*dot, 7.5, 2, ui::Color::rgb255(178, 231, 255));
  StatusText->setText(TabModel->repairsStatus);
  descriptionText->titleLab->setText("退货原因");
  descriptionText->textLab->setText(model->reason);
  AuditText->titleLab->setText("审核意见");
  AuditText->textLab->setText(model->handleRemark);

  // The status text is itself the key and must match exactly; with any other text no step of the
  // timeline is shown. No branch shows again what another one hid, so a page is meant for a record
  // whose status stays the same while it is open.
  const std::string& status = TabModel->repairsStatus;
  if (status == "已申请") {
    StatusImage->setImageNamed("ic-tj.png");
    // The element type is spelled out because the list mixes pointers to labels and to a button,
    // from which no common type could be deduced.
    for (const auto& v : std::initializer_list<std::shared_ptr<ui::View>>{ServiceNum, ServiceNumLabel, button, Amount,
                                                                          timeLab})
      v->setHidden(true);
    TimelineView1("已申请", model->addTime);
  } else if (status == "处理中") {
    StatusImage->setImageNamed("im-wait.png");
    ServiceNum->setText(TabModel->repairSn);
    Amount->setHidden(true);
    timeLab->setHidden(true);
    TimelineView1("处理中", model->handleTime);
    TimelineView2("已申请", model->addTime);
  } else if (status == "已完成" || status == "已拒绝") {
    // Finished and refused share the three-step timeline and differ in the icon and the refund.
    const bool finished = status == "已完成";
    StatusImage->setImageNamed(finished ? "ic-check.png" : "im-no.png");
    ServiceNum->setText(TabModel->repairSn);
    // "暂无" from `buildScene` stays in place unless the application is finished and the value is
    // not zero. The time below follows the same rule on its own, so one can be filled while the
    // other is not.
    if (finished && fnd::intValue(std::string_view(model->refundAmount)) != 0)
      Amount->setText(aftersalePriceText(model->refundAmount));
    if (finished && fnd::intValue(std::string_view(model->paymentTime)) != 0)
      timeLab->setText(timeConverSion(aftersaleSeconds(model->paymentTime), 0));
    TimelineView1(status, model->finishTime);
    TimelineView2("处理中", model->handleTime);
    TimelineView3("已申请", model->addTime);
  }
  // Has to follow the branches, which decide whether the two values are hidden.
  amountCaption_->setHidden(Amount->isHidden());
  timeCaption_->setHidden(timeLab->isHidden());
  // Asks for a layout pass so that `viewDidLayoutSubviews` places the timeline by the heights just
  // measured.
  view()->setNeedsLayout();
}

// The step's text is shown in any case, its time only when the number is not zero: a time of "0"
// leaves the step standing alone. The time label's visibility is set both ways, so a slot can be
// filled again.
void ProgressDetailsController::fillSlot(const std::shared_ptr<ui::Label>& text,
                                         const std::shared_ptr<ui::Label>& timeLabel, const std::string& step,
                                         const std::string& time, const ui::Color& color) {
  text->setHidden(false);
  text->setText(step);
  text->setTextColor(color);
  timeLabel->setTextColor(color);
  timeLabel->setText(timeConverSion(aftersaleSeconds(time), 0));
  timeLabel->setHidden(fnd::intValue(std::string_view(time)) == 0);
}

// The numbers run against each other: this call fills slot 3, at the top, `TimelineView2` the
// middle slot and `TimelineView3` slot 1, at the bottom. The latest step thus goes to this method,
// whatever the number of steps, and is the one in blue.
void ProgressDetailsController::TimelineView1(const std::string& text, const std::string& time) {
  HighProgress3->setHidden(false);
  fillSlot(progress3Text, progress3Time, text, time, kProgressBlue);
}

// `wire2` joins this slot to the one above, so this belongs with a call of `TimelineView1`.
void ProgressDetailsController::TimelineView2(const std::string& text, const std::string& time) {
  wire2->setHidden(false);
  normalProgress2->setHidden(false);
  fillSlot(progress2Text, progress2Time, text, time, ui::Color::grayColor());
}

// `wire1` leads up to the middle slot, so both other steps should be filled as well.
void ProgressDetailsController::TimelineView3(const std::string& text, const std::string& time) {
  wire1->setHidden(false);
  normalProgress1->setHidden(false);
  fillSlot(progress1Text, progress1Time, text, time, ui::Color::grayColor());
}

// Can run before the heights are measured; they are then 0 and the timeline stands at `blocksTop`
// until the pass that `initUI` asks for. The test covers a layout before the scene is built.
void ProgressDetailsController::viewDidLayoutSubviews() {
  BaseViewController::viewDidLayoutSubviews();
  if (bigView)
    bigView->setFrame(ui::Rect(0, reasonHeight + handleHeight + blocksTop(), progressScreenWidth(),
                               progressScreenHeight()));
}

void ProgressDetailsController::buttonCopyText() {
  // Copies from the record and not from the label; without a record the pasteboard gets an empty
  // text.
  ui::Pasteboard::generalPasteboard().setString(TabModel ? TabModel->repairSn : std::string());
}

void ProgressDetailsController::SmileAction() { invokeChat(sdk::ChatGoodsInfo{}, "进度详情"); }

void registerProgressScenes() {
  ui::Storyboard::registerController(kPayAboutStoryboard, ProgressQueryViewController::kIdentifier,
                                     [] { return ui::make<ProgressQueryViewController>(); });
  // The scene is built inside the factory, so the outlets exist as soon as the caller has the
  // page, before its view loads.
  ui::Storyboard::registerController(kPayAboutStoryboard, ProgressDetailsController::kIdentifier, [] {
    auto page = ui::make<ProgressDetailsController>();
    page->buildScene();
    return std::static_pointer_cast<ui::ViewController>(page);
  });
}

}  // namespace mall

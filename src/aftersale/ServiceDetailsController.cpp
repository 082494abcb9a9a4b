/*
 * Runs the application form for one order item, from the layout of its bands to the page shown
 * once the store has taken it. The storyboard factory builds the scene, the caller hands over the
 * page data, and viewDidLoad then fills the outlets and adds the hidden reason panel on top. A
 * reason passes from the picker to SeleReasonStr and, once confirmed, to confirmedReason_, which
 * submitButtonAction checks together with the description before detailsData sends the form.
 * submitting_ blocks a second send while one is awaited, and unanswered_ makes a later refusal
 * look into the progress records first. The outcome callbacks hold the page weakly, so they still
 * work when it is gone.
 */
#include "aftersale/ServiceDetailsController.h"

#include <algorithm>
#include <utility>

#include "aftersale/AftersaleBars.h"
#include "aftersale/ServiceViewController.h"
#include "core/NotificationNames.h"
#include "foundation/lifetime.h"
#include "foundation/log.h"
#include "foundation/notification_center.h"
#include "foundation/text.h"
#include "kit/Tools.h"
#include "kit/WSAlertCenter.h"
#include "ui/application.h"
#include "ui/image.h"
#include "ui/navigation.h"
#include "ui/scene.h"

namespace mall {

namespace {

// An application the store did not take, or that got no answer.
constexpr const char* kSubmitFailedText = "提交失败，稍后重试";
// A retry refused because the application that got no answer was kept.
constexpr const char* kKeptText = "您的售后申请已提交，请在“进度查询”中查看";

double detailsScreenWidth() { return ui::Screen::main().bounds().width(); }
double detailsScreenHeight() { return ui::Screen::main().bounds().height(); }

// The frame is in the coordinates of `in`, which also takes the label as its subview. The returned
// pointer is needed only where the text changes later; fixed captions drop it.
std::shared_ptr<ui::Label> detailsLabel(ui::View& in, const ui::Rect& frame, const std::string& text, double size,
                                        const ui::Color& color = ui::Color::blackColor()) {
  auto label = Tools::labelWithFrame(frame, text, color, ui::TextAlignment::Left, ui::Font::systemFont(size));
  in.addSubview(label);
  return label;
}

// A white band of the form at `y`, `height` high.
std::shared_ptr<ui::View> detailsBand(ui::View& in, double y, double height) {
  auto band = ui::make<ui::View>(ui::Rect(0, y, detailsScreenWidth(), height));
  band->setBackgroundColor(ui::Color::whiteColor());
  in.addSubview(band);
  return band;
}

}  // namespace

// ---- the scene ----

void ServiceDetailsController::buildScene() {
  const double W = detailsScreenWidth();
  const double H = detailsScreenHeight();
  // The 64 points taken off here are taken off the submit button's position too. On a screen 667
  // high the scene is 603 high and the button runs from 547 to 587, which leaves 16 points below
  // it.
  scene = ui::make<ui::View>(ui::Rect(0, 0, W, H - 64));
  scene->setBackgroundColor(ui::Color::groupTableViewBackgroundColor());

  // The bands are placed by hand, so a change of one height means moving all those below. Related
  // bands are 1 point apart (108 to 148, then 149) and groups 8 points apart (230, then 238); the
  // grey scene behind shows through these gaps as the dividing lines.
  auto goods = detailsBand(*scene, 0, 100);
  goodsImageV = ui::make<ui::ImageView>(ui::Rect(15, 10, 80, 80));
  goods->addSubview(goodsImageV);
  introduction = detailsLabel(*goods, ui::Rect(105, 10, W - 120, 36), std::string(), 14);
  introduction->setNumberOfLines(2);
  timeLab = detailsLabel(*goods, ui::Rect(105, 50, W - 120, 20), std::string(), 12, ui::Color::grayColor());
  numberLab = detailsLabel(*goods, ui::Rect(105, 72, W - 120, 20), std::string(), 12, ui::Color::grayColor());

  auto kind = detailsBand(*scene, 108, 40);
  detailsLabel(*kind, ui::Rect(15, 10, 80, 20), "服务类型", 14);
  classLab = detailsLabel(*kind, ui::Rect(100, 10, W - 115, 20), std::string(), 14);

  auto amount = detailsBand(*scene, 149, 40);
  detailsLabel(*amount, ui::Rect(15, 10, 80, 20), "申请数量", 14);
  numberView = ui::make<ui::View>(ui::Rect(48, 2, 160, 38));
  amount->addSubview(numberView);

  auto cause = detailsBand(*scene, 190, 40);
  detailsLabel(*cause, ui::Rect(15, 10, 80, 20), "退款原因", 14);
  causeLab = detailsLabel(*cause, ui::Rect(100, 10, W - 130, 20), "请选择", 14, ui::Color::grayColor());
  // Added after the labels and as large as the band, so a tap anywhere on the row reaches the
  // button and not just one on the text.
  causeBut = ui::make<ui::Button>(ui::ButtonType::Custom, ui::Rect(0, 0, W, 40));
  cause->addSubview(causeBut);

  auto description = detailsBand(*scene, 238, 110);
  textField = ui::make<ui::TextView>(ui::Rect(15, 5, W - 30, 100));
  textField->font = ui::Font::systemFont(14);
  description->addSubview(textField);

  auto receiver = detailsBand(*scene, 356, 100);
  detailsLabel(*receiver, ui::Rect(15, 10, 50, 20), "收货人", 13, ui::Color::grayColor());
  nameLab = detailsLabel(*receiver, ui::Rect(70, 10, 120, 20), std::string(), 13);
  phoneLab = detailsLabel(*receiver, ui::Rect(200, 10, W - 215, 20), std::string(), 13);
  addressView = ui::make<ui::View>(ui::Rect(0, 30, W, 60));
  receiver->addSubview(addressView);
  detailsLabel(*addressView, ui::Rect(15, 12, 50, 20), "地址", 13, ui::Color::grayColor());
  addressLab = detailsLabel(*addressView, ui::Rect(70, 12, W - 100, 32), std::string(), 13);
  addressLab->setNumberOfLines(2);
  addressBut = ui::make<ui::Button>(ui::ButtonType::Custom, ui::Rect(0, 0, W, 60));
  addressView->addSubview(addressBut);

  submitBut = ui::make<ui::Button>(ui::ButtonType::Custom, ui::Rect(10, H - 64 - 56, W - 20, 40));
  submitBut->setTitle("提交申请", ui::ControlState::Normal);
  submitBut->setTitleColor(ui::Color::whiteColor(), ui::ControlState::Normal);
  submitBut->setBackgroundColor(ui::Color::rgb255(50, 190, 255));
  scene->addSubview(submitBut);
}

// ---- ServiceDetailsController ----

void ServiceDetailsController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  setNavigationBarTitle("申请售后");
  // The storyboard factory has normally built the scene by now. A page made without it builds the
  // scene here, so the outlets used below exist either way.
  if (!scene) buildScene();
  view()->addSubview(scene);
  // Without page data an empty model stands in, so the reads of data here and in
  // submitButtonAction need no null check.
  if (!data) data = std::make_shared<AftDetailsPageModel>();
  // Has to come before buildReasonPanel, which picks its first row from this list, and the
  // picker's data source methods read it too.
  ReasonArr = data->reasonTexts();
  // The address is the order's own: shown, never changed here.
  addressBut->setUserInteractionEnabled(false);
  Tools::setView(*submitBut, 4, 0, ui::Color::clearColor());
  textField->setDelegate(self<ServiceDetailsController>());
  // The placeholder is real text in the view, not a separate hint. The editing methods and
  // submitButtonAction therefore compare with kPlaceholder to tell an untouched description from a
  // typed one.
  textField->setText(kPlaceholder);

  goodsImageV->setImageWithURL(data->imgUrl, ui::Image::named("squr.png"));
  introduction->setText(data->productFullName);
  timeLab->setText(timeConverSion(aftersaleSeconds(data->orderTime), 0));
  numberLab->setText(fnd::stringWithFormat("数量:%@", data->count));
  classLab->setText("退款退货");
  nameLab->setText(data->consignee);
  phoneLab->setText(data->mobile);
  addressLab->setText(data->regionName + data->address);

  // The text of this label is what submitButtonAction sends as the count. Its x of 52 inside
  // numberView, which starts at 48, puts it at 100 in the band, in line with the service type
  // above.
  label = Tools::labelWithFrame(ui::Rect(52, 4, 100, 30), data->count, ui::Color::blackColor(),
                                ui::TextAlignment::Left, ui::Font::systemFont(14));
  numberView->addSubview(label);

  std::weak_ptr<ServiceDetailsController> weak = self<ServiceDetailsController>();
  setAftersaleBarButtons(*this, [weak] { if (auto p = weak.lock()) p->ellipsisAction(); }, nullptr);
  causeBut->addTarget(this, [this](ui::Control&) { causeButtonAction(); }, ui::ControlEvent::TouchUpInside);
  submitBut->addTarget(this, [this](ui::Control&) { submitButtonAction(); }, ui::ControlEvent::TouchUpInside);
  // Comes after the scene was added, so the panel lies above the form when it is shown.
  buildReasonPanel();
}

// The panel is a child of the page's view, not of the scene, and is placed from the full screen
// height. It is built once and from then on only hidden or shown.
void ServiceDetailsController::buildReasonPanel() {
  const double W = detailsScreenWidth();
  pickerView = ui::make<ui::View>(ui::Rect(0, detailsScreenHeight() - 216, W, 216));
  pickerView->setBackgroundColor(ui::Color::groupTableViewBackgroundColor());
  auto cancel = ui::make<ui::Button>(ui::ButtonType::System, ui::Rect(20, 5, 40, 20));
  cancel->setTitle("取消", ui::ControlState::Normal);
  cancel->addTarget(this, [this](ui::Control&) { cancelPicker(); }, ui::ControlEvent::TouchUpInside);
  auto confirm = ui::make<ui::Button>(ui::ButtonType::System, ui::Rect(W - 60, 5, 40, 20));
  confirm->setTitle("确定", ui::ControlState::Normal);
  confirm->addTarget(this, [this](ui::Control&) { determineReason(); }, ui::ControlEvent::TouchUpInside);
  reasonPicker = ui::make<ui::PickerView>(ui::Rect(0, 25, W, 195));
  reasonPicker->setBackgroundColor(ui::Color::groupTableViewBackgroundColor());
  reasonPicker->showsSelectionIndicator = true;
  reasonPicker->setDataSource(self<ServiceDetailsController>());
  reasonPicker->setDelegate(self<ServiceDetailsController>());
  // Rows count from zero, so the default of 3 is the fourth reason. A list of two gives min(3, 1)
  // = 1, its last row; an empty list would give -1, hence the check. determineReason uses the same
  // formula, so confirming an untouched picker takes the row it shows.
  if (!ReasonArr.empty())
    reasonPicker->selectRow(std::min(kDefaultReasonRow, static_cast<int>(ReasonArr.size()) - 1), 0, true);
  pickerView->addSubview(cancel);
  pickerView->addSubview(confirm);
  pickerView->addSubview(reasonPicker);
  pickerView->setHidden(true);
  view()->addSubview(pickerView);
}

void ServiceDetailsController::viewWillAppear(bool animated) {
  BaseViewController::viewWillAppear(animated);
  // The same butIsSelect goes to toggleAftersaleMore in ellipsisAction, so opening and dismissing
  // work on one flag.
  dismissAftersaleMore(*this, butIsSelect);
}

// Layout can run more than once, so the frames are set from fixed values and the current data,
// never from the previous frame. The null checks cover a pass before the outlets or the data are
// there.
void ServiceDetailsController::viewDidLayoutSubviews() {
  BaseViewController::viewDidLayoutSubviews();
  const double W = detailsScreenWidth();
  // On screens 375 wide the button sits lower than buildScene put it: with a height of 667 its top
  // moves from 547 to 557.
  if (W == 375 && submitBut) submitBut->setFrame(ui::Rect(10, detailsScreenHeight() - 110, W - 20, 40));
  if (!addressLab || !data) return;
  // The font and the width of W - 100 match those given to addressLab in buildScene, otherwise the
  // measured size would not fit the drawn text. A measured height of 15 or more becomes 32, and a
  // smaller one is kept.
  const ui::Rect bounds = Tools::sizeForText(data->regionName + data->address, ui::Font::systemFont(13),
                                             ui::Size(W - 100, 100));
  // At most two lines.
  const double height = bounds.height() >= 15 ? 32 : bounds.height();
  addressLab->setFrame(ui::Rect(70, 12, bounds.width(), height));
}

void ServiceDetailsController::causeButtonAction() {
  fnd::log("原因被点击");
  // The keyboard goes first, as the panel takes up the bottom of the screen. A second tap on the
  // row hides the panel again.
  textField->resignFirstResponder();
  pickerView->setHidden(!pickerView->isHidden());
}

// Leaves SeleReasonStr as it is, so a row picked before cancelling is still the candidate when the
// panel is opened again. The confirmed reason and its label do not change.
void ServiceDetailsController::cancelPicker() { pickerView->setHidden(true); }

// Turns the candidate into the reason that is sent. With an empty reason list nothing is
// confirmed, the panel just closes, and submitButtonAction goes on asking for a reason.
void ServiceDetailsController::determineReason() {
  // Nothing picked yet: the row the picker shows at the start.
  if (SeleReasonStr.empty() && !ReasonArr.empty())
    SeleReasonStr = ReasonArr[static_cast<std::size_t>(std::min(kDefaultReasonRow, static_cast<int>(ReasonArr.size()) - 1))];
  if (!SeleReasonStr.empty()) {
    confirmedReason_ = SeleReasonStr;
    causeLab->setText(confirmedReason_);
    causeLab->setTextColor(ui::Color::blackColor());
  }
  pickerView->setHidden(true);
}

std::optional<std::string> ServiceDetailsController::titleForRow(ui::PickerView&, int row, int) {
  // The sign is tested before the cast, so only a row from 0 to size - 1 reaches the list.
  if (row < 0 || static_cast<std::size_t>(row) >= ReasonArr.size()) return std::nullopt;
  return ReasonArr[static_cast<std::size_t>(row)];
}

std::optional<double> ServiceDetailsController::widthForComponent(ui::PickerView&, int) { return detailsScreenWidth(); }

// Records a candidate only. The label and the application keep the earlier reason until
// determineReason runs.
void ServiceDetailsController::didSelectRow(ui::PickerView&, int row, int) {
  if (row >= 0 && static_cast<std::size_t>(row) < ReasonArr.size()) SeleReasonStr = ReasonArr[static_cast<std::size_t>(row)];
}

bool ServiceDetailsController::textViewShouldBeginEditing(ui::TextView& view) {
  view.returnKeyType = ui::ReturnKeyType::Done;
  // Clears only the placeholder; a description typed earlier stays for further editing.
  if (view.text() == kPlaceholder) view.setText(std::string());
  return true;
}

// A lone line break is taken as the Done key: it closes the keyboard and is kept out of the text.
// Other input passes without a length check, so the text may exceed the limit while typing;
// limitDescription deals with that afterwards.
bool ServiceDetailsController::shouldChangeTextInRange(ui::TextView& view, ui::Range, const std::string& replacement) {
  if (replacement != "\n") return true;
  view.resignFirstResponder();
  return false;
}

void ServiceDetailsController::textViewDidEndEditing(ui::TextView& view) {
  // An emptied description shows the placeholder again, so the check before sending sees it.
  if (view.text().empty()) return view.setText(kPlaceholder);
  limitDescription();
}

bool ServiceDetailsController::limitDescription() {
  // The length counts UTF-16 units, so a character outside the basic plane, such as many emoji,
  // takes two. Exactly 200 units pass. With 199 letters and one such emoji the length is 201, and
  // the cut leaves 199 because half a character is not kept. The shortened text passes the next
  // call, so a second tap on submit can go through.
  if (fnd::utf16Length(textField->text()) <= kMaxDescription) return false;
  WSAlertCenter::defaultCenter().postAlertWithMessage("文字长度不能超过200字");
  textField->setText(fnd::prefixWithinUtf16(textField->text(), kMaxDescription));
  return true;
}

// The checks run in a fixed order: a send in progress, the reason, the description, then its
// length. The first that fails ends the call before detailsData, so the form is not locked.
void ServiceDetailsController::submitButtonAction() {
  if (submitting_) return;
  if (confirmedReason_.empty()) return WSAlertCenter::defaultCenter().postAlertWithMessage("请选择退款原因");
  if (textField->text() == kPlaceholder || textField->text().empty())
    return WSAlertCenter::defaultCenter().postAlertWithMessage("请填写问题描述信息");
  // A description typed past the limit is cut and shown before anything is sent.
  if (limitDescription()) return;
  detailsData({{"cOrderSn", data->cOrderSn},
               {"count", label->text()},
               {"description", textField->text()},
               {"reason", confirmedReason_},
               {"typeActual", "1"}});
}

void ServiceDetailsController::detailsData(const fnd::Value& form) {
  // The flag stops submitButtonAction and the disabled button shows it. Both callbacks below undo
  // the two through releaseSubmit.
  submitting_ = true;
  submitBut->setEnabled(false);
  // The application goes on when the page is left first: its outcome is still told where the
  // person is (no answer at all too), and the after-sales list shown hears of it; only the page's
  // own update ends with it.
  std::weak_ptr<ServiceDetailsController> weak = self<ServiceDetailsController>();
  // The first callback handles a reply and the second the case of no answer. The success flag of
  // the reply is ignored; acceptance is read from its body alone.
  AftermarketModel::submitAfterSales(
      form,
      [weak](bool, std::optional<fnd::Value> reply) {
        auto p = weak.lock();
        if (p) p->releaseSubmit();
        // The tests build on each other: the state is read as a string only once it is known to be
        // there and to be one. A missing reply, {"state": 1} and {"state": "F"} all count as
        // refused.
        const bool accepted = reply && reply->is_object() && reply->contains("state") &&
                              (*reply)["state"].is_string() && (*reply)["state"].get<std::string>() == "S";
        // Needs the live page, which holds both the flag and the item number. Once the page is
        // gone a refusal gets the plain failure text.
        if (!accepted && p && p->unanswered_) return p->tellRefusalAfterNoAnswer();
        if (!accepted) return WSAlertCenter::defaultCenter().postAlertWithMessage(kSubmitFailedText);
        // Posted whether or not the form still exists. The after-sales list reloads on it only
        // while it is the top page.
        fnd::NotificationCenter::defaultCenter().post(kAfterSaleApplied);
        // The success page is pushed only from a form that is still visible inside a navigation.
        // In the other cases, and when the scene can't be made, the toast carries the same
        // message.
        auto success = p && p->isVisible() && p->navigationController()
                           ? ui::Storyboard::instantiate(kStoryboard, AftermarketApplySucController::kIdentifier)
                           : nullptr;
        if (success) p->navigationController()->pushViewController(success, true);
        else WSAlertCenter::defaultCenter().postAlertWithMessage(AftermarketApplySucController::kAppliedText);
      },
      [weak] {
        auto p = weak.lock();
        if (p) {
          p->releaseSubmit();
          // Remembered for the next try: if that one is refused, detailsData asks for the progress
          // records before it reports a failure.
          p->unanswered_ = true;
        }
        // The form still shown stays as it was, free to send again; elsewhere the person is told.
        if (!p || !p->isVisible()) WSAlertCenter::defaultCenter().postAlertWithMessage(kSubmitFailedText);
      });
}

void ServiceDetailsController::tellRefusalAfterNoAnswer() const {
  // Told wherever the person is by then, as the submission's own outcome is. A refused
  // application of the item holds none of its quantity, so it does not count.
  AftermarketModel::refundSchedule(
      [item = data ? data->cOrderSn : std::string()](bool, std::vector<std::shared_ptr<ScheduleTableModel>> records) {
        // The item number was copied into the callback, so the answer can arrive after the page is
        // gone. An empty number never matches. If the item's only record has the status "已拒绝", the
        // result is false and the failure text is shown; one record with another status is enough
        // for the kept text.
        const bool kept = !item.empty() && std::any_of(records.begin(), records.end(), [&](const auto& record) {
          return record->repairsInfo->cOrderSn == item && record->repairsStatus != "已拒绝";
        });
        WSAlertCenter::defaultCenter().postAlertWithMessage(kept ? kKeptText : kSubmitFailedText);
        // An application found in the records is announced like one accepted directly, so the list
        // can reload here too.
        if (kept) fnd::NotificationCenter::defaultCenter().post(kAfterSaleApplied);
      });
}

// Called first in both callbacks, before the outcome is looked at, so the form is usable again
// whatever the result.
void ServiceDetailsController::releaseSubmit() {
  submitting_ = false;
  submitBut->setEnabled(true);
}

void ServiceDetailsController::ellipsisAction() { toggleAftersaleMore(*this, butIsSelect); }

// ---- AftermarketApplySucController ----

void AftermarketApplySucController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  setNavigationBarTitle("申请成功");
  const double W = detailsScreenWidth();
  view()->setBackgroundColor(ui::Color::whiteColor());
  messageLab = Tools::labelWithFrame(ui::Rect(0, 80, W, 24), std::string(kAppliedText), ui::Color::hex("333333"),
                                     ui::TextAlignment::Center, ui::Font::systemFont(16));
  view()->addSubview(messageLab);
  progressButton = ui::make<ui::Button>(ui::ButtonType::Custom, ui::Rect(40, 140, W - 80, 40));
  progressButton->setTitle("查看进度", ui::ControlState::Normal);
  progressButton->setTitleColor(ui::Color::whiteColor(), ui::ControlState::Normal);
  progressButton->setBackgroundColor(ui::Color::rgb255(50, 190, 255));
  Tools::setView(*progressButton, 4, 0, ui::Color::clearColor());
  progressButton->addTarget(this, [this](ui::Control&) { progressSurvey(); }, ui::ControlEvent::TouchUpInside);
  view()->addSubview(progressButton);
}

void AftermarketApplySucController::progressSurvey() {
  auto page = ui::Storyboard::instantiate(ServiceDetailsController::kStoryboard, "ProgressQueryViewController");
  // Pushed on top of this page, which stays in the stack below the progress list.
  if (page && navigationController()) navigationController()->pushViewController(page, true);
}

void AftermarketApplySucController::backAction(ui::Control* sender) {
  auto* navigation = navigationController();
  if (!navigation) return;
  // Back to the after-sales list under the form: the form and this page leave together.
  for (const auto& page : navigation->viewControllers())
    if (std::dynamic_pointer_cast<ServiceViewController>(page)) {
      navigation->popToViewController(page.get(), true);
      return;
    }
  BaseViewController::backAction(sender);
}

// Has to run before either identifier is instantiated, by the after-sales list for the form or by
// detailsData for the success page.
void registerServiceDetailsScenes() {
  ui::Storyboard::registerController(ServiceDetailsController::kStoryboard, ServiceDetailsController::kIdentifier, [] {
    auto page = ui::make<ServiceDetailsController>();
    // Built at creation, so the outlets exist before the view loads. The success page needs no
    // such step, as its viewDidLoad creates its views.
    page->buildScene();
    return std::static_pointer_cast<ui::ViewController>(page);
  });
  ui::Storyboard::registerController(ServiceDetailsController::kStoryboard, AftermarketApplySucController::kIdentifier,
                                     [] { return ui::make<AftermarketApplySucController>(); });
}

}  // namespace mall

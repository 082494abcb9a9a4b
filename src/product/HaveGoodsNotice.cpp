/*
 * Shows a three-row form for name, phone and email and posts it as a request to be told when a
 * product is available. Rows are tied to values by the text field's tag, which equals the row
 * number. Each edit records its field weakly, and clickCommit reads the final texts from those
 * fields and passes them to the model. The model checks them, adds the shopper's region and sends
 * the request, then reports one bool through the block. That result takes down the progress
 * display and, on success, leaves the page.
 */
#include "product/HaveGoodsNotice.h"

#include <utility>

#include "core/TextChecks.h"
#include "foundation/lifetime.h"
#include "kit/ColorExtensions.h"
#include "kit/FormRowTextField.h"
#include "kit/Tools.h"
#include "kit/WSAlertCenter.h"
#include "network/BaseData.h"
#include "network/RequestModel.h"
#include "network/ServerEnvironment.h"
#include "region/HomePageModel.h"
#include "services/progress_hud.h"
#include "ui/application.h"
#include "ui/gesture.h"
#include "ui/navigation.h"

namespace mall {

namespace {

// Empty: nothing, empty text or the text "<null>".
bool noticeValueIsEmpty(const std::string& value) { return value.empty() || value == "<null>"; }
// Folds a missing value, an empty one and the text "<null>" into empty text, so each key is still
// sent and "<null>" never reaches the server as a value.
std::string noticeParameter(const std::optional<std::string>& value) {
  return value && !noticeValueIsEmpty(*value) ? *value : std::string();
}

// The first failed check's message, or none.
std::optional<std::string> noticeCheckFailure(const std::string& name, const std::string& tel,
                                              const std::string& email) {
  // The order decides which message the shopper sees, since only the first failure is reported.
  // Phone and email are alternatives: one may be empty, but whatever is filled in must be valid. A
  // good phone number with a malformed email is therefore still refused.
  if (noticeValueIsEmpty(name)) return "请输入联系人姓名";
  if (noticeValueIsEmpty(tel) && noticeValueIsEmpty(email)) return "请输入手机/邮箱";
  if (!noticeValueIsEmpty(tel) && !Tools::validateMobile(tel)) return "请输入正确的手机号码";
  if (!noticeValueIsEmpty(email) && !Tools::isCorrectEmail(email)) return "请输入正确的邮箱";
  return std::nullopt;
}

}  // namespace

RIAWebRequestLib::Handle HaveGoodsNoticeModel::commitHaveGoodsNoticeInfo(const std::string& productId,
                                                                        const std::string& name,
                                                                        const std::string& tel,
                                                                        const std::string& email,
                                                                        std::function<void(bool)> block) {
  // On a failed check the block runs before this method returns, and the handle is 0 because no
  // request exists. Callers must have finished their own setup before calling.
  if (auto failure = noticeCheckFailure(name, tel, email)) {
    WSAlertCenter::defaultCenter().postAlertWithMessage(*failure);
    if (block) block(false);
    return 0;
  }
  // The id goes into the address: only digits are sent.
  if (!TextChecks::isIdDigits(productId)) return RIAWebRequestLib::notSent(std::move(block), false);
  // The keys go out exactly as spelled here, "emall" included, so renaming one changes the
  // request. The region values are read at the moment of sending, not when the form was opened.
  fnd::Value parameters{{"name", noticeParameter(name)},
                        {"mobileNum", noticeParameter(tel)},
                        {"emall", noticeParameter(email)},
                        {"provinceName", noticeParameter(HomePageModel::getUserProvinceName())},
                        {"cityName", noticeParameter(HomePageModel::getUserCityName())},
                        {"regionName", noticeParameter(HomePageModel::getUserRegionsName())},
                        {"regionId", noticeParameter(HomePageModel::getUserRegionsID())}};
  // The product id travels only in the address and is not repeated among the parameters.
  RequestModel request(ServerEnvironment::apiUrlWithId("item/inform/", productId), std::move(parameters),
                       RequestMethodPost);
  return RIAWebRequestLib::riaWebRequestLib().fetchDataFromNet<BaseData>(
      request, [block = std::move(block)](std::shared_ptr<BaseData> reply) {
        // A null reply counts as failure, just like a status other than success. Neither posts a
        // message here; the caller only gets false.
        const bool ok = reply && reply->responseStatusCode == ResponseStatusSuccess;
        if (ok) WSAlertCenter::defaultCenter().postAlertWithMessage("信息提交成功");
        if (block) block(ok);
      });
}

// Builds only what is the same for each row: a label from 10 to 70 and a field over the rest of
// the width. Title, tag, delegate and keyboard depend on the row and are set by
// cellForRowAtIndexPath.
HaveGoodsNoticeCell::HaveGoodsNoticeCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)) {
  const double W = ui::Screen::main().bounds().width();
  titleLabel = Tools::labelWithFrame(ui::Rect(10, 0, 60, 44), std::string(), ui::Color::grayColor(),
                                     ui::TextAlignment::Left, ui::Font::systemFont(14));
  contentTextField = makeFormRowTextField(ui::Rect(70, 0, W - 70, 44));
  contentTextField->setUserInteractionEnabled(true);
  contentView().addSubview(titleLabel);
  contentView().addSubview(contentTextField);
}

void HaveGoodsNoticeViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  dataArray = {"姓   名:", "手机号:", "邮   箱:"};
  setTitle("到货通知");
  table = ui::make<ui::TableView>(view()->bounds(), ui::TableViewStyle::Plain);
  table->setDataSource(self<HaveGoodsNoticeViewController>());
  table->setDelegate(self<HaveGoodsNoticeViewController>());
  // A tap anywhere ends editing; rows and fields still get the tap.
  auto tap = std::make_shared<ui::TapGestureRecognizer>(fnd::weakly(
      self<HaveGoodsNoticeViewController>(), [](auto page, ui::GestureRecognizer&) { page->view()->endEditing(true); }));
  tap->setCancelsTouchesInView(false);
  table->addGestureRecognizer(tap);
  // The footer takes its width from the table, so the table must already exist when footerView is
  // called.
  table->setTableFooterView(footerView());
  view()->addSubview(table);
}

std::shared_ptr<ui::View> HaveGoodsNoticeViewController::footerView() {
  const double w = table->width();
  auto footer = ui::make<ui::View>(ui::Rect(0, 0, w, 60));
  footer->setBackgroundColor(ui::Color::whiteColor());
  auto line = ui::make<ui::View>(ui::Rect(0, 0, w, 0.5));
  line->setBackgroundColor(ui::Color::lightGrayColor());
  footer->addSubview(line);
  auto commit = Tools::buttonWithFrame(ui::Rect(8, 20, w - 16, 44), std::string("提交"), ui::Color::whiteColor());
  commit->setBackgroundColor(colorWithHex("32BEFF"));
  Tools::setView(*commit, 4, 1, ui::Color::clearColor());
  // The button sits inside the page's own view tree, so its handler holds the page weakly to avoid
  // a cycle.
  commit->addTarget(
      this, fnd::weakly(self<HaveGoodsNoticeViewController>(), [](auto page, ui::Control&) { page->clickCommit(); }),
      ui::ControlEvent::TouchUpInside);
  footer->addSubview(commit);
  return footer;
}

// Rows are reused, so everything that depends on the row is set again on each call. Setting the
// keyboard in both cases matters: otherwise a cell that once served the phone row would bring its
// number pad to the name or email row.
std::shared_ptr<ui::TableViewCell> HaveGoodsNoticeViewController::cellForRowAtIndexPath(ui::TableView& tableView,
                                                                                        ui::IndexPath path) {
  auto cell = std::dynamic_pointer_cast<HaveGoodsNoticeCell>(
      tableView.dequeueReusableCellWithIdentifier(HaveGoodsNoticeCell::kReuseIdentifier));
  if (!cell) {
    cell = ui::make<HaveGoodsNoticeCell>(ui::TableViewCellStyle::Value1, HaveGoodsNoticeCell::kReuseIdentifier);
    cell->selectionStyle = ui::TableViewCellSelectionStyle::None;
  }
  cell->contentTextField->setDelegate(self<HaveGoodsNoticeViewController>());
  // storeText and shouldChangeCharactersInRange pick the value and the field by this tag, so the
  // row order here, in dataArray and in their switches must stay the same.
  cell->contentTextField->setTag(path.row);
  if (static_cast<std::size_t>(path.row) < dataArray.size()) cell->titleLabel->setText(dataArray[path.row]);
  cell->contentTextField->keyboardType = path.row == 1 ? ui::KeyboardType::NumberPad : ui::KeyboardType::Default;
  return cell;
}

void HaveGoodsNoticeViewController::didSelectRowAtIndexPath(ui::TableView& tableView, ui::IndexPath path) {
  tableView.deselectRowAtIndexPath(path, true);
}

// Copies a field's text into the string for its row: 0 name, 1 phone, 2 email. Other tags are
// ignored.
void HaveGoodsNoticeViewController::storeText(const ui::TextField& field, const std::string& text) {
  switch (field.tag()) {
    case 0: nameStr = text; break;
    case 1: phoneStr = text; break;
    case 2: emailStr = text; break;
    default: break;
  }
}

bool HaveGoodsNoticeViewController::textFieldShouldReturn(ui::TextField& field) {
  storeText(field, field.text());
  field.resignFirstResponder();
  return true;
}

// Called before the edit is applied, so the text stored here is one step behind: typing 0 after
// 138 stores 138. Remembering the field is what lets clickCommit read the finished 1380 later.
// Returning true lets each edit through.
bool HaveGoodsNoticeViewController::shouldChangeCharactersInRange(ui::TextField& field, ui::Range,
                                                                  const std::string&) {
  storeText(field, field.text());
  auto shared = std::dynamic_pointer_cast<ui::TextField>(field.shared());
  switch (field.tag()) {
    case 0: nameField = shared; break;
    case 1: telField = shared; break;
    case 2: emailField = shared; break;
    default: break;
  }
  return true;
}

// Replaces the strings kept during editing with what the fields hold now. A field that was never
// edited, or no longer exists, yields empty text, which the model's checks then judge like any
// other empty entry.
void HaveGoodsNoticeViewController::clickCommit() {
  auto textOf = [](const std::weak_ptr<ui::TextField>& field) {
    auto f = field.lock();
    return f ? f->text() : std::string();
  };
  nameStr = textOf(nameField);
  phoneStr = textOf(telField);
  emailStr = textOf(emailField);
  // Clearing earlier progress displays first keeps repeated taps from stacking them. The new one
  // must be up before the commit call, because a failed check answers at once and its block takes
  // the display down; shown afterwards, it would stay on screen.
  sdk::ProgressHUD::hideAllHUDsForView(*view(), false);
  sdk::ProgressHUD::showHUDAddedTo(*view(), true);
  // The notice is asked for when the page is left first too; only the page's update ends.
  HaveGoodsNoticeModel::commitHaveGoodsNoticeInfo(
      productId, nameStr, phoneStr, emailStr,
      fnd::weakly(self<HaveGoodsNoticeViewController>(), [](auto page, bool ok) {
        // Done before the result is looked at, so success and failure both free the page. On
        // failure the page stays open with the entered text for another try.
        sdk::ProgressHUD::hideAllHUDsForView(*page->view(), true);
        if (!ok) return;
        if (auto* nav = page->navigationController()) nav->popViewControllerAnimated(true);
      }));
}

}  // namespace mall

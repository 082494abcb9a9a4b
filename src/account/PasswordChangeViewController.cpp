/*
 * Shows three secure text fields in a table and passes their contents to
 * MemberModel::modifyPassWord. The row number is the link between the parts: it picks the title,
 * becomes the field's tag, and through the tag selects the string and the field pointer to fill.
 * Editing a field stores its pointer, and clickCommit reads the final texts through those
 * pointers.
 */
#include "account/PasswordChangeViewController.h"

#include "account/MemberModel.h"
#include "kit/ColorExtensions.h"
#include "kit/FormRowTextField.h"
#include "kit/Tools.h"
#include "kit/ViewControllerProgressHUD.h"
#include "ui/application.h"
#include "ui/navigation.h"

namespace mall {

PsdChangeTableViewCell::PsdChangeTableViewCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)) {
  // The title takes x 10 to 110 and the field the rest: on a 320 wide screen the field is 210
  // wide.
  const double width = ui::Screen::main().bounds().width();
  titleLabel = ui::make<ui::Label>(ui::Rect(10, 0, 100, 44));
  titleLabel->setTextColor(ui::Color::grayColor());
  titleLabel->setTextAlignment(ui::TextAlignment::Left);
  titleLabel->setFont(ui::Font::systemFont(14));
  contentTextField = makeFormRowTextField(ui::Rect(110, 0, width - 110, 44));
  contentTextField->setSecureTextEntry(true);
  contentView().addSubview(titleLabel);
  contentView().addSubview(contentTextField);
}

void PasswordChangeViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  setNavigationBarTitle("修改密码");
  view()->setBackgroundColor(colorWithHex("f2f2f2"));
  // The order is fixed by the tags: 0 is the old password, 1 the new one, 2 its confirmation.
  // textOf and shouldChangeCharactersInRange must change along with it.
  dataArray = {"旧   密   码:", "新   密   码:", "确认新密码:"};
  table = ui::make<ui::TableView>(view()->bounds(), ui::TableViewStyle::Plain);
  table->setDataSource(self<PasswordChangeViewController>());
  table->setDelegate(self<PasswordChangeViewController>());

  const double width = table->frame().width();
  auto footer = ui::make<ui::View>(ui::Rect(0, 0, width, 60));
  footer->setBackgroundColor(ui::Color::whiteColor());
  auto rule = ui::make<ui::View>(ui::Rect(0, 0, width, 0.5));
  rule->setBackgroundColor(ui::Color::lightGrayColor());
  footer->addSubview(rule);
  // At a screen width of exactly 621 the button has margins of 12, elsewhere 8: a 320 wide table
  // gives 320 - 16 = 304.
  const bool wide = ui::Screen::main().bounds().width() == 621;
  auto commit = ui::make<ui::Button>(ui::ButtonType::Custom, ui::Rect(wide ? 12 : 8, 8, width - (wide ? 24 : 16), 44));
  commit->setTitle("提交", ui::ControlState::Normal);
  commit->setTitleColor(ui::Color::whiteColor(), ui::ControlState::Normal);
  commit->setBackgroundColor(colorWithHex("32beff"));
  Tools::setView(*commit, 4, 1, ui::Color::clearColor());
  // The page owns the button through its view, so a strong reference in the handler would keep
  // both alive for good.
  std::weak_ptr<PasswordChangeViewController> weak = self<PasswordChangeViewController>();
  commit->addTarget(
      this,
      [weak](ui::Control& sender) {
        if (auto page = weak.lock()) page->clickCommit(&sender);
      },
      ui::ControlEvent::TouchUpInside);
  footer->addSubview(commit);
  table->setTableFooterView(footer);
  view()->addSubview(table);
}

std::shared_ptr<ui::TableViewCell> PasswordChangeViewController::cellForRowAtIndexPath(ui::TableView& tableView,
                                                                                       ui::IndexPath path) {
  auto cell = std::dynamic_pointer_cast<PsdChangeTableViewCell>(
      tableView.dequeueReusableCellWithIdentifier("PsdChangeTableViewCell"));
  if (!cell) cell = ui::make<PsdChangeTableViewCell>(ui::TableViewCellStyle::Value1, "PsdChangeTableViewCell");
  cell->selectionStyle = ui::TableViewCellSelectionStyle::None;
  auto& field = *cell->contentTextField;
  // Set on every call, as a reused cell may still carry another row's tag and placeholder.
  field.setDelegate(self<PasswordChangeViewController>());
  field.setTag(path.row);
  field.setPlaceholder(path.row == 0 ? "" : kPlaceholder);
  cell->titleLabel->setText(dataArray.at(static_cast<std::size_t>(path.row)));
  return cell;
}

// Null for a tag outside 0 to 2, which remember then ignores.
std::string* PasswordChangeViewController::textOf(long tag) {
  switch (tag) {
    case 0:
      return &oldPsd;
    case 1:
      return &latestPsd;
    case 2:
      return &confirmLatestPsd;
    default:
      return nullptr;
  }
}

// Accepts each edit and uses the occasion to keep the field for clickCommit. The text stored here
// can lack the edit being asked about; the end of editing and clickCommit both read it again.
bool PasswordChangeViewController::shouldChangeCharactersInRange(ui::TextField& field, ui::Range, const std::string&) {
  remember(field);
  auto shared = std::static_pointer_cast<ui::TextField>(field.shared());
  switch (field.tag()) {
    case 0:
      oldPsdField = shared;
      break;
    case 1:
      latestPsdField = shared;
      break;
    case 2:
      confirmLatestPsdField = shared;
      break;
    default:
      break;
  }
  return true;
}

void PasswordChangeViewController::remember(ui::TextField& field) {
  if (auto* text = textOf(field.tag())) *text = field.text();
}

bool PasswordChangeViewController::textFieldShouldReturn(ui::TextField& field) {
  field.resignFirstResponder();
  remember(field);
  return true;
}

void PasswordChangeViewController::clickCommit(ui::Control*) {
  // Read afresh, since the field being edited may hold newer text than the stored string. A field
  // never edited has no pointer and counts as empty, so an untouched form is answered with
  // "请输入旧密码".
  oldPsd = oldPsdField ? oldPsdField->text() : std::string();
  latestPsd = latestPsdField ? latestPsdField->text() : std::string();
  confirmLatestPsd = confirmLatestPsdField ? confirmLatestPsdField->text() : std::string();
  // Clears an earlier indicator before starting one. Both calls must precede modifyPassWord: a
  // failed check runs the block at once, and its stopLoading has to find the indicator already
  // started.
  stopLoading(*this);
  startLoading(*this);
  MemberModel::modifyPassWord(oldPsd, latestPsd, confirmLatestPsd,
                              fnd::weakly(self<PasswordChangeViewController>(), [](auto page, bool success) {
                                stopLoading(*page);
                                // After a failure the page stays open with the typed texts, so the
                                // member can correct them.
                                if (success && page->navigationController())
                                  page->navigationController()->popViewControllerAnimated(true);
                              }));
}

}  // namespace mall

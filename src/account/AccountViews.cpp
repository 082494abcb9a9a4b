/*
 * Builds the controls that the account pages have in common and holds the small rules they share.
 * Frames are computed from the main screen's width at the moment of the call, so a control made
 * earlier does not adapt by itself. The makers return finished but unattached views, and the
 * caller adds them to a page. The HUD helpers work on the page's own view and are used as a pair
 * around a request.
 */
#include "account/AccountViews.h"

#include "kit/Tools.h"
#include "services/progress_hud.h"
#include "ui/application.h"
#include "ui/navigation.h"

namespace mall {

double accountScreenWidth() { return ui::Screen::main().bounds().width(); }
double accountScreenHeight() { return ui::Screen::main().bounds().height(); }

// The margin is taken off both sides: a width of 375 gives x 8 and 375 - 16 = 359, while 621 gives
// x 12 and 621 - 24 = 597.
ui::Rect wideButtonFrame(double y, double height) {
  const double w = accountScreenWidth();
  const double side = w == 621 ? 12 : 8;
  return {side, y, w - 2 * side, height};
}

void styleRoundButton(ui::Button& button, const ui::Color& background) {
  button.setBackgroundColor(background);
  button.layer().cornerRadius = 4;
  button.layer().borderWidth = 1;
  button.layer().borderColor = ui::Color::clearColor();
}

std::shared_ptr<ui::Button> makeBlueButton(const ui::Rect& frame, const std::string& title) {
  auto button = Tools::buttonWithFrame(frame, title, ui::Color::whiteColor());
  styleRoundButton(*button, ui::Color::hex(kAccountBlue));
  return button;
}

std::shared_ptr<ui::Button> makeLinkButton(const ui::Rect& frame, const std::string& title,
                                           std::function<void(ui::Button&)> action) {
  auto button = Tools::buttonWithFrame(frame, title, ui::Color::hex(kAccountBlue));
  button->setBackgroundColor(ui::Color::clearColor());
  button->titleLabel().setFont(ui::Font::systemFont(14));
  button->setTitleEdgeInsets({0, 0, 0, -40});
  // The button is its own target, so no page has to be passed in. It is also the sender of the
  // tap, which is what makes the cast to ui::Button valid. Whatever `action` captures lives as
  // long as this handler.
  button->addTarget(
      button.get(), [action = std::move(action)](ui::Control& c) { action(static_cast<ui::Button&>(c)); },
      ui::ControlEvent::TouchUpInside);
  return button;
}

std::shared_ptr<Qev_CustomTextField> makeInputRow(const ui::Rect& frame, const std::string& image, float width,
                                                  float height, const std::string& placeholder, bool rightButton,
                                                  ui::KeyboardType keyboard) {
  auto row = ui::make<Qev_CustomTextField>(frame);
  // The row's settings go in before drawView, which lays the row out from them; the text field is
  // configured after it. Keep this order when adding a setting.
  row->setBackgroundColor(ui::Color::whiteColor());
  row->showRightView = rightButton;
  row->img_leftName = image;
  row->leftImgw = width;
  row->leftImgh = height;
  row->leftSpace = 15;
  row->textFont = ui::Font::boldSystemFont(14);
  row->drawView();
  row->textField->setPlaceholder(placeholder);
  row->textField->keyboardType = keyboard;
  row->textField->clearButtonMode = ui::TextFieldViewMode::WhileEditing;
  return row;
}

std::shared_ptr<ui::Label> makeNoteLabel(double y, const std::string& text, double fontSize, const ui::Color& color) {
  const double w = accountScreenWidth();
  return Tools::labelWithFrame(ui::Rect(10, y, w - 20, 20), text, color, ui::TextAlignment::Left,
                               ui::Font::systemFont(fontSize));
}

// The old HUDs go without animation so that none is still fading under the new one. Calling this
// twice leaves one spinner, and a single hideAccountHud ends it.
void showAccountHud(ui::ViewController& page) {
  sdk::ProgressHUD::hideAllHUDsForView(*page.view(), false);
  sdk::ProgressHUD::showHUDAddedTo(*page.view(), true);
}

void hideAccountHud(ui::ViewController& page) { sdk::ProgressHUD::hideAllHUDsForView(*page.view(), true); }

void pushAccountPage(ui::ViewController& from, std::shared_ptr<ui::ViewController> page, bool hidesBottomBar) {
  // Has to be set before the push, because the bottom bar is hidden or kept as part of the push.
  page->hidesBottomBarWhenPushed = hidesBottomBar;
  if (auto* nav = from.navigationController()) nav->pushViewController(std::move(page), true);
}

// "12345678901" becomes "123*****901". The number of stars is fixed and does not show the real
// length. The min and the n > 3 test cover short input: with two characters, n - 3 would wrap
// around to a huge unsigned offset and substr would throw.
std::string maskedPhone(const std::string& phone) {
  if (phone.empty()) return {};
  const std::size_t n = phone.size();
  return phone.substr(0, std::min<std::size_t>(3, n)) + "*****" + phone.substr(n > 3 ? n - 3 : 0);
}

// Length is tested before content, so a short password with a forbidden character gets the message
// about length. Every refusal shows its toast before returning, and callers need not add one.
bool checkNewPassword(const std::string& password) {
  if (!Tools::checkStringLength(password, 6, 20, "密码")) return false;
  if (!Tools::validatePassWord(password)) {
    Tools::alertWithMessage("密码不能包含特殊字符");
    return false;
  }
  return true;
}

FormRowCell::FormRowCell(ui::TableViewCellStyle style, std::string reuseIdentifier, const ui::Rect& fieldFrame)
    : ui::TableViewCell(style, std::move(reuseIdentifier)) {
  const double W = accountScreenWidth();
  icon = ui::make<ui::ImageView>(ui::Rect(15, 10.25, 23, 23.5));
  field = ui::make<ui::TextField>(fieldFrame);
  field->setBackgroundColor(ui::Color::clearColor());
  field->textColor = ui::Color::hex("8e8e93");
  field->font = ui::Font::systemFont(14);
  field->clearButtonMode = ui::TextFieldViewMode::WhileEditing;
  field->keyboardType = ui::KeyboardType::Default;
  field->returnKeyType = ui::ReturnKeyType::Done;
  // Starts at 43.5 and is 0.5 high, so it ends on the bottom edge of a 44-point row.
  lineLabel = ui::make<ui::Label>(ui::Rect(52, 43.5, W - 52, 0.5));
  lineLabel->setBackgroundColor(ui::Color::hex("c8c7cc"));
  // The pointers are converted to the common base type because an initializer list holds elements
  // of one type.
  for (const std::shared_ptr<ui::View>& v :
       {std::shared_ptr<ui::View>(icon), std::shared_ptr<ui::View>(field), std::shared_ptr<ui::View>(lineLabel)})
    contentView().addSubview(v);
}

// May be called again when a cell is reused: it sets everything that differs between rows,
// including the rule's frame. The row number also becomes the field's tag, so the field can be
// told apart later.
void FormRowCell::setRow(int row, const std::string& image, const std::string& placeholder, bool secure) {
  const double W = accountScreenWidth();
  icon->setImageNamed(image);
  field->setAttributedPlaceholder(
      ui::AttributedString(placeholder, ui::TextAttributes{ui::Font::systemFont(14), ui::Color::grayColor()}));
  field->setTag(row);
  field->setSecureTextEntry(secure);
  lineLabel->setFrame(row == 0 ? ui::Rect(52, 43.5, W - 52, 0.5) : ui::Rect(0, 43.5, W, 0.5));
}

}  // namespace mall

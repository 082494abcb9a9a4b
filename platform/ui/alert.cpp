/*
 * Builds the alert panels and keeps the list of alerts on screen. An alert view or action sheet
 * puts its panel over a window through showPanel, while an alert controller makes the panel its
 * own view and is presented like other view controllers. A tap travels from the panel's button, as
 * an index, to the alert's pressButton, so the titles given to the panel must be in the order
 * pressButton reads. The shared list owns its alerts from becameVisible until becameHidden or
 * resetVisible.
 */
#include "ui/alert.h"

#include <algorithm>

#include "ui/application.h"
#include "ui/render.h"

namespace ui {

namespace {

constexpr double kBoxWidth = 270;
constexpr double kButtonHeight = 44;

// Strong references: an alert on screen stays alive even if the code that showed it keeps no
// pointer.
std::vector<std::shared_ptr<AlertBase>>& shownList() {
  static std::vector<std::shared_ptr<AlertBase>> list;
  return list;
}

std::shared_ptr<TextField> makeField(bool secure, std::string placeholder = {}) {
  auto f = make<TextField>(Rect(0, 0, kBoxWidth - 30, 25));
  f->borderStyle = TextBorderStyle::Line;
  f->setSecureTextEntry(secure);
  f->setPlaceholder(std::move(placeholder));
  return f;
}

}  // namespace

// --- AlertPanel ---

AlertPanel::AlertPanel(std::string title, std::string message, std::vector<std::string> buttons,
                       std::vector<std::shared_ptr<TextField>> fields, bool sheet, std::function<void(int)> pressed)
    : View(Screen::main().bounds()),
      title_(std::move(title)),
      message_(std::move(message)),
      sheet_(sheet),
      fields_(std::move(fields)) {
  setBackgroundColor(Color::white(0, 0.4));
  box_ = make<View>();
  box_->setBackgroundColor(Color::white(1, 0.98));
  box_->layer().cornerRadius = sheet ? 0 : 13;
  addSubview(box_);
  for (auto& f : fields_) box_->addSubview(f);
  for (std::size_t i = 0; i < buttons.size(); ++i) {
    auto b = make<Button>(ButtonType::System);
    b->setTitle(buttons[i], ControlState::Normal);
    // The position in `buttons` is what a tap reports; it is captured by value because the loop
    // moves on.
    int index = static_cast<int>(i);
    b->addTarget(
        this,
        [pressed, index](Control&) {
          if (pressed) pressed(index);
        },
        ControlEvent::TouchUpInside);
    box_->addSubview(b);
    buttons_.push_back(b);
  }
}

// Title and message are quoted separately with a space between; with neither, the result is an
// empty string.
std::optional<std::string> AlertPanel::renderText() const {
  std::string s;
  if (!title_.empty()) s = quotedText(title_);
  if (!message_.empty()) s += (s.empty() ? "" : " ") + quotedText(message_);
  return s;
}

void AlertPanel::layoutSubviews() {
  const Rect b = bounds();
  double width = sheet_ ? b.width() - 20 : kBoxWidth;
  // Running height of the box. With title, message, one field and two buttons: 20 + 22 + 20 = 62,
  // the field takes it to 92, the gap to 102, the buttons to 190. An alert is centred with that
  // height; a sheet ends 10 above the bottom edge.
  double y = 20 + (title_.empty() ? 0 : 22) + (message_.empty() ? 0 : 20);
  for (auto& f : fields_) {
    f->setFrame({15, y, width - 30, 25});
    y += 30;
  }
  y += 10;
  for (auto& btn : buttons_) {
    btn->setFrame({0, y, width, kButtonHeight});
    y += kButtonHeight;
  }
  box_->setFrame({(b.width() - width) / 2, sheet_ ? b.height() - y - 10 : (b.height() - y) / 2, width, y});
}

// --- AlertBase ---

bool AlertBase::pressButton(const std::string& title) {
  auto titles = buttonTitles();
  // When two buttons share a title, the first is pressed.
  auto it = std::find(titles.begin(), titles.end(), title);
  return it != titles.end() && pressButton(static_cast<int>(it - titles.begin()));
}

std::vector<std::shared_ptr<AlertBase>> AlertBase::visible() { return shownList(); }

void AlertBase::resetVisible() { shownList().clear(); }

void AlertBase::becameVisible(std::shared_ptr<AlertBase> self) {
  auto& list = shownList();
  // An alert already listed keeps its place and is not added twice.
  if (std::find(list.begin(), list.end(), self) == list.end()) list.push_back(std::move(self));
}

void AlertBase::becameHidden() {
  auto& list = shownList();
  // This may release the last owner of the alert, so callers that go on using it hold their own
  // reference.
  list.erase(std::remove_if(list.begin(), list.end(), [&](auto& a) { return a.get() == this; }), list.end());
}

std::shared_ptr<Window> AlertBase::panelWindow() {
  auto w = Application::shared().keyWindow();
  if (!w) {
    w = make<Window>();
    w->makeKeyAndVisible();
  }
  return w;
}

void AlertBase::record() const {
  Application::shared().recordShown({alertKind(), alertTitle(), alertMessage(), buttonTitles()});
}

// --- AlertView ---

AlertView::AlertView(std::string t, std::string m, std::weak_ptr<AlertViewDelegate> d,
                     std::optional<std::string> cancel, std::vector<std::string> others)
    : PanelAlert(std::move(d)), title(std::move(t)), message(std::move(m)) {
  if (cancel) {
    cancelIndex_ = 0;
    buttons_.push_back(*cancel);
  }
  for (auto& o : others) buttons_.push_back(std::move(o));
}

// Fields are made on the first request, from the style set at that time; once they exist, a change
// of style has no effect on them. An index out of range gives null.
std::shared_ptr<TextField> AlertView::textFieldAtIndex(int index) {
  if (fields_.empty()) {
    switch (alertViewStyle) {
      case AlertViewStyle::Default:
        break;
      case AlertViewStyle::PlainTextInput:
        fields_.push_back(makeField(false));
        break;
      case AlertViewStyle::SecureTextInput:
        fields_.push_back(makeField(true));
        break;
      case AlertViewStyle::LoginAndPasswordInput:
        fields_.push_back(makeField(false, "Login"));
        fields_.push_back(makeField(true, "Password"));
        break;
    }
  }
  return index >= 0 && index < static_cast<int>(fields_.size()) ? fields_[static_cast<std::size_t>(index)] : nullptr;
}

void AlertView::show() {
  // Called for its side effect: it creates the style's fields, which the panel would otherwise
  // lack.
  textFieldAtIndex(0);
  showPanel(nullptr, message, fields_, false);
}

// --- AlertController ---

AlertController::AlertController(std::string t, std::string m, AlertControllerStyle style)
    : message(std::move(m)), style_(style) {
  setTitle(std::move(t));
  modalPresentationStyle = ModalPresentationStyle::OverFullScreen;
  modalTransitionStyle = ModalTransitionStyle::CrossDissolve;
}

void AlertController::addTextFieldWithConfigurationHandler(std::function<void(TextField&)> configure) {
  auto f = makeField(false);
  if (configure) configure(*f);
  fields_.push_back(f);
}

// Maps shown positions to action indices. An alert with {OK, Cancel} gives {1, 0}; a sheet with
// the same two gives {0, 1}; an alert with {Cancel, A, B} gives {1, 2, 0}.
std::vector<std::size_t> AlertController::shownOrder() const {
  std::vector<std::size_t> order, cancel;
  for (std::size_t i = 0; i < actions_.size(); ++i)
    (actions_[i].style == AlertActionStyle::Cancel ? cancel : order).push_back(i);
  if (style_ == AlertControllerStyle::Alert && actions_.size() == 2 && cancel.size() == 1)
    order.insert(order.begin(), cancel.front());
  else order.insert(order.end(), cancel.begin(), cancel.end());
  return order;
}

std::vector<std::string> AlertController::buttonTitles() const {
  std::vector<std::string> out;
  for (auto i : shownOrder()) out.push_back(actions_[i].title);
  return out;
}

void AlertController::loadView() {
  // Weak, because the controller owns the view and the view owns this callback; a strong pointer
  // would keep both alive for good. The panel's buttons are fixed here, so actions belong before
  // the view loads.
  std::weak_ptr<AlertController> weak = self<AlertController>();
  setView(make<AlertPanel>(title(), message, buttonTitles(), fields_, style_ == AlertControllerStyle::ActionSheet,
                           [weak](int i) {
                             if (auto self = weak.lock()) self->pressButton(i);
                           }));
}

void AlertController::viewWillAppear(bool) {
  becameVisible(self<AlertController>());
  record();
}

void AlertController::viewDidDisappear(bool) { becameHidden(); }

bool AlertController::pressButton(int index) {
  auto order = shownOrder();
  if (index < 0 || index >= static_cast<int>(order.size())) return false;
  // `index` is a shown position, so it goes through shownOrder. The action is copied so that its
  // handler may change the action list while running.
  AlertAction action = actions_[order[static_cast<std::size_t>(index)]];
  // A disabled action leaves the alert on screen.
  if (!action.enabled) return false;
  auto keep = self();
  // Taken off the list before the handler runs, so the handler no longer finds this alert in
  // visible(). The later call from viewDidDisappear then finds nothing to remove.
  becameHidden();
  dismissViewControllerAnimated(true);
  if (action.handler) action.handler(action);
  return true;
}

// --- ActionSheet ---

ActionSheet::ActionSheet(std::string t, std::weak_ptr<ActionSheetDelegate> d, std::optional<std::string> cancel,
                         std::optional<std::string> destructive, std::vector<std::string> others)
    : PanelAlert(std::move(d)), title(std::move(t)) {
  if (destructive) {
    destructiveButtonIndex = 0;
    buttons_.push_back(*destructive);
  }
  for (auto& o : others) buttons_.push_back(std::move(o));
  if (cancel) {
    // Read before the push, so it is the index cancel is about to get: after a destructive button
    // and two others, 3.
    cancelButtonIndex = numberOfButtons();
    buttons_.push_back(*cancel);
  }
}

void ActionSheet::showInView(View& view) {
  Window* w = view.window();
  // A view outside any window passes null, and showPanel falls back to the key window.
  showPanel(w ? std::static_pointer_cast<Window>(w->shared()) : nullptr, "", {}, true);
}

}  // namespace ui

#pragma once
// Alerts: the alert view, the alert controller (alert and action-sheet styles) and the action
// sheet. Each shows a panel over the key window and records itself on the application when it
// shows (Application::shown()). AlertBase::visible() lists what is on screen, oldest first;
// a test or the terminal presses a button by index or title, as a user's tap would.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/application.h"
#include "ui/controls.h"
#include "ui/view_controller.h"

namespace ui {

// The view of an alert: title, message, text fields and buttons in a box over a dimmed screen.
class AlertPanel : public View {
 public:
  AlertPanel(std::string title, std::string message, std::vector<std::string> buttons,
             std::vector<std::shared_ptr<TextField>> fields, bool sheet, std::function<void(int)> pressed);
  void layoutSubviews() override;
  std::string_view kindName() const override { return sheet_ ? "Sheet" : "Alert"; }
  std::optional<std::string> renderText() const override;
  const std::vector<std::shared_ptr<Button>>& buttons() const { return buttons_; }

 private:
  std::string title_, message_;
  bool sheet_;
  std::shared_ptr<View> box_;
  std::vector<std::shared_ptr<Button>> buttons_;
  std::vector<std::shared_ptr<TextField>> fields_;
};

class AlertBase {
 public:
  virtual ~AlertBase() = default;
  virtual std::string alertTitle() const = 0;
  virtual std::string alertMessage() const = 0;
  // The buttons in the order shown.
  virtual std::vector<std::string> buttonTitles() const = 0;
  // A user's tap on the button at `index` (in the order shown); false when out of range.
  virtual bool pressButton(int index) = 0;
  bool pressButton(const std::string& title);
  virtual std::vector<std::shared_ptr<TextField>> alertTextFields() const { return {}; }
  virtual std::string alertKind() const = 0;

  // What is on screen, oldest first.
  static std::vector<std::shared_ptr<AlertBase>> visible();
  // Drops every shown alert without telling anyone (test tidy-up).
  static void resetVisible();

 protected:
  void becameVisible(std::shared_ptr<AlertBase> self);
  void becameHidden();
  void record() const;
  // The key window, or a new one made key, to show a panel over.
  static std::shared_ptr<Window> panelWindow();
};

// An alert shown as a panel over a window, with its own list of buttons and a delegate that is
// told of the click and the dismissal (the alert view and the action sheet).
template <class Self, class Delegate>
class PanelAlert : public AlertBase, public std::enable_shared_from_this<Self> {
 public:
  std::weak_ptr<Delegate> delegate;
  long tag = 0;

  int addButtonWithTitle(std::string title) {
    buttons_.push_back(std::move(title));
    return numberOfButtons() - 1;
  }
  int numberOfButtons() const { return static_cast<int>(buttons_.size()); }
  std::string buttonTitleAtIndex(int index) const {
    return index >= 0 && index < numberOfButtons() ? buttons_[static_cast<std::size_t>(index)] : std::string();
  }
  bool isVisible() const { return panel_ != nullptr; }
  // From code: will / did dismiss with that index (no click).
  void dismissWithClickedButtonIndex(int index, bool /*animated*/) {
    if (panel_) hide(index);
  }
  std::vector<std::string> buttonTitles() const override { return buttons_; }
  bool pressButton(int index) override {
    if (!panel_ || index < 0 || index >= numberOfButtons()) return false;
    auto keep = this->shared_from_this();
    if (auto d = delegate.lock()) d->clickedButtonAtIndex(static_cast<Self&>(*this), index);
    clicked(index);
    hide(index);
    return true;
  }
  using AlertBase::pressButton;

 protected:
  explicit PanelAlert(std::weak_ptr<Delegate> d) : delegate(std::move(d)) {}
  virtual void clicked(int /*index*/) {}
  // Shows the panel over `window` (the key window, or a new one, when null) and records it.
  void showPanel(std::shared_ptr<Window> window, const std::string& message,
                 std::vector<std::shared_ptr<TextField>> fields, bool sheet) {
    if (panel_) return;
    std::weak_ptr<Self> weak = this->weak_from_this();
    panel_ = make<AlertPanel>(alertTitle(), message, buttons_, std::move(fields), sheet, [weak](int i) {
      if (auto self = weak.lock()) self->pressButton(i);
    });
    if (!window) window = panelWindow();
    panel_->setFrame(window->bounds());
    window->addOverlay(panel_);
    becameVisible(this->shared_from_this());
    record();
  }
  void hide(int index) {
    auto keep = this->shared_from_this();
    if (auto d = delegate.lock()) d->willDismissWithButtonIndex(static_cast<Self&>(*this), index);
    if (panel_) panel_->removeFromSuperview();
    panel_.reset();
    becameHidden();
    if (auto d = delegate.lock()) d->didDismissWithButtonIndex(static_cast<Self&>(*this), index);
  }
  std::vector<std::string> buttons_;
  std::shared_ptr<AlertPanel> panel_;
};

// --- Alert view ---

class AlertView;
class AlertViewDelegate {
 public:
  virtual ~AlertViewDelegate() = default;
  virtual void clickedButtonAtIndex(AlertView&, int) {}
  virtual void willDismissWithButtonIndex(AlertView&, int) {}
  virtual void didDismissWithButtonIndex(AlertView&, int) {}
};

enum class AlertViewStyle { Default, SecureTextInput, PlainTextInput, LoginAndPasswordInput };

class AlertView : public PanelAlert<AlertView, AlertViewDelegate> {
 public:
  // Buttons: the cancel button (index 0) when given, then the others.
  AlertView(std::string title, std::string message, std::weak_ptr<AlertViewDelegate> delegate,
            std::optional<std::string> cancelButtonTitle, std::vector<std::string> otherButtonTitles = {});

  std::string title, message;
  AlertViewStyle alertViewStyle = AlertViewStyle::Default;
  // Called with the clicked index after the delegate (a block form some screens use).
  std::function<void(int)> clickedBlock;

  int cancelButtonIndex() const { return cancelIndex_; }
  int firstOtherButtonIndex() const {
    return cancelIndex_ == 0 ? (numberOfButtons() > 1 ? 1 : -1) : (numberOfButtons() > 0 ? 0 : -1);
  }
  std::shared_ptr<TextField> textFieldAtIndex(int index);
  void show();

  std::string alertTitle() const override { return title; }
  std::string alertMessage() const override { return message; }
  std::vector<std::shared_ptr<TextField>> alertTextFields() const override { return fields_; }
  std::string alertKind() const override { return "alert"; }

 protected:
  void clicked(int index) override {
    if (clickedBlock) clickedBlock(index);
  }

 private:
  int cancelIndex_ = -1;
  std::vector<std::shared_ptr<TextField>> fields_;
};

// --- Alert controller ---

enum class AlertActionStyle { Default, Cancel, Destructive };
enum class AlertControllerStyle { ActionSheet, Alert };

struct AlertAction {
  std::string title;
  AlertActionStyle style = AlertActionStyle::Default;
  std::function<void(const AlertAction&)> handler;
  bool enabled = true;
};

class AlertController : public ViewController, public AlertBase {
 public:
  AlertController(std::string title, std::string message, AlertControllerStyle style);
  static std::shared_ptr<AlertController> alertControllerWithTitle(std::string title, std::string message,
                                                                   AlertControllerStyle style) {
    return make<AlertController>(std::move(title), std::move(message), style);
  }

  std::string message;
  AlertControllerStyle preferredStyle() const { return style_; }
  void addAction(AlertAction action) { actions_.push_back(std::move(action)); }
  // In the order added.
  const std::vector<AlertAction>& actions() const { return actions_; }
  void addTextFieldWithConfigurationHandler(std::function<void(TextField&)> configure);
  const std::vector<std::shared_ptr<TextField>>& textFields() const { return fields_; }

  void loadView() override;
  void viewWillAppear(bool animated) override;
  void viewDidDisappear(bool animated) override;

  std::string alertTitle() const override { return title(); }
  std::string alertMessage() const override { return message; }
  // The order shown: a cancel action goes last, except first of exactly two in an alert.
  std::vector<std::string> buttonTitles() const override;
  bool pressButton(int index) override;
  using AlertBase::pressButton;
  std::vector<std::shared_ptr<TextField>> alertTextFields() const override { return fields_; }
  std::string alertKind() const override {
    return style_ == AlertControllerStyle::Alert ? "alertController" : "actionSheet";
  }

 private:
  std::vector<std::size_t> shownOrder() const;
  AlertControllerStyle style_;
  std::vector<AlertAction> actions_;
  std::vector<std::shared_ptr<TextField>> fields_;
};

// --- Action sheet ---

class ActionSheet;
class ActionSheetDelegate {
 public:
  virtual ~ActionSheetDelegate() = default;
  virtual void clickedButtonAtIndex(ActionSheet&, int) {}
  virtual void willDismissWithButtonIndex(ActionSheet&, int) {}
  virtual void didDismissWithButtonIndex(ActionSheet&, int) {}
};

// The platform's numbering.
enum class ActionSheetStyle { Automatic = -1, Default = 0, BlackTranslucent = 2, BlackOpaque = 1 };

class ActionSheet : public PanelAlert<ActionSheet, ActionSheetDelegate> {
 public:
  // Buttons: the destructive one first, then the others, then cancel.
  ActionSheet(std::string title, std::weak_ptr<ActionSheetDelegate> delegate,
              std::optional<std::string> cancelButtonTitle, std::optional<std::string> destructiveButtonTitle,
              std::vector<std::string> otherButtonTitles = {});
  std::string title;
  int cancelButtonIndex = -1;
  int destructiveButtonIndex = -1;
  ActionSheetStyle actionSheetStyle = ActionSheetStyle::Automatic;
  void showInView(View& view);

  std::string alertTitle() const override { return title; }
  std::string alertMessage() const override { return {}; }
  std::string alertKind() const override { return "actionSheet"; }
};

}  // namespace ui

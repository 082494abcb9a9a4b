#pragma once
// The screen, the application and its windows. All settable for tests; reset() restores the
// defaults (a 375 × 667 screen at scale 2, system version "10.3", no windows).

#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/value.h"
#include "ui/view.h"

namespace ui {

class Screen {
 public:
  static Screen& main();
  Rect bounds() const { return {0, 0, size_.width, size_.height}; }
  double scale() const { return scale_; }
  Size pixelSize() const { return {size_.width * scale_, size_.height * scale_}; }
  void setSize(Size s) { size_ = s; }
  void setScale(double s) { scale_ = s; }
  void reset() {
    size_ = {375, 667};
    scale_ = 2;
  }

 private:
  Size size_{375, 667};
  double scale_ = 2;
};

namespace WindowLevel {
inline constexpr double Normal = 0, StatusBar = 1000, Alert = 2000;
}

class Window : public View {
 public:
  explicit Window(Rect frame = Screen::main().bounds());

  const std::shared_ptr<ViewControllerBase>& rootViewController() const { return root_; }
  // Shows the controller's view filling the window, in place of the old root's.
  void setRootViewController(std::shared_ptr<ViewControllerBase> vc);
  double windowLevel = WindowLevel::Normal;
  // Makes this the key window and shows it (the application keeps it).
  void makeKeyAndVisible();
  void makeKeyWindow();
  bool isKeyWindow() const;
  // Adds a view that stays above every other subview (toasts, HUDs).
  void addOverlay(std::shared_ptr<View> view);
  bool isOverlay(const View* v) const;

  std::string_view kindName() const override { return "Window"; }

 protected:
  std::size_t topInsertionIndex() const override;

 private:
  std::shared_ptr<ViewControllerBase> root_;
  std::vector<std::weak_ptr<View>> overlays_;
  bool shown_ = false;  // made key and visible once: the root has appeared
};

class Application;
class ApplicationDelegate {
 public:
  virtual ~ApplicationDelegate() = default;
  virtual bool didFinishLaunchingWithOptions(Application&, const fnd::AnyMap&) { return true; }
  virtual void applicationDidBecomeActive(Application&) {}
  virtual void applicationWillResignActive(Application&) {}
  virtual void applicationDidEnterBackground(Application&) {}
  virtual void applicationWillEnterForeground(Application&) {}
  virtual void applicationWillTerminate(Application&) {}
  // Another app opens one of this app's URLs (options: "sourceApplication", "annotation").
  virtual bool openURL(Application&, const std::string& /*url*/, const fnd::AnyMap& /*options*/) { return false; }
  // A push payload arrived for the app.
  virtual void didReceiveRemoteNotification(Application&, const fnd::Value& /*payload*/) {}
};

enum class StatusBarStyle { Default, LightContent };
// The platform's numbering: landscape right 3 (home button right), landscape left 4.
enum class InterfaceOrientation {
  Unknown = 0,
  Portrait = 1,
  PortraitUpsideDown = 2,
  LandscapeRight = 3,
  LandscapeLeft = 4
};

// Posted by setStatusBarOrientation when the orientation changes; userInfo holds the previous
// orientation (int) under the key below.
inline constexpr const char* ApplicationDidChangeStatusBarOrientationNotification =
    "UIApplicationDidChangeStatusBarOrientationNotification";
inline constexpr const char* ApplicationStatusBarOrientationUserInfoKey =
    "UIApplicationStatusBarOrientationUserInfoKey";
inline constexpr const char* KeyboardWillShowNotification = "UIKeyboardWillShowNotification";
inline constexpr const char* KeyboardDidShowNotification = "UIKeyboardDidShowNotification";
inline constexpr const char* KeyboardWillHideNotification = "UIKeyboardWillHideNotification";
inline constexpr const char* KeyboardDidHideNotification = "UIKeyboardDidHideNotification";
// userInfo keys of the keyboard notifications: frames as ui::Rect, duration as double, curve as int.
inline constexpr const char* KeyboardFrameBeginUserInfoKey = "UIKeyboardFrameBeginUserInfoKey";
inline constexpr const char* KeyboardFrameEndUserInfoKey = "UIKeyboardFrameEndUserInfoKey";
inline constexpr const char* KeyboardAnimationDurationUserInfoKey = "UIKeyboardAnimationDurationUserInfoKey";
inline constexpr const char* KeyboardAnimationCurveUserInfoKey = "UIKeyboardAnimationCurveUserInfoKey";

// Something the application showed the user (an alert, an action sheet, a toast, ...), in order.
struct ShownItem {
  std::string kind;  // "alert", "alertController", "actionSheet", "toast", ...
  std::string title;
  std::string message;
  std::vector<std::string> buttons;
};

class Application {
 public:
  static Application& shared();

  std::shared_ptr<ApplicationDelegate> delegate;

  // Visible windows, lowest level first (in the order they were shown within a level).
  std::vector<std::shared_ptr<Window>> windows() const;
  std::shared_ptr<Window> keyWindow() const { return key_.lock(); }
  void removeWindow(const Window* w);

  // Records the URL; opens (true) what canOpenURL allows.
  bool openURL(const std::string& url);
  const std::vector<std::string>& openedURLs() const { return opened_; }
  // http and https, and the schemes of installed apps.
  bool canOpenURL(const std::string& url) const;
  void setInstalledSchemes(std::set<std::string> schemes) { schemes_ = std::move(schemes); }
  const std::set<std::string>& installedSchemes() const { return schemes_; }

  StatusBarStyle statusBarStyle = StatusBarStyle::Default;
  bool statusBarHidden = false;
  InterfaceOrientation statusBarOrientation() const { return statusBarOrientation_; }
  // Posts ApplicationDidChangeStatusBarOrientationNotification when the orientation changes.
  void setStatusBarOrientation(InterfaceOrientation orientation);
  Rect statusBarFrame() const { return {0, 0, Screen::main().bounds().width(), statusBarHidden ? 0.0 : 20.0}; }
  long applicationIconBadgeNumber = 0;
  bool networkActivityIndicatorVisible = false;
  std::string systemVersion = "10.3";
  std::string advertisingIdentifier = "5B2C3D4E-1F20-4A3B-8C9D-0E1F2A3B4C5D";

  Responder* firstResponder() const;
  void setFirstResponder(std::weak_ptr<Responder> r);
  // True while the first responder is being handed from one object to another.
  bool isHandingOver() const { return handingOver_; }
  // Asks the first responder to resign (the keyboard goes away); false if it refused.
  bool endEditing();

  // Keyboard: shown when a text input starts editing and hidden when editing ends with no other
  // input taking over; tests may also show and hide it. Posts will/did show and hide
  // notifications with the frames and the duration.
  double keyboardHeight = 216;
  double keyboardDuration = 0.25;
  void showKeyboard();
  void hideKeyboard();
  bool isKeyboardVisible() const { return keyboardVisible_; }
  Rect keyboardFrame() const;

  // What was shown, in order (alerts and action sheets record themselves; a toast component
  // records its texts as kind "toast").
  // Keeps the most recent kMaxShown items, so a long session does not grow without bound.
  void recordShown(ShownItem item);
  const std::vector<ShownItem>& shown() const { return shown_; }
  // The titles of the items of one kind ("toast", ...), in the order shown.
  std::vector<std::string> shownTitles(std::string_view kind) const;
  void clearShown() { shown_.clear(); }
  static constexpr std::size_t kMaxShown = 500;

  // Back to the defaults: no windows, delegate, first responder or opened URLs.
  void reset();

 private:
  friend class Window;
  void addWindow(const std::shared_ptr<Window>& w);
  void postKeyboard(const char* will, const char* did, Rect begin, Rect end);
  std::vector<std::shared_ptr<Window>> windows_;
  std::weak_ptr<Window> key_;
  std::weak_ptr<Responder> first_;
  std::vector<std::string> opened_;
  std::vector<ShownItem> shown_;
  std::set<std::string> schemes_;
  bool keyboardVisible_ = false;
  InterfaceOrientation statusBarOrientation_ = InterfaceOrientation::Portrait;
  bool handingOver_ = false;
  friend class Responder;
};

}  // namespace ui

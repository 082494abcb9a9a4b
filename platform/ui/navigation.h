#pragma once
// The navigation bar and the navigation controller.
//
// The bar's first subview is its background (colour and alpha may be changed by screens); the
// background holds the hairline at the bar's bottom edge. Over it: the back button, the left
// items, the title (or title view) and the right items of the top controller's navigation item.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/view_controller.h"

namespace ui {

enum class BarMetrics { Default, Compact };

class NavigationBar : public View {
 public:
  static constexpr double height = 44;
  NavigationBar();

  std::optional<Color> barTintColor;
  std::optional<Color> tintColorOverride;  // the bar's tint for its items (the platform's tintColor)
  TextAttributes titleTextAttributes;
  bool translucent = true;
  void setBackgroundImage(std::shared_ptr<Image> image, BarMetrics metrics = BarMetrics::Default);
  std::shared_ptr<Image> backgroundImage(BarMetrics metrics = BarMetrics::Default) const {
    (void)metrics;
    return backgroundImage_;
  }
  void setShadowImage(std::shared_ptr<Image> image);
  const std::shared_ptr<Image>& shadowImage() const { return shadowImage_; }
  // The hairline under the bar: shown unless a background image and an empty shadow image are set,
  // or hidden explicitly.
  View& hairline() const { return *hairline_; }
  View& backgroundView() const { return *background_; }

  // The back button shown now (nullptr at the root), the title label and the item views.
  const std::shared_ptr<Button>& backButton() const { return back_; }
  const std::shared_ptr<Label>& titleLabel() const { return title_; }
  // Taps the back button as a user would (false when there is none).
  bool pressBack();

  // Shows the navigation item of `owner` (none when null) with the back title of the item below
  // it (none at the root). The bar holds the owner weakly: once the owner is gone (its view may
  // outlive it), the bar shows no items rather than reading a destroyed item.
  void showItem(const std::shared_ptr<ViewController>& owner, std::optional<std::string> backTitle,
                std::function<void()> back);

  void layoutSubviews() override;
  std::string_view kindName() const override { return "NavBar"; }

 private:
  void applyAppearance();
  std::shared_ptr<View> background_;
  std::shared_ptr<ImageView> hairline_;
  std::shared_ptr<Label> title_;
  std::shared_ptr<Button> back_;
  std::shared_ptr<Image> backgroundImage_, shadowImage_;
  bool shadowImageSet_ = false;
  std::optional<Color> appliedTint_;
  bool tintApplied_ = false;
  std::weak_ptr<ViewController> owner_;
  std::optional<std::string> backTitle_;
  std::function<void()> backAction_;
  std::vector<std::shared_ptr<View>> itemViews_;
};

class NavigationController : public ViewController {
 public:
  NavigationController() = default;
  explicit NavigationController(std::shared_ptr<ViewController> root);
  // Made with a root: make<NavigationController>(root).

  // --- The stack ---
  const std::vector<std::shared_ptr<ViewController>>& viewControllers() const { return childViewControllers(); }
  void setViewControllers(std::vector<std::shared_ptr<ViewController>> vcs, bool animated = false);
  std::shared_ptr<ViewController> topViewController() const;
  // The top controller, or what it presents.
  ViewController* visibleViewController();
  // Pushes; a subclass may override to adjust the controller first (call the base).
  virtual void pushViewController(std::shared_ptr<ViewController> vc, bool animated);
  // Pops the top (nothing at the root); returns it.
  std::shared_ptr<ViewController> popViewControllerAnimated(bool animated);
  std::vector<std::shared_ptr<ViewController>> popToViewController(const ViewController* vc, bool animated);
  std::vector<std::shared_ptr<ViewController>> popToRootViewControllerAnimated(bool animated);

  // --- The bar ---
  NavigationBar& navigationBar();
  bool isNavigationBarHidden() const { return barHidden_; }
  void setNavigationBarHidden(bool hidden, bool animated = false);
  // The tab bar is hidden while a pushed controller (above the root) asks for it.
  bool wantsBottomBarHidden() const;

  std::string contentTitle() const override;
  void loadView() override;
  void viewDidLoad() override;

 protected:
  std::vector<ViewController*> appearanceChildren() override;

 private:
  // Swaps the shown controller from `from` to `to` with appearance calls.
  void transition(ViewController* from, ViewController* to, bool animated);
  void install(ViewController& vc);
  void refreshBar();
  void layoutContent();
  std::shared_ptr<ViewController> pendingRoot_;
  std::shared_ptr<NavigationBar> bar_;
  bool barHidden_ = false;

  class ContainerView;
};

// The key window's root controller (nullptr when there is none or it is not a ViewController).
ViewController* keyRootController();
// The innermost navigation controller showing under `root` (following presentations, tops and
// selected tabs), or nullptr. With `beneathAlerts`, an alert presented over a controller leaves
// the navigation controller under it counted as showing: its bar is on the screen beneath the
// alert.
NavigationController* showingNavigationController(ViewController* root, bool beneathAlerts = false);

}  // namespace ui

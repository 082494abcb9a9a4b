#pragma once
// The application delegate. It is the platform application's delegate, the delegate of the tab
// root's tab-bar controller and the AppShell the screens below the application layer reach.
#include <memory>
#include <string>

#include "kit/AppShell.h"
#include "ui/application.h"
#include "ui/controls.h"
#include "ui/tab_bar.h"

namespace mall {

class AppDelegate : public ui::ApplicationDelegate,
                    public ui::TabBarControllerDelegate,
                    public AppShell,
                    public std::enable_shared_from_this<AppDelegate> {
 public:
  // The platform application's delegate when it is an AppDelegate, else nullptr.
  static std::shared_ptr<AppDelegate> sharedDelegate();

  // ---- tab root (AppDelegateTabRoot.cpp) ----
  // The five tabs "首页", "分类", "圈子", "购物车", "我的": Home, Cart and Mine by class name from the
  // screen registry, Category and Circle as web pages of the community site, each in a navigation
  // controller; they become the window's root, then the badge is recounted.
  void initRootViewCtrlByTabBar();
  // Tab rules, asked only for a user's taps: the Circle tab opens its page on the current tab
  // instead; the selected tab is not re-tapped while nobody is logged in.
  bool shouldSelectViewController(ui::TabBarController& tabs, ui::ViewController& tab) override;
  // After a tap: once a member is logged in, the login page the Cart tab pushed is taken away.
  void didSelectViewController(ui::TabBarController& tabs, ui::ViewController& tab) override;
  // Makes the badge on first use, hides it and recounts it from the local cart rows.
  void showShoppingCartTotal() override;
  // Shows the count; hidden for a count of 0 or less, "" or "<null>".
  void setBadgeValueForShoppingCart(const std::string& value);
  void setFlagLoginVC(std::shared_ptr<ui::ViewController> login) override { flagLoginVC = std::move(login); }
  std::shared_ptr<ui::TabBarController> tabBarViewController() const override { return tabBarViewController_; }
  // The window made at launch, else the key window.
  std::shared_ptr<ui::Window> appWindow() const override;
  // Always 0.
  int getBadgeValueShoppingProductTotal() const { return 0; }

  std::shared_ptr<ui::Window> window;                 // the app's window (made at launch)
  std::shared_ptr<ui::ViewController> selectedVC;     // the tab the rules last let through
  std::shared_ptr<ui::ViewController> flagLoginVC;    // the login page the Cart tab pushed
  std::shared_ptr<ui::BadgeView> badgeV;              // the cart badge, made once

 private:
  std::shared_ptr<ui::TabBarController> tabBarViewController_;
  // ---- end of tab root ----
};

}  // namespace mall

#pragma once
// Bar items: the buttons of navigation bars and toolbars, the navigation item a controller
// shows in the bar, the tab bar item, and the app-wide appearance registry bars read when they
// are made and laid out.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/controls.h"

namespace ui {

enum class BarButtonSystemItem {
  None,
  Done,
  Cancel,
  Edit,
  Save,
  Add,
  FlexibleSpace,
  FixedSpace,
  Compose,
  Reply,
  Action,
  Organize,
  Bookmarks,
  Search,
  Refresh,
  Stop,
  Camera,
  Trash,
  Play,
  Pause
};
enum class BarButtonItemStyle { Plain, Bordered, Done };

class BarButtonItem : public std::enable_shared_from_this<BarButtonItem> {
 public:
  using Action = std::function<void(BarButtonItem&)>;

  BarButtonItem() = default;
  static std::shared_ptr<BarButtonItem> withTitle(std::string title, Action action = {},
                                                  BarButtonItemStyle style = BarButtonItemStyle::Plain);
  // An image item; images meant to keep their colours carry withAlwaysOriginal().
  static std::shared_ptr<BarButtonItem> withImage(std::shared_ptr<Image> image, Action action = {},
                                                  BarButtonItemStyle style = BarButtonItemStyle::Plain);
  static std::shared_ptr<BarButtonItem> withCustomView(std::shared_ptr<View> view);
  static std::shared_ptr<BarButtonItem> withSystemItem(BarButtonSystemItem item, Action action = {});
  // A fixed space of `width` points (negative widths pull the neighbour towards the edge).
  static std::shared_ptr<BarButtonItem> fixedSpace(double width);

  std::string title;
  std::shared_ptr<Image> image;
  EdgeInsets imageInsets;
  BarButtonItemStyle style = BarButtonItemStyle::Plain;
  BarButtonSystemItem systemItem = BarButtonSystemItem::None;
  double width = 0;  // fixed spaces and explicit widths
  long tag = 0;
  bool enabled = true;
  std::optional<Color> tintColor;
  std::map<unsigned, TextAttributes> titleTextAttributes;  // by control state
  Action action;

  const std::shared_ptr<View>& customView() const { return customView_; }
  void setCustomView(std::shared_ptr<View> v) { customView_ = std::move(v); }
  bool isSpace() const {
    return systemItem == BarButtonSystemItem::FixedSpace || systemItem == BarButtonSystemItem::FlexibleSpace;
  }
  // The view that shows the item in a bar: the custom view, else a button made once for the
  // item whose tap runs the action.
  std::shared_ptr<View> barView();
  // Runs the action as a tap would.
  void press();

 private:
  std::shared_ptr<View> customView_;
  std::shared_ptr<Button> button_;
};
using BarButtonItems = std::vector<std::shared_ptr<BarButtonItem>>;

// What a controller shows in the navigation bar while it is on top.
class NavigationItem {
 public:
  const std::string& title() const { return title_; }
  void setTitle(std::string t) {
    title_ = std::move(t);
    changed();
  }
  const std::shared_ptr<View>& titleView() const { return titleView_; }
  void setTitleView(std::shared_ptr<View> v) {
    titleView_ = std::move(v);
    changed();
  }

  std::shared_ptr<BarButtonItem> leftBarButtonItem() const { return left_.empty() ? nullptr : left_.front(); }
  std::shared_ptr<BarButtonItem> rightBarButtonItem() const { return right_.empty() ? nullptr : right_.front(); }
  void setLeftBarButtonItem(std::shared_ptr<BarButtonItem> item, bool animated = false);
  void setRightBarButtonItem(std::shared_ptr<BarButtonItem> item, bool animated = false);
  // Left items run from the left edge inwards, right items from the right edge inwards.
  const BarButtonItems& leftBarButtonItems() const { return left_; }
  const BarButtonItems& rightBarButtonItems() const { return right_; }
  void setLeftBarButtonItems(BarButtonItems items, bool animated = false) {
    left_ = std::move(items);
    (void)animated;
    changed();
  }
  void setRightBarButtonItems(BarButtonItems items, bool animated = false) {
    right_ = std::move(items);
    (void)animated;
    changed();
  }
  // The back item the next controller's bar shows for this one (its title), when set.
  std::shared_ptr<BarButtonItem> backBarButtonItem;
  bool hidesBackButton() const { return hidesBack_; }
  void setHidesBackButton(bool h, bool animated = false) {
    hidesBack_ = h;
    (void)animated;
    changed();
  }
  bool leftItemsSupplementBackButton = false;

  // The bar showing this item is told of changes (set by the bar).
  std::function<void()> onChange;

 private:
  void changed() {
    if (onChange) onChange();
  }
  std::string title_;
  std::shared_ptr<View> titleView_;
  BarButtonItems left_, right_;
  bool hidesBack_ = false;
};

class TabBarItem {
 public:
  std::string title;
  std::shared_ptr<Image> image, selectedImage;
  EdgeInsets imageInsets;
  Size titlePositionAdjustment;  // horizontal, vertical offset of the title
  long tag = 0;
  bool enabled = true;
  std::map<unsigned, TextAttributes> titleTextAttributes;  // by control state (own, over the appearance)
  const std::optional<std::string>& badgeValue() const { return badge_; }
  void setBadgeValue(std::optional<std::string> v) {
    badge_ = std::move(v);
    if (onChange) onChange();
  }
  std::function<void()> onChange;

 private:
  std::optional<std::string> badge_;
};

// App-wide appearance, read by bars as they lay out (the platform's appearance proxies).
struct Appearance {
  struct NavigationBar {
    std::optional<Color> barTintColor, tintColor;
    TextAttributes titleTextAttributes;
    std::shared_ptr<Image> backgroundImage, shadowImage;
    std::optional<bool> translucent;
  } navigationBar;
  struct BarButton {
    // How far the back button's title is moved (a large offset puts it off the bar).
    Size backButtonTitlePositionAdjustment;
    std::map<unsigned, TextAttributes> titleTextAttributes;
  } barButtonItem;
  struct TabBar {
    std::optional<Color> barTintColor, tintColor;
    std::shared_ptr<Image> backgroundImage, shadowImage, selectionIndicatorImage;
    std::optional<bool> translucent;
  } tabBar;
  struct TabBarItemLook {
    std::map<unsigned, TextAttributes> titleTextAttributes;  // by control state
  } tabBarItem;

  static Appearance& shared();
  static void reset() { shared() = Appearance{}; }
};

}  // namespace ui

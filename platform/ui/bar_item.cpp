/*
 * Builds bar button items and turns them into views for a bar. The factories only fill in fields;
 * barView() creates a button on first use, keeps it and copies the fields onto it at every call,
 * so a later change to a field shows after the next call. Taps on that button come back through
 * press() to the item's action.
 */
#include "ui/bar_item.h"

namespace ui {

std::shared_ptr<BarButtonItem> BarButtonItem::withTitle(std::string title, Action action, BarButtonItemStyle style) {
  auto item = std::make_shared<BarButtonItem>();
  item->title = std::move(title);
  item->action = std::move(action);
  item->style = style;
  return item;
}

std::shared_ptr<BarButtonItem> BarButtonItem::withImage(std::shared_ptr<Image> image, Action action,
                                                        BarButtonItemStyle style) {
  auto item = std::make_shared<BarButtonItem>();
  item->image = std::move(image);
  item->action = std::move(action);
  item->style = style;
  return item;
}

std::shared_ptr<BarButtonItem> BarButtonItem::withCustomView(std::shared_ptr<View> view) {
  auto item = std::make_shared<BarButtonItem>();
  item->customView_ = std::move(view);
  return item;
}

std::shared_ptr<BarButtonItem> BarButtonItem::withSystemItem(BarButtonSystemItem system, Action action) {
  auto item = std::make_shared<BarButtonItem>();
  item->systemItem = system;
  item->action = std::move(action);
  switch (system) {
    case BarButtonSystemItem::Done:
      item->title = "完成";
      break;
    case BarButtonSystemItem::Cancel:
      item->title = "取消";
      break;
    case BarButtonSystemItem::Edit:
      item->title = "编辑";
      break;
    case BarButtonSystemItem::Save:
      item->title = "存储";
      break;
    case BarButtonSystemItem::Add:
      item->title = "+";
      break;
    // Other system items get no title here and are known only by systemItem.
    default:
      break;
  }
  return item;
}

std::shared_ptr<BarButtonItem> BarButtonItem::fixedSpace(double width) {
  auto item = withSystemItem(BarButtonSystemItem::FixedSpace);
  item->width = width;
  return item;
}

std::shared_ptr<View> BarButtonItem::barView() {
  // A custom view is returned as it is: title, width, enabled and tint are not applied to it.
  // Spaces give null, which callers must expect.
  if (customView_) return customView_;
  if (isSpace()) return nullptr;
  if (!button_) {
    button_ = make<Button>(ButtonType::System);
    // The item owns the button and the button holds this handler, so a strong capture would form a
    // cycle and neither would be freed.
    std::weak_ptr<BarButtonItem> weak = weak_from_this();
    button_->addTarget(
        this,
        [weak](Control&) {
          if (auto self = weak.lock()) self->press();
        },
        ControlEvent::TouchUpInside);
  }
  // An empty title is passed as nullopt, which replaces whatever an earlier call set on the kept
  // button.
  button_->setTitle(title.empty() ? std::nullopt : std::optional<std::string>(title), ControlState::Normal);
  button_->setImage(image, ControlState::Normal);
  button_->setImageEdgeInsets(imageInsets);
  button_->setEnabled(enabled);
  button_->setTag(tag);
  if (tintColor) button_->setTintColor(tintColor);
  button_->sizeToFit();
  Rect f = button_->frame();
  // Measured after the title, image and insets are set. A fitted width of 18 becomes 30 and 52
  // stays 52, while an explicit width of 20 is used even though it is below the minimum.
  double w = width > 0 ? width : std::max(f.width(), 30.0);
  button_->setFrame({f.x(), f.y(), w, 44});
  return button_;
}

void BarButtonItem::press() {
  // Checked here as well as on the button, so a direct call on a disabled item does nothing.
  if (!enabled) return;
  auto keep = weak_from_this().lock();  // the action may replace the item
  if (action) action(*this);
}

void NavigationItem::setLeftBarButtonItem(std::shared_ptr<BarButtonItem> item, bool animated) {
  (void)animated;
  // Replaces the whole side, however many items it held; a null item leaves it empty. changed() is
  // called in either case.
  left_.clear();
  if (item) left_.push_back(std::move(item));
  changed();
}

void NavigationItem::setRightBarButtonItem(std::shared_ptr<BarButtonItem> item, bool animated) {
  (void)animated;
  right_.clear();
  if (item) right_.push_back(std::move(item));
  changed();
}

Appearance& Appearance::shared() {
  static Appearance a;
  return a;
}

}  // namespace ui

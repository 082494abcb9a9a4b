#include "services/payment_app.h"

#include "ui/application.h"
#include "ui/view.h"

namespace sdk {

OutsideAppViewController::OutsideAppViewController(std::string appName, std::vector<Line> lines, std::string accept,
                                                   std::string busy, std::function<void(bool accepted)> choice)
    : appName_(std::move(appName)),
      lines_(std::move(lines)),
      accept_(std::move(accept)),
      busy_(std::move(busy)),
      choice_(std::move(choice)) {
  // Another app in front: the app's screens under it neither disappear nor appear again when it
  // comes and goes.
  modalPresentationStyle = ui::ModalPresentationStyle::OverFullScreen;
  headsScreen = true;
}

void OutsideAppViewController::viewDidLoad() {
  setTitle(appName_);
  auto& root = *view();
  root.setBackgroundColor(ui::Color::whiteColor());
  const double w = root.bounds().width();
  auto addLabel = [&](const std::string& text, double y, double size) {
    auto label = ui::make<ui::Label>(ui::Rect{20, y, w - 40, 30});
    label->setText(text);
    label->setFont(ui::Font::systemFont(size));
    label->setTextAlignment(ui::TextAlignment::Center);
    root.addSubview(label);
    return label;
  };
  addLabel(appName_, 60, 17);
  double y = 110;
  for (const Line& line : lines_) {
    if (!line.text.empty()) addLabel(line.text, y, line.fontSize);
    y += 40;
  }
  state_ = addLabel("", y, 14);
  auto addButton = [&](const std::string& title, double x, bool accept) {
    auto button = ui::make<ui::Button>(ui::ButtonType::System, ui::Rect{x, y + 50, (w - 60) / 2, 44});
    button->setTitle(title, ui::ControlState::Normal);
    button->addTarget(
        this,
        [this, accept](ui::Control&) {
          if (chosen_) return;
          chosen_ = true;
          // Once chosen, neither button acts any more: both go, as the app's own screen moves on.
          for (const auto& b : buttons_) b->setHidden(true);
          if (accept) state_->setText(busy_);
          // The choice may close this screen: keep it alive until the call returns.
          auto keep = shared_from_this();
          if (choice_) choice_(accept);
        },
        ui::ControlEvent::TouchUpInside);
    root.addSubview(button);
    buttons_.push_back(button);
  };
  addButton(accept_, 20, true);
  addButton("取消", 40 + (w - 60) / 2, false);
}

void presentOverApp(const std::shared_ptr<ui::ViewController>& screen,
                    const std::shared_ptr<ui::ViewController>& presenter, bool animated) {
  // A screen presents over the screens it (or its container) presents already.
  if (presenter && presenter->isViewLoaded() && presenter->view()->window())
    return presenter->presentViewController(screen, animated);
  auto window = ui::Application::shared().keyWindow();
  auto root = window ? std::dynamic_pointer_cast<ui::ViewController>(window->rootViewController()) : nullptr;
  if (root) root->presentViewController(screen, animated);
}

void OutsideAppViewController::show(const std::shared_ptr<OutsideAppViewController>& screen,
                                    const std::shared_ptr<ui::ViewController>& presenter) {
  presentOverApp(screen, presenter, false);
}

void OutsideAppViewController::close() {
  if (presentingViewController()) dismissViewControllerAnimated(false);
}

}  // namespace sdk

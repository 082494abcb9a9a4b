#include "services/payment_app.h"

#include "ui/application.h"
#include "ui/view.h"

namespace sdk {

PaymentAppViewController::PaymentAppViewController(std::string appName, std::string amount, std::string subject,
                                                   std::function<void(bool pay)> choice)
    : appName_(std::move(appName)), amount_(std::move(amount)), subject_(std::move(subject)),
      choice_(std::move(choice)) {}

void PaymentAppViewController::viewDidLoad() {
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
  if (!amount_.empty()) addLabel(amount_, 110, 28);
  if (!subject_.empty()) addLabel(subject_, 150, 14);
  state_ = addLabel("", 190, 14);
  auto addButton = [&](const std::string& title, double x, bool pay) {
    auto button = ui::make<ui::Button>(ui::ButtonType::System, ui::Rect{x, 240, (w - 60) / 2, 44});
    button->setTitle(title, ui::ControlState::Normal);
    button->addTarget(
        this,
        [this, pay](ui::Control&) {
          if (chosen_) return;
          chosen_ = true;
          if (pay) state_->setText("正在付款…");
          // The choice may close this screen: keep it alive until the call returns.
          auto keep = shared_from_this();
          if (choice_) choice_(pay);
        },
        ui::ControlEvent::TouchUpInside);
    root.addSubview(button);
  };
  addButton("付款", 20, true);
  addButton("取消", 40 + (w - 60) / 2, false);
}

void PaymentAppViewController::show(const std::shared_ptr<PaymentAppViewController>& screen) {
  auto window = ui::Application::shared().keyWindow();
  auto root = window ? std::dynamic_pointer_cast<ui::ViewController>(window->rootViewController()) : nullptr;
  if (root) root->presentViewController(screen, false);
}

void PaymentAppViewController::close() {
  if (presentingViewController()) dismissViewControllerAnimated(false);
}

}  // namespace sdk

#pragma once
// The outside apps' own screens, as the app sees them while an outside app is in front: the app's
// name, a few lines, and two buttons, a go-ahead ("付款" of a payment app, "授权" of a social app)
// and "取消". It covers the app's screen until it is answered (by a tap here, or by a test through
// the client that showed it). The screen only reports the shopper's choice; the client that showed
// it decides the result.
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ui/controls.h"
#include "ui/view_controller.h"

namespace sdk {

class OutsideAppViewController : public ui::ViewController {
 public:
  struct Line {
    std::string text;
    double fontSize = 14;
  };
  // `choice` is told true for the go-ahead (`accept`, after which the screen shows `busy`), false
  // for "取消"; the first tap counts and takes both buttons away. Empty lines are left out.
  OutsideAppViewController(std::string appName, std::vector<Line> lines, std::string accept, std::string busy,
                           std::function<void(bool accepted)> choice);
  void viewDidLoad() override;

  // Shows `screen` over `presenter` when it is in a window, else over whatever the key window
  // shows; nothing without either.
  static void show(const std::shared_ptr<OutsideAppViewController>& screen,
                   const std::shared_ptr<ui::ViewController>& presenter = nullptr);
  // Takes the screen away at once (no animation), if it is shown.
  void close();

 private:
  std::string appName_;
  std::vector<Line> lines_;
  std::string accept_, busy_;
  std::function<void(bool)> choice_;
  std::shared_ptr<ui::Label> state_;
  std::vector<std::shared_ptr<ui::Button>> buttons_;
  bool chosen_ = false;
};

// Presents `screen` over `presenter` when it is in a window, else over whatever the key window's
// root shows; nothing without either. What an outside app (or its client's own sheet) shows.
void presentOverApp(const std::shared_ptr<ui::ViewController>& screen,
                    const std::shared_ptr<ui::ViewController>& presenter, bool animated);

// A payment app's screen: the paying app's name, the amount and what is bought, "付款" and "取消".
class PaymentAppViewController : public OutsideAppViewController {
 public:
  PaymentAppViewController(std::string appName, std::string amount, std::string subject,
                           std::function<void(bool pay)> choice)
      : OutsideAppViewController(std::move(appName), {{std::move(amount), 28}, {std::move(subject), 14}}, "付款",
                                 "正在付款…", std::move(choice)) {}
};

}  // namespace sdk

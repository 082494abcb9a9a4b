#pragma once
// What screen tests share of the app shell: a stand-in application delegate with a window and a
// tab root, and the toasts posted so far.
#include <memory>
#include <string>
#include <vector>

#include "kit/AppShell.h"
#include "kit/WSAlertCenter.h"
#include "ui/application.h"
#include "ui/tab_bar.h"

// The application delegate as the kit sees it: a window and a tab root.
class TestShell : public ui::ApplicationDelegate, public mall::AppShell {
 public:
  std::shared_ptr<ui::Window> appWindow() const override { return ui::Application::shared().keyWindow(); }
  std::shared_ptr<ui::TabBarController> tabBarViewController() const override { return tabs; }
  void setFlagLoginVC(std::shared_ptr<ui::ViewController>) override {}
  void showShoppingCartTotal() override {}
  std::shared_ptr<ui::TabBarController> tabs;
};

// Every toast posted so far, shown or waiting, in order.
inline std::vector<std::string> postedToasts() {
  auto& centre = mall::WSAlertCenter::defaultCenter();
  std::vector<std::string> out = centre.shownMessages();
  const auto& queue = centre.alerts();
  for (std::size_t i = centre.active() ? 1 : 0; i < queue.size(); ++i) out.push_back(queue[i].text);
  return out;
}

// Forgets the toasts posted so far.
inline void clearPostedToasts() {
  mall::WSAlertCenter::defaultCenter().reset();
  ui::Application::shared().clearShown();
}

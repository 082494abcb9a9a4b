#pragma once
// A stand-in for a route's screen while a test runs: the screen records the route it was opened
// with, and the feature's own screen comes back when the stand-in goes.
#include <functional>
#include <memory>
#include <utility>

#include "kit/Router.h"
#include "ui/view_controller.h"

// The screen a stubbed route opens; `route` is what the opener asked for.
template <class Route>
class RoutedScreen : public ui::ViewController {
 public:
  Route route;
};

template <class Route>
class RouteStub {
 public:
  // `seen`, when given, hears each route opened.
  explicit RouteStub(std::function<void(const Route&)> seen = {})
      : previous_(mall::Router::implement<Route>(
            [seen = std::move(seen)](const Route& route) -> std::shared_ptr<ui::ViewController> {
              if (seen) seen(route);
              auto screen = ui::make<RoutedScreen<Route>>();
              screen->route = route;
              return screen;
            })) {}
  ~RouteStub() { mall::Router::implement<Route>(std::move(previous_)); }
  RouteStub(const RouteStub&) = delete;
  RouteStub& operator=(const RouteStub&) = delete;

  // The route a screen was opened with, or nullptr when it is not this route's stand-in.
  static const Route* of(const ui::ViewController* screen) {
    auto* routed = dynamic_cast<const RoutedScreen<Route>*>(screen);
    return routed ? &routed->route : nullptr;
  }

 private:
  mall::Router::Factory<Route> previous_;
};

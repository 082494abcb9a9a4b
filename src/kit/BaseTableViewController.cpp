#include "kit/BaseTableViewController.h"

#include <cstdlib>
#include <cxxabi.h>
#include <memory>
#include <typeinfo>

#include "foundation/run_loop.h"
#include "services/usage_analytics.h"

namespace mall {

namespace {
// The class name without its namespaces ("SearchPageViewController").
std::string plainClassName(const std::type_info& type) {
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                   std::free);
  std::string name = status == 0 && demangled ? demangled.get() : type.name();
  if (auto colon = name.rfind("::"); colon != std::string::npos) name.erase(0, colon + 2);
  return name;
}
}  // namespace

void BaseTableViewController::viewDidLoad() {
  ui::TableViewController::viewDidLoad();
  auto table = tableView();
  auto footer = ui::make<ui::View>();
  footer->setBackgroundColor(ui::Color::clearColor());
  table->setTableFooterView(footer);
  table->setBackgroundColor(ui::Color::rgba(0.957, 0.957, 0.957, 1));
}

void BaseTableViewController::viewWillAppear(bool animated) {
  ui::TableViewController::viewWillAppear(animated);
  fnd::dispatch::main([page = self<BaseTableViewController>()] {
    if (page) sdk::UsageAnalytics::beginLogPageView(page->getUMPageName());
  });
}

void BaseTableViewController::viewWillDisappear(bool animated) {
  ui::TableViewController::viewWillDisappear(animated);
  sdk::UsageAnalytics::endLogPageView(getUMPageName());
}

std::string BaseTableViewController::getUMPageName() const {
  return title().empty() ? plainClassName(typeid(*this)) : title();
}

}  // namespace mall

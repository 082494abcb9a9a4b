#include "shell.h"

#include <functional>
#include <istream>
#include <ostream>
#include <sstream>

#include "foundation/run_loop.h"
#include "ui/alert.h"
#include "ui/application.h"
#include "ui/controls.h"
#include "ui/gesture.h"
#include "ui/navigation.h"
#include "ui/scroll_view.h"
#include "ui/tab_bar.h"

namespace tarvomall {

namespace {

bool parseNumber(const std::string& s, double& out) {
  try {
    std::size_t used = 0;
    out = std::stod(s, &used);
    return used == s.size();
  } catch (...) {
    return false;
  }
}

std::string trim(std::string s) {
  auto b = s.find_first_not_of(" \t\r");
  auto e = s.find_last_not_of(" \t\r");
  return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

}  // namespace

void Shell::showScreen() {
  fnd::RunLoop::main().runPending();
  auto w = ui::Application::shared().keyWindow();
  if (!w) {
    shown_ = {};
    out_ << "(no window)\n";
    return;
  }
  shown_ = ui::renderTree(*w);
  out_ << shown_.text << std::flush;
}

Shell::Result Shell::fail(const std::string& message) {
  out_ << "error: " << message << "\n";
  return Result::Failed;
}

std::shared_ptr<ui::View> Shell::element(const std::string& number) {
  double n = 0;
  if (!parseNumber(number, n) || n < 1 || n > static_cast<double>(shown_.tappable.size())) return nullptr;
  return shown_.tappable[static_cast<std::size_t>(n) - 1].lock();
}

Shell::Result Shell::execute(const std::string& raw) {
  std::string line = trim(raw);
  if (line.empty() || line[0] == '#') return Result::Ok;
  std::istringstream words(line);
  std::string command, first;
  words >> command;
  words >> first;
  std::string rest;
  std::getline(words, rest);
  rest = trim(rest);
  std::string argument = trim(line.substr(command.size()));  // everything after the command

  if (command == "quit" || command == "exit") return Result::Quit;
  if (command == "screen") {
    showScreen();
    return Result::Ok;
  }
  if (command == "expect") {
    if (shown_.text.find(argument) == std::string::npos)
      return fail("expected \"" + argument + "\" on the screen, which shows:\n" + shown_.text);
    return Result::Ok;
  }
  if (command == "wait") {
    double seconds = 0;
    if (!parseNumber(first, seconds) || seconds < 0) return fail("wait needs seconds");
    fnd::RunLoop::main().waitUntil([] { return false; }, seconds);
  } else if (command == "tap") {
    auto v = element(first);
    if (!v) return fail("no element [" + first + "] on the screen");
    ui::tapReachable(*v);
  } else if (command == "type") {
    auto v = element(first);
    auto* input = dynamic_cast<ui::TextInput*>(v.get());
    if (!input) return fail("element [" + first + "] takes no text");
    if (!v->isFirstResponder()) v->becomeFirstResponder();
    input->insertText(rest);
  } else if (command == "back") {
    auto* nav = ui::showingNavigationController(ui::keyRootController());
    if (!nav || !nav->navigationBar().pressBack()) return fail("there is no back button");
  } else if (command == "tab") {
    double n = 0;
    auto* tabs = ui::showingTabBarController(ui::keyRootController());
    if (!tabs) return fail("there is no tab bar");
    if (!parseNumber(first, n) || !tabs->userSelect(static_cast<int>(n) - 1)) return fail("no tab " + first);
  } else if (command == "scroll") {
    double dy = 0;
    if (!parseNumber(rest, dy)) return fail("scroll needs N and DY");
    ui::ScrollView* scroll = nullptr;
    if (first == "0") {
      std::function<ui::ScrollView*(ui::View&)> findScroll = [&](ui::View& v) -> ui::ScrollView* {
        if (auto* s = dynamic_cast<ui::ScrollView*>(&v); s && !s->isHidden()) return s;
        for (auto& c : v.subviews())
          if (auto* s = findScroll(*c)) return s;
        return nullptr;
      };
      if (auto w = ui::Application::shared().keyWindow()) scroll = findScroll(*w);
    } else if (auto v = element(first)) {
      for (ui::View* p = v.get(); p && !scroll; p = p->superview()) scroll = dynamic_cast<ui::ScrollView*>(p);
    }
    if (!scroll) return fail("no scroll view at [" + first + "]");
    scroll->scrollBy(dy);
  } else if (command == "alert") {
    auto shown = ui::AlertBase::visible();
    if (shown.empty()) return fail("no alert is shown");
    double n = 0;
    bool pressed = parseNumber(argument, n) ? shown.back()->pressButton(static_cast<int>(n) - 1)
                                            : shown.back()->pressButton(argument);
    if (!pressed) return fail("the alert has no button " + argument);
  } else {
    return fail("unknown command: " + command);
  }
  showScreen();
  return Result::Ok;
}

int Shell::run(std::istream& in, bool interactive) {
  showScreen();
  std::string line;
  for (;;) {
    if (interactive) out_ << "> " << std::flush;
    if (!std::getline(in, line)) break;
    if (!interactive && !trim(line).empty() && trim(line)[0] != '#') out_ << "> " << trim(line) << "\n";
    Result r = execute(line);
    if (r == Result::Quit) break;
    if (r == Result::Failed && !interactive) return 1;
  }
  return 0;
}

}  // namespace tarvomall

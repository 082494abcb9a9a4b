#include "shell.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <functional>
#include <iterator>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "foundation/run_loop.h"
#include "foundation/sandbox.h"
#include "foundation/text.h"
#include "services/refresh_header.h"
#include "ui/alert.h"
#include "ui/animation.h"
#include "ui/application.h"
#include "ui/controls.h"
#include "ui/gesture.h"
#include "ui/navigation.h"
#include "ui/scroll_view.h"
#include "ui/tab_bar.h"
#include "ui/text_metrics.h"
#include "kit/NavigationExtensions.h"

namespace tarvomall {

struct Shell::Command {
  const char* name;
  const char* arguments;  // as help and usage show them; "" for none
  const char* what;
  Result (Shell::*run)(const std::string& argument);
  bool showsScreenAfter;
};

namespace {

constexpr const char* kNoWindow = "(no window)\n";

// A whole number in plain digits: "12", not "1.9", "+1", "1e2" or " 1".
std::optional<long> wholeNumber(const std::string& s) {
  long n = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
  if (s.empty() || s[0] == '-' || ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return n;
}

// A finite decimal number: "2", "0.5", "-40"; not "nan", "inf" or "1x".
std::optional<double> finiteNumber(const std::string& s) {
  double d = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), d);
  if (s.empty() || ec != std::errc() || end != s.data() + s.size() || !std::isfinite(d)) return std::nullopt;
  return d;
}

std::string trim(const std::string& s) {
  auto b = s.find_first_not_of(" \t\r");
  auto e = s.find_last_not_of(" \t\r");
  return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

// What follows a line's first word and the blank after it, as it stands (only a line end taken off).
std::string untrimmedArgument(const std::string& line) {
  const auto start = line.find_first_not_of(" \t");
  if (start == std::string::npos) return {};
  const auto blank = line.find_first_of(" \t", start);
  if (blank == std::string::npos) return {};
  std::string rest = line.substr(blank + 1);
  while (!rest.empty() && (rest.back() == '\r' || rest.back() == '\n')) rest.pop_back();
  return rest;
}

// The first word and the rest, trimmed.
std::pair<std::string, std::string> splitWord(const std::string& s) {
  auto blank = s.find_first_of(" \t");
  if (blank == std::string::npos) return {s, {}};
  return {s.substr(0, blank), trim(s.substr(blank))};
}

ui::ScrollView* firstScrollView(ui::View& v) {
  if (auto* s = dynamic_cast<ui::ScrollView*>(&v); s && !s->isHidden()) return s;
  for (auto& c : v.subviews())
    if (auto* s = firstScrollView(*c)) return s;
  return nullptr;
}

// The scroll view a finger on `v` moves: the nearest one holding it that scrolls (one whose
// scrolling is off leaves the finger to the one around it).
ui::ScrollView* holdingScrollView(ui::View* v) {
  for (ui::View* p = v; p; p = p->superview())
    if (auto* s = dynamic_cast<ui::ScrollView*>(p); s && s->isScrollEnabled()) return s;
  return nullptr;
}

}  // namespace

std::span<const Shell::Command> Shell::commands() {
  static const Command table[] = {
      {"help", "", "lists these commands", &Shell::help, false},
      {"tap", "N [until TEXT]",
       "taps element [N] of the screen shown; with until TEXT, taps it again (at most 10 times in all) until its "
       "own line shows TEXT, not at all when it shows it already",
       &Shell::tap, true},
      {"type", "N TEXT", "types TEXT into element [N] (a field or text view)", &Shell::type, true},
      {"clear", "N", "empties element [N] (a field or text view) as selecting all and deleting would", &Shell::clear,
       true},
      {"enter", "N", "presses the return key of field [N]", &Shell::enter, true},
      {"back", "",
       "presses the back button of the navigation bar shown, or the page's own back item on its left (the chevron "
       "or \"返回\"), as a finger does: not while something lies over it",
       &Shell::back, true},
      {"tab", "N",
       "taps tab N of the tab bar (1 is the first), as a finger does: not while the bar is hidden or something "
       "lies over it",
       &Shell::tab, true},
      {"scroll", "N DY", "scrolls the scroll view holding element [N] (0: the first one) by DY points", &Shell::scroll,
       true},
      {"drag", "DY",
       "drags what a finger in the middle of the screen holds by DY points (at most 10000), past its edge "
       "where it bounces, and lets go; returns once what it set moving has come to rest",
       &Shell::drag, true},
      {"swipe", "N left|right",
       "swipes a finger quickly across element [N] (0: the first scroll view) to the left or the right (a row's "
       "\"删除\", the next picture)",
       &Shell::swipe, true},
      {"doubletap", "N", "taps element [N] twice in quick succession (a photo zooms in, and out again)",
       &Shell::doubletap, true},
      {"pull", "N",
       "pulls the list holding element [N] (0: the first one) down past its top with a finger and lets go, as a "
       "person does to refresh it; returns once the refresh has ended (at most 60 s)",
       &Shell::pull, true},
      {"alert", "N|TITLE", "presses button N (1 is the first) or the button titled TITLE of the top alert",
       &Shell::alert, true},
      {"wait", "S [TEXT]",
       "lets S seconds pass (at most 3600), running what falls due; with TEXT, only until TEXT is on the screen "
       "(fails if it is not by then)",
       &Shell::wait, true},
      {"waitfile", "S PATH",
       "as wait, until the file PATH (in the data folder unless absolute) exists: a file the app writes behind "
       "(fails if it does not by then)",
       &Shell::waitFile, true},
      {"open", "URL", "hands URL to the app as an outside app returning to it would", &Shell::open, true},
      {"screen", "", "shows the screen again", &Shell::screen, false},
      {"expect", "TEXT", "fails unless TEXT is on the screen (for scripts)", &Shell::expect, false},
      {"quit", "", "leaves the client (also: exit)", &Shell::quit, false},
  };
  return table;
}

const Shell::Command* Shell::find(const std::string& name) {
  for (const auto& c : commands())
    if (name == c.name) return &c;
  return name == "exit" ? find("quit") : nullptr;
}

namespace {
// Columns a text takes on a terminal: a character of three or more UTF-8 bytes (CJK here) two.
std::size_t columns(std::string_view text) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if ((byte & 0xC0) != 0x80) n += byte >= 0xE0 ? 2 : 1;
  }
  return n;
}
}  // namespace

// Each command on its own line, its description beside it from column 22 and wrapped between
// words to the window's width; in a window narrower than 60 columns, which would leave the
// descriptions too little room beside the commands, the description goes below its command.
void Shell::printHelp() {
  constexpr std::size_t kBesideFrom = 60, kBesideIndent = 22, kBelowIndent = 4;
  const int given = columns_ ? columns_() : 0;
  const std::size_t width = given > 0 ? static_cast<std::size_t>(given) : 80;
  const bool beside = width >= kBesideFrom;
  const std::size_t indent = beside ? kBesideIndent : kBelowIndent;
  // Prints `line` with the words of `what` after it, going on at `indent` where a word would pass
  // the window's edge.
  auto printWrapped = [&](std::string line, std::string_view what, std::size_t indent) {
    std::size_t used = columns(line);
    bool hasWord = !line.empty() && line.back() != ' ';
    while (!what.empty()) {
      const std::string_view word = what.substr(0, what.find(' '));
      what.remove_prefix(std::min(what.size(), word.size() + 1));
      if (hasWord && used + 1 + columns(word) > width) {
        out_ << line << "\n";
        line.assign(indent, ' ');
        used = indent;
        hasWord = false;
      }
      if (hasWord) {
        line += ' ';
        ++used;
      }
      line += word;
      used += columns(word);
      hasWord = true;
    }
    out_ << line << "\n";
  };
  for (const auto& c : commands()) {
    std::string line = "  " + std::string(c.name) + " " + c.arguments;
    if (beside) {
      line.resize(std::max(line.size() + 1, indent), ' ');
    } else {
      while (line.back() == ' ') line.pop_back();
      out_ << line << "\n";
      line.assign(indent, ' ');
    }
    printWrapped(std::move(line), c.what, indent);
  }
  printWrapped("", "Lines starting with # are skipped.", 0);
}

std::vector<std::string> Shell::commandNames() {
  std::vector<std::string> names;
  for (const auto& c : commands()) names.emplace_back(c.name);
  names.emplace_back("exit");
  return names;
}

bool Shell::typesSecret(const std::string& raw, const ui::RenderedScreen* typedAgainst) const {
  auto [name, argument] = splitWord(trim(raw));
  if (name != "type") return false;
  auto n = wholeNumber(splitWord(argument).first);
  if (!n || *n < 1) return false;
  const auto index = static_cast<std::size_t>(*n) - 1;
  for (const ui::RenderedScreen* screen : {&shown_, typedAgainst})
    if (screen && index < screen->tappable.size() && secretField(screen->tappable[index].lock())) return true;
  return false;
}

bool Shell::secretField(const std::shared_ptr<ui::View>& v) const {
  if (auto* input = dynamic_cast<ui::TextInput*>(v.get());
      input && (input->textContentType == ui::TextContentType::Password ||
                input->textContentType == ui::TextContentType::OneTimeCode))
    return true;
  auto* field = dynamic_cast<ui::TextField*>(v.get());
  return field && (field->isSecureTextEntry() || std::any_of(maskedFields_.begin(), maskedFields_.end(),
                                                            [&](const auto& masked) { return masked.lock() == v; }));
}

void Shell::noteMaskedFields() {
  std::erase_if(maskedFields_, [](const auto& masked) { return masked.expired(); });
  for (const auto& element : shown_.tappable) {
    const auto v = element.lock();
    auto* field = dynamic_cast<ui::TextField*>(v.get());
    if (field && field->isSecureTextEntry() &&
        std::none_of(maskedFields_.begin(), maskedFields_.end(), [&](const auto& masked) { return masked.lock() == v; }))
      maskedFields_.push_back(v);
  }
}

std::string Shell::renderNow() const {
  auto w = ui::Application::shared().keyWindow();
  return w ? ui::renderTree(*w).text : std::string(kNoWindow);
}

bool Shell::screenChanged() {
  fnd::RunLoop::main().runPending();
  return urlsNamed_ < ui::Application::shared().openedURLs().size() || renderNow() != rendered_;
}

void Shell::showScreen() {
  const bool ran = fnd::RunLoop::main().runPending() > 0;
  auto w = ui::Application::shared().keyWindow();
  auto found = std::exchange(found_, std::nullopt);
  if (!w) {
    shown_ = {};
    rendered_ = kNoWindow;
    out_ << rendered_;
    return;
  }
  shown_ = !ran && found && found->window == w ? std::move(found->screen) : ui::renderTree(*w);
  noteMaskedFields();
  rendered_ = shown_.text;
  // An address the app opened outside itself (the store's rating page) is named once under the
  // screen it was opened from.
  const auto& opened = ui::Application::shared().openedURLs();
  for (; urlsNamed_ < opened.size(); ++urlsNamed_) {
    shown_.text += "Opened ";
    fnd::appendEscapingControls(shown_.text, opened[urlsNamed_]);
    shown_.text += "\n";
  }
  out_ << shown_.text << std::flush;
}

Shell::Result Shell::fail(const std::string& message) {
  // A message quotes what was typed (a command, a text to wait for): its controls show escaped.
  out_ << "error: " << fnd::escapeControls(message, fnd::LineBreaks::Kept) << "\n";
  return Result::Failed;
}

Shell::Result Shell::usage(const Command& command, const std::string& problem) {
  std::string line = std::string(command.name) + (*command.arguments ? " " : "") + command.arguments;
  return fail(std::string(command.name) + ": " + problem + "\nusage: " + line);
}

std::string Shell::noElement(const std::string& number) const {
  auto n = wholeNumber(number);
  if (n && *n >= 1 && static_cast<std::size_t>(*n) <= shown_.tappable.size())
    return "element [" + number + "] has gone from the screen (\"screen\" shows it as it is now)";
  return "no element [" + number + "] on the screen";
}

std::shared_ptr<ui::View> Shell::element(const std::string& number) {
  auto n = wholeNumber(number);
  if (!n || *n < 1 || static_cast<std::size_t>(*n) > shown_.tappable.size()) return nullptr;
  return shown_.tappable[static_cast<std::size_t>(*n) - 1].lock();
}

Shell::Result Shell::execute(const std::string& raw, const ui::RenderedScreen* typedAgainst) {
  std::string line = trim(raw);
  if (line.empty() || line[0] == '#') return Result::Ok;
  auto [name, argument] = splitWord(line);
  const Command* command = find(name);
  if (!command) return fail("unknown command: " + name + " (\"help\" lists the commands)");
  if (!*command->arguments && !argument.empty()) return usage(*command, "takes no arguments");
  // The commands whose first argument names an element [N] (0, where taken, names none).
  constexpr Result (Shell::*kNamingElements[])(const std::string&) = {&Shell::tap,       &Shell::type,   &Shell::clear,
                                                                      &Shell::enter,     &Shell::scroll, &Shell::swipe,
                                                                      &Shell::doubletap, &Shell::pull};
  if (typedAgainst &&
      std::find(std::begin(kNamingElements), std::end(kNamingElements), command->run) != std::end(kNamingElements))
    if (auto refused = renumbered(splitWord(argument).first, *typedAgainst)) return fail(*refused);
  if (command->run == &Shell::type) argument = untrimmedArgument(raw);
  found_.reset();
  Result r = (this->*command->run)(argument);
  if (r == Result::Ok && command->showsScreenAfter) showScreen();
  found_.reset();
  return r;
}

Shell::Result Shell::help(const std::string&) {
  printHelp();
  return Result::Ok;
}

Shell::Result Shell::quit(const std::string&) { return Result::Quit; }

Shell::Result Shell::screen(const std::string&) {
  showScreen();
  return Result::Ok;
}

Shell::Result Shell::expect(const std::string& text) {
  if (text.empty()) return usage(*find("expect"), "needs the text to look for");
  if (!ui::screenShows(shown_.text, text))
    return fail("expected \"" + text + "\" on the screen, which shows:\n" + shown_.text);
  return Result::Ok;
}

// The window laid out after each piece of work a wait runs, as a phone lays it out at each turn
// of its loop: a list that came meanwhile asks for its rows (and their pictures) then, not only
// when the next command looks at the screen.
void Shell::layOutKeyWindow() {
  if (auto w = ui::Application::shared().keyWindow()) w->layoutIfNeeded();
}

std::optional<double> Shell::waitSeconds(const std::string& text) {
  auto seconds = finiteNumber(text);
  if (!seconds || *seconds < 0 || *seconds > kMaxWaitSeconds) return std::nullopt;
  return seconds;
}

Shell::Result Shell::wait(const std::string& argument) {
  const auto parts = splitWord(argument);
  const std::string& secondsText = parts.first;
  const std::string& text = parts.second;
  auto seconds = waitSeconds(secondsText);
  if (!seconds) return usage(*find("wait"), "S must be a number of seconds from 0 to 3600");
  interrupted_ = false;
  if (text.empty()) {
    fnd::RunLoop::main().waitUntil(
        [this] {
          layOutKeyWindow();
          return interrupted_;
        },
        *seconds);
    return interrupted_ ? fail("interrupted") : Result::Ok;
  }
  // The screen is looked at again after each piece of work the loop runs.
  const bool shown = fnd::RunLoop::main().waitUntil(
      [&] {
        if (interrupted_) return true;
        auto w = ui::Application::shared().keyWindow();
        if (!w) return false;
        auto screen = ui::renderTree(*w);
        if (!ui::screenShows(screen.text, text)) return false;
        found_ = Found{std::move(w), std::move(screen)};
        return true;
      },
      *seconds);
  if (interrupted_) return fail("interrupted");
  if (!shown) return fail("\"" + text + "\" was not on the screen within " + secondsText + " s");
  return Result::Ok;
}

Shell::Result Shell::waitFile(const std::string& argument) {
  const auto [secondsText, path] = splitWord(argument);
  auto seconds = waitSeconds(secondsText);
  if (!seconds || path.empty())
    return usage(*find("waitfile"), "S must be a number of seconds from 0 to 3600, followed by the file's path");
  const std::filesystem::path file = fnd::Sandbox::home() / path;  // an absolute path stands as it is
  auto there = [&] {
    std::error_code error;
    return std::filesystem::exists(file, error);
  };
  // The file writers' thread tells the loop nothing: between pieces of work the file is looked
  // for again at short intervals.
  using Clock = std::chrono::steady_clock;
  constexpr Clock::duration kLookAgain = std::chrono::milliseconds(20);
  const auto deadline =
      Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(*seconds));
  interrupted_ = false;
  const auto ends = [&] {
    layOutKeyWindow();
    return interrupted_ || there();
  };
  bool ended = false;
  do {
    const auto left = std::max(deadline - Clock::now(), Clock::duration::zero());
    ended = fnd::RunLoop::main().waitUntil(ends, std::chrono::duration<double>(std::min(left, kLookAgain)).count());
  } while (!ended && Clock::now() < deadline);
  if (interrupted_) return fail("interrupted");
  if (!ended) return fail("the file " + file.string() + " was not there within " + secondsText + " s");
  return Result::Ok;
}

Shell::Result Shell::open(const std::string& url) {
  if (url.empty()) return usage(*find("open"), "needs the URL to hand to the app");
  auto& app = ui::Application::shared();
  if (!app.delegate) return fail("no app is running (the demo pages take no URLs)");
  out_ << (app.delegate->openURL(app, url, {}) ? "the app took the URL\n" : "the app did not take the URL\n");
  return Result::Ok;
}

std::string Shell::elementLine(const std::string& text, const std::string& number) {
  const std::string mark = "[" + number + "] ";
  std::size_t at = 0;
  while ((at = text.find(mark, at)) != std::string::npos) {
    const std::size_t start = text.rfind('\n', at) + 1;  // npos + 1 is 0: the first line
    if (text.find_first_not_of(' ', start) == at) return text.substr(at, text.find('\n', at) - at);
    at += mark.size();
  }
  return {};
}

std::optional<std::string> Shell::renumbered(const std::string& number, const ui::RenderedScreen& before) const {
  const auto n = wholeNumber(number);
  if (!n || *n < 1) return std::nullopt;
  const auto index = static_cast<std::size_t>(*n) - 1;
  auto element = [&](const ui::RenderedScreen& screen) {
    return index < screen.tappable.size() ? screen.tappable[index].lock() : nullptr;
  };
  const std::string was = elementLine(before.text, number), is = elementLine(number);
  if (element(before) == element(shown_) && was == is) return std::nullopt;
  // The element's line without its number.
  auto shown = [&](const std::string& line) { return line.empty() ? std::string() : line.substr(line.find(' ') + 1); };
  return "the screen was printed again while the line was typed: [" + number + "] " +
         (is.empty() ? "is no longer on it" : "is now " + shown(is)) +
         (was.empty() ? "" : " (it was " + shown(was) + ")") + "; nothing was done (type the line again)";
}

Shell::Result Shell::tap(const std::string& argument) {
  auto [number, rest] = splitWord(argument);
  if (!wholeNumber(number)) return usage(*find("tap"), "N must be an element's number");
  if (rest.empty()) {
    auto v = element(number);
    if (!v) return fail(noElement(number));
    ui::tapReachable(*v);
    return Result::Ok;
  }
  // A control whose state a script cannot know beforehand (a picture turned at random) is tapped
  // until it shows what is wanted.
  auto [word, text] = splitWord(rest);
  if (word != "until" || text.empty()) return usage(*find("tap"), "after N comes until TEXT");
  constexpr int kMaxTaps = 10;
  for (int taps = 0;; ++taps) {
    if (ui::screenShows(elementLine(number), text)) return Result::Ok;
    if (taps == kMaxTaps) break;
    auto v = element(number);
    if (!v) return fail(noElement(number));
    ui::tapReachable(*v);
    fnd::RunLoop::main().runPending();
    if (auto w = ui::Application::shared().keyWindow()) shown_ = ui::renderTree(*w);
  }
  return fail("element [" + number + "] did not show \"" + text + "\" after " + std::to_string(kMaxTaps) + " taps");
}

// Element [N] as a field or text view with the keyboard on it, as a finger's tap on it gives;
// nothing, the reason printed, when there is no such element or the tap started no editing (the
// Home tab's search box opens the search page instead). The page is asked once, as a tap asks it.
ui::TextInput* Shell::editing(const std::string& number) {
  auto v = element(number);
  if (!v) {
    fail(noElement(number));
    return nullptr;
  }
  auto* input = dynamic_cast<ui::TextInput*>(v.get());
  if (!input) {
    fail("element [" + number + "] takes no text");
    return nullptr;
  }
  if (!v->isFirstResponder() && !v->becomeFirstResponder()) {
    fail("element [" + number + "] did not start editing when tapped; nothing was typed");
    return nullptr;
  }
  return input;
}

Shell::Result Shell::type(const std::string& argument) {
  // The text is the rest of the line after the blank that follows N, blanks and all: a person may
  // type a leading or trailing space, or only spaces.
  const auto blank = argument.find_first_of(" \t");
  const std::string number = argument.substr(0, blank);
  const std::string text = blank == std::string::npos ? std::string() : argument.substr(blank + 1);
  if (!wholeNumber(number)) return usage(*find("type"), "N must be an element's number");
  auto* input = editing(number);
  if (!input) return Result::Failed;
  // The text goes in as one change, which the page may refuse whole (past a length limit).
  const std::string before = input->text();
  if (!input->insertText(text) && !text.empty() && input->text() == before)
    return fail("element [" + number + "] took none of the text (too long, or characters it does not take)");
  return Result::Ok;
}

Shell::Result Shell::clear(const std::string& argument) {
  if (!wholeNumber(argument)) return usage(*find("clear"), "N must be an element's number");
  auto* input = editing(argument);
  if (!input) return Result::Failed;
  // Everything selected, then deleted: one change the field's delegate may refuse.
  if (!input->text().empty() && !input->replaceCharacters({0, ui::utf16Length(input->text())}, ""))
    return fail("element [" + argument + "] kept its text");
  return Result::Ok;
}

Shell::Result Shell::enter(const std::string& argument) {
  if (!wholeNumber(argument)) return usage(*find("enter"), "N must be an element's number");
  auto v = element(argument);
  if (!v) return fail(noElement(argument));
  auto* field = dynamic_cast<ui::TextField*>(v.get());
  if (!field) return fail("element [" + argument + "] is no text field");
  field->returnKey();
  return Result::Ok;
}

namespace {
// The app's pages put their own back item on the left of the bar: the back chevron or "返回".
bool isBackItem(ui::BarButtonItem& item) {
  auto backLooking = [](const std::shared_ptr<ui::Image>& image, const std::string& title) {
    return (image && image->name() == mall::kBackChevron) || title == "返回";
  };
  if (auto* button = dynamic_cast<ui::Button*>(item.customView().get()))
    return backLooking(button->currentImage(), button->currentTitle());
  return !item.customView() && !item.isSpace() && backLooking(item.image, item.title);
}

// Where a finger stands to `view` on the screen as it stands: shown with a number, shown under
// something that takes the touches (an alert, a loading spinner over the whole window, a page
// presented over it), or not shown at all.
enum class Reach { Tappable, Covered, NotShown };
Reach reachOf(const std::shared_ptr<ui::View>& view) {
  auto w = ui::Application::shared().keyWindow();
  if (!w) return Reach::NotShown;
  const auto reachable = ui::renderTree(*w).tappable;
  if (std::any_of(reachable.begin(), reachable.end(), [&](const auto& v) { return v.lock() == view; }))
    return Reach::Tappable;
  if (view->window() != w.get()) return Reach::NotShown;
  for (const ui::View* p = view.get(); p; p = p->superview())
    if (p->isHidden() || p->alpha() < 0.01) return Reach::NotShown;
  return Reach::Covered;
}
constexpr const char* kCovered = "(an alert, a loading spinner, a page)";
}  // namespace

Shell::Result Shell::back(const std::string&) {
  // The bar beneath an alert is on the screen too: its button is then covered, not missing.
  auto* nav = ui::showingNavigationController(ui::keyRootController(), true);
  if (!nav) return fail("there is no back button");
  std::shared_ptr<ui::View> button;
  if (const auto& own = nav->navigationBar().backButton(); own && own->superview() == &nav->navigationBar())
    button = own;
  else if (auto top = nav->topViewController())
    for (const auto& item : top->navigationItem().leftBarButtonItems())
      if (isBackItem(*item)) {
        button = item->barView();
        break;
      }
  if (!button) return fail("there is no back button");
  // As a finger, only where the button is shown with a number: not under an alert or a spinner.
  switch (reachOf(button)) {
    case Reach::Tappable:
      ui::tapReachable(*button);
      return Result::Ok;
    case Reach::Covered:
      return fail(std::string("the back button cannot be tapped: something lies over it ") + kCovered);
    case Reach::NotShown:
      break;
  }
  return fail("the back button cannot be tapped: it is not shown");
}

Shell::Result Shell::tab(const std::string& argument) {
  auto n = wholeNumber(argument);
  if (!n) return usage(*find("tab"), "N must be a tab's number");
  auto* tabs = ui::showingTabBarController(ui::keyRootController());
  if (!tabs) return fail("there is no tab bar");
  if (*n < 1 || *n > static_cast<long>(tabs->viewControllers().size())) return fail("no tab " + argument);
  // As a finger, only where the tab is shown with a number on the screen as it stands: not under
  // a page that hides the tab bar, an alert, a spinner over the whole window or a screen
  // presented over the tabs.
  if (const Reach reach = reachOf(tabs->tabBar().buttons().at(static_cast<std::size_t>(*n) - 1));
      reach != Reach::Tappable)
    return fail("tab " + argument + " cannot be tapped: " +
                (reach == Reach::Covered ? std::string("something lies over the tab bar ") + kCovered
                                         : std::string("the tab bar is not shown")));
  // The app may refuse a tap on a tab (its delegate decides), as it would a finger's; a refusal
  // that opened a page in its place (the circle page over the current tab) is the tap's answer.
  auto* stack = ui::showingNavigationController(ui::keyRootController());
  const auto shownBefore = stack ? stack->viewControllers().size() : 0;
  if (!tabs->userSelect(static_cast<int>(*n) - 1)) {
    stack = ui::showingNavigationController(ui::keyRootController());
    if (!stack || stack->viewControllers().size() <= shownBefore)
      return fail("the app did not switch to tab " + argument);
  }
  return Result::Ok;
}

Shell::Result Shell::scroll(const std::string& argument) {
  auto [number, dyText] = splitWord(argument);
  auto dy = finiteNumber(dyText);
  if (!wholeNumber(number) || !dy)
    return usage(*find("scroll"), "N must be an element's number (or 0) and DY a number of points");
  ui::ScrollView* scroll = nullptr;
  if (number == "0") {
    if (auto w = ui::Application::shared().keyWindow()) scroll = firstScrollView(*w);
  } else if (auto v = element(number)) {
    scroll = holdingScrollView(v.get());
  }
  if (!scroll) return fail("no scroll view at [" + number + "]");
  scroll->scrollBy(*dy);
  return Result::Ok;
}

// A finger's drag: unlike scroll it may pull the content past its edge (as far as DY goes) before
// letting go, which some lists answer (sliding away, uncovering what lies under them).
Shell::Result Shell::drag(const std::string& argument) {
  auto dy = finiteNumber(argument);
  if (!dy || std::fabs(*dy) > kMaxDragPoints)
    return usage(*find("drag"), "DY must be a number of points (at most 10000 either way)");
  auto w = ui::Application::shared().keyWindow();
  if (!w) return fail("there is no window");
  fnd::RunLoop::main().runPending();
  w->layoutIfNeeded();
  const ui::Rect b = w->bounds();
  ui::ScrollView* scroll = holdingScrollView(w->hitTest({b.midX(), b.midY()}).get());
  if (!scroll) return fail("nothing in the middle of the screen scrolls");
  const std::uint64_t before = ui::Animation::startedCount();
  scroll->dragToOffset({scroll->contentOffset().x, scroll->contentOffset().y + *dy}, true);
  // As a person watches what the release set moving (the mall home's list sliding away), the
  // command returns once it has come to rest: until then the page does not answer the next drag.
  const std::uint64_t after = ui::Animation::startedCount();
  interrupted_ = false;
  fnd::RunLoop::main().waitUntil([&] { return interrupted_ || ui::Animation::completedBetween(before, after); },
                                 kDragSettleSeconds);
  return Result::Ok;
}

// A finger's quick stroke across the element, 150 points sideways in a tenth of a second: a row
// opens its delete button, a page of pictures turns. Element 0 is the first scroll view, for
// pictures that take no tap and so have no number of their own (the intro's).
Shell::Result Shell::swipe(const std::string& argument) {
  auto [number, direction] = splitWord(argument);
  if (!wholeNumber(number) || (direction != "left" && direction != "right"))
    return usage(*find("swipe"), "N must be an element's number (or 0) and the direction left or right");
  auto w = ui::Application::shared().keyWindow();
  if (!w) return fail("there is no window");
  ui::View* v = nullptr;
  std::shared_ptr<ui::View> numbered;
  if (number == "0") {
    fnd::RunLoop::main().runPending();
    w->layoutIfNeeded();
    if (!(v = firstScrollView(*w))) return fail("no scroll view at [0]");
  } else if ((numbered = element(number))) {
    v = numbered.get();
  } else {
    return fail(noElement(number));
  }
  constexpr double kStroke = 150;
  const ui::Point from = ui::reachablePoint(*v);
  const ui::Point to{from.x + (direction == "left" ? -kStroke : kStroke), from.y};
  ui::drag(*w, from, to, 6, 0.1);
  return Result::Ok;
}

Shell::Result Shell::doubletap(const std::string& argument) {
  if (!wholeNumber(argument)) return usage(*find("doubletap"), "N must be an element's number");
  auto v = element(argument);
  if (!v) return fail(noElement(argument));
  ui::tapReachable(*v, 2);
  return Result::Ok;
}

// A finger on the list pulls its content down until it stands 100 points below its top, rests
// there and lets go: the list's refresh header, pulled past its height, starts refreshing.
Shell::Result Shell::pull(const std::string& argument) {
  if (!wholeNumber(argument)) return usage(*find("pull"), "N must be an element's number (or 0)");
  auto w = ui::Application::shared().keyWindow();
  if (!w) return fail("there is no window");
  fnd::RunLoop::main().runPending();
  w->layoutIfNeeded();
  ui::ScrollView* scroll = nullptr;
  std::shared_ptr<ui::View> v;
  if (argument == "0") scroll = firstScrollView(*w);
  else if ((v = element(argument))) scroll = holdingScrollView(v.get());
  if (!scroll) return fail("no list at [" + argument + "]");
  const ui::Point from = v ? ui::reachablePoint(*v) : ui::reachablePoint(*scroll);
  constexpr double kPastTop = 100;
  const double travel = scroll->contentOffset().y - scroll->minimumOffset().y + kPastTop;
  ui::TouchDriver finger(*w);
  if (!finger.begin(from)) return fail("nothing at [" + argument + "] takes a finger");
  constexpr int kSteps = 10;
  for (int i = 1; i <= kSteps; ++i) finger.move({from.x, from.y + travel * i / kSteps}, 0.05);
  finger.move({from.x, from.y + travel}, 0.2);  // at rest before letting go: no flick
  finger.end();
  // As a person watches the spinner, the command returns once the refresh it started has ended:
  // a screen left while it runs would drop the reload.
  std::shared_ptr<sdk::RefreshHeader> header;
  for (const auto& sub : scroll->subviews())
    if (auto h = std::dynamic_pointer_cast<sdk::RefreshHeader>(sub); h && h->isRefreshing()) header = h;
  if (!header) return Result::Ok;
  interrupted_ = false;
  const bool ended = fnd::RunLoop::main().waitUntil(
      [&] { return interrupted_ || !header->isRefreshing(); }, kPullRefreshSeconds);
  if (interrupted_) return fail("interrupted");
  if (!ended) return fail("the list was still refreshing after " + std::to_string(int(kPullRefreshSeconds)) + " s");
  return Result::Ok;
}

Shell::Result Shell::alert(const std::string& argument) {
  if (argument.empty()) return usage(*find("alert"), "needs a button's number or title");
  auto shown = ui::AlertBase::visible();
  if (shown.empty()) return fail("no alert is shown");
  auto n = wholeNumber(argument);
  bool pressed = n ? (*n >= 1 && *n <= 1000 && shown.back()->pressButton(static_cast<int>(*n) - 1))
                   : shown.back()->pressButton(argument);
  if (!pressed) return fail("the alert has no button " + argument);
  return Result::Ok;
}

int Shell::run(const std::function<std::optional<std::string>()>& nextLine, bool interactive) {
  showScreen();
  if (interactive) out_ << "Type \"help\" for the commands, \"quit\" to leave.\n";
  for (;;) {
    if (interactive) out_ << "> " << std::flush;
    const std::optional<std::string> next = nextLine();
    if (!next) break;
    const std::string& line = *next;
    if (!interactive && !trim(line).empty() && trim(line)[0] != '#')
      out_ << "> " << fnd::escapeControls(trim(line)) << "\n";
    Result r = execute(line);
    if (r == Result::Quit) break;
    if (r == Result::Failed && !interactive) return 1;
  }
  return 0;
}

}  // namespace tarvomall

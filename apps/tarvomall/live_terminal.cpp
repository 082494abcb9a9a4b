#include "live_terminal.h"

#include <histedit.h>
#include <fcntl.h>
#include <poll.h>
#include <langinfo.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/signalfd.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <clocale>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <iostream>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/log.h"
#include "foundation/run_loop.h"
#include "foundation/text.h"
#include "kit/AFToast.h"
#include "quit_signals.h"
#include "shell.h"
#include "ui/alert.h"
#include "ui/application.h"
#include "ui/navigation.h"

namespace tarvomall {

namespace {

constexpr const char* kPrompt = "> ";
constexpr int kHistoryLines = 1000;
// After an event the screen is printed again once the app has been quiet for kSettleSeconds (or
// kLongestDelay after the first event, should it never be quiet), never sooner than kPrintGap
// after the last print.
constexpr double kSettleSeconds = 0.2;
constexpr double kLongestDelay = 1.0;
constexpr double kPrintGap = 0.35;
// The longest the loop sleeps without looking at the log lines waiting to be shown (a line from
// another thread is mostly followed by work that wakes it sooner).
constexpr double kLongestSleep = 2.0;

// The quit signals (Ctrl-\ among them), Ctrl-Z and a change of the window's size.
sigset_t terminalSignals() {
  sigset_t set = quitSignals(true);
  for (int s : {SIGTSTP, SIGWINCH}) sigaddset(&set, s);
  return set;
}

// What says which page is shown: the page on top, the depth of its navigation stack, the alerts
// and the latest toast, and how many addresses the app opened outside itself. A change here is an
// event even when a timer made it (a page that closes itself after two seconds).
struct Scene {
  const void* window = nullptr;
  const void* page = nullptr;
  std::size_t depth = 0;
  std::vector<const void*> alerts;
  const void* toast = nullptr;
  std::size_t opened = 0;
  bool operator==(const Scene&) const = default;
};

Scene currentScene() {
  Scene scene;
  auto& app = ui::Application::shared();
  scene.window = app.keyWindow().get();
  if (auto* root = ui::keyRootController()) scene.page = root->visibleController();
  if (auto* nav = ui::showingNavigationController(ui::keyRootController())) scene.depth = nav->viewControllers().size();
  for (const auto& alert : ui::AlertBase::visible()) scene.alerts.push_back(alert.get());
  scene.toast = mall::AFToast::current().get();
  scene.opened = app.openedURLs().size();
  return scene;
}

// The row, counted from the first, where the line editor leaves the cursor after writing `text`
// from the start of a row `columns` wide. It lays characters out as a terminal would: one that
// does not fit at the end of a row goes to the next (a CJK character leaves the last column
// empty), and a row filled to its end moves the cursor to the next. A tab reaches the next
// multiple of 8 columns, a control character shows as ^X and another one that cannot be printed
// as \U+XXXX; bytes that are no character take a column each.
int cursorRow(std::string_view text, int columns) {
  int row = 0, column = 0;
  auto put = [&](int width) {
    if (column + width > columns) {
      ++row;
      column = 0;
    }
    column += width;
    if (column >= columns) {
      ++row;
      column = 0;
    }
  };
  std::mbstate_t state{};
  while (!text.empty()) {
    wchar_t c = 0;
    const std::size_t n = std::mbrtowc(&c, text.data(), text.size(), &state);
    if (n == 0 || n == static_cast<std::size_t>(-1) || n == static_cast<std::size_t>(-2)) {
      state = {};
      put(1);
      text.remove_prefix(1);
      continue;
    }
    text.remove_prefix(n);
    if (c == L'\t') {
      do put(1);
      while (column % 8 != 0);
    } else if (c < 0x100 && std::iswcntrl(static_cast<wint_t>(c))) {
      put(1);
      put(1);
    } else if (std::iswprint(static_cast<wint_t>(c))) {
      put(std::max(0, wcwidth(c)));
    } else {
      for (int i = c > 0xffff ? 8 : 7; i > 0; --i) put(1);
    }
  }
  return row;
}

// No character typed on the line yet. The editor's own wide line is looked at: el_line() encodes
// the whole line each time it is called, which made each key of a long paste cost its length.
bool lineEmpty(EditLine* el) {
  const LineInfoW* line = el_wline(el);
  return line->buffer == line->lastchar;
}

// The character set the environment's locale gives the terminal when it is another than UTF-8;
// empty for UTF-8, and for the ASCII of the C and POSIX locales, whose terminals mostly take
// UTF-8. Sets the character type from the environment. A locale not installed here is known by
// its name (zh_CN.GB18030).
std::string foreignCharset() {
  if (std::setlocale(LC_CTYPE, "")) {
    const std::string_view set = nl_langinfo(CODESET);
    return set == "UTF-8" || set == "ANSI_X3.4-1968" ? "" : std::string(set);
  }
  std::string_view name;
  for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"})
    if (const char* value = std::getenv(variable); value && *value) {
      name = value;
      break;
    }
  const auto dot = name.find('.');
  if (dot == std::string_view::npos) return "";
  const std::string_view set = name.substr(dot + 1, name.find('@', dot) - dot - 1);
  std::string plain;
  for (char c : set)
    if (c != '-' && c != '_') plain += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return plain == "utf8" ? "" : fnd::escapeControls(set);
}

int terminalColumns() {
  winsize size{};
  return ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 ? size.ws_col : 80;
}

class Session {
 public:
  Session(Shell& shell, std::filesystem::path historyFile) : shell_(shell), historyFile_(std::move(historyFile)) {}
  ~Session();
  int run(const std::function<void()>& leaving);

 private:
  // libedit's hooks; the session is the editor's client data.
  static Session& of(EditLine* el);
  static int readKey(EditLine* el, wchar_t* key);
  static bool decode(char byte, std::mbstate_t& state, wchar_t* key);
  static char* prompt(EditLine*) { return const_cast<char*>(kPrompt); }
  static unsigned char completeCommand(EditLine* el, int);

  void startLineEditing();
  // Runs the app until a key is waiting (or the line is given up, or the session ends).
  void runUntilKey();
  // Runs `readable` on the loop whenever a key is waiting (in place of any earlier watch); an
  // empty one ends the watch.
  void watchKeys(std::function<void()> readable);
  // Reads the keys the terminal holds, noting the screen shown; false when none came.
  bool readKeysAhead();
  // Reads every key already waiting, without waiting for more.
  void readKeysWaiting();
  void handle(const std::string& line);
  void remember(const std::string& line);
  void signalled();
  // Looks for events since the last look; true when one starts a wait for a print.
  bool watch();
  // The screen again when an event changed it and its time has come.
  void reprintIfDue();
  double secondsUntilDue() const;
  // Runs `print` (whole lines) above the prompt, which is drawn again below with the line typed.
  template <class Print>
  void printAbovePrompt(Print print);
  void showWaitingLogLines();

  Shell& shell_;
  std::filesystem::path historyFile_;
  fnd::RunLoop& loop_ = fnd::RunLoop::main();
  EditLine* editor_ = nullptr;
  History* history_ = nullptr;
  std::string foreignCharset_;                       // the terminal's character set when it is not UTF-8
  std::uint64_t keysSource_ = 0, signalSource_ = 0;  // keysSource_: at the prompt, or while a command runs
  int signalFd_ = -1;
  bool keyWaiting_ = false;
  bool quit_ = false;
  bool dropLine_ = false;  // Ctrl-C: the line being typed is given up
  bool atPrompt_ = false;
  ui::RenderedScreen typedAgainst_;  // the screen shown when the line being typed was begun
  // Keys typed while a command runs, read as they come (unechoed) and given to the editor at the
  // next prompt; each run of them with the screen shown when it was typed (from its offset on).
  std::string ahead_;
  std::size_t aheadRead_ = 0;
  std::vector<std::pair<std::size_t, ui::RenderedScreen>> aheadAgainst_;
  termios settings_{};               // the terminal's, before the session
  bool haveSettings_ = false;
  // Events and prints.
  std::uint64_t seenWork_ = 0;
  Scene seenScene_;
  std::string baseline_;  // the screen as rendered at the last look
  bool pending_ = false;
  double firstEventAt_ = 0, lastEventAt_ = 0, lastPrintAt_ = -1e9;
  // Log lines from any thread, shown above the prompt by the main loop.
  std::mutex logMutex_;
  std::vector<std::string> logLines_;
  fnd::LogSink previousSink_;
};

Session::~Session() {
  if (editor_) el_end(editor_);
  if (history_) history_end(history_);
}

Session& Session::of(EditLine* el) {
  void* session = nullptr;
  el_get(el, EL_CLIENTDATA, &session);
  return *static_cast<Session*>(session);
}

// The editor's source of keys: a byte already typed is read at once; while none is, the app runs.
// A signal that came first is taken first (a key typed after the window changed size is drawn in
// the new size). Bytes are decoded as UTF-8 (the character type set in startLineEditing).
int Session::readKey(EditLine* el, wchar_t* key) {
  Session& s = of(el);
  std::mbstate_t state{};
  for (;;) {
    if (s.quit_) return 0;  // the end of input: the editor gives up the line
    if (s.dropLine_) {
      *key = L'\n';
      return 1;
    }
    char byte = 0;
    if (s.aheadRead_ < s.ahead_.size()) {
      // A key typed while a command ran: its numbers are those of the screen shown then.
      const std::size_t at = s.aheadRead_++;
      byte = s.ahead_[at];
      if (lineEmpty(el)) {
        auto against = std::find_if(s.aheadAgainst_.rbegin(), s.aheadAgainst_.rend(),
                                    [&](const auto& run) { return run.first <= at; });
        if (against != s.aheadAgainst_.rend()) s.typedAgainst_ = against->second;
      }
      if (s.aheadRead_ == s.ahead_.size()) {
        s.ahead_.clear();
        s.aheadRead_ = 0;
        s.aheadAgainst_.clear();
      }
      if (s.decode(byte, state, key)) return 1;
      continue;
    }
    pollfd ready[2] = {{STDIN_FILENO, POLLIN, 0}, {s.signalFd_, POLLIN, 0}};
    if (::poll(ready, 2, 0) > 0 && (ready[1].revents & POLLIN)) {
      s.signalled();
      continue;
    }
    if (!(ready[0].revents & POLLIN)) {
      s.runUntilKey();
      continue;
    }
    const ssize_t n = ::read(STDIN_FILENO, &byte, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return 0;  // the terminal went away
    // The first key of a line: the numbers it names are those of the screen shown now.
    if (lineEmpty(el)) s.typedAgainst_ = s.shell_.shownScreen();
    if (s.decode(byte, state, key)) return 1;
  }
}

// One byte of UTF-8 into `key`: false while more bytes of its character are to come. A byte that
// starts no character is taken as it is.
bool Session::decode(char byte, std::mbstate_t& state, wchar_t* key) {
  wchar_t c = 0;
  const std::size_t used = std::mbrtowc(&c, &byte, 1, &state);
  if (used == static_cast<std::size_t>(-2)) return false;
  if (used == static_cast<std::size_t>(-1)) {
    state = {};
    c = static_cast<unsigned char>(byte);
  }
  *key = c;
  return true;
}

// Tab: the command name begun, completed as far as it goes; several names are listed.
unsigned char Session::completeCommand(EditLine* el, int) {
  const LineInfo* line = el_line(el);
  const std::string begun(line->buffer, line->cursor);
  if (begun.find_first_of(" \t") != std::string::npos) return CC_ERROR;  // only the first word is a command
  std::vector<std::string> names;
  for (const std::string& name : Shell::commandNames())
    if (name.starts_with(begun)) names.push_back(name);
  if (names.empty()) return CC_ERROR;
  std::string common = names.front();
  for (const std::string& name : names)
    while (!name.starts_with(common)) common.pop_back();
  if (common.size() > begun.size() || names.size() == 1) {
    const std::string rest = common.substr(begun.size()) + (names.size() == 1 ? " " : "");
    el_insertstr(el, rest.c_str());
    return CC_REFRESH;
  }
  std::cout << '\n';
  for (const std::string& name : names) std::cout << name << "  ";
  std::cout << '\n' << std::flush;
  return CC_REDISPLAY;
}

void Session::startLineEditing() {
  // The editor reads UTF-8 only under a UTF-8 character type; the rest of the locale (and the
  // device locale the app reads) stays as it is. A terminal in another character set is told so
  // before the first prompt: its keys and the screen would be garbled.
  foreignCharset_ = foreignCharset();
  if (std::string_view(nl_langinfo(CODESET)) != "UTF-8") std::setlocale(LC_CTYPE, "C.UTF-8");
  history_ = history_init();
  HistEvent event;
  history(history_, &event, H_SETSIZE, kHistoryLines);
  history(history_, &event, H_SETUNIQUE, 1);  // a line typed twice in a row is kept once
  history(history_, &event, H_LOAD, historyFile_.c_str());

  editor_ = el_init("tarvomall", stdin, stdout, stderr);
  el_set(editor_, EL_CLIENTDATA, this);
  el_set(editor_, EL_EDITOR, "emacs");
  el_set(editor_, EL_SIGNAL, 0);  // the session takes the signals on its loop
  el_set(editor_, EL_PROMPT, &Session::prompt);
  el_set(editor_, EL_HIST, history, history_);
  el_set(editor_, EL_GETCFN, &Session::readKey);
  el_wset(editor_, EL_ADDFN, L"tarvomall-complete", L"Complete a command name", &Session::completeCommand);
  el_set(editor_, EL_BIND, "^I", "tarvomall-complete", nullptr);
  el_set(editor_, EL_BIND, "^R", "em-inc-search-prev", nullptr);
  for (const char* home : {"\\e[H", "\\eOH", "\\e[1~", "\\e[7~"})
    el_set(editor_, EL_BIND, home, "ed-move-to-beg", nullptr);
  for (const char* end : {"\\e[F", "\\eOF", "\\e[4~", "\\e[8~"})
    el_set(editor_, EL_BIND, end, "ed-move-to-end", nullptr);
  el_set(editor_, EL_BIND, "\\e[3~", "ed-delete-next-char", nullptr);
  // No quoted insert (Ctrl-V, Ctrl-@): a control character never enters the line, where the editor
  // would echo it in a form of its own (^[, a line feed as a line break) unlike the screen's.
  for (const char* quote : {"^V", "^@"}) el_set(editor_, EL_BIND, quote, "ed-unassigned", nullptr);
  el_source(editor_, nullptr);  // the person's ~/.editrc
  // Between lines (a command runs, the quit waits for the store) the terminal neither echoes the
  // keys typed nor gathers them into lines: they wait as typed for the next prompt, which shows
  // them. The editor sets this itself as it hands over a line, so that no key falls in between.
  const char* quiet[] = {"setty", "-x", "-echo", "-echonl", "-icanon", nullptr};
  el_parse(editor_, 5, quiet);
}

void Session::watchKeys(std::function<void()> readable) {
  if (keysSource_) loop_.removeWaitSource(keysSource_);
  keysSource_ = 0;
  if (!readable) return;
  fnd::RunLoop::WaitSource keys;
  keys.fd = STDIN_FILENO;
  keys.readable = std::move(readable);
  keysSource_ = loop_.addWaitSource(std::move(keys));
}

bool Session::readKeysAhead() {
  char bytes[256];
  const ssize_t n = ::read(STDIN_FILENO, bytes, sizeof bytes);
  if (n < 0 && errno == EINTR) return false;
  if (n <= 0) {  // the terminal went away: the prompt finds out
    watchKeys(nullptr);
    return false;
  }
  const ui::RenderedScreen& shown = shell_.shownScreen();
  if (aheadAgainst_.empty() || aheadAgainst_.back().second.text != shown.text)
    aheadAgainst_.emplace_back(ahead_.size(), shown);
  ahead_.append(bytes, static_cast<std::size_t>(n));
  return true;
}

void Session::readKeysWaiting() {
  pollfd keys{STDIN_FILENO, POLLIN, 0};
  while (::poll(&keys, 1, 0) > 0 && (keys.revents & POLLIN) && readKeysAhead()) {}
}

void Session::runUntilKey() {
  keyWaiting_ = false;
  while (!keyWaiting_ && !quit_ && !dropLine_) {
    loop_.waitUntil([this] { return keyWaiting_ || quit_ || dropLine_ || watch(); }, secondsUntilDue());
    showWaitingLogLines();
    reprintIfDue();
  }
}

// The history file is replaced as a whole: written beside it (0600), then renamed over it.
void Session::remember(const std::string& line) {
  if (line.find_first_not_of(" \t") == std::string::npos) return;
  HistEvent event;
  history(history_, &event, H_ENTER, line.c_str());
  const std::filesystem::path temporary = historyFile_.string() + ".new";
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return;
  ::fchmod(fd, 0600);
  ::close(fd);
  if (history(history_, &event, H_SAVE, temporary.c_str()) < 0 ||
      std::rename(temporary.c_str(), historyFile_.c_str()) != 0)
    std::remove(temporary.c_str());
}

void Session::handle(const std::string& line) {
  // A line typing a secret (a password, an SMS code, a card's password) is not kept.
  if (!shell_.typesSecret(line, &typedAgainst_)) remember(line);
  // Keys already waiting (the next lines of a paste) were typed against the screen shown now,
  // which the command may print again before the loop would read them.
  readKeysWaiting();
  watchKeys([this] { readKeysAhead(); });  // keys typed while the command runs
  const Shell::Result result = shell_.execute(line, &typedAgainst_);
  watchKeys(nullptr);
  std::cout << std::flush;
  showWaitingLogLines();
  if (result == Shell::Result::Quit) quit_ = true;
  // What the person last saw: a command that failed or printed no screen (a wait that ran out, a
  // pull interrupted) may have let replies change it, which the next look prints.
  baseline_ = shell_.shownText();
  lastPrintAt_ = loop_.now();
}

void Session::signalled() {
  signalfd_siginfo info{};
  while (::read(signalFd_, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
    switch (info.ssi_signo) {
      case SIGINT:
        shell_.interrupt();  // a wait ends
        if (atPrompt_) dropLine_ = true;
        break;
      case SIGTERM:
      case SIGHUP:
      case SIGQUIT:
        shell_.interrupt();
        quit_ = true;
        break;
      case SIGTSTP:
        // The terminal gets its usual settings while the client is stopped; the line typed is
        // drawn again when it goes on.
        if (atPrompt_) {
          el_set(editor_, EL_PREP_TERM, 0);
          std::cout << '\n' << std::flush;
        }
        if (haveSettings_) ::tcsetattr(STDIN_FILENO, TCSADRAIN, &settings_);
        raise(SIGSTOP);
        // The editor's settings again: for editing, or (through them) those between lines.
        el_set(editor_, EL_PREP_TERM, 1);
        if (atPrompt_) el_set(editor_, EL_REFRESH);
        else el_set(editor_, EL_PREP_TERM, 0);
        break;
      case SIGWINCH:
        // The line typed is drawn again from its first row, where the terminal has moved it by
        // laying its rows out afresh in the new width (as most terminals do).
        el_resize(editor_);
        if (atPrompt_) printAbovePrompt([] {});
        break;
      default:
        break;
    }
  }
}

bool Session::watch() {
  const std::uint64_t work = loop_.eventWorkRun();
  Scene scene = currentScene();
  const bool moved = !(scene == seenScene_);
  const bool event = moved || work != seenWork_;
  seenWork_ = work;
  seenScene_ = std::move(scene);
  const double now = loop_.now();
  if (pending_) {
    if (event) lastEventAt_ = now;
    return false;
  }
  // The screen after every wake of the loop: what a countdown's or a carousel's tick changed is
  // taken in silently, and only an event that changed it calls for a print.
  std::string screen = shell_.renderNow();
  const bool changed = screen != baseline_;
  baseline_ = std::move(screen);
  if (!event || (!changed && !moved)) return false;
  pending_ = true;
  firstEventAt_ = lastEventAt_ = now;
  return true;
}

double Session::secondsUntilDue() const {
  if (!pending_) return kLongestSleep;
  const double quiet = std::min(lastEventAt_ + kSettleSeconds, firstEventAt_ + kLongestDelay);
  const double due = std::max(quiet, lastPrintAt_ + kPrintGap);
  return std::clamp(due - loop_.now(), 0.01, kLongestSleep);
}

void Session::reprintIfDue() {
  if (!pending_ || !atPrompt_) return;
  const double now = loop_.now();
  if (now < std::min(lastEventAt_ + kSettleSeconds, firstEventAt_ + kLongestDelay) || now < lastPrintAt_ + kPrintGap)
    return;
  pending_ = false;
  if (!shell_.screenChanged()) return;
  printAbovePrompt([&] { shell_.showScreen(); });
  baseline_ = shell_.renderNow();
  lastPrintAt_ = loop_.now();
}

template <class Print>
void Session::printAbovePrompt(Print print) {
  // Back to the prompt's first row (the line typed may wrap over several), cleared to the end.
  const LineInfo* line = el_line(editor_);
  const int rowsUp = cursorRow(kPrompt + std::string(line->buffer, line->cursor), terminalColumns());
  std::cout << '\r';
  if (rowsUp > 0) std::cout << "\033[" << rowsUp << 'A';
  std::cout << "\033[J";
  print();
  std::cout << std::flush;
  el_set(editor_, EL_REFRESH);
}

void Session::showWaitingLogLines() {
  std::vector<std::string> lines;
  {
    std::lock_guard lock(logMutex_);
    lines.swap(logLines_);
  }
  if (lines.empty()) return;
  auto show = [&] {
    for (const auto& line : lines) std::cerr << line << '\n';
    std::cerr << std::flush;
  };
  if (atPrompt_) printAbovePrompt(show);
  else show();
}

int Session::run(const std::function<void()>& leaving) {
  haveSettings_ = ::tcgetattr(STDIN_FILENO, &settings_) == 0;
  startLineEditing();
  // Log lines written while the prompt shows go above it.
  previousSink_ = fnd::setLogSink([this](std::string_view line) {
    std::lock_guard lock(logMutex_);
    logLines_.emplace_back(line);
  });
  const sigset_t signals = terminalSignals();
  signalFd_ = signalfd(-1, &signals, SFD_NONBLOCK | SFD_CLOEXEC);
  if (signalFd_ >= 0) {
    fnd::RunLoop::WaitSource source;
    source.fd = signalFd_;
    source.readable = [this] { signalled(); };
    signalSource_ = loop_.addWaitSource(std::move(source));
  }

  shell_.showScreen();
  std::cout << "Type \"help\" for the commands, \"quit\" to leave.\n";
  if (!foreignCharset_.empty())
    std::cout << "The terminal's locale uses " << foreignCharset_
              << ": the client reads and writes UTF-8 only, so set the terminal and LANG to UTF-8 "
                 "(LANG=C.UTF-8, say), or Chinese shows and is typed garbled.\n";
  std::cout << std::flush;
  seenWork_ = loop_.eventWorkRun();
  seenScene_ = currentScene();
  baseline_ = shell_.renderNow();
  lastPrintAt_ = loop_.now();

  while (!quit_) {
    // The editor reads the line; between its keys the app runs (readKey).
    watchKeys([this] { keyWaiting_ = true; });
    atPrompt_ = true;
    int count = 0;
    const char* typed = el_gets(editor_, &count);
    atPrompt_ = false;
    watchKeys(nullptr);
    if (!typed || count <= 0) {  // Ctrl-D on an empty line, the terminal gone, or SIGTERM
      std::cout << '\n';
      break;
    }
    if (dropLine_) {  // Ctrl-C
      dropLine_ = false;
      continue;
    }
    std::string line(typed, static_cast<std::size_t>(count));
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    handle(line);
  }

  std::cout << std::flush;
  if (signalSource_) loop_.removeWaitSource(signalSource_);
  if (signalFd_ >= 0) ::close(signalFd_);
  fnd::setLogSink(std::move(previousSink_));
  showWaitingLogLines();
  if (leaving) leaving();
  return 0;
}

}  // namespace

void holdTerminalSignals() {
  const sigset_t set = terminalSignals();
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

QuietKeys::QuietKeys() {
  if (::tcgetattr(STDIN_FILENO, &settings_) != 0) return;
  termios quiet = settings_;
  quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON);
  quiet.c_cc[VMIN] = 1;
  quiet.c_cc[VTIME] = 0;
  changed_ = ::tcsetattr(STDIN_FILENO, TCSADRAIN, &quiet) == 0;
}

QuietKeys::~QuietKeys() {
  if (changed_) ::tcsetattr(STDIN_FILENO, TCSADRAIN, &settings_);
}

int runLiveTerminal(Shell& shell, const std::filesystem::path& historyFile, const std::function<void()>& leaving) {
  // `help` lays its descriptions out for the window as it is when typed.
  shell.setColumns(terminalColumns);
  Session session(shell, historyFile);
  return session.run(leaving);
}

}  // namespace tarvomall

#pragma once
// The terminal shell: shows the rendered key window after every step and runs the commands of
// its table (`help` lists them). Blank lines and lines starting with # are skipped.

#include <cstddef>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "ui/render.h"

namespace ui {
class TextInput;
class Window;
}

namespace tarvomall {

class Shell {
 public:
  enum class Result { Ok, Failed, Quit };

  // The longest `wait`: a longer time is taken for a typing mistake.
  static constexpr double kMaxWaitSeconds = 3600;
  static constexpr double kPullRefreshSeconds = 60;
  // The longest drag: a finger pulls content past its edge by no more.
  static constexpr double kMaxDragPoints = 10000;
  // The longest a drag waits for what its release set moving to come to rest.
  static constexpr double kDragSettleSeconds = 10;

  explicit Shell(std::ostream& out) : out_(out) {}
  // Runs the commands `nextLine` gives (nothing: the input has ended) until quit or the end of the
  // input. A script (not interactive) stops at the first failed command. Returns the exit code: 0,
  // or 1 after a failure in a script.
  int run(const std::function<std::optional<std::string>()>& nextLine, bool interactive);
  // Runs one command. `typedAgainst`: the screen shown when the person began typing the line, when
  // the screen may have been printed again since (at a terminal); a command naming element [N]
  // is then refused unless [N] is the same element, shown the same, on both screens.
  Result execute(const std::string& line, const ui::RenderedScreen* typedAgainst = nullptr);
  void showScreen();
  // Every command with its arguments, one a line, the descriptions wrapped to the window's width.
  void printHelp();
  // The window's width in columns, asked at each `help` (a window may change size); 80 unless set
  // (a script, a pipe).
  void setColumns(std::function<int()> columns) { columns_ = std::move(columns); }
  // The command names, for completion.
  static std::vector<std::string> commandNames();
  // True when `line` types a secret into a field of the screen shown, or of `typedAgainst` (a
  // line not to keep): a password field, one shown masked now or on a screen shown before (a
  // password revealed with "显示密码"), or a field its page declares a password or a one-time code,
  // masked or not (an SMS code, a gift card's password).
  bool typesSecret(const std::string& line, const ui::RenderedScreen* typedAgainst = nullptr) const;
  // The key window's text as it stands, without running the loop.
  std::string renderNow() const;
  // The screen as shown last (without the lines named under it).
  const std::string& shownText() const { return rendered_; }
  // The screen as shown last, with its numbered elements.
  const ui::RenderedScreen& shownScreen() const { return shown_; }
  // True when the screen now differs from the one shown last (or the app opened an address).
  bool screenChanged();
  // Ends a wait that is running (the person pressed Ctrl-C); it fails as interrupted.
  void interrupt() { interrupted_ = true; }

 private:
  struct Command;
  static std::span<const Command> commands();
  static const Command* find(const std::string& name);
  Result fail(const std::string& message);
  Result usage(const Command& command, const std::string& problem);
  // The seconds a wait may take (0 to kMaxWaitSeconds); nothing for any other text.
  static std::optional<double> waitSeconds(const std::string& text);
  static void layOutKeyWindow();
  // Element [N] of the screen shown; nothing unless N is a whole number in range.
  std::shared_ptr<ui::View> element(const std::string& number);
  // Why there is no element [N]: no such number on the screen shown, or its element has gone since.
  std::string noElement(const std::string& number) const;
  // Element [N] ready for typing (a field or text view whose editing has begun); nothing, the
  // reason printed, when it is not.
  ui::TextInput* editing(const std::string& number);
  // The line of element [N] on the screen shown (or in `text`); empty when there is none.
  std::string elementLine(const std::string& number) const { return elementLine(shown_.text, number); }
  static std::string elementLine(const std::string& text, const std::string& number);
  // Why a command naming element [N] is refused: the screen was printed again while the line was
  // typed against `before`, and [N] is no longer the element it showed. Nothing when it is.
  std::optional<std::string> renumbered(const std::string& number, const ui::RenderedScreen& before) const;
  // A field whose text is a secret (a password, a one-time code, one shown masked).
  bool secretField(const std::shared_ptr<ui::View>& v) const;

  // The commands; each takes the text after its name, trimmed.
  Result tap(const std::string& argument);
  Result type(const std::string& argument);
  Result clear(const std::string& argument);
  Result enter(const std::string& argument);
  Result back(const std::string& argument);
  Result tab(const std::string& argument);
  Result scroll(const std::string& argument);
  Result drag(const std::string& argument);
  Result swipe(const std::string& argument);
  Result doubletap(const std::string& argument);
  Result pull(const std::string& argument);
  Result alert(const std::string& argument);
  Result wait(const std::string& argument);
  Result waitFile(const std::string& argument);
  Result open(const std::string& url);
  Result screen(const std::string& argument);
  Result expect(const std::string& argument);
  Result help(const std::string& argument);
  Result quit(const std::string& argument);

  std::ostream& out_;
  std::function<int()> columns_;
  ui::RenderedScreen shown_;
  // The screen as rendered when last shown, without the lines added under it.
  std::string rendered_;
  bool interrupted_ = false;
  // The screen a wait found its text on, while the command runs: the screen then shown is that
  // one when nothing has run on the loop since (no render twice of one screen).
  struct Found {
    std::shared_ptr<ui::Window> window;
    ui::RenderedScreen screen;
  };
  std::optional<Found> found_;
  // Keeps the password fields of the screen shown among the masked fields.
  void noteMaskedFields();
  // The fields shown masked while they live: typing into one is never kept, revealed or not.
  std::vector<std::weak_ptr<ui::View>> maskedFields_;
  // How many of the addresses the app handed to the system have been named on screen.
  std::size_t urlsNamed_ = 0;
};

}  // namespace tarvomall

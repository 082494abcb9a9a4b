#pragma once
// The client at a person's terminal: the app runs between keystrokes, and the screen is printed
// again by itself when an event changes it (a reply, a picture, an alert, a toast, a page pushed
// or popped), once the app has been quiet for a moment and at most a few times a second, above
// the line being typed, which stays as it was. What timers alone change (a countdown's seconds, a
// turning carousel) shows at the next print and never causes one.
//
// The line is edited with libedit, which reads its keys through the session: while no key is
// waiting, the app's loop runs. Arrows, Home/End, Ctrl-R and Tab (completing command names)
// work as usual; the lines typed are kept in a history file of the data folder (0600) across
// starts, except those typing a secret (a password, an SMS code, a gift card's password). Ctrl-C
// drops the line being typed (or interrupts a wait), Ctrl-D on an empty line leaves, as do Ctrl-\,
// SIGTERM and SIGHUP (the quit's wait for the store then takes its own signals: quit_signals.h).
#include <termios.h>

#include <filesystem>
#include <functional>

namespace tarvomall {

class Shell;

// Keeps SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP and SIGWINCH from every thread, so that the
// terminal session takes them on the main loop. Call it first in main(), before any thread starts.
void holdTerminalSignals();

// While it lives, the terminal neither echoes the keys typed nor gathers them into lines, as
// between the prompt's lines: the keys typed while the app starts wait for the first prompt, which
// shows them (the terminal's own echo printed them among the start's lines, a pasted control
// character as itself). It puts the terminal's settings back as it goes.
class QuietKeys {
 public:
  QuietKeys();
  ~QuietKeys();
  QuietKeys(const QuietKeys&) = delete;
  QuietKeys& operator=(const QuietKeys&) = delete;

 private:
  termios settings_{};
  bool changed_ = false;
};

// Runs the shell at the terminal (standard input and output both terminals) until the person
// leaves, then `leaving` (the quit's wait for the store), the keys typed meanwhile still not
// echoed; returns the exit code. The terminal then has its settings back.
int runLiveTerminal(Shell& shell, const std::filesystem::path& historyFile, const std::function<void()>& leaving);

}  // namespace tarvomall

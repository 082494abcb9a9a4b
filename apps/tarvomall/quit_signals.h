#pragma once
// SIGINT, SIGTERM and SIGHUP, the signals that end the client (at a terminal also SIGQUIT, Ctrl-\):
// held from every thread and taken on the main loop through a signal descriptor, so that they end
// it the way `quit` does (the changes under way awaited, at most for the quit's bound, the
// database closed, the writes behind on disk) instead of ending the process where it stands.
// Nothing runs in a signal handler.
#include <signal.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace tarvomall {

// The quit signals; at a terminal SIGQUIT among them, which would otherwise end the client with
// a core dump and the line editor's terminal settings left in place. (Without a terminal it keeps
// its default: a script's Ctrl-\ ends it at once.)
sigset_t quitSignals(bool atTerminal = false);

// Keeps the quit signals from every thread. Call it first in main(), before any thread starts.
void holdQuitSignals();

// Takes the held quit signals while it lives: on the main loop whenever it waits, and when asked.
class QuitSignals {
 public:
  // Runs on the main loop for each signal taken, with its number.
  explicit QuitSignals(bool atTerminal, std::function<void(int)> taken = {});
  ~QuitSignals();
  QuitSignals(const QuitSignals&) = delete;
  QuitSignals& operator=(const QuitSignals&) = delete;

  // Readable while a signal waits to be taken.
  int fd() const { return fd_; }
  // Takes the signals that have come, without waiting.
  void take();
  // How many have been taken, and the first one's number (0 before any).
  std::size_t count() const { return count_; }
  int first() const { return first_; }

 private:
  int fd_ = -1;
  std::uint64_t source_ = 0;
  std::function<void(int)> taken_;
  std::size_t count_ = 0;
  int first_ = 0;
};

// The lines of a descriptor (a script, standard input from a pipe), read as they come; the input
// ends early when a quit signal comes, also while a read waits for the next line.
class InputLines {
 public:
  InputLines(int fd, QuitSignals& signals) : fd_(fd), signals_(signals) {}
  // The next line without its end; nothing at the end of the input or once a signal has come.
  std::optional<std::string> next();

 private:
  int fd_;
  QuitSignals& signals_;
  std::string buffer_;
  bool ended_ = false;
};

}  // namespace tarvomall

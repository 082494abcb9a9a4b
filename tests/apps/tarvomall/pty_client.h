#pragma once
// A program run on a pseudo-terminal, as a person runs it in a terminal window (120 × 50 unless
// told): keys go in, everything it writes is collected, and a test waits for text, never for a
// fixed time.
// With its input from a pipe, the program writes to the terminal and reads what is typed from the
// pipe, as in `producer | program`.
#include <string>
#include <string_view>
#include <vector>

#include <functional>

#include <sys/types.h>
#include <termios.h>

class PtyClient {
 public:
  enum class Input { Terminal, Pipe };
  // Runs `arguments[0]` with the rest of `arguments`, `environment` ("NAME=value") added to the
  // test's own, TERM=xterm, in a window `columns` wide.
  PtyClient(const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
            Input input = Input::Terminal, int columns = 120);
  ~PtyClient();
  PtyClient(const PtyClient&) = delete;
  PtyClient& operator=(const PtyClient&) = delete;

  bool started() const { return pid_ > 0; }
  pid_t pid() const { return pid_; }
  // Sends keys as typed ("\r" is Enter, "\x1b[A" the up arrow), or bytes to the pipe.
  void type(std::string_view keys);
  // Reads until `text` stands in the output from `from` on, or `seconds` pass; where it stands.
  std::string::size_type waitFor(std::string_view text, double seconds, std::string::size_type from = 0);
  // Reads until `done` holds for the output, or `seconds` pass; whether it held.
  bool waitUntil(const std::function<bool(const std::string& output)>& done, double seconds);
  // Makes the window `columns` wide (the program gets SIGWINCH).
  void resize(int columns);
  // The terminal's settings as the program has left them (also once it has ended).
  termios settings() const;
  // Reads until the program ends (at most `seconds`); its exit code, -1 when it did not exit.
  int waitForExit(double seconds);
  // The signal that ended the program (once waitForExit has seen it end); 0 when none did.
  int endingSignal() const { return endingSignal_; }
  // Everything written so far, the terminal's control sequences included.
  const std::string& output() const { return output_; }

 private:
  // Reads what comes within `seconds`: the bytes read, 0 for none, -1 once the terminal is closed.
  int read(double seconds);

  pid_t pid_ = -1;
  int master_ = -1;
  int input_ = -1;  // the pipe's end the keys go to; the terminal's when -1
  int exitCode_ = -1;
  int endingSignal_ = 0;
  bool exited_ = false;
  std::string output_;
};

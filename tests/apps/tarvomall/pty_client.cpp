/*
 * Starts a program on a new pseudo-terminal, feeds it keys and gathers what it writes. Output is
 * taken from the terminal while waitFor, waitUntil or waitForExit runs: they call read() in short
 * slices, which appends to output_, and then look again. Keys go to input_ when a pipe was asked
 * for, else to master_. Both descriptors and the child belong to the object until its destructor.
 */
#include "pty_client.h"

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <string_view>
#include <vector>

namespace {
double secondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}
}  // namespace

PtyClient::PtyClient(const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
                     Input input, int columns) {
  if (arguments.empty()) return;
  // Everything the child needs is made before the fork: after it, only async-signal-safe calls.
  std::vector<std::string> variables{"TERM=xterm"};
  // The inherited TERM is left out, or the child would have two entries of that name.
  for (char** e = environ; *e; ++e)
    if (std::string_view(*e).rfind("TERM=", 0) != 0) variables.emplace_back(*e);
  variables.insert(variables.end(), environment.begin(), environment.end());
  std::vector<char*> argv, envp;
  // Both lists point into the strings of `arguments` and `variables`, which therefore must not
  // change before the execve; execve finds the end of each list by its null entry.
  for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  for (std::string& v : variables) envp.push_back(v.data());
  argv.push_back(nullptr);
  envp.push_back(nullptr);
  winsize size{};
  size.ws_row = 50;
  size.ws_col = static_cast<unsigned short>(columns);
  // The pipe is a socket pair: a write after the program has ended fails instead of raising SIGPIPE.
  int pipe[2] = {-1, -1};
  // Close-on-exec keeps the program from inheriting its own writing end, which would hold its
  // input open; the copy dup2 makes on standard input does not carry the flag.
  if (input == Input::Pipe && ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pipe) != 0) return;
  pid_ = forkpty(&master_, nullptr, nullptr, &size);
  if (pid_ == 0) {
    if (pipe[0] >= 0 && ::dup2(pipe[0], STDIN_FILENO) < 0) ::_exit(127);
    ::execve(argv[0], argv.data(), envp.data());
    ::_exit(127);
  }
  if (pipe[0] >= 0) ::close(pipe[0]);
  if (pid_ < 0 && pipe[1] >= 0) ::close(pipe[1]);
  else input_ = pipe[1];
}

PtyClient::~PtyClient() {
  // A child already waited for is left alone: its number may belong to another process by now.
  if (pid_ > 0 && !exited_) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  if (master_ >= 0) ::close(master_);
  if (input_ >= 0) ::close(input_);
}

void PtyClient::type(std::string_view keys) {
  while (!keys.empty() && master_ >= 0) {
    const ssize_t n = input_ >= 0 ? ::send(input_, keys.data(), keys.size(), MSG_NOSIGNAL)
                                  : ::write(master_, keys.data(), keys.size());
    if (n <= 0) return;
    keys.remove_prefix(static_cast<std::size_t>(n));
  }
}

int PtyClient::read(double seconds) {
  if (master_ < 0) return -1;
  pollfd p{master_, POLLIN, 0};
  if (::poll(&p, 1, static_cast<int>(seconds * 1000)) <= 0) return 0;
  char buffer[4096];
  const ssize_t n = ::read(master_, buffer, sizeof buffer);
  if (n <= 0) return -1;  // the program closed the terminal (EIO once it has ended)
  output_.append(buffer, static_cast<std::size_t>(n));
  return static_cast<int>(n);
}

std::string::size_type PtyClient::waitFor(std::string_view text, double seconds, std::string::size_type from) {
  const auto start = std::chrono::steady_clock::now();
  for (;;) {
    if (const auto at = output_.find(text, from); at != std::string::npos) return at;
    const double left = seconds - secondsSince(start);
    // Slices of 0.2 s at most, cut to the time left: with 0.05 s to go the read waits 0.05 s.
    if (left <= 0 || read(std::min(left, 0.2)) < 0) return output_.find(text, from);
  }
}

bool PtyClient::waitUntil(const std::function<bool(const std::string& output)>& done, double seconds) {
  const auto start = std::chrono::steady_clock::now();
  for (;;) {
    if (done(output_)) return true;
    const double left = seconds - secondsSince(start);
    if (left <= 0 || read(std::min(left, 0.2)) < 0) return done(output_);
  }
}

void PtyClient::resize(int columns) {
  winsize size{};
  // The size is read first so that the rows stay as they are.
  if (master_ < 0 || ::ioctl(master_, TIOCGWINSZ, &size) != 0) return;
  size.ws_col = static_cast<unsigned short>(columns);
  ::ioctl(master_, TIOCSWINSZ, &size);
}

termios PtyClient::settings() const {
  termios t{};
  if (master_ >= 0) ::tcgetattr(master_, &t);
  return t;
}

int PtyClient::waitForExit(double seconds) {
  const auto start = std::chrono::steady_clock::now();
  while (!exited_ && secondsSince(start) < seconds) {
    // Reading goes on during the wait, since a program blocked on a full terminal could not end.
    read(0.1);
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      exited_ = true;
      exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      endingSignal_ = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    }
  }
  // What the program wrote just before its end may still lie in the terminal.
  while (read(0) > 0) {}
  return exitCode_;
}

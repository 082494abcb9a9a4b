#include "quit_signals.h"

#include <poll.h>
#include <pthread.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "foundation/file_writer.h"
#include "foundation/run_loop.h"

namespace tarvomall {

sigset_t quitSignals(bool atTerminal) {
  sigset_t set;
  sigemptyset(&set);
  for (int s : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&set, s);
  if (atTerminal) sigaddset(&set, SIGQUIT);
  return set;
}

void holdQuitSignals() {
  const sigset_t set = quitSignals();
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

QuitSignals::QuitSignals(bool atTerminal, std::function<void(int)> taken) : taken_(std::move(taken)) {
  const sigset_t set = quitSignals(atTerminal);
  fd_ = ::signalfd(-1, &set, SFD_NONBLOCK | SFD_CLOEXEC);
  if (fd_ < 0) {
    // Without a descriptor to take them from, a held signal would never end the client: it gets
    // them as a process does by default.
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    return;
  }
  fnd::RunLoop::WaitSource source;
  source.fd = fd_;
  source.readable = [this] { take(); };
  source_ = fnd::RunLoop::main().addWaitSource(std::move(source));
}

QuitSignals::~QuitSignals() {
  if (source_) fnd::RunLoop::main().removeWaitSource(source_);
  if (fd_ >= 0) ::close(fd_);
}

void QuitSignals::take() {
  if (fd_ < 0) return;
  signalfd_siginfo info{};
  while (::read(fd_, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
    const int signal = static_cast<int>(info.ssi_signo);
    ++count_;
    if (!first_) first_ = signal;
    if (taken_) taken_(signal);
  }
}

std::optional<std::string> InputLines::next() {
  for (;;) {
    signals_.take();
    if (signals_.count() > 0) return std::nullopt;
    if (const auto end = buffer_.find('\n'); end != std::string::npos) {
      std::string line = buffer_.substr(0, end);
      buffer_.erase(0, end + 1);
      return line;
    }
    if (ended_) {
      if (buffer_.empty()) return std::nullopt;
      return std::exchange(buffer_, {});
    }
    // The next bytes, or a signal: whichever comes first. The main loop does not run while this
    // waits: the files written behind get their thread first, instead of at the loop's next run.
    pollfd ready[2] = {{fd_, POLLIN, 0}, {signals_.fd(), POLLIN, 0}};
    if (::poll(ready, 2, 0) == 0) fnd::FileWriter::startThreadIfAsked();
    if (::poll(ready, 2, -1) < 0) {
      if (errno != EINTR) ended_ = true;
      continue;
    }
    if (!ready[0].revents) continue;
    char chunk[4096];
    const ssize_t n = ::read(fd_, chunk, sizeof chunk);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) ended_ = true;
    else buffer_.append(chunk, static_cast<std::size_t>(n));
  }
}

}  // namespace tarvomall

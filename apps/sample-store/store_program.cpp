/*
 * Prepares data folders and runs the store's binary on them as a child process. Seeding chains the
 * parts: the folder is copied, a child starts on the copy, and stopping it leaves the files it
 * made. A StoreProgram holds one process id and one address; stop() clears both, so the destructor
 * does nothing after an explicit stop.
 */
#include "store_program.h"

#include <chrono>
#include <csignal>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace sample {

void copyStoreData(const std::filesystem::path& from, const std::filesystem::path& to, std::error_code& ec) {
  namespace fs = std::filesystem;
  fs::create_directories(to, ec);
  for (auto it = fs::directory_iterator(from, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.starts_with("members.db")) continue;  // the database, its -wal, -shm and -journal
    if (name.starts_with("payment-service-key")) continue;  // the payment service's own key pair
    // Subfolders are copied whole; the two name checks above see only the top level of `from`.
    fs::copy(it->path(), to / name, fs::copy_options::recursive, ec);
  }
}

bool seedStoreData(const std::filesystem::path& program, const std::filesystem::path& from,
                   const std::filesystem::path& to, const std::vector<std::string>& arguments, std::string& error) {
  std::error_code ec;
  copyStoreData(from, to, ec);
  if (ec) {
    error = "cannot copy " + from.string() + ": " + ec.message();
    return false;
  }
  std::vector<std::string> args = {"--data", to.string()};
  args.insert(args.end(), arguments.begin(), arguments.end());
  StoreProgram store(program, args);
  // An early return here still ends the child, through the destructor of `store`.
  if (store.url().empty()) {
    error = "the sample store did not start on " + to.string();
    return false;
  }
  if (store.stop() != 0) {
    error = "the sample store did not end cleanly on " + to.string();
    return false;
  }
  return true;
}

StoreProgram::StoreProgram(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                           const std::filesystem::path& logFile, double seconds) {
  int out[2];
  // Both ends close on exec, so the child keeps only the copy that dup2 puts on its standard
  // output. When the pipe fails, pid_ stays -1 and the address empty.
  if (::pipe2(out, O_CLOEXEC) != 0) return;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  const std::string log = logFile.empty() ? std::string("/dev/null") : logFile.string();
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
  std::vector<std::string> args = {program.string(), "--port", "0"};
  args.insert(args.end(), arguments.begin(), arguments.end());
  // argv points into the strings of `args`, which must not grow or change from here until the
  // spawn.
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  if (posix_spawn(&pid_, args[0].c_str(), &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  // The first line: "sample-store listening on http://127.0.0.1:PORT (data: ...)".
  std::string line;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (pid_ > 0 && line.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
    pollfd p{out[0], POLLIN, 0};
    // Waiting in slices of 100 ms lets the loop check the deadline while the child is silent.
    if (::poll(&p, 1, 100) <= 0) continue;
    char buf[256];
    const ssize_t n = ::read(out[0], buf, sizeof buf);
    // Zero means the child ended or closed its output, which shows only because the parent closed
    // its own write end above.
    if (n <= 0) break;
    line.append(buf, std::size_t(n));
  }
  ::close(out[0]);
  const std::string marker = "listening on http://";
  if (const auto at = line.find(marker); at != std::string::npos)
    url_ =
        "http://" + line.substr(at + marker.size(), line.find_first_of(" \n", at + marker.size()) - at - marker.size());
}

StoreProgram::~StoreProgram() { stop(); }

int StoreProgram::stop() {
  if (pid_ <= 0) return -1;
  ::kill(pid_, SIGTERM);
  int status = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // WNOHANG returns 0 while the child runs; any other result ends the wait.
  while (::waitpid(pid_, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, &status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // Once the child is reaped the system may reuse its id, so a later stop() must not signal it.
  pid_ = -1;
  url_.clear();
  // An exit with 3 returns 3; an end by a signal, SIGKILL included, returns -1.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace sample

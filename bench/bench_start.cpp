// The client's start as a person meets it, against the sample store of this build on loopback:
// the terminal client started on a data folder that has seen its first launch (the Home tab's
// pictures shown, and so kept in the picture cache, as on any phone the app has run on), until
// the Home tab shows its header (the store's menu entries) and the client has quit
// (BM_StartToHome), against the floor of any start: a program that only loads the same shared
// libraries (start_floor, BM_LibraryFloor), their repetitions interleaved. Their ratio is
// printed; each also shows the child's CPU time and peak memory.
//
// `bench_start --journey [SCRIPT]` runs the shopper's journey (scripts/journey.txt) once instead,
// as scripts/run runs it, and prints the client's CPU time per command and its peak memory.
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "bench_main.h"
#include "store_program.h"
#include "support/build_paths.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr double kChildLimitSeconds = 120;  // any one program run
// What the Home tab shows once the store's header data has arrived: its menu's first entry.
constexpr const char* kHomeHeader = "Label \"专享专区\"";
// The sample store's pictures on the Home tab, as shown once fetched.
constexpr const char* kHomePictures[] = {"Image photo-1.png", "Image photo-2.png", "Image photo-3.png",
                                         "Image photo-4.png", "Image photo-5.png"};
// The journey's limits per command and for the client's memory.
constexpr double kJourneyCpuPerCommandMs = 2;
constexpr double kJourneyPeakMB = 64;

fs::path binFolder() { return fs::read_symlink("/proc/self/exe").parent_path(); }

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// One run of a program: its exit code (-1 when it did not exit on its own), its wall time from
// the spawn to its end, the CPU time it used (user and system) and its peak resident memory.
struct ProcessRun {
  int exitCode = -1;
  double wallSeconds = 0, cpuSeconds = 0;
  double peakMB = 0;
  std::string output;  // standard output and error
};

// Runs `args` with `extraEnvironment` ("NAME=value") added and standard input from /dev/null;
// stopped after kChildLimitSeconds. Its output goes to a pipe that a thread here reads, as a
// terminal takes a program's output: written to a file instead, each write costs the program the
// file system's work on the file (about 2 ms for a start's output on this kind of machine), which
// the floor, writing nothing, would not pay.
ProcessRun runMeasured(const std::vector<std::string>& args, const std::vector<std::string>& extraEnvironment) {
  ProcessRun result;
  std::vector<std::string> env = extraEnvironment;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    const std::string name = entry.substr(0, entry.find('='));
    if (std::none_of(extraEnvironment.begin(), extraEnvironment.end(),
                     [&](const std::string& x) { return x.rfind(name + "=", 0) == 0; }))
      env.push_back(entry);
  }
  std::vector<char*> argv, envp;
  std::vector<std::string> argsCopy = args;
  for (auto& a : argsCopy) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  int pipeFds[2];
  if (::pipe2(pipeFds, O_CLOEXEC) != 0) {
    result.output = std::string("cannot make a pipe: ") + std::strerror(errno);
    return result;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDERR_FILENO);
  pid_t pid = -1;
  const auto started = Clock::now();
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipeFds[1]);
  if (spawned != 0) {
    ::close(pipeFds[0]);
    result.output = "cannot start " + args[0] + ": " + std::strerror(spawned);
    return result;
  }
  // The output is read as it comes, until the program (and any child holding the pipe) has closed it.
  std::thread reader([&result, fd = pipeFds[0]] {
    char buffer[16384];
    for (;;) {
      const ssize_t n = ::read(fd, buffer, sizeof buffer);
      if (n > 0) result.output.append(buffer, static_cast<std::size_t>(n));
      else if (n == 0 || errno != EINTR) break;
    }
    ::close(fd);
  });
  // A watchdog ends a child that runs past the limit; the wait below is not disturbed by it.
  std::mutex m;
  std::condition_variable cv;
  bool done = false;
  std::thread watchdog([&] {
    std::unique_lock lock(m);
    if (!cv.wait_for(lock, std::chrono::duration<double>(kChildLimitSeconds), [&] { return done; }))
      ::kill(pid, SIGKILL);
  });
  int status = 0;
  rusage usage{};
  while (::wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {}
  result.wallSeconds = std::chrono::duration<double>(Clock::now() - started).count();
  {
    std::lock_guard lock(m);
    done = true;
  }
  cv.notify_all();
  watchdog.join();
  reader.join();
  const auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
  result.cpuSeconds = seconds(usage.ru_utime) + seconds(usage.ru_stime);
  result.peakMB = double(usage.ru_maxrss) / 1024;
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

// The end of a failed run's output, for an error message.
std::string ending(const ProcessRun& run) {
  const std::string& out = run.output;
  return "exit " + std::to_string(run.exitCode) + ": " + (out.size() > 2000 ? out.substr(out.size() - 2000) : out);
}

// The shared libraries a program loads, by name, as the dynamic loader lists them.
std::set<std::string> loadedLibraries(const fs::path& program) {
  std::set<std::string> names;
  std::istringstream lines(runMeasured({program.string()}, {"LD_TRACE_LOADED_OBJECTS=1"}).output);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    std::string name;
    if (words >> name) names.insert(fs::path(name).filename().string());
  }
  return names;
}

// A temporary folder, removed with the object.
class TempFolder {
 public:
  explicit TempFolder(const char* name) {
    std::string pattern = (fs::temp_directory_path() / (std::string(name) + ".XXXXXX")).string();
    if (::mkdtemp(pattern.data())) path_ = pattern;
  }
  ~TempFolder() {
    std::error_code ec;
    if (!path_.empty()) fs::remove_all(path_, ec);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// The sample store on a fresh copy of its data, and a client data folder that has been through
// its first launch (the intro pages skipped), made once for the program.
class StartSetting {
 public:
  StartSetting() : folder_("bench_start") {
    if (folder_.path().empty()) {
      error_ = "cannot make a temporary folder";
      return;
    }
    const fs::path bin = binFolder();
    std::error_code ec;
    sample::copyStoreData(bin / "sample-store-data", folder_.path() / "store-data", ec);
    if (ec) {
      error_ = "cannot copy the sample store's data: " + ec.message();
      return;
    }
    // The password hashes cheap: the store's work is not what is measured. A fresh store makes its
    // key pair and member database first, which takes long under the sanitizers on a busy machine.
    store_ = std::make_unique<sample::StoreProgram>(
        bin / "sample-store",
        std::vector<std::string>{"--data", (folder_.path() / "store-data").string(), "--hash-cost", "1000"},
        folder_.path() / "store.log", kChildLimitSeconds);
    if (store_->url().empty()) {
      error_ = "the sample store did not start: " + readFile(folder_.path() / "store.log");
      return;
    }
    const std::string home = std::string("wait 60 ") + kHomeHeader + "\n";
    std::ofstream firstScript(folder_.path() / "first.txt");
    firstScript << "wait 60 Button \"跳过\"\ntap 2\n" << home;
    for (const char* picture : kHomePictures) firstScript << "wait 60 " << picture << "\n";
    firstScript << "quit\n";
    firstScript.close();
    std::ofstream(folder_.path() / "home.txt") << home << "quit\n";
    ProcessRun first = startClient("first.txt");
    if (first.exitCode != 0) {
      error_ = "the first launch did not reach the Home tab's header: " + ending(first);
      return;
    }
    const auto client = loadedLibraries(bin / "tarvomall");
    const auto floor = loadedLibraries(bin / "start_floor");
    if (client != floor || client.empty()) {
      std::string differ;
      for (const auto& name : client)
        if (!floor.count(name)) differ += " +" + name;
      for (const auto& name : floor)
        if (!client.count(name)) differ += " -" + name;
      error_ = "start_floor does not load the client's libraries (client +, floor -):" + differ;
    }
  }

  const std::string& error() const { return error_; }

  // The client started with `script` of the folder on the prepared data folder.
  ProcessRun startClient(const std::string& script) const {
    return runMeasured({(binFolder() / "tarvomall").string(), "--home", (folder_.path() / "client").string(), "--store",
                        store_->url(), "--script", (folder_.path() / script).string()},
                       {});
  }
  ProcessRun startFloor() const { return runMeasured({(binFolder() / "start_floor").string()}, {}); }

 private:
  TempFolder folder_;
  std::unique_ptr<sample::StoreProgram> store_;
  std::string error_;
};

StartSetting& setting() {
  static StartSetting s;
  return s;
}

// Times `start` once an iteration, reporting the mean CPU time and the highest peak memory.
template <class Start>
void measureStarts(benchmark::State& state, Start start) {
  if (!setting().error().empty()) {
    state.SkipWithError(setting().error().c_str());
    return;
  }
  double cpu = 0, peak = 0;
  for (auto _ : state) {
    const ProcessRun run = start();
    if (run.exitCode != 0) {
      state.SkipWithError(ending(run).c_str());
      return;
    }
    state.SetIterationTime(run.wallSeconds);
    cpu += run.cpuSeconds;
    peak = std::max(peak, run.peakMB);
  }
  state.counters["cpu_ms"] = benchmark::Counter(cpu * 1e3 / double(state.iterations()));
  state.counters["peak_MB"] = benchmark::Counter(peak);
}

void BM_LibraryFloor(benchmark::State& state) {
  measureStarts(state, [] { return setting().startFloor(); });
}
BENCHMARK(BM_LibraryFloor)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_StartToHome(benchmark::State& state) {
  measureStarts(state, [] { return setting().startClient("home.txt"); });
}
BENCHMARK(BM_StartToHome)->UseManualTime()->Unit(benchmark::kMillisecond);

// --- The journey ---

int runJourney(const fs::path& scriptPath) {
  const std::string script = readFile(scriptPath);
  const std::string header = "# sample-store: ";
  if (script.rfind(header, 0) != 0) {
    std::printf("failed journey: %s does not name its store options on its first line\n", scriptPath.c_str());
    return 1;
  }
  std::vector<std::string> storeArgs;
  std::istringstream words(script.substr(header.size(), script.find('\n') - header.size()));
  for (std::string word; words >> word;) storeArgs.push_back(word);
  std::size_t commands = 0;
  std::istringstream lines(script);
  for (std::string line; std::getline(lines, line);) {
    const auto first = line.find_first_not_of(" \t\r");
    if (first != std::string::npos && line[first] != '#') ++commands;
  }

  TempFolder folder("bench_journey");
  const fs::path bin = binFolder(), data = folder.path() / "store-data";
  std::error_code ec;
  sample::copyStoreData(bin / "sample-store-data", data, ec);
  if (folder.path().empty() || ec) {
    std::printf("failed journey: cannot prepare the store's data folder\n");
    return 1;
  }
  // The password hashes cheap: the store's work is not what is measured.
  std::vector<std::string> args{"--data", data.string(), "--hash-cost", "1000"};
  args.insert(args.end(), storeArgs.begin(), storeArgs.end());
  sample::StoreProgram store(bin / "sample-store", args, folder.path() / "store.log");
  if (store.url().empty()) {
    std::printf("failed journey: the sample store did not start\n");
    return 1;
  }
  std::string key = readFile(data / "payment-service-key.pub");
  while (!key.empty() && std::isspace(static_cast<unsigned char>(key.back()))) key.pop_back();
  const ProcessRun run = runMeasured({(bin / "tarvomall").string(), "--home", (folder.path() / "client").string(),
                                      "--store", store.url(), "--script", scriptPath.string()},
                                     {"TARVOMALL_PAYMENT_SERVICE_KEY=" + key});
  if (run.exitCode != 0) {
    std::printf("failed journey: %s\n", ending(run).c_str());
    return 1;
  }
  const double perCommandMs = run.cpuSeconds * 1e3 / double(std::max<std::size_t>(commands, 1));
  const bool within = perCommandMs <= kJourneyCpuPerCommandMs && run.peakMB <= kJourneyPeakMB;
  std::printf(
      "journey: %zu commands in %.1f s; the client's CPU %.3f s, %.2f ms a command; its peak memory %.1f MB "
      "(limits %.0f ms a command, %.0f MB): %s\n",
      commands, run.wallSeconds, run.cpuSeconds, perCommandMs, run.peakMB, kJourneyCpuPerCommandMs, kJourneyPeakMB,
      within ? "within" : "over");
  if (!within) std::printf("failed journey: over its limits\n");
  return within ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 2 && std::string(argv[1]) == "--journey")
    return runJourney(argc >= 3 ? fs::path(argv[2]) : fs::path(build_paths::kJourneyScript));
  // The repetitions of the two benchmarks interleave, so that a machine growing busier or calmer
  // during the run weighs on both sides of the ratio alike.
  std::vector<char*> args(argv, argv + argc);
  std::string interleave = "--benchmark_enable_random_interleaving=true";
  if (std::none_of(args.begin(), args.end(), [](const char* a) {
        return std::string_view(a).starts_with("--benchmark_enable_random_interleaving");
      }))
    args.insert(args.begin() + 1, interleave.data());
  int count = static_cast<int>(args.size());
  return bench::runBenchmarks(count, args.data(), {{"BM_StartToHome", "BM_LibraryFloor"}});
}

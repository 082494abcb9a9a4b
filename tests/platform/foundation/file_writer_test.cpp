// The sequenced writer behind the in-memory state: batched writes where the latest value wins,
// atomic replacement that survives a kill between writes, failures reported, writes flushed at exit.
#include <atomic>
#include <csignal>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <utility>
#include <vector>
#include <unistd.h>

#include "foundation/file_writer.h"
#include "foundation/sandbox.h"
#include "support/app_test.h"

using fnd::FileWriter;
using fnd::Sandbox;

namespace {

using FileWriterTest = AppTest;

// A serializer that counts its runs.
FileWriter::Serializer text(std::string content, std::atomic<int>& runs) {
  return [content = std::move(content), &runs]() -> std::optional<std::string> {
    ++runs;
    return content;
  };
}

// Records the thread it ends on.
struct Held {
  Held(std::atomic<bool>& onCaller, std::thread::id caller) : onCaller(onCaller), caller(caller) {}
  ~Held() { onCaller = std::this_thread::get_id() == caller; }
  std::atomic<bool>& onCaller;
  std::thread::id caller;
};

TEST_F(FileWriterTest, ChangesWithinTheCommitIntervalMakeOneWriteOfTheLatest) {
  const auto file = home() / "state.txt";
  FileWriter writer(file, 30);  // long enough that nothing falls due by itself here
  std::atomic<int> runs{0};
  // What a replaced write holds (a large reply, say) is let go on the writer's thread.
  std::atomic<bool> releasedOnCaller{true};
  writer.schedule([held = std::make_shared<Held>(releasedOnCaller, std::this_thread::get_id())] {
    return std::optional<std::string>("v0");
  });
  for (int i = 1; i <= 5; ++i) writer.schedule(text("v" + std::to_string(i), runs));
  EXPECT_TRUE(writer.hasPendingWrite());
  EXPECT_FALSE(Sandbox::exists(file)) << "written behind, not at once";
  EXPECT_TRUE(writer.flush());
  EXPECT_EQ(runs.load(), 1) << "one write, of the latest value";
  EXPECT_FALSE(releasedOnCaller);
  EXPECT_EQ(Sandbox::readFile(file), "v5");
  EXPECT_FALSE(writer.hasPendingWrite());
  EXPECT_TRUE(writer.flush()) << "nothing pending: already on disk";

  // Without a flush, the write follows once the interval has passed.
  FileWriter quick(home() / "quick.txt", 0.01);
  quick.schedule(text("soon", runs));
  ASSERT_TRUE(pollFor([&] { return !quick.hasPendingWrite(); }));
  EXPECT_EQ(Sandbox::readFile(home() / "quick.txt"), "soon");
}

TEST_F(FileWriterTest, AFailedWriteIsReportedAndTheNextOneTriesAgain) {
  const auto file = home() / "blocked.txt";
  std::filesystem::create_directories(file / "in-the-way");
  FileWriter writer(file);
  std::atomic<int> runs{0};
  writer.schedule(text("first", runs));
  EXPECT_FALSE(writer.flush());
  EXPECT_TRUE(console().contains("file writer: could not write blocked.txt"));
  // A serializer with nothing to write leaves the file alone and counts as not written.
  writer.schedule([] { return std::nullopt; });
  EXPECT_FALSE(writer.flush());
  std::filesystem::remove_all(file);
  writer.schedule(text("second", runs));
  EXPECT_TRUE(writer.flush());
  EXPECT_EQ(Sandbox::readFile(file), "second");
}

// The device refuses the write (a file size limit, as a full disk would): the app hears of it once
// a run, and the durable file is written again later with the value of then.
TEST_F(FileWriterTest, AWriteTheDeviceRefusedIsToldOnceAndTriedAgain) {
  const auto file = home() / "prefs.plist";
  FileWriter writer(file);
  std::atomic<int> runs{0};
  const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit old{};
  ::getrlimit(RLIMIT_FSIZE, &old);
  rlimit tight = old;
  tight.rlim_cur = 4;
  ::setrlimit(RLIMIT_FSIZE, &tight);
  writer.schedule(text("too long for the limit", runs));
  const bool firstOk = writer.flush();
  writer.schedule(text("still too long", runs));
  const bool secondOk = writer.flush();
  ::setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, oldHandler);
  EXPECT_FALSE(firstOk);
  EXPECT_FALSE(secondOk);
  ASSERT_TRUE(waitFor([&] { return !notes().named(fnd::kDeviceRefusedWrites).empty(); }));
  EXPECT_EQ(notes().named(fnd::kDeviceRefusedWrites).size(), 1u) << "told once a run";
  const std::string& log = console().text();
  EXPECT_EQ(log.find("could not write prefs.plist"), log.rfind("could not write prefs.plist"))
      << "one line for the run of failures";
  // Space is back: the retry writes the latest value without a new change.
  ASSERT_TRUE(pollFor([&] { return Sandbox::readFile(file) == "still too long"; }, FileWriter::kRetryInterval + 10));
  // The writer's thread is done with the serializer (and `runs`) before the test ends.
  ASSERT_TRUE(pollFor([&] { return !writer.hasPendingWrite(); }, 10));
}

// A process killed at any moment leaves one whole version in the file, never a mix or a stub.
TEST_F(FileWriterTest, AKillBetweenWritesLeavesAWholeVersion) {
  const auto file = home() / "versions.txt";
  const auto version = [](int n) { return std::string(256 * 1024, static_cast<char>('a' + n % 26)) + std::to_string(n); };
  pid_t pid = ::fork();
  if (pid == 0) {
    FileWriter writer(file, 0);
    for (int n = 0;; ++n) {
      writer.schedule([n, &version] { return std::optional<std::string>(version(n)); });
      if (n % 3 == 0) writer.flush();
    }
  }
  // Let it write a while, then kill it wherever it is.
  const bool wrote = pollFor([&] { return Sandbox::exists(file); }, 10);
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  ::kill(pid, SIGKILL);
  int status = 0;
  ::waitpid(pid, &status, 0);
  ASSERT_TRUE(wrote);
  auto content = Sandbox::readFile(file);
  ASSERT_TRUE(content);
  const std::string suffix = content->substr(256 * 1024);
  ASSERT_FALSE(suffix.empty());
  const int n = std::stoi(suffix);
  EXPECT_EQ(*content, version(n));
}

std::size_t threadCount() {
  std::size_t n = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) ++n;
  return n;
}

// Runs `body` in a child process (whose writer has no thread yet: the test's own has long had
// one) with `check`, which records what failed; what failed, as the child reports it. The child
// ends without tearing anything down (writers whose writes are still pending stay so).
std::string failuresInChild(const std::function<void(const std::function<void(bool, const char*)>& check)>& body) {
  int out[2];
  if (::pipe(out) != 0) return "no pipe";
  pid_t pid = ::fork();
  if (pid == 0) {
    ::close(out[0]);
    std::string failed;
    body([&](bool ok, const char* what) {
      if (!ok) failed += std::string(what) + "; ";
    });
    (void)!::write(out[1], failed.data(), failed.size());
    std::_Exit(0);
  }
  ::close(out[1]);
  std::string failures;
  char buffer[512];
  for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;)
    failures.append(buffer, static_cast<std::size_t>(n));
  ::close(out[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) failures += "the child did not end well";
  return failures;
}

// With a starter given, the writers' thread is made when a write falls due, by the starter's task,
// or by a flush, whichever comes first; a change that falls due later asks for no other start. A
// thread about to wait without running the starter's tasks starts it, when one was asked for.
TEST_F(FileWriterTest, AStarterGivenMakesTheThreadOnlyWhenAWriteFallsDue) {
  const auto slow = home() / "slow.txt", quick = home() / "quick.txt", late = home() / "late.txt";
  EXPECT_EQ(failuresInChild([&](const auto& check) {
              std::vector<std::pair<double, std::function<void()>>> asked;
              FileWriter::startThreadLater(
                  [&](double seconds, std::function<void()> task) { asked.emplace_back(seconds, std::move(task)); });
              auto& slowWriter = *new FileWriter(slow, 5);
              auto& quickWriter = *new FileWriter(quick, 0.01);
              auto& lateWriter = *new FileWriter(late, 30);
              static std::atomic<int> runs{0};
              slowWriter.schedule(text("slow", runs));
              quickWriter.schedule(text("quick", runs));
              lateWriter.schedule(text("late", runs));
              check(asked.size() == 2,
                    "a start asked for the first change and for the one due sooner, not the later one");
              check(asked.size() == 2 && asked[0].first > 4 && asked[0].first <= 5 && asked[1].first <= 0.01,
                    "each asked for when its write falls due");
              check(threadCount() == 1, "no thread before a write falls due");
              check(!Sandbox::exists(slow) && !Sandbox::exists(quick), "nothing written yet");
              check(slowWriter.flush() && Sandbox::readFile(slow) == "slow", "a flush writes at once");
              check(threadCount() == 2, "the flush made the thread");
              for (auto& [seconds, task] : asked) task();  // late tasks find it made
              check(pollFor([&] { return Sandbox::readFile(quick) == "quick"; }), "the quick write follows on its own");
              check(threadCount() == 2, "one thread");
            }),
            "");
  EXPECT_FALSE(Sandbox::exists(late)) << "its write was still pending when the child ended";

  const auto waited = home() / "waited.txt";
  EXPECT_EQ(failuresInChild([&](const auto& check) {
              FileWriter::startThreadLater([](double, std::function<void()>) {});  // its tasks never run
              FileWriter::startThreadIfAsked();
              check(threadCount() == 1, "nothing asked for: no thread");
              auto& writer = *new FileWriter(waited, 0.01);
              static std::atomic<int> runs{0};
              writer.schedule(text("waited", runs));
              FileWriter::startThreadIfAsked();
              check(threadCount() == 2, "a start asked for: the thread made");
              check(pollFor([&] { return Sandbox::readFile(waited) == "waited"; }), "the write follows on its own");
            }),
            "");
}

// At exit: a durable writer's pending write is made; a cache's is dropped (the next reply rebuilds
// it, and the old file stays as it was), and so is a durable writer's whose changes are all ones
// the next run makes again, unless a kept change joined them.
TEST_F(FileWriterTest, PendingWritesAreFlushedAtExitButForCaches) {
  const auto file = home() / "at-exit.txt";
  const auto cache = home() / "cache.txt";
  const auto token = home() / "token.txt";
  const auto both = home() / "both.txt";
  for (const auto& f : {cache, token, both}) ASSERT_TRUE(Sandbox::writeFileAtomically(f, "earlier"));
  pid_t pid = ::fork();
  if (pid == 0) {
    static FileWriter* writer = new FileWriter(file, 3600);
    static FileWriter* cacheWriter = new FileWriter(cache, 3600, false);
    static FileWriter* tokenWriter = new FileWriter(token, 3600);
    static FileWriter* bothWriter = new FileWriter(both, 3600);
    writer->schedule([] { return std::optional<std::string>("last words"); });
    cacheWriter->schedule([] { return std::optional<std::string>("latest reply"); });
    tokenWriter->schedule([] { return std::optional<std::string>("fresh token"); }, false);
    bothWriter->schedule([] { return std::optional<std::string>("setting"); });
    bothWriter->schedule([] { return std::optional<std::string>("setting and token"); }, false);
    std::exit(0);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(Sandbox::readFile(file), "last words");
  EXPECT_EQ(Sandbox::readFile(cache), "earlier");
  EXPECT_EQ(Sandbox::readFile(token), "earlier");
  EXPECT_EQ(Sandbox::readFile(both), "setting and token");
}

}  // namespace

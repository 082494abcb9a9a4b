#pragma once
// Files written behind the state they hold. The owner of a file keeps its value in memory, where
// every read finds it, and schedules a write whenever it changes; the writer writes the file once
// the commit interval has passed, so changes that come close together make one write and the
// latest value wins. Each write replaces the file atomically (temporary file, fsync, rename): a
// process killed at any moment leaves the old content or the new one, never a mix. flush() writes
// what is pending now and returns once it is on disk; what is pending at exit is written then,
// but for caches (writers that are not durable) whose write has not begun.
//
// Every writer is served by one thread that does nothing but these writes, one file at a time, in
// the order they fall due: a read never waits for a write, and no pool thread waits on a disk.
// Each operation may be called from any thread.

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace fnd {

class FileWriter {
 public:
  // Makes the bytes to write; runs on the writer's thread. Nothing: there is nothing to write
  // (the serializer says why in the log), and the file stays as it was.
  using Serializer = std::function<std::optional<std::string>()>;
  // Seconds between a change and its write.
  static constexpr double kCommitInterval = 0.1;
  // Seconds before a durable write the device refused (full, read-only) is tried again, with the
  // value of then; a newer change goes after the commit interval. Not retried while flushAll() waits.
  static constexpr double kRetryInterval = 5;

  // Not `durable`: a cache, written without waiting for the disk (Sandbox::writeFileAtomically).
  explicit FileWriter(std::filesystem::path file, double commitInterval = kCommitInterval, bool durable = true);
  // Writes what is pending first.
  ~FileWriter();
  FileWriter(const FileWriter&) = delete;
  FileWriter& operator=(const FileWriter&) = delete;

  const std::filesystem::path& file() const;

  // The file is to hold what `serialize` makes: written once the commit interval has passed,
  // in place of any write scheduled earlier and not begun yet. Serializers are destroyed on the
  // writer's thread, the replaced ones too, so what they hold is never let go by the caller.
  // Not `keptAtExit`: a change the next run makes again (a fresh token, say), written with the
  // file's next write but not waited for at exit, unless a change scheduled with it is kept.
  void schedule(Serializer serialize, bool keptAtExit = true);
  // Writes the pending write now and returns once it is done. True when the latest write
  // scheduled is on disk (also when nothing was ever scheduled).
  bool flush();
  bool hasPendingWrite() const;

  // Every writer's pending write, now; returns once they are done (the tests' tear-down, before
  // the next test's data folder). Without `caches`, as at exit: the pending writes that have not
  // begun are dropped where the writer is not durable (a cache, which the next reply rebuilds) or
  // no change in them is kept at exit, and only a write under way and the others are waited for.
  static void flushAll(bool caches = true);
  // Writes scheduled or under way, over every writer.
  static std::size_t pendingWrites();

  // Runs `task` once `seconds` have passed (the app's main loop, say).
  using Later = std::function<void(double seconds, std::function<void()> task)>;
  // With `later`, the writers' thread starts when the first write falls due, by a task given to
  // `later`, instead of at the first change: a process that ends or flushes before then makes no
  // thread for it (an app's start, whose first changes are a token and caches, shows its first
  // screen without making one). flush() and flushAll() start it at once. Nothing: at the first change.
  static void startThreadLater(Later later);
  // Starts the thread now if a write waits for the task given to `later`: for a thread about to
  // wait without running what `later` runs (the app's main thread waiting for input from a pipe).
  static void startThreadIfAsked();

  struct State;

 private:
  std::shared_ptr<State> state_;
};

}  // namespace fnd

#include "foundation/file_writer.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include <pthread.h>

#include "foundation/log.h"
#include "foundation/sandbox.h"
#include "foundation/thread_annotations.h"
#include "foundation/thread_start.h"

namespace fnd {

using Clock = std::chrono::steady_clock;

// Guarded by the writers' lock (Hub::sync->mutex).
struct FileWriter::State {
  std::filesystem::path file;
  Clock::duration interval;
  bool durable = true;
  Serializer pending;
  Clock::time_point due;
  bool queued = false;  // in Hub::queued
  bool pendingKept = false;  // a change in the pending write is kept at exit
  bool writing = false;
  bool lastOk = true;
  std::uint64_t scheduled = 0;  // generation of the latest schedule
  std::uint64_t written = 0;    // generation of the latest write done
};

namespace {

struct Sync {
  Mutex mutex;
  std::condition_variable wake;  // the thread: a write was queued or hurried
  std::condition_variable done;  // waiters: a write ended
};

// The one thread that writes every writer's file, and what it has to do.
struct Hub {
  Sync* sync = new Sync();  // replaced, not destroyed, in a forked child (see forkedChild)
  bool started GUARDED_BY(sync->mutex) = false;
  int hurried GUARDED_BY(sync->mutex) = 0;  // flushAll() calls waiting: everything queued is due now
  std::vector<std::shared_ptr<FileWriter::State>> queued GUARDED_BY(sync->mutex);
  std::shared_ptr<FileWriter::State> current GUARDED_BY(sync->mutex);  // being written
  // Set: the thread is started by a task given to it (startThreadLater).
  FileWriter::Later later GUARDED_BY(sync->mutex);
  // The earliest start a task given to `later` makes.
  Clock::time_point startAsked GUARDED_BY(sync->mutex) = Clock::time_point::max();
  // Serializers replaced before they ran: what they hold (a large reply, say) is let go here, not
  // on the thread that scheduled the newer value.
  std::vector<FileWriter::Serializer> replaced GUARDED_BY(sync->mutex);

  void startLocked() REQUIRES(sync->mutex) {
    if (started) return;
    started = true;
    startThread([this, sync = sync] { run(*sync); }).detach();
  }

  // The thread is to run by `due`. Started now, or, with `later`, by a task that runs then:
  // returned, to be given to `later` outside the lock.
  std::function<void()> startByLocked(Clock::time_point due) REQUIRES(sync->mutex) {
    if (started) return nullptr;
    if (!later) {
      startLocked();
      return nullptr;
    }
    if (due >= startAsked) return nullptr;  // an earlier task starts it
    startAsked = due;
    return &FileWriter::startThreadIfAsked;
  }

  // The writers' thread, with the hub's `sync` of its start: the same one as long as the thread
  // runs (it is replaced only in a forked child, where this thread is not).
  void run(Sync& s) {
    MutexLock lock(sync->mutex);
    for (;;) {
      if (!replaced.empty()) {
        auto gone = std::move(replaced);
        replaced.clear();
        lock.unlock();
        gone.clear();
        lock.lock();
        continue;
      }
      if (queued.empty()) {
        sync->mutex.wait(s.wake);
        continue;
      }
      auto next = std::min_element(queued.begin(), queued.end(), [](const auto& a, const auto& b) { return a->due < b->due; });
      if (hurried == 0 && (*next)->due > Clock::now()) {
        sync->mutex.waitUntil(s.wake, (*next)->due);
        continue;
      }
      auto state = *next;
      queued.erase(next);
      state->queued = false;
      FileWriter::Serializer serialize = std::move(state->pending);
      state->pending = nullptr;
      const bool kept = state->pendingKept;
      state->pendingKept = false;
      const std::uint64_t generation = state->scheduled;
      const bool wasOk = state->lastOk;
      state->writing = true;
      current = state;
      lock.unlock();
      std::optional<std::string> bytes;
      try {
        bytes = serialize();
      } catch (...) {
        bytes.reset();
      }
      const bool ok = bytes && Sandbox::writeFileAtomically(state->file, *bytes, state->durable);
      const bool refused = bytes && !ok && Sandbox::isDeviceRefusal(errno);
      // One line for a run of failures, not one at every try.
      if (bytes && !ok && wasOk) log("file writer: could not write " + state->file.filename().string());
      if (refused) Sandbox::noteDeviceRefusal();
      // A durable file the device refused (full, read-only) is written again later: its owner
      // keeps the value in memory, and the serializer makes the latest one when it runs.
      const bool retry = refused && state->durable;
      if (!retry) serialize = nullptr;  // what it holds goes on this thread, outside the lock
      lock.lock();
      state->writing = false;
      state->written = std::max(state->written, generation);
      state->lastOk = ok;
      current.reset();
      // Not while flushAll waits (at exit, a tear-down): a full disk would keep it waiting.
      if (retry && !state->pending && !state->queued && hurried == 0) {
        state->pending = std::move(serialize);
        state->pendingKept = kept;
        state->queued = true;
        state->due = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                        std::chrono::duration<double>(FileWriter::kRetryInterval));
        queued.push_back(state);
      }
      if (serialize) replaced.push_back(std::move(serialize));
      s.done.notify_all();
    }
  }
};

Hub& hub();

// fork(): the writers' lock is taken around it, so the child gets the queue in one piece. The child
// has no writer thread: it starts its own, with a lock and signals of its own, at its next write
// or flush; a write the parent's thread had under way is not the child's and counts as failed there.
void beforeFork() NO_THREAD_SAFETY_ANALYSIS { hub().sync->mutex.lock(); }
void afterForkParent() NO_THREAD_SAFETY_ANALYSIS { hub().sync->mutex.unlock(); }
// The child's one thread, before it makes others.
void afterForkChild() NO_THREAD_SAFETY_ANALYSIS {
  Hub& h = hub();
  h.sync = new Sync();
  h.started = false;
  h.startAsked = Clock::time_point::max();  // the parent's main loop holds the task asked for
  h.hurried = 0;
  if (h.current) {
    h.current->writing = false;
    h.current->written = h.current->scheduled;
    h.current->lastOk = false;
    h.current.reset();
  }
}

Hub& hub() {
  static Hub* h = [] {
    auto* created = new Hub();  // lives for the process: writes are flushed at exit
    ::pthread_atfork(beforeFork, afterForkParent, afterForkChild);
    std::atexit([] { FileWriter::flushAll(false); });
    return created;
  }();
  return *h;
}

// A queued write of `s` is due now and the thread is woken for it.
void dueNowLocked(Hub& h, FileWriter::State& s) REQUIRES(h.sync->mutex) {
  if (!s.queued) return;
  s.due = Clock::now();
  h.startLocked();
  h.sync->wake.notify_one();
}

}  // namespace

FileWriter::FileWriter(std::filesystem::path file, double commitInterval, bool durable)
    : state_(std::make_shared<State>()) {
  state_->file = std::move(file);
  state_->durable = durable;
  state_->interval = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(std::max(0.0, commitInterval)));
  hub();
}

FileWriter::~FileWriter() {
  flush();
  Hub& h = hub();
  MutexLock lock(h.sync->mutex);
  std::erase(h.queued, state_);
  // A retry still waiting goes with the writer; its serializer is let go on the writer's thread.
  if (state_->pending) {
    h.replaced.push_back(std::move(state_->pending));
    h.startLocked();
    h.sync->wake.notify_one();
  }
  state_->queued = false;
}

const std::filesystem::path& FileWriter::file() const { return state_->file; }

void FileWriter::schedule(Serializer serialize, bool keptAtExit) {
  Hub& h = hub();
  MutexLock lock(h.sync->mutex);
  State& s = *state_;
  if (s.pending) h.replaced.push_back(std::move(s.pending));
  s.pending = std::move(serialize);
  s.pendingKept = s.pendingKept || keptAtExit;
  ++s.scheduled;
  if (!s.queued) {
    s.queued = true;
    s.due = Clock::now() + s.interval;
    h.queued.push_back(state_);
  } else {
    s.due = std::min(s.due, Clock::now() + s.interval);  // a retry waiting: the change goes sooner
  }
  std::function<void()> start = h.startByLocked(s.due);
  h.sync->wake.notify_one();
  if (!start) return;
  const Later later = h.later;
  const double wait = std::chrono::duration<double>(s.due - Clock::now()).count();
  lock.unlock();
  later(std::max(0.0, wait), std::move(start));
}

bool FileWriter::flush() {
  Hub& h = hub();
  MutexLock lock(h.sync->mutex);
  State& s = *state_;
  const std::uint64_t target = s.scheduled;
  dueNowLocked(h, s);
  Sync& sync = *h.sync;
  while (s.written < target) h.sync->mutex.wait(sync.done);
  return s.lastOk;
}

bool FileWriter::hasPendingWrite() const {
  Hub& h = hub();
  MutexLock lock(h.sync->mutex);
  return state_->queued || state_->writing;
}

void FileWriter::flushAll(bool caches) {
  Hub& h = hub();
  std::vector<Serializer> dropped;  // let go on this thread, outside the lock
  MutexLock lock(h.sync->mutex);
  if (!caches) {
    std::erase_if(h.queued, [&](const std::shared_ptr<State>& s) {
      if (s->durable && s->pendingKept) return false;
      dropped.push_back(std::move(s->pending));
      s->pending = nullptr;
      s->pendingKept = false;
      s->queued = false;
      s->written = s->scheduled;  // nobody waits for it any more
      return true;
    });
    h.sync->done.notify_all();
  }
  if (h.queued.empty() && !h.current) return;
  ++h.hurried;
  h.startLocked();
  Sync& sync = *h.sync;
  sync.wake.notify_one();
  while (!h.queued.empty() || h.current) h.sync->mutex.wait(sync.done);
  --h.hurried;
}

void FileWriter::startThreadLater(Later later) {
  Hub& h = hub();
  MutexLock lock(h.sync->mutex);
  h.later = std::move(later);
  h.startAsked = Clock::time_point::max();
}

void FileWriter::startThreadIfAsked() {
  Hub& h = hub();
  MutexLock lock(h.sync->mutex);
  if (h.started || h.startAsked == Clock::time_point::max()) return;
  h.startLocked();
  h.sync->wake.notify_one();
}

std::size_t FileWriter::pendingWrites() {
  Hub& h = hub();
  MutexLock lock(h.sync->mutex);
  return h.queued.size() + (h.current ? 1 : 0);
}

}  // namespace fnd

#pragma once
// The main run loop: a thread-safe task queue and timers on a clock the loop owns. The app
// runs on the real clock; tests switch to a virtual clock and move it with advance().
// While it has nothing to run, the loop's thread blocks on an eventfd that posts and new timers
// signal, and on the descriptors of its wait sources.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <tuple>
#include <vector>

#include "foundation/thread_annotations.h"
#include "foundation/thread_check.h"

struct pollfd;

namespace fnd {

class Timer;

class RunLoop {
 public:
  using Task = std::function<void()>;

  static RunLoop& main();
  RunLoop();
  ~RunLoop();
  RunLoop(const RunLoop&) = delete;
  RunLoop& operator=(const RunLoop&) = delete;

  // Queues a task to run on the loop's thread; callable from any thread.
  void post(Task task);

  // Seconds on the loop's clock (monotonic, counting the time the machine sleeps; the origin is
  // arbitrary). The wait for the next timer counts awake time only, as the system's waits do: a
  // timer that fell due during a sleep fires when the wait under way at the sleep ends, which is
  // soon for the one-second ticks of countdowns.
  double now() const;
  // Seconds since 1970 as the loop's clock sees them (virtual clock: a settable start plus the
  // virtual time elapsed).
  double wallNow() const;

  // Tests: stop real time; `wallStart` is the wall time the virtual clock starts at.
  void useVirtualClock(double wallStart = 1765000000.0);
  void useRealClock();
  bool isVirtual() const;
  // Virtual clock: moves time forward by `seconds`, running every task and timer due within the
  // span in time order, including those that the fired work schedules inside the span.
  void advance(double seconds);
  // Virtual clock: moves time forward by `seconds` running nothing, as when the loop's thread is
  // held (a long task, the process stopped). What fell due runs at the next advance(), each
  // repeating timer once.
  void hold(double seconds);

  // Runs the tasks queued so far, and on the real clock the timers already due, then the work
  // they left for the end of the batch (atBatchEnd). Returns how many tasks and timers ran.
  std::size_t runPending();
  // True on this thread while runPending() of this loop runs its tasks and timers.
  bool inBatch() const;
  // Runs `task` once the tasks and timers of the current batch have run, before runPending()
  // returns: work that several tasks start (requests, say) is then done at once. Only inside a
  // batch (inBatch()).
  void atBatchEnd(Task task);
  // Runs queued work as it arrives until pred() holds or `realSeconds` of real time pass.
  // On the virtual clock no timer fires while waiting. Returns pred()'s last value.
  bool waitUntil(const std::function<bool()>& pred, double realSeconds);

  // Real clock: runs until stop() (called from a task, a timer or another thread).
  void run();
  void stop();

  // Drops every queued task and scheduled timer (test tidy-up).
  void reset();

  // Schedules `task` once at loop time `when`; returns an id for cancel().
  std::uint64_t scheduleAt(double when, Task task);
  void cancel(std::uint64_t id);

  std::size_t pendingTaskCount() const;
  // How many pieces of work have run that are no repeating timer's tick: posted tasks (replies,
  // results handed back), delayed tasks and one-shot timers. Whoever watches the loop tells what
  // happened from the periodic ticks of countdowns and carousels by it.
  std::uint64_t eventWorkRun() const { return eventWork_.load(std::memory_order_relaxed); }
  std::size_t scheduledCount() const;

  // A descriptor the loop's thread also waits on while it blocks, so that I/O another thread
  // would otherwise serve and post back can be served here directly (one wake-up, not two).
  struct WaitSource {
    int fd = -1;
    // Runs on the loop's thread, without the loop's lock: true when a wait (waitUntil, run)
    // begins, or first blocks after the source was added, false when that wait returns. In
    // between, the thread runs tasks and blocks with `fd` in its wait set whenever it has
    // nothing to run.
    std::function<void(bool waiting)> watching;
    // `fd` is readable (or failed); runs on the loop's thread.
    std::function<void()> readable;
  };
  // Callable from any thread; a source may be called once more after its removal.
  std::uint64_t addWaitSource(WaitSource source);
  void removeWaitSource(std::uint64_t id);

 private:
  friend class Timer;
  struct Entry {
    double when;
    Task task;
    std::weak_ptr<Timer> timer;  // set for timers, which are rescheduled through reschedule()
  };

  std::uint64_t insertLocked(double when, Entry entry) REQUIRES(mu_);
  void reschedule(Timer& timer, double when);
  // Takes the earliest entry due at or before `limit`, if any.
  bool takeDue(double limit, Entry& out, double& when);
  double nowLocked() const REQUIRES(mu_);
  void fire(Entry& entry, double when);
  // Wakes the thread blocked in block(), if any.
  void wakeLocked() REQUIRES(mu_);
  // Blocks until a task is posted, a timer is scheduled, `until` passes or a wait source is
  // readable (its handler runs here). Returns at once when tasks are queued, or when stopped
  // and `forRun`.
  void block(std::chrono::steady_clock::time_point until, bool forRun);

  mutable Mutex mu_;
  int wakeFd_ = -1;                        // eventfd
  bool blocked_ GUARDED_BY(mu_) = false;  // a thread waits in block() for wakeFd_
  std::map<std::uint64_t, std::shared_ptr<const WaitSource>> sources_ GUARDED_BY(mu_);
  // The batch state, the loop's thread's only (checked there): the sources told watching(true)
  // in the current wait, and the work left for the end of the batch.
  SequenceCheck batchCheck_{"the run loop's batch state"};
  std::vector<std::shared_ptr<const WaitSource>> watchers_;
  // Tells the sources not yet watched in the current wait that it watches them.
  void watch(const std::vector<std::shared_ptr<const WaitSource>>& sources);
  void watchAll();
  void endWatching();
  std::vector<Task> batchEnd_;
  std::vector<Task> tasks_ GUARDED_BY(mu_);
  // Emptied storage kept for the next batch of tasks and the next wait's lists.
  std::vector<Task> spareTasks_ GUARDED_BY(mu_);
  std::vector<std::shared_ptr<const WaitSource>> spareSources_ GUARDED_BY(mu_);
  std::vector<pollfd> spareFds_ GUARDED_BY(mu_);
  std::set<std::tuple<double, std::uint64_t>> order_ GUARDED_BY(mu_);
  std::map<std::uint64_t, Entry> entries_ GUARDED_BY(mu_);
  std::uint64_t nextId_ GUARDED_BY(mu_) = 1;
  bool virtual_ GUARDED_BY(mu_) = false;
  double virtualNow_ GUARDED_BY(mu_) = 0;
  double virtualWallStart_ GUARDED_BY(mu_) = 0;
  double realOrigin_ GUARDED_BY(mu_) = 0;
  bool stopped_ GUARDED_BY(mu_) = false;
  std::atomic<std::uint64_t> eventWork_{0};
};

// A timer on a run loop. The loop keeps a scheduled timer alive until it is invalidated or, for a
// one-shot timer, until it has fired.
class Timer : public std::enable_shared_from_this<Timer> {
 public:
  using Block = std::function<void(Timer&)>;
  static constexpr double distantFuture = 1e15;

  static std::shared_ptr<Timer> scheduled(double interval, bool repeats, Block block, RunLoop& loop = RunLoop::main());
  ~Timer();

  void invalidate();
  bool isValid() const { return valid_; }
  double timeInterval() const { return interval_; }
  // Loop time of the next firing. A time in the past fires at the next pass; distantFuture pauses.
  double fireDate() const { return fireDate_; }
  void setFireDate(double when);
  // Fires now, outside the schedule (a one-shot timer is invalidated by it).
  void fire();

  Timer(RunLoop& loop, double interval, bool repeats, Block block);

 private:
  friend class RunLoop;
  void fired();

  RunLoop& loop_;
  double interval_;
  bool repeats_;
  Block block_;
  bool valid_ = true;
  double fireDate_ = 0;
  std::uint64_t entryId_ = 0;
};

namespace dispatch {
// Runs `task` on the main loop, after the current work.
void main(RunLoop::Task task);
// Runs `task` on the main loop once `seconds` have passed on its clock.
void after(double seconds, RunLoop::Task task);
// Runs `task` on a background thread. The background queue is for CPU work (decoding, parsing,
// hashing): a task there never waits on the network or a disk.
void global(RunLoop::Task task);
// Runs `work` on a background thread and hands its result to `done` on the main loop.
template <class R>
void background(std::function<R()> work, std::function<void(R)> done) {
  global([work = std::move(work), done = std::move(done)]() mutable {
    auto shared = std::make_shared<R>(work());
    main([done = std::move(done), shared]() { done(std::move(*shared)); });
  });
}
// Background tasks queued or running.
std::size_t pendingBackground();
// The threads of the background queue.
std::size_t backgroundThreadCount();
// True on a thread of the background queue (work there hands what screens observe to main()).
bool isBackgroundThread();
}  // namespace dispatch

}  // namespace fnd

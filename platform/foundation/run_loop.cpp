/*
 * Runs posted tasks and timed entries on one thread, beside a small background pool that posts to
 * the main loop after each of its tasks. run() and waitUntil() alternate between runPending(),
 * which runs what is queued or due, and block(), which sleeps in ppoll on an eventfd and the wait
 * sources' descriptors. Other threads change the queue and the schedule under mu_ and signal the
 * eventfd if the loop is blocked. Tasks, timer blocks and source handlers are called without that
 * lock, so they may post or schedule. A repeating Timer puts itself back into the schedule at each
 * firing.
 */
#include "foundation/run_loop.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <stdexcept>
#include <thread>

#include <poll.h>
#include <sys/eventfd.h>
#include <time.h>
#include <unistd.h>

#include "foundation/thread_start.h"

namespace fnd {

namespace {
// The real clock of the loop counts the time the machine sleeps (suspended, its lid closed), which
// CLOCK_MONOTONIC leaves out: a countdown to a moment the store keeps shows the time really left
// after a resume, and a repeating timer skips the firings the sleep took.
double bootSeconds() {
  timespec t{};
  clock_gettime(CLOCK_BOOTTIME, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}
// How long the loop's thread keeps looking for work before it sleeps (see block()).
constexpr auto kLookBeforeSleeping = std::chrono::microseconds(50);
double systemSeconds() {
  using namespace std::chrono;
  return duration<double>(system_clock::now().time_since_epoch()).count();
}
}  // namespace

// Never destroyed, so the pool's detached threads can still post to it while the process exits.
RunLoop& RunLoop::main() {
  static RunLoop* loop = new RunLoop();  // lives for the whole process
  return *loop;
}

// The eventfd is non-blocking, so draining it cannot hang, and the origin taken here makes the
// clock start near 0.
RunLoop::RunLoop() : wakeFd_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)), realOrigin_(bootSeconds()) {
  if (wakeFd_ < 0) throw std::runtime_error("run loop: no eventfd");
}

RunLoop::~RunLoop() { close(wakeFd_); }

void RunLoop::wakeLocked() {
  if (!blocked_) return;
  blocked_ = false;  // one signal is enough until the thread blocks again
  std::uint64_t one = 1;
  (void)!write(wakeFd_, &one, sizeof one);
}

void RunLoop::post(Task task) {
  MutexLock lock(mu_);
  tasks_.push_back(std::move(task));
  wakeLocked();
}

std::uint64_t RunLoop::addWaitSource(WaitSource source) {
  MutexLock lock(mu_);
  std::uint64_t id = nextId_++;
  sources_.emplace(id, std::make_shared<const WaitSource>(std::move(source)));
  wakeLocked();  // a blocked thread starts watching it
  return id;
}

void RunLoop::removeWaitSource(std::uint64_t id) {
  MutexLock lock(mu_);
  sources_.erase(id);
}

void RunLoop::block(std::chrono::steady_clock::time_point until, bool forRun) {
  // The lists reuse the storage of the last wait (a nested wait makes its own).
  std::vector<std::shared_ptr<const WaitSource>> sources;
  std::vector<pollfd> fds;
  {
    MutexLock lock(mu_);
    if (!tasks_.empty() || (forRun && stopped_)) return;
    // Set under the same lock as the check of the queue, so a post after that check finds it true
    // and signals. With two separate locks a post could fall between the check and the sleep and
    // go unnoticed.
    blocked_ = true;
    sources.swap(spareSources_);
    fds.swap(spareFds_);
    for (const auto& [id, s] : sources_) sources.push_back(s);
  }
  watch(sources);  // one added meanwhile
  // The eventfd goes first, so the source at index i has its descriptor at fds[i + 1].
  fds.push_back({wakeFd_, POLLIN, 0});
  for (const auto& s : sources) fds.push_back({s->fd, POLLIN, 0});
  // Work handed over by another thread (a reply's completion, say) often follows within moments
  // of the loop running dry: the thread looks again for a little while before it sleeps, which
  // costs less than being woken.
  const auto lookUntil = std::min(until, std::chrono::steady_clock::now() + kLookBeforeSleeping);
  timespec timeout{};
  int ready;
  while ((ready = ppoll(fds.data(), fds.size(), &timeout, nullptr)) == 0 &&
         std::chrono::steady_clock::now() < lookUntil) {
  }
  // Skipped when the deadline came within the look, as the wait is over then. A null limit waits
  // without end; otherwise the remaining time is split, so 1.25 s becomes 1 s and 250000000 ns.
  if (ready == 0 && lookUntil != until) {
    timespec* limit = nullptr;
    if (until != std::chrono::steady_clock::time_point::max()) {
      auto left = std::max(until - std::chrono::steady_clock::now(), std::chrono::steady_clock::duration::zero());
      auto secs = std::chrono::duration_cast<std::chrono::seconds>(left);
      timeout.tv_sec = secs.count();
      timeout.tv_nsec = std::chrono::duration_cast<std::chrono::nanoseconds>(left - secs).count();
      limit = &timeout;
    }
    ready = ppoll(fds.data(), fds.size(), limit, nullptr);
  }
  {
    MutexLock lock(mu_);
    blocked_ = false;
  }
  if (ready > 0) {
    // Reading sets the counter back to zero; left standing, it would make every later ppoll return
    // at once.
    if (fds[0].revents) {
      std::uint64_t count;
      (void)!read(wakeFd_, &count, sizeof count);
    }
    for (std::size_t i = 1; i < fds.size(); ++i)
      if ((fds[i].revents & (POLLIN | POLLERR | POLLHUP)) && sources[i - 1]->readable) sources[i - 1]->readable();
  }
  // Cleared before the lock is taken, since dropping the last reference to a removed source
  // destroys its functions. clear() keeps the capacity, which the swaps below hand back for the
  // next wait.
  sources.clear();
  fds.clear();
  MutexLock lock(mu_);
  if (spareSources_.capacity() < sources.capacity()) spareSources_.swap(sources);
  if (spareFds_.capacity() < fds.capacity()) spareFds_.swap(fds);
}

// A source is told once per wait, recognised by its shared pointer. A nested wait empties the list
// when it ends, and the outer wait's next block() then tells the sources again.
void RunLoop::watch(const std::vector<std::shared_ptr<const WaitSource>>& sources) {
  batchCheck_.check();
  for (const auto& s : sources) {
    if (std::find(watchers_.begin(), watchers_.end(), s) != watchers_.end()) continue;
    watchers_.push_back(s);
    if (s->watching) s->watching(true);
  }
}

void RunLoop::watchAll() {
  std::vector<std::shared_ptr<const WaitSource>> sources;
  {
    MutexLock lock(mu_);
    for (const auto& [id, s] : sources_) sources.push_back(s);
  }
  watch(sources);
}

void RunLoop::endWatching() {
  batchCheck_.check();
  auto watchers = std::move(watchers_);
  watchers_.clear();
  for (const auto& s : watchers)
    if (s->watching) s->watching(false);
}

double RunLoop::nowLocked() const { return virtual_ ? virtualNow_ : bootSeconds() - realOrigin_; }

double RunLoop::now() const {
  MutexLock lock(mu_);
  return nowLocked();
}

double RunLoop::wallNow() const {
  MutexLock lock(mu_);
  return virtual_ ? virtualWallStart_ + virtualNow_ : systemSeconds();
}

// The virtual clock goes on from the real clock's reading, so timers already scheduled keep their
// distance. With the loop at 40 and wallStart 1000 the stored start is 960, and wallNow() gives
// 960 + 40 = 1000.
void RunLoop::useVirtualClock(double wallStart) {
  MutexLock lock(mu_);
  if (!virtual_) virtualNow_ = bootSeconds() - realOrigin_;
  virtual_ = true;
  virtualWallStart_ = wallStart - virtualNow_;
}

void RunLoop::useRealClock() {
  MutexLock lock(mu_);
  // Moves the origin so that now() continues from the virtual time: at virtual time 100 and boot
  // time 500 it becomes 400.
  if (virtual_) realOrigin_ = bootSeconds() - virtualNow_;
  virtual_ = false;
}

bool RunLoop::isVirtual() const {
  MutexLock lock(mu_);
  return virtual_;
}

// order_ sorts by time and then by id, so entries due at the same time run in the order they were
// scheduled. order_ and entries_ must change together, as takeDue() looks up an id from one in the
// other without checking that it is there.
std::uint64_t RunLoop::insertLocked(double when, Entry entry) {
  std::uint64_t id = nextId_++;
  entry.when = when;
  order_.emplace(when, id);
  entries_.emplace(id, std::move(entry));
  return id;
}

std::uint64_t RunLoop::scheduleAt(double when, Task task) {
  MutexLock lock(mu_);
  std::uint64_t id = insertLocked(when, Entry{when, std::move(task), {}});
  wakeLocked();
  return id;
}

void RunLoop::cancel(std::uint64_t id) {
  MutexLock lock(mu_);
  auto it = entries_.find(id);
  if (it == entries_.end()) return;
  order_.erase({it->second.when, id});
  entries_.erase(it);
}

// Replaces the timer's entry, or only removes it when the timer is no longer valid. Ids start at
// 1, so an entryId_ of 0 means not scheduled and finds nothing.
void RunLoop::reschedule(Timer& timer, double when) {
  MutexLock lock(mu_);
  auto it = entries_.find(timer.entryId_);
  if (it != entries_.end()) {
    order_.erase({it->second.when, timer.entryId_});
    entries_.erase(it);
  }
  timer.entryId_ = 0;
  if (timer.valid_) {
    Entry e{when, nullptr, timer.weak_from_this()};
    // The loop keeps the timer alive while it is scheduled.
    e.task = [keep = timer.shared_from_this()]() { keep->fired(); };
    timer.entryId_ = insertLocked(when, std::move(e));
  }
  wakeLocked();
}

// Moves the entry out of both containers so that the caller can run it without the lock. Clearing
// entryId_ marks the timer as not scheduled while it fires.
bool RunLoop::takeDue(double limit, Entry& out, double& when) {
  MutexLock lock(mu_);
  if (order_.empty()) return false;
  auto first = order_.begin();
  if (std::get<0>(*first) > limit) return false;
  auto id = std::get<1>(*first);
  when = std::get<0>(*first);
  order_.erase(first);
  auto it = entries_.find(id);
  out = std::move(it->second);
  entries_.erase(it);
  if (auto t = out.timer.lock()) t->entryId_ = 0;
  return true;
}

void RunLoop::fire(Entry& entry, double when) {
  (void)when;
  const auto timer = entry.timer.lock();
  // A plain delayed task has no timer, so it counts as event work just as a one-shot timer does.
  if (!timer || !timer->repeats_) eventWork_.fetch_add(1, std::memory_order_relaxed);
  if (entry.task) entry.task();
}

namespace {
// The loop whose runPending() runs on this thread, if any.
thread_local const RunLoop* batchLoop = nullptr;
}  // namespace

bool RunLoop::inBatch() const { return batchLoop == this; }

void RunLoop::atBatchEnd(Task task) {
  batchCheck_.check();
  batchEnd_.push_back(std::move(task));
}

// The queue is swapped out as one batch, so tasks posted by these tasks wait for the next pass and
// cannot keep this one going for ever.
std::size_t RunLoop::runPending() {
  struct Batch {
    // Put back at the end, so that a nested runPending() leaves the outer batch marked as running.
    const RunLoop* outer = batchLoop;
    explicit Batch(const RunLoop* loop) { batchLoop = loop; }
    ~Batch() { batchLoop = outer; }
  };
  batchCheck_.check();
  std::size_t ran = 0;
  {
    Batch scope(this);
    std::vector<Task> batch;
    {
      MutexLock lock(mu_);
      batch.swap(spareTasks_);  // the queue takes the spare's storage
      batch.swap(tasks_);
    }
    for (auto& t : batch) {
      t();
      ++ran;
      eventWork_.fetch_add(1, std::memory_order_relaxed);
    }
    batch.clear();  // the tasks end outside the lock
    {
      MutexLock lock(mu_);
      if (spareTasks_.capacity() < batch.capacity()) spareTasks_.swap(batch);
    }
    if (!isVirtual()) {
      Entry e;
      double when;
      // Read once, so a timer that falls due while others fire waits for the next pass.
      double limit = now();
      while (takeDue(limit, e, when)) {
        fire(e, when);
        ++ran;
      }
    }
  }
  // The work left for the end of the batch, which may leave more (the list keeps its storage).
  for (std::size_t i = 0; i < batchEnd_.size(); ++i) {
    // Moved out first and reached by index, since the work may append to the list and so relocate
    // its elements.
    Task work = std::move(batchEnd_[i]);
    if (work) work();  // a nested runPending may have run it already
  }
  batchEnd_.clear();
  return ran;
}

// The clock is set to an entry's due time before it fires: from 10, advance(3) with a one-second
// repeating timer due at 11 fires it at 11, 12 and 13. An entry already overdue after hold()
// leaves the clock where it is, so time does not go back.
void RunLoop::advance(double seconds) {
  double target;
  {
    MutexLock lock(mu_);
    target = virtualNow_ + (seconds > 0 ? seconds : 0);
  }
  for (;;) {
    runPending();
    Entry e;
    double when;
    if (!takeDue(target, e, when)) break;
    {
      MutexLock lock(mu_);
      if (when > virtualNow_) virtualNow_ = when;
    }
    fire(e, when);
  }
  {
    MutexLock lock(mu_);
    if (target > virtualNow_) virtualNow_ = target;
  }
  runPending();
}

void RunLoop::hold(double seconds) {
  MutexLock lock(mu_);
  if (virtual_ && seconds > 0) virtualNow_ += seconds;
}

// A pass and a test of pred() come before the deadline is checked, so even a wait of zero seconds
// runs what is queued.
bool RunLoop::waitUntil(const std::function<bool()>& pred, double realSeconds) {
  using Clock = std::chrono::steady_clock;
  auto deadline =
      Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(realSeconds));
  watchAll();
  for (;;) {
    runPending();
    if (pred()) {
      endWatching();
      return true;
    }
    if (Clock::now() >= deadline) {
      endWatching();
      runPending();
      return pred();
    }
    auto wake = deadline;
    {
      MutexLock lock(mu_);
      // Virtual time does not move during the wait by itself, so the next timer shortens the sleep
      // on the real clock only.
      if (!virtual_ && !order_.empty()) {
        double dt = std::get<0>(*order_.begin()) - nowLocked();
        auto t =
            Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(dt > 0 ? dt : 0));
        if (t < wake) wake = t;
      }
    }
    block(wake, false);
  }
}

void RunLoop::run() {
  using Clock = std::chrono::steady_clock;
  {
    MutexLock lock(mu_);
    // Clears an earlier stop(), so only a stop() made from here on ends this run.
    stopped_ = false;
  }
  watchAll();
  for (;;) {
    runPending();
    auto wake = Clock::time_point::max();
    {
      MutexLock lock(mu_);
      if (stopped_) {
        lock.unlock();
        endWatching();
        return;
      }
      if (!tasks_.empty()) continue;
      if (!virtual_ && !order_.empty()) {
        double dt = std::get<0>(*order_.begin()) - nowLocked();
        if (dt <= 0) continue;
        wake = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(dt));
      }
    }
    block(wake, true);
  }
}

void RunLoop::stop() {
  MutexLock lock(mu_);
  stopped_ = true;
  wakeLocked();
}

// Timers lose their entries but stay valid, so a holder can schedule one again with setFireDate().
// Wait sources stay registered.
void RunLoop::reset() {
  std::vector<Task> tasks;
  std::map<std::uint64_t, Entry> entries;
  {
    MutexLock lock(mu_);
    tasks.swap(tasks_);
    entries.swap(entries_);
    order_.clear();
    for (auto& [id, e] : entries)
      if (auto t = e.timer.lock()) t->entryId_ = 0;
  }
  // Destroyed outside the lock: a task's captures may post or schedule while they go.
}

std::size_t RunLoop::pendingTaskCount() const {
  MutexLock lock(mu_);
  return tasks_.size();
}

std::size_t RunLoop::scheduledCount() const {
  MutexLock lock(mu_);
  return entries_.size();
}

// ---- Timer ----

Timer::Timer(RunLoop& loop, double interval, bool repeats, Block block)
    : loop_(loop), interval_(interval > 0.0001 ? interval : 0.0001), repeats_(repeats), block_(std::move(block)) {}

Timer::~Timer() = default;

// The shared_ptr has to exist before reschedule(), which calls shared_from_this(). The constructor
// raises an interval below 0.0001 to that value.
std::shared_ptr<Timer> Timer::scheduled(double interval, bool repeats, Block block, RunLoop& loop) {
  auto t = std::make_shared<Timer>(loop, interval, repeats, std::move(block));
  t->fireDate_ = loop.now() + t->interval_;
  loop.reschedule(*t, t->fireDate_);
  return t;
}

void Timer::invalidate() {
  if (!valid_) return;
  valid_ = false;
  auto keep = shared_from_this();  // the loop's entry may hold the last reference
  loop_.reschedule(*this, 0);
  block_ = nullptr;
}

void Timer::setFireDate(double when) {
  if (!valid_) return;
  fireDate_ = when;
  loop_.reschedule(*this, when);
}

void Timer::fire() {
  if (!valid_) return;
  auto keep = shared_from_this();
  if (block_) {
    // A copy runs because the block may invalidate the timer, which clears block_ and would
    // destroy the function while it executes.
    auto block = block_;
    block(*this);
  }
  if (!repeats_) invalidate();
}

void Timer::fired() {
  if (!valid_) return;
  auto keep = shared_from_this();
  // The next firing is set before the block runs, so the block can still move it or invalidate the
  // timer. With a fire date of 10, an interval of 1 and the clock at 13.5, next steps through 11,
  // 12 and 13 and stays at 14.
  if (repeats_) {
    double next = fireDate_ + interval_;
    double now = loop_.now();
    while (next <= now) next += interval_;  // firings already missed are skipped, not replayed
    fireDate_ = next;
    loop_.reschedule(*this, next);
  }
  if (block_) {
    auto block = block_;
    block(*this);
  }
  if (!repeats_) invalidate();
}

// ---- dispatch ----

namespace {
thread_local bool onBackgroundThread = false;

class Pool {
 public:
  explicit Pool(unsigned n) {
    for (unsigned i = 0; i < n; ++i) startThread([this] { work(); }).detach();
  }
  void push(RunLoop::Task t) {
    {
      MutexLock lock(mu_);
      queue_.push_back(std::move(t));
      // Counted under the lock, so a worker cannot take the task and count it down before it was
      // counted up.
      ++pending_;
    }
    cv_.notify_one();
  }
  std::size_t pending() const { return pending_.load(); }

 private:
  void work() {
    onBackgroundThread = true;
    for (;;) {
      RunLoop::Task t;
      {
        MutexLock lock(mu_);
        while (queue_.empty()) mu_.wait(cv_);
        t = std::move(queue_.front());
        queue_.pop_front();
      }
      t();
      // The task and its captures are destroyed before the count drops, so whoever sees no pending
      // work knows that they are gone too.
      t = nullptr;
      --pending_;
      RunLoop::main().post([] {});  // wakes a waiter that watches pendingBackground()
    }
  }
  Mutex mu_;
  std::condition_variable cv_;
  std::deque<RunLoop::Task> queue_ GUARDED_BY(mu_);
  std::atomic<std::size_t> pending_{0};
};

constexpr std::size_t kPoolThreads = 4;

Pool& pool() {
  static Pool* p = new Pool(kPoolThreads);  // threads live for the whole process
  return *p;
}
}  // namespace

namespace dispatch {
void main(RunLoop::Task task) { RunLoop::main().post(std::move(task)); }
// A negative delay counts as zero; even then the task runs from the loop and not inside this call.
void after(double seconds, RunLoop::Task task) {
  auto& loop = RunLoop::main();
  loop.scheduleAt(loop.now() + (seconds > 0 ? seconds : 0), std::move(task));
}
void global(RunLoop::Task task) { pool().push(std::move(task)); }
std::size_t pendingBackground() { return pool().pending(); }
std::size_t backgroundThreadCount() { return kPoolThreads; }
bool isBackgroundThread() { return onBackgroundThread; }
}  // namespace dispatch

}  // namespace fnd

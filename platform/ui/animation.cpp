/*
 * Runs animations as bookkeeping on the main run loop's clock, without producing any in-between
 * values. The animate, spring, transition, block and layer entry points end in start(), which
 * applies the changes, appends a record to one process-wide log and schedules a callback for the
 * end time. That callback marks the record completed and then runs the caller's completion.
 * Begin/commit blocks wait on a stack until commit hands them to start().
 */
#include "ui/animation.h"

#include <algorithm>
#include <cstdint>
#include <mutex>

#include "foundation/run_loop.h"

namespace ui {

namespace {
// The log keeps the latest animations: past kTrimAt records, the completed ones among the oldest go
// (a client left running animates its banners every few seconds, for days); one still running
// stays. Each record has its number from the last clear, kept in `numbers` beside it.
constexpr std::size_t kKeep = 2048;
constexpr std::size_t kTrimAt = 2 * kKeep;
struct Log {
  std::vector<AnimationRecord> records;
  std::vector<std::uint64_t> numbers;  // ascending
  std::uint64_t started = 0;
  std::size_t running = 0;
  std::uint64_t generation = 0;  // clearLog() starts a new one
  // Binary search, because trimming leaves gaps and a number stops matching its index. Null means
  // the record was trimmed or never logged; a found pointer holds only until the log next grows or
  // is trimmed.
  AnimationRecord* at(std::uint64_t number) {
    auto it = std::lower_bound(numbers.begin(), numbers.end(), number);
    return it != numbers.end() && *it == number ? &records[static_cast<std::size_t>(it - numbers.begin())] : nullptr;
  }
  void trim() {
    std::size_t kept = 0;
    for (std::size_t i = 0; i < records.size(); ++i) {
      // With 4096 records, indexes 0 to 2047 may go and the newest 2048 stay whatever their state.
      // If none of the older ones has completed, nothing is removed and the log grows past
      // kTrimAt.
      if (i + kKeep < records.size() && records[i].completed) continue;
      if (kept != i) {
        records[kept] = std::move(records[i]);
        numbers[kept] = numbers[i];
      }
      ++kept;
    }
    records.resize(kept);
    numbers.resize(kept);
  }
};
Log& theLog() {
  static Log l;
  return l;
}

void start(AnimationRecord rec, const Animation::Changes& changes, Animation::Completion completion) {
  auto& loop = fnd::RunLoop::main();
  auto& log = theLog();
  rec.startTime = loop.now();
  // Runs before this record is logged, so an animation started inside the changes gets the lower
  // number.
  if (changes) changes();
  if (log.records.size() >= kTrimAt) log.trim();
  log.records.push_back(rec);
  const std::uint64_t number = log.started++;
  log.numbers.push_back(number);
  std::uint64_t gen = log.generation;
  ++log.running;
  // A negative duration counts as zero. Start 10, delay 0.5 and duration 0.2 end at 10.7; the
  // options do not alter this.
  double end = rec.startTime + rec.delay + (rec.duration > 0 ? rec.duration : 0);
  // Captures the number, not a pointer, since later starts can move the records. After clearLog()
  // the generation differs, so an old callback leaves the new log and running count alone, yet its
  // completion still runs. The completion comes last and so sees its own record already completed.
  loop.scheduleAt(end, [number, gen, completion = std::move(completion)]() {
    auto& l = theLog();
    if (l.generation == gen)
      if (AnimationRecord* r = l.at(number)) r->completed = true;
    if (l.generation == gen && l.running > 0) --l.running;
    if (completion) completion(true);
  });
}
}  // namespace

void Animation::animate(double duration, Changes changes, Completion completion) {
  animate(duration, 0, 0, std::move(changes), std::move(completion));
}

void Animation::animate(double duration, double delay, unsigned options, Changes changes, Completion completion) {
  start({"animate", {}, 0, duration, delay, options, nullptr, false}, changes, std::move(completion));
}

// The two unnamed arguments, damping and velocity, have no effect: a spring ends at the same time
// as a plain animation.
void Animation::animateWithSpring(double duration, double delay, double, double, unsigned options, Changes changes,
                                  Completion completion) {
  start({"spring", {}, 0, duration, delay, options, nullptr, false}, changes, std::move(completion));
}

void Animation::transition(View& view, double duration, unsigned options, Changes changes, Completion completion) {
  start({"transition", {}, 0, duration, 0, options, &view, false}, changes, std::move(completion));
}

namespace {
struct Pending {
  AnimationRecord record;
  std::function<void()> didStop;
};
// A stack, so blocks can nest: the setters and commit act on the innermost open block, and do
// nothing when none is open.
std::vector<Pending>& pendingBlocks() {
  static std::vector<Pending> p;
  return p;
}
}  // namespace

void Animation::beginAnimations(const std::string& name) {
  pendingBlocks().push_back({{"block", name, 0, defaultDuration, 0, 0, nullptr, false}, {}});
}
void Animation::setAnimationDuration(double s) {
  if (!pendingBlocks().empty()) pendingBlocks().back().record.duration = s;
}
void Animation::setAnimationDelay(double s) {
  if (!pendingBlocks().empty()) pendingBlocks().back().record.delay = s;
}
void Animation::setAnimationCurve(unsigned curve) {
  if (!pendingBlocks().empty()) pendingBlocks().back().record.options = curve;
}
void Animation::setAnimationDidStop(std::function<void()> callback) {
  if (!pendingBlocks().empty()) pendingBlocks().back().didStop = std::move(callback);
}
void Animation::commitAnimations() {
  if (pendingBlocks().empty()) return;
  Pending p = std::move(pendingBlocks().back());
  pendingBlocks().pop_back();
  // The block's start time is taken here, at commit, not at begin. Its changes have already run in
  // the caller's code, so start() gets none.
  start(p.record, {}, [stop = std::move(p.didStop)](bool) {
    if (stop) stop();
  });
}

const std::vector<AnimationRecord>& Animation::log() { return theLog().records; }

// Also drops blocks begun but not committed. The generation is the one counter that moves on
// instead of returning to zero, which is how callbacks still scheduled are told apart.
void Animation::clearLog() {
  pendingBlocks().clear();
  auto& l = theLog();
  l.records.clear();
  l.numbers.clear();
  l.started = 0;
  l.running = 0;
  ++l.generation;
}

std::size_t Animation::runningCount() { return theLog().running; }

std::uint64_t Animation::startedCount() { return theLog().started; }

// Numbers no longer in the log count as completed, because trimming removes only completed
// records. With 5, 9 and 10 left, asking for 6 up to 10 checks just 9. An empty range gives true.
bool Animation::completedBetween(std::uint64_t first, std::uint64_t end) {
  auto& l = theLog();
  auto it = std::lower_bound(l.numbers.begin(), l.numbers.end(), first);
  for (; it != l.numbers.end() && *it < end; ++it)
    if (!l.records[static_cast<std::size_t>(it - l.numbers.begin())].completed) return false;
  return true;
}

void addTransition(View& view, Transition t, const std::string& key) {
  auto& loop = fnd::RunLoop::main();
  std::string k = key.empty() ? t.type : key;
  t.startTime = loop.now();
  view.layer().animations[k] = t;
  start({"layer:" + t.type, k, 0, t.duration, 0, 0, &view, false}, {}, {});
  std::weak_ptr<View> weak = view.shared();
  double started = t.startTime;
  loop.scheduleAt(started + t.duration, [weak, k, started]() {
    auto v = weak.lock();
    if (!v) return;
    auto it = v->layer().animations.find(k);
    // The key may have been reused meanwhile, so the start stamp must match too. A fade added at
    // 1.0 for 0.5 s and replaced at 1.2 is left alone at 1.5; the replacement's own callback
    // erases it at 1.7.
    if (it != v->layer().animations.end() && it->second.startTime == started) v->layer().animations.erase(it);
  });
}

}  // namespace ui

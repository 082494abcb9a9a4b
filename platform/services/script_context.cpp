#include "services/script_context.h"

// The fibers below switch by jumps between stacks, which the fortified longjmp would refuse.
#undef _FORTIFY_SOURCE
#include <duktape.h>
#include <link.h>
#include <setjmp.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <time.h>
#include <ucontext.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <utility>

#include "foundation/log.h"
#include "services/block_arena.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MALL_ASAN 1
#endif
#if __has_feature(thread_sanitizer)
#define MALL_TSAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) && !defined(MALL_ASAN)
#define MALL_ASAN 1
#endif
#if defined(__SANITIZE_THREAD__) && !defined(MALL_TSAN)
#define MALL_TSAN 1
#endif
#ifndef MALL_ASAN
#define MALL_ASAN 0
#endif
#ifndef MALL_TSAN
#define MALL_TSAN 0
#endif
#if MALL_ASAN
#include <sanitizer/asan_interface.h>
#include <sanitizer/common_interface_defs.h>
#endif
#if MALL_TSAN
#include <sanitizer/tsan_interface.h>
#endif

#ifndef sigev_notify_thread_id
#define sigev_notify_thread_id _sigev_un._tid
#endif

namespace sdk {

namespace {

// The heap lives in an arena of its own, so a dropped heap is freed whole.
void* arenaAlloc(void* udata, duk_size_t size) { return static_cast<BlockArena*>(udata)->allocate(size); }
void* arenaRealloc(void* udata, void* ptr, duk_size_t size) {
  return static_cast<BlockArena*>(udata)->reallocate(ptr, size);
}
void arenaFree(void* udata, void* ptr) { static_cast<BlockArena*>(udata)->release(ptr); }

// --- The time bound: a timer signal, while a script runs, leaves the interpreter once the
// deadline has passed and the interrupted instruction is the interpreter's own code (so no lock
// of the C library and no native frame with destructors is skipped). Time is the thread's own
// processor time: on a busy machine a script waiting for the processor is not one that runs long.
constexpr clockid_t kScriptClock = CLOCK_THREAD_CPUTIME_ID;

struct CodeRange {
  std::uintptr_t begin = 0, end = 0;
};
std::vector<CodeRange> engineCode;  // filled once, before any handler runs

int collectEngineCode(dl_phdr_info* info, std::size_t, void*) {
  if (!info->dlpi_name || !std::strstr(info->dlpi_name, "libduktape")) return 0;
  for (int i = 0; i < info->dlpi_phnum; ++i) {
    const auto& ph = info->dlpi_phdr[i];
    if (ph.p_type == PT_LOAD && (ph.p_flags & PF_X))
      engineCode.push_back({info->dlpi_addr + ph.p_vaddr, info->dlpi_addr + ph.p_vaddr + ph.p_memsz});
  }
  return 1;
}

}  // namespace

// One top-level evaluation. A script that may wait runs on a stack of its own (a fiber on this
// thread), which it leaves while it waits and which the answer enters again.
struct ScriptContext::Run {
  ScriptContext::State* state = nullptr;
  std::weak_ptr<Run> self;
  std::string source;
  bool mayWait = false;
  sigjmp_buf escape;
  volatile sig_atomic_t running = 0;      // the interpreter runs this evaluation now
  volatile sig_atomic_t nativeDepth = 0;  // native frames entered from the script
  volatile sig_atomic_t fired = 0;        // the escape was taken
  timespec deadline{};
  double remaining = 0;  // seconds of processor time left (kept while the script waits)
  // The outcome, kept here rather than on the fiber's stack.
  bool finished = false;
  bool ok = false;
  std::string json, error;
  // Waiting for a native's answer.
  bool waitingNow = false;
  std::uint64_t waitId = 0;
  std::optional<fnd::Value> answer;
  Done done;
  // The fiber.
  void* stack = nullptr;
  ucontext_t fiber{};          // the fiber's first entry
  jmp_buf fiberAt{}, callerAt{};  // where each side left off
  const void* callerBottom = nullptr;
  std::size_t callerSize = 0;
  void* fakeStack = nullptr;   // the fiber's, while it is left
  void* callerFake = nullptr;  // the caller's, while the fiber runs
  bool started = false;
  void* tsanFiber = nullptr;
  void* tsanCaller = nullptr;
};

namespace {

using Run = ScriptContext::Run;
Run* volatile current = nullptr;  // the evaluation the interpreter runs now, if any

bool pastDeadline(const Run& run) {
  timespec now{};
  clock_gettime(kScriptClock, &now);
  return now.tv_sec > run.deadline.tv_sec ||
         (now.tv_sec == run.deadline.tv_sec && now.tv_nsec >= run.deadline.tv_nsec);
}

double secondsLeft(const Run& run) {
  timespec now{};
  clock_gettime(kScriptClock, &now);
  const double left = static_cast<double>(run.deadline.tv_sec - now.tv_sec) +
                      static_cast<double>(run.deadline.tv_nsec - now.tv_nsec) / 1e9;
  return left > 0 ? left : 0;
}

void setDeadline(Run& run) {
  clock_gettime(kScriptClock, &run.deadline);
  const auto whole = static_cast<time_t>(run.remaining);
  run.deadline.tv_sec += whole;
  run.deadline.tv_nsec += static_cast<long>((run.remaining - static_cast<double>(whole)) * 1e9);
  if (run.deadline.tv_nsec >= 1'000'000'000) {
    run.deadline.tv_sec += 1;
    run.deadline.tv_nsec -= 1'000'000'000;
  }
}

std::uintptr_t interruptedAddress(void* context) {
  const auto* uc = static_cast<const ucontext_t*>(context);
#if defined(__x86_64__)
  return static_cast<std::uintptr_t>(uc->uc_mcontext.gregs[REG_RIP]);
#elif defined(__aarch64__)
  return static_cast<std::uintptr_t>(uc->uc_mcontext.pc);
#else
  (void)uc;
  return 0;
#endif
}

void onTick(int, siginfo_t*, void* context) {
  Run* run = current;
  if (!run || !run->running || run->nativeDepth > 0 || !pastDeadline(*run)) return;
  const std::uintptr_t pc = interruptedAddress(context);
  for (const auto& range : engineCode) {
    if (pc >= range.begin && pc < range.end) {
      run->running = 0;
      run->fired = 1;
      siglongjmp(run->escape, 1);
    }
  }
}

int tickSignal() { return SIGRTMIN + 7; }

bool installTicks() {
  static const bool installed = [] {
    dl_iterate_phdr(collectEngineCode, nullptr);
    if (engineCode.empty()) {
      fnd::log("web scripts: the script engine's code was not found; scripts run without a time bound");
      return false;
    }
    struct sigaction action {};
    action.sa_sigaction = onTick;
    action.sa_flags = SA_SIGINFO | SA_RESTART;
    sigemptyset(&action.sa_mask);
    return sigaction(tickSignal(), &action, nullptr) == 0;
  }();
  return installed;
}

// Arms a repeating tick aimed at this thread, every 10 ms of its processor time, for the life of
// the object.
class TickTimer {
 public:
  explicit TickTimer(bool enabled) {
    if (!enabled) return;
    sigevent ev{};
    ev.sigev_notify = SIGEV_THREAD_ID;
    ev.sigev_signo = tickSignal();
    ev.sigev_notify_thread_id = static_cast<pid_t>(syscall(SYS_gettid));
    if (timer_create(kScriptClock, &ev, &timer_) != 0) return;
    armed_ = true;
    itimerspec period{};
    period.it_value.tv_nsec = 10'000'000;
    period.it_interval.tv_nsec = 10'000'000;
    timer_settime(timer_, 0, &period, nullptr);
  }
  ~TickTimer() {
    if (armed_) timer_delete(timer_);
  }
  TickTimer(const TickTimer&) = delete;
  TickTimer& operator=(const TickTimer&) = delete;

 private:
  timer_t timer_{};
  bool armed_ = false;
};

// Owns nothing, so that a fiber dropped while its script waits inside one leaks nothing.
struct NativeFrame {
  explicit NativeFrame(Run* r) : run(r) {
    if (run) run->nativeDepth = run->nativeDepth + 1;
  }
  ~NativeFrame() {
    if (run) run->nativeDepth = run->nativeDepth - 1;
  }
  NativeFrame(const NativeFrame&) = delete;
  NativeFrame& operator=(const NativeFrame&) = delete;
  Run* run;
};

}  // namespace

struct ScriptContext::State {
  BlockArena arena;
  duk_context* ctx = nullptr;
  double seconds = 0.5;
  bool dead = false;
  std::map<std::string, Native, std::less<>> natives;
  std::map<std::string, WaitingNative, std::less<>> waitingNatives;
  std::shared_ptr<Run> active;  // an evaluation under way or waiting
};

namespace {

[[noreturn]] void onFatal(void*, const char* message) {
  fnd::log(std::string("web scripts: the script engine failed: ") + (message ? message : ""));
  if (Run* run = current; run && run->running) {
    run->running = 0;
    run->fired = 1;
    siglongjmp(run->escape, 1);
  }
  std::abort();
}

void pushAnswer(duk_context* ctx, const fnd::Value& result) {
  if (result.is_null()) {
    duk_push_undefined(ctx);
    return;
  }
  const std::string json = result.dump();
  duk_push_lstring(ctx, json.data(), json.size());
  duk_json_decode(ctx, -1);
}

std::vector<fnd::Value> nativeArgs(duk_context* ctx, duk_idx_t count) {
  std::vector<fnd::Value> args;
  for (duk_idx_t i = 1; i < count; ++i) {
    const char* json = duk_get_string(ctx, i);
    fnd::Value v = json ? fnd::Value::parse(json, nullptr, false) : fnd::Value(nullptr);
    args.push_back(v.is_discarded() ? fnd::Value(nullptr) : std::move(v));
  }
  return args;
}

void waitForAnswer(Run& run);
void continueRun(const std::shared_ptr<Run>& run);

// The page's __native(name, ...args). The arguments become JSON texts first, while no native
// frame is open (a page's toJSON may run for ever; the time bound can still stop it there).
// Nothing owning memory lives in this frame while its script waits.
duk_ret_t callNative(duk_context* ctx) {
  const duk_idx_t count = duk_get_top(ctx);
  for (duk_idx_t i = 1; i < count; ++i) {
    if (duk_is_undefined(ctx, i) || duk_is_function(ctx, i)) {
      duk_push_null(ctx);
      duk_replace(ctx, i);
    } else {
      duk_json_encode(ctx, i);
    }
  }
  Run* const run = current;
  bool failed = false;
  bool waits = false;
  {
    NativeFrame frame(run);
    duk_push_global_stash(ctx);
    duk_get_prop_string(ctx, -1, "\xff" "state");
    auto* state = static_cast<ScriptContext::State*>(duk_get_pointer(ctx, -1));
    duk_pop_2(ctx);
    const char* rawName = count > 0 && duk_is_string(ctx, 0) ? duk_get_string(ctx, 0) : "";
    const std::string_view name(rawName);
    const auto found = state ? state->natives.find(name) : decltype(state->natives.end()){};
    const auto waiting = state ? state->waitingNatives.find(name) : decltype(state->waitingNatives.end()){};
    if (state && found != state->natives.end()) {
      try {
        pushAnswer(ctx, found->second(nativeArgs(ctx, count)));
      } catch (const std::exception& e) {
        duk_push_string(ctx, e.what());
        failed = true;
      }
    } else if (state && run && waiting != state->waitingNatives.end()) {
      const std::uint64_t id = ++run->waitId;
      run->answer.reset();
      try {
        waiting->second(nativeArgs(ctx, count), [weak = run->self, id](fnd::Value answer) {
          auto r = weak.lock();
          if (!r || r->waitId != id || r->answer || r->finished) return;
          r->answer = std::move(answer);
          if (r->waitingNow) continueRun(r);
        });
        waits = !run->answer && run->mayWait;
        if (!waits) {
          pushAnswer(ctx, run->answer.value_or(nullptr));
          run->answer.reset();
          ++run->waitId;  // an answer after this one is too late
        }
      } catch (const std::exception& e) {
        duk_push_string(ctx, e.what());
        failed = true;
      }
    } else {
      duk_push_sprintf(ctx, "no native function %s", rawName);
      failed = true;
    }
  }
  if (waits) {
    waitForAnswer(*run);
    NativeFrame frame(run);
    pushAnswer(ctx, run->answer.value_or(nullptr));
    run->answer.reset();
  }
  if (failed) return duk_throw(ctx);
  return 1;
}

// Safe-called: the value under the top as JSON text (the encoding may run the page's toJSON).
duk_ret_t encodeTop(duk_context* ctx, void*) {
  if (duk_is_undefined(ctx, -1) || duk_is_function(ctx, -1)) {
    duk_push_null(ctx);
    return 1;
  }
  duk_json_encode(ctx, -1);
  return 1;
}

// --- Fibers: a script that may wait runs on a stack of its own. The sanitizers are told of each
// switch, so that they know which stack is in use.
constexpr std::size_t kFiberStackBytes = std::size_t(8) << 20;  // reserved, taken as touched
void* spareStack = nullptr;  // one stack kept for the next script

void* takeStack() {
  if (void* stack = std::exchange(spareStack, nullptr)) return stack;
  void* stack = mmap(nullptr, kFiberStackBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_STACK,
                     -1, 0);
  if (stack == MAP_FAILED) return nullptr;
  mprotect(stack, static_cast<std::size_t>(sysconf(_SC_PAGESIZE)), PROT_NONE);  // a guard at the far end
  return stack;
}

void giveBackStack(void* stack) {
  if (!stack) return;
#if MALL_ASAN
  __asan_unpoison_memory_region(stack, kFiberStackBytes);  // frames left behind keep no poison
#endif
  if (!spareStack) spareStack = stack;
  else munmap(stack, kFiberStackBytes);
}

Run* starting = nullptr;  // the run a new fiber begins with

void runBody(Run& run);

// Leaves the fiber for whoever entered it last; returns when it is entered again (not after the
// last leave).
void leaveFiber(Run& run, bool last) {
#if MALL_ASAN
  __sanitizer_start_switch_fiber(last ? nullptr : &run.fakeStack, run.callerBottom, run.callerSize);
#endif
#if MALL_TSAN
  __tsan_switch_to_fiber(run.tsanCaller, 0);
#endif
  if (last) _longjmp(run.callerAt, 1);
  if (_setjmp(run.fiberAt) == 0) _longjmp(run.callerAt, 1);
#if MALL_ASAN
  __sanitizer_finish_switch_fiber(run.fakeStack, &run.callerBottom, &run.callerSize);
#endif
}

void fiberMain() {
  Run* run = starting;
#if MALL_ASAN
  __sanitizer_finish_switch_fiber(nullptr, &run->callerBottom, &run->callerSize);
#endif
  runBody(*run);
  run->finished = true;
  leaveFiber(*run, true);
}

// Enters the run's fiber (made on the first entry); returns when the script ends or waits. The
// switches are jumps (the first one a context set), which the sanitizers follow as told.
void enterFiber(Run& run) {
  if (run.fiber.uc_stack.ss_sp == nullptr) {
    getcontext(&run.fiber);
    run.fiber.uc_stack.ss_sp = run.stack;
    run.fiber.uc_stack.ss_size = kFiberStackBytes;
    run.fiber.uc_link = nullptr;
    makecontext(&run.fiber, fiberMain, 0);
#if MALL_TSAN
    run.tsanFiber = __tsan_create_fiber(0);
#endif
    starting = &run;
  }
#if MALL_ASAN
  __sanitizer_start_switch_fiber(&run.callerFake, run.stack, kFiberStackBytes);
#endif
#if MALL_TSAN
  run.tsanCaller = __tsan_get_current_fiber();
  __tsan_switch_to_fiber(run.tsanFiber, 0);
#endif
  if (_setjmp(run.callerAt) == 0) {
    if (!run.started) {
      run.started = true;
      setcontext(&run.fiber);
    }
    _longjmp(run.fiberAt, 1);
  }
#if MALL_ASAN
  __sanitizer_finish_switch_fiber(run.callerFake, nullptr, nullptr);
#endif
}

void dropFiber(Run& run) {
#if MALL_TSAN
  if (run.tsanFiber) __tsan_destroy_fiber(run.tsanFiber);
  run.tsanFiber = nullptr;
#endif
  giveBackStack(std::exchange(run.stack, nullptr));
}

// The script itself, on whichever stack runs it. A time-out or a failed heap leaves it through
// the escape.
void runBody(Run& run) {
  duk_context* ctx = run.state->ctx;
  const duk_idx_t top = duk_get_top(ctx);
  if (sigsetjmp(run.escape, 1) == 0) {
    run.running = 1;
    if (duk_peval_lstring(ctx, run.source.data(), run.source.size()) != 0) {
      const char* text = duk_safe_to_string(ctx, -1);
      run.error = text ? text : "error";
    } else if (duk_safe_call(ctx, encodeTop, nullptr, 1, 1) != 0) {
      const char* text = duk_safe_to_string(ctx, -1);
      run.error = text ? text : "error";
    } else {
      const char* text = duk_get_string(ctx, -1);
      run.json = text ? text : "null";
      run.ok = true;
    }
    run.running = 0;
    duk_set_top(ctx, top);
  }
}

// Runs the script (again) until it ends or waits, with its time bound armed meanwhile.
void enter(Run& run) {
  Run* const outer = current;
  current = &run;
  setDeadline(run);
  run.fired = 0;
  {
    TickTimer ticks(!engineCode.empty());
    if (run.stack) {
      enterFiber(run);
    } else {
      runBody(run);
      run.finished = true;
    }
  }
  current = outer;
}

void waitForAnswer(Run& run) {
  run.remaining = secondsLeft(run);
  run.running = 0;
  run.waitingNow = true;
  leaveFiber(run, false);
  // Entered again with the answer: enter() armed the time left.
  run.waitingNow = false;
  run.running = 1;
}

ScriptContext::Result outcome(Run& run) {
  ScriptContext::Result result;
  if (run.fired) {
    run.state->dead = true;
    result.error = "the script ran longer than " + fnd::textForm(fnd::Value(run.state->seconds)) + " s and was stopped";
    return result;
  }
  if (!run.ok) {
    result.error = run.error;
    return result;
  }
  result.value = fnd::Value::parse(run.json, nullptr, false);
  if (result.value.is_discarded()) result.value = nullptr;
  return result;
}

// After an entry: a run that ended hands its result on; one that waits stays.
void settle(const std::shared_ptr<Run>& run) {
  if (!run->finished) return;
  dropFiber(*run);
  if (run->state->active == run) run->state->active.reset();
  auto done = std::move(run->done);
  if (done) done(outcome(*run));
}

void continueRun(const std::shared_ptr<Run>& run) {
  auto keep = run;
  enter(*keep);
  settle(keep);
}

}  // namespace

ScriptContext::ScriptContext(Limits limits) : state_(std::make_unique<State>()) {
  state_->arena.setLimit(limits.memoryBytes);
  state_->seconds = limits.seconds;
  installTicks();
  state_->ctx = duk_create_heap(arenaAlloc, arenaRealloc, arenaFree, &state_->arena, onFatal);
  if (!state_->ctx) {
    state_->dead = true;
    return;
  }
  duk_push_global_stash(state_->ctx);
  duk_push_pointer(state_->ctx, state_.get());
  duk_put_prop_string(state_->ctx, -2, "\xff" "state");
  duk_pop(state_->ctx);
  duk_push_c_function(state_->ctx, callNative, DUK_VARARGS);
  duk_put_global_string(state_->ctx, "__native");
}

ScriptContext::~ScriptContext() {
  if (auto waits = std::move(state_->active)) {  // its script never goes on: its frames are dropped with the heap
    dropFiber(*waits);
    state_->dead = true;
  }
  if (!state_->ctx) return;
  if (state_->dead) state_->arena.releaseAll();  // the heap was left mid-instruction: free its blocks whole
  else duk_destroy_heap(state_->ctx);
}

ScriptContext::Limits& ScriptContext::defaultLimits() {
  static Limits limits;
  return limits;
}

void ScriptContext::defineNative(std::string name, Native fn) { state_->natives[std::move(name)] = std::move(fn); }

double ScriptContext::timeLimit() const { return state_->seconds; }

bool ScriptContext::alive() const { return !state_->dead; }

std::size_t ScriptContext::heapBytes() const { return state_->arena.used(); }

void ScriptContext::defineWaitingNative(std::string name, WaitingNative fn) {
  state_->waitingNatives[std::move(name)] = std::move(fn);
}

bool ScriptContext::waiting() const { return state_->active && state_->active->waitingNow; }

bool ScriptContext::canWait() const {
  Run* run = current;
  return run && run->state == state_.get() && run->mayWait;
}

namespace {

std::optional<std::string> refusal(const ScriptContext::State& state) {
  if (state.dead) return "the page's scripts were stopped";
  if (current || state.active) return "another script is running";
  return std::nullopt;
}

std::shared_ptr<Run> newRun(ScriptContext::State& state, std::string source, bool mayWait) {
  auto run = std::make_shared<Run>();
  run->self = run;
  run->state = &state;
  run->source = std::move(source);
  run->mayWait = mayWait;
  run->remaining = state.seconds;
  return run;
}

}  // namespace

ScriptContext::Result ScriptContext::evaluate(std::string_view source) {
  if (auto refused = refusal(*state_)) return {nullptr, refused};
  auto run = newRun(*state_, std::string(source), false);
  state_->active = run;
  enter(*run);
  state_->active.reset();
  return outcome(*run);
}

void ScriptContext::start(std::string source, Done done) {
  if (auto refused = refusal(*state_)) {
    if (done) done({nullptr, refused});
    return;
  }
  auto run = newRun(*state_, std::move(source), true);
  run->stack = takeStack();
  run->mayWait = run->stack != nullptr;  // without a stack of its own it runs here, unable to wait
  run->done = std::move(done);
  state_->active = run;
  continueRun(run);
}

}  // namespace sdk

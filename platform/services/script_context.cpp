#include "services/script_context.h"

#include <duktape.h>
#include <link.h>
#include <setjmp.h>
#include <signal.h>
#include <sys/syscall.h>
#include <time.h>
#include <ucontext.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>

#include "foundation/log.h"
#include "services/block_arena.h"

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

struct Guard {
  sigjmp_buf escape;
  volatile sig_atomic_t running = 0;      // a top-level evaluation is under way
  volatile sig_atomic_t nativeDepth = 0;  // native frames entered from the script
  volatile sig_atomic_t fired = 0;        // the escape was taken
  timespec deadline{};
};
Guard guard;

bool pastDeadline() {
  timespec now{};
  clock_gettime(kScriptClock, &now);
  return now.tv_sec > guard.deadline.tv_sec ||
         (now.tv_sec == guard.deadline.tv_sec && now.tv_nsec >= guard.deadline.tv_nsec);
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
  if (!guard.running || guard.nativeDepth > 0 || !pastDeadline()) return;
  const std::uintptr_t pc = interruptedAddress(context);
  for (const auto& range : engineCode) {
    if (pc >= range.begin && pc < range.end) {
      guard.running = 0;
      guard.fired = 1;
      siglongjmp(guard.escape, 1);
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

struct NativeFrame {
  NativeFrame() { guard.nativeDepth = guard.nativeDepth + 1; }
  ~NativeFrame() { guard.nativeDepth = guard.nativeDepth - 1; }
  NativeFrame(const NativeFrame&) = delete;
  NativeFrame& operator=(const NativeFrame&) = delete;
};

}  // namespace

struct ScriptContext::State {
  BlockArena arena;
  duk_context* ctx = nullptr;
  double seconds = 2.0;
  bool dead = false;
  std::map<std::string, Native, std::less<>> natives;
};

namespace {

[[noreturn]] void onFatal(void* udata, const char* message) {
  auto* state = static_cast<ScriptContext::State*>(udata);
  fnd::log(std::string("web scripts: the script engine failed: ") + (message ? message : ""));
  if (guard.running) {
    guard.running = 0;
    guard.fired = 1;
    (void)state;
    siglongjmp(guard.escape, 1);
  }
  std::abort();
}

// The page's __native(name, ...args). The arguments become JSON texts first, while no native
// frame is open (a page's toJSON may run for ever; the time bound can still stop it there).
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
  bool failed = false;
  {
    NativeFrame frame;
    duk_push_global_stash(ctx);
    duk_get_prop_string(ctx, -1, "\xff" "state");
    auto* state = static_cast<ScriptContext::State*>(duk_get_pointer(ctx, -1));
    duk_pop_2(ctx);
    const std::string name = count > 0 && duk_is_string(ctx, 0) ? duk_get_string(ctx, 0) : "";
    const auto found = state ? state->natives.find(name) : decltype(state->natives.end()){};
    if (!state || found == state->natives.end()) {
      duk_push_string(ctx, ("no native function " + name).c_str());
      failed = true;
    } else {
      std::vector<fnd::Value> args;
      for (duk_idx_t i = 1; i < count; ++i) {
        const char* json = duk_get_string(ctx, i);
        fnd::Value v = json ? fnd::Value::parse(json, nullptr, false) : fnd::Value(nullptr);
        args.push_back(v.is_discarded() ? fnd::Value(nullptr) : std::move(v));
      }
      try {
        const fnd::Value result = found->second(args);
        if (result.is_null()) {
          duk_push_undefined(ctx);
        } else {
          const std::string json = result.dump();
          duk_push_lstring(ctx, json.data(), json.size());
          duk_json_decode(ctx, -1);
        }
      } catch (const std::exception& e) {
        duk_push_string(ctx, e.what());
        failed = true;
      }
    }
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

ScriptContext::Result ScriptContext::evaluate(std::string_view source) {
  Result result;
  if (state_->dead) {
    result.error = "the page's scripts were stopped";
    return result;
  }
  if (guard.running) {
    result.error = "another script is running";
    return result;
  }
  duk_context* ctx = state_->ctx;
  clock_gettime(kScriptClock, &guard.deadline);
  const auto whole = static_cast<time_t>(state_->seconds);
  guard.deadline.tv_sec += whole;
  guard.deadline.tv_nsec += static_cast<long>((state_->seconds - static_cast<double>(whole)) * 1e9);
  if (guard.deadline.tv_nsec >= 1'000'000'000) {
    guard.deadline.tv_sec += 1;
    guard.deadline.tv_nsec -= 1'000'000'000;
  }
  guard.fired = 0;
  guard.nativeDepth = 0;
  const duk_idx_t top = duk_get_top(ctx);
  volatile bool ok = false;
  std::string json;  // kept outside the jump's reach
  std::string error;
  {
    TickTimer ticks(!engineCode.empty());
    if (sigsetjmp(guard.escape, 1) == 0) {
      guard.running = 1;
      if (duk_peval_lstring(ctx, source.data(), source.size()) != 0) {
        const char* text = duk_safe_to_string(ctx, -1);
        error = text ? text : "error";
      } else if (duk_safe_call(ctx, encodeTop, nullptr, 1, 1) != 0) {
        const char* text = duk_safe_to_string(ctx, -1);
        error = text ? text : "error";
      } else {
        const char* text = duk_get_string(ctx, -1);
        json = text ? text : "null";
        ok = true;
      }
      guard.running = 0;
    }
  }
  if (guard.fired) {
    guard.fired = 0;
    state_->dead = true;
    result.error = "the script ran longer than " + fnd::textForm(fnd::Value(state_->seconds)) + " s and was stopped";
    return result;
  }
  duk_set_top(ctx, top);
  if (!ok) {
    result.error = error;
    return result;
  }
  result.value = fnd::Value::parse(json, nullptr, false);
  if (result.value.is_discarded()) result.value = nullptr;
  return result;
}

}  // namespace sdk

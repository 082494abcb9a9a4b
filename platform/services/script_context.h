#pragma once
// One page's script engine: an embeddable JavaScript interpreter on a heap of its own, bounded in
// time and memory. Values cross into native code as JSON (fnd::Value); the page calls native code
// through one global function, __native(name, ...args), whose names the owner defines.
//
// Bounds: every top-level evaluation may use `seconds` of its thread's processor time (waiting for
// a busy processor does not count); a script still running then is stopped (the interpreter is
// left between two of its own instructions, never inside native code) and the whole heap is
// dropped, so the context is dead afterwards and answers every evaluation with an error. The heap
// may hold `memoryBytes`; an allocation beyond that fails inside the script as an error. Main
// thread only; one top-level evaluation at a time (an evaluation asked for while a script runs is
// refused with an error).

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/value.h"

namespace sdk {

class ScriptContext {
 public:
  struct Limits {
    double seconds = 0.5;
    std::size_t memoryBytes = std::size_t(64) << 20;
  };
  struct Result {
    fnd::Value value;                  // the result as JSON (undefined and functions: null)
    std::optional<std::string> error;  // the thrown value as text ("ReferenceError: ...")
  };
  using Native = std::function<fnd::Value(const std::vector<fnd::Value>& args)>;
  // Gives the waiting script its answer; once (later calls do nothing), main thread, never from
  // inside a script of the same context. Called before the native returns, the script goes on
  // at once; called later, the rest of the script runs inside the call.
  using Resume = std::function<void(fnd::Value answer)>;
  using WaitingNative = std::function<void(const std::vector<fnd::Value>& args, Resume resume)>;
  using Done = std::function<void(Result)>;

  explicit ScriptContext(Limits limits);
  ~ScriptContext();
  ScriptContext(const ScriptContext&) = delete;
  ScriptContext& operator=(const ScriptContext&) = delete;

  // The limits every new context takes unless told otherwise (tests shorten the time).
  static Limits& defaultLimits();

  // Defines a native function the page reaches as __native(name, ...). A native function may
  // throw std::exception: the script sees an Error with its message.
  void defineNative(std::string name, Native fn);
  // A native whose answer may come later (see Resume). Reached from a script run by evaluate(),
  // which cannot wait, an answer not given at once is null.
  void defineWaitingNative(std::string name, WaitingNative fn);
  // Runs a script that cannot wait.
  Result evaluate(std::string_view source);
  // Runs a script that may wait; `done` gets its result when it ends: before this returns, or
  // later, inside the call of the answer it waited for. Never called when the context goes away
  // first.
  void start(std::string source, Done done);
  // A script of this context waits for an answer.
  bool waiting() const;
  // The script running now was started by start() and may wait.
  bool canWait() const;
  // The longest a script may run, in seconds of its thread's processor time.
  double timeLimit() const;
  // False once a script overran its time or the heap failed beyond repair.
  bool alive() const;
  // Bytes the heap holds now.
  std::size_t heapBytes() const;

  struct State;
  struct Run;

 private:
  std::unique_ptr<State> state_;
};

}  // namespace sdk

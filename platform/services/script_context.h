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
    double seconds = 2.0;
    std::size_t memoryBytes = std::size_t(64) << 20;
  };
  struct Result {
    fnd::Value value;                  // the result as JSON (undefined and functions: null)
    std::optional<std::string> error;  // the thrown value as text ("ReferenceError: ...")
  };
  using Native = std::function<fnd::Value(const std::vector<fnd::Value>& args)>;

  explicit ScriptContext(Limits limits);
  ~ScriptContext();
  ScriptContext(const ScriptContext&) = delete;
  ScriptContext& operator=(const ScriptContext&) = delete;

  // The limits every new context takes unless told otherwise (tests shorten the time).
  static Limits& defaultLimits();

  // Defines a native function the page reaches as __native(name, ...). A native function may
  // throw std::exception: the script sees an Error with its message.
  void defineNative(std::string name, Native fn);
  Result evaluate(std::string_view source);
  // The longest a script may run, in seconds of its thread's processor time.
  double timeLimit() const;
  // False once a script overran its time or the heap failed beyond repair.
  bool alive() const;
  // Bytes the heap holds now.
  std::size_t heapBytes() const;

  struct State;

 private:
  std::unique_ptr<State> state_;
};

}  // namespace sdk

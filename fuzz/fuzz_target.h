#pragma once
// One fuzz target: a function of the input bytes that returns for any input and stops the
// program (std::abort, with a line naming the broken rule) when the code under test breaks a
// rule it promises. libFuzzer drives it in the fuzz build (TARVOMALL_LIBFUZZER, see fuzz/build);
// the test build replays the committed corpus of every target through the same function
// (tests/fuzz), so an input that once crashed stays in the suite.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cmath>
#include <cstdlib>
#include <string_view>

#include "foundation/value.h"

#define TARVOMALL_FUZZ_FUNCTION(name) int fuzz_##name(const std::uint8_t* data, std::size_t size)

#ifdef TARVOMALL_LIBFUZZER
#define TARVOMALL_FUZZ_TARGET(name)                                                   \
  TARVOMALL_FUZZ_FUNCTION(name);                                                      \
  extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) { \
    return fuzz_##name(data, size);                                                   \
  }                                                                                   \
  TARVOMALL_FUZZ_FUNCTION(name)
#else
#define TARVOMALL_FUZZ_TARGET(name) TARVOMALL_FUZZ_FUNCTION(name)
#endif

inline void fuzzCheck(bool ok, const char* rule) {
  if (ok) return;
  std::fprintf(stderr, "fuzz rule broken: %s\n", rule);
  std::abort();
}

// Equal values, a NaN counting as equal to a NaN (a real read from a file may be one).
inline bool fuzzSame(const fnd::Value& a, const fnd::Value& b) {
  if (a.is_number_float() && b.is_number_float() && std::isnan(a.get<double>()) && std::isnan(b.get<double>()))
    return true;
  if (a.type() != b.type() || a.size() != b.size() || !a.is_structured()) return a == b;
  if (a.is_object()) {
    for (auto i = a.begin(), j = b.begin(); i != a.end(); ++i, ++j)
      if (i.key() != j.key() || !fuzzSame(*i, *j)) return false;
    return true;
  }
  for (std::size_t i = 0; i < a.size(); ++i)
    if (!fuzzSame(a[i], b[i])) return false;
  return true;
}

inline std::string_view fuzzText(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// Every target, for the corpus replay.
TARVOMALL_FUZZ_FUNCTION(plist_text);
TARVOMALL_FUZZ_FUNCTION(json_reply);
TARVOMALL_FUZZ_FUNCTION(plist_file);
TARVOMALL_FUZZ_FUNCTION(url);
TARVOMALL_FUZZ_FUNCTION(user_defaults);

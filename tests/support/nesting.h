#pragma once
// Inputs nested to a chosen depth, for the tests of the readers' nesting limit
// (fnd::kMaxNestingDepth): each reader is tried at the limit, one level over it and a million
// levels deep.
#include <cstddef>
#include <string>
#include <string_view>

#include "foundation/value.h"

namespace nesting {

inline constexpr std::size_t kLimit = fnd::kMaxNestingDepth;
inline constexpr std::size_t kMillion = 1'000'000;

// `unit` `n` times (doubled up: a million units take a few copies, not a million appends).
inline std::string repeated(std::string_view unit, std::size_t n) {
  const std::size_t size = unit.size() * n;
  if (size == 0) return {};
  std::string out;
  out.reserve(size);
  out = unit;
  while (out.size() * 2 <= size) out += out;
  out.append(out, 0, size - out.size());
  return out;
}

// `open` n times, then `inner`, then `close` n times.
inline std::string wrapped(std::string_view open, std::string_view inner, std::string_view close, std::size_t n) {
  return repeated(open, n) + std::string(inner) + repeated(close, n);
}

// A reply {"success":1,"data":[[…[1]…]]} whose object and arrays nest `depth` deep in all.
inline std::string deepReply(std::size_t depth) {
  return R"({"success":1,"data":)" + wrapped("[", "1", "]", depth - 1) + "}";
}

// `depth` one-element arrays (or, with a key, one-key dictionaries) around `inner`, built without
// recursion (a million levels included).
inline fnd::Value deepValue(std::size_t depth, fnd::Value inner = true, const char* key = nullptr) {
  for (std::size_t i = 0; i < depth; ++i) {
    fnd::Value outer = key ? fnd::Value::object() : fnd::Value::array();
    if (key) outer[key] = std::move(inner);
    else outer.push_back(std::move(inner));
    inner = std::move(outer);
  }
  return inner;
}

}  // namespace nesting

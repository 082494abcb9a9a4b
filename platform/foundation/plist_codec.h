#pragma once
// Pieces shared by the property-list codecs (XML, binary, old-style text); not for other callers.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>

#include "foundation/plist.h"

namespace fnd::plist::detail {

// Arrays and dictionaries open at most fnd::kMaxNestingDepth deep, in every form and both ways.
inline constexpr const char* kTooDeep = "arrays and dictionaries nested too deeply";
// Whether a container may open inside `enclosing` others.
inline bool mayOpenContainer(int enclosing) { return enclosing < kMaxNestingDepth; }
// Stored dates count seconds from 2001-01-01 00:00:00 UTC.
inline constexpr double kReferenceDate = 978307200.0;

// Builds a dictionary in key order in time linear in its size. A repeated key keeps its first
// place and takes the last value.
class DictBuilder {
 public:
  DictBuilder() : index_(0, KeyHash{&entries_}, KeyEq{&entries_}) {}
  DictBuilder(const DictBuilder&) = delete;
  DictBuilder& operator=(const DictBuilder&) = delete;

  void reserve(std::size_t n) { entries_.reserve(n); }
  void add(std::string key, Value value);
  // The dictionary; the builder is empty afterwards.
  Value take();

 private:
  // Below this size a scan is cheaper than hashing.
  static constexpr std::size_t kScanLimit = 8;
  struct KeyHash {
    using is_transparent = void;
    const Value::object_t* entries;
    std::size_t operator()(std::string_view key) const { return std::hash<std::string_view>{}(key); }
    std::size_t operator()(std::size_t i) const { return (*this)(std::string_view(entries->begin()[i].first)); }
  };
  struct KeyEq {
    using is_transparent = void;
    const Value::object_t* entries;
    std::string_view key(std::string_view k) const { return k; }
    std::string_view key(std::size_t i) const { return entries->begin()[i].first; }
    template <class A, class B>
    bool operator()(const A& a, const B& b) const {
      return key(a) == key(b);
    }
  };

  Value::object_t entries_;
  std::unordered_set<std::size_t, KeyHash, KeyEq> index_;
};

// One code point of strict UTF-8 at `pos` (advanced past it); nothing for a malformed sequence,
// an overlong form, a surrogate or a value above U+10FFFF.
std::optional<char32_t> nextUtf8(std::string_view s, std::size_t& pos);
void appendUtf8(std::string& out, char32_t cp);

// A UTC calendar time of a date in the years 1 to 9999 (proleptic Gregorian), at whole seconds
// (the fraction is dropped toward the past). Nothing for other dates.
struct CivilTime {
  int year, month, day, hour, minute, second;
};
std::optional<CivilTime> civilTime(double secondsSince1970);
// Seconds since 1970 of a calendar time; nothing when a field is out of its range.
std::optional<double> secondsFromCivil(const CivilTime& t);

// The XML and binary codecs. `error` (when given) receives the reason of a failure.
std::optional<std::string> writeXml(const Value& v, std::string* error);
std::optional<Value> readXml(std::string_view bytes, std::string* error);
std::optional<std::string> writeBinary(const Value& v, std::string* error);
std::optional<Value> readBinary(std::string_view bytes, std::string* error);

}  // namespace fnd::plist::detail

#pragma once
// The platform's user defaults: one XML property list in Library/Preferences (binary when a value
// is beyond what XML carries). The values live in memory: a set, from any thread, is seen by every
// later read at once, and the file is written behind by the store's FileWriter (changes close
// together make one atomic write; what is pending is written at exit). synchronize() writes now,
// for a caller that must have the value on disk before it goes on.
// Registered defaults answer when nothing is stored and are never written. Every operation may be
// called from any thread.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "foundation/thread_annotations.h"
#include "foundation/value.h"

namespace fnd {

class FileWriter;

class UserDefaults {
 public:
  // The standard store: Sandbox::preferences()/<bundle name>.plist, named after the main bundle's
  // "CFBundleName" ("UserDefaults.plist" without one). When the sandbox home changes
  // (a new test), the store is read afresh from the new home and registered defaults are dropped.
  static UserDefaults& standardUserDefaults();

  // A store kept in `file` (read now; a missing or unreadable file is an empty store).
  explicit UserDefaults(std::filesystem::path file);
  // Writes what is pending.
  ~UserDefaults();

  // The stored value, else the registered one, else nothing.
  std::optional<Value> objectForKey(std::string_view key) const;
  // Whether `value` is what is stored under `key` (registered values aside), on disk or pending.
  bool holds(std::string_view key, const Value& value) const;
  // Stores a property-list value (texts, numbers, booleans, dates and data from fnd::plist,
  // arrays and dictionaries of them) and has the file written behind. A null value removes the
  // key. Returns false, storing nothing, for a value that is not a property list.
  bool setObject(std::string_view key, const Value& value);
  // The same for a value whose loss at a quit costs nothing, one the next launch makes again (a
  // fresh token): written with the file's next write, which a quit does not wait for unless a
  // change set otherwise is in it.
  bool setObjectWrittenBehind(std::string_view key, const Value& value);
  bool removeObject(std::string_view key);

  // Typed readings, as the platform converts: texts are read as numbers by intValue/doubleValue/
  // boolValue, numbers and booleans by their value; anything else (or nothing) gives 0/false.
  std::optional<std::string> stringForKey(std::string_view key) const;  // texts, and numbers as their text
  std::int64_t integerForKey(std::string_view key) const;
  double doubleForKey(std::string_view key) const;
  bool boolForKey(std::string_view key) const;
  std::optional<Value> arrayForKey(std::string_view key) const;
  std::optional<Value> dictionaryForKey(std::string_view key) const;
  std::optional<std::string> dataForKey(std::string_view key) const;
  // Seconds since 1970; the XML file keeps whole seconds, as the platform's XML form does.
  std::optional<double> dateForKey(std::string_view key) const;

  bool setString(std::string_view key, std::string_view value) { return setObject(key, Value(value)); }
  bool setInteger(std::string_view key, std::int64_t value) { return setObject(key, Value(value)); }
  bool setDouble(std::string_view key, double value) { return setObject(key, Value(value)); }
  bool setBool(std::string_view key, bool value) { return setObject(key, Value(value)); }
  bool setData(std::string_view key, std::string_view bytes);
  bool setDate(std::string_view key, double secondsSince1970);

  // Values answered when nothing is stored under their key; kept in memory only.
  void registerDefaults(const Value& dictionary);
  // Every stored and registered value (stored ones win).
  Value dictionaryRepresentation() const;
  // Writes what is pending and returns once it is on disk: false when the file can't be written
  // (the values stay in memory; the next write tries again).
  bool synchronize();

  const std::filesystem::path& file() const { return file_; }

 private:
  // A dictionary value with an index of its keys, so a look-up does not walk the keys; the keys
  // keep their order.
  class Keyed {
   public:
    const Value& value() const { return dict_; }
    // Takes `dict` when it is a dictionary, else an empty one.
    void assign(Value dict);
    const Value* find(std::string_view key) const;
    // Replaces the key's value in its place, or appends the key.
    void set(std::string_view key, Value value);

   private:
    struct Hash {
      using is_transparent = void;
      std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    Value dict_ = Value::object();
    std::unordered_map<std::string, std::size_t, Hash, std::equal_to<>> index_;  // key -> position
  };

  UserDefaults() = default;
  void loadLocked() REQUIRES(mutex_);
  bool store(std::string_view key, const Value& value, bool keptAtExit);
  // The writer of file_, for a change just made to stored_ (see FileWriter::schedule).
  void scheduleWriteLocked(bool keptAtExit = true) REQUIRES(mutex_);
  std::optional<Value> lookupLocked(std::string_view key) const REQUIRES(mutex_);

  mutable Mutex mutex_;
  std::filesystem::path file_ GUARDED_BY(mutex_);
  std::shared_ptr<FileWriter> writer_ GUARDED_BY(mutex_);  // of file_
  Keyed stored_ GUARDED_BY(mutex_);
  Keyed registered_ GUARDED_BY(mutex_);
};

}  // namespace fnd

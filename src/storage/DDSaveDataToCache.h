#pragma once
// Reply caches: a dictionary stored under a short cache name in Documents/<md5 of name>.txt, in
// the old-style text property-list form (texts in UTF-8), and read back with every scalar as text
// (3 -> "3", true -> "1", null -> "<null>"); dictionaries and arrays keep their shape.
// The object written last under a name is kept in memory, where every read finds it at once; its
// file is written behind by the file's own writer (the latest object wins, flushed at exit), so a
// large reply is neither formatted nor written on the caller's thread.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/value.h"

namespace mall {

class DDSaveDataToCache {
 public:
  // Documents/ + the lower-case hexadecimal MD5 of the name + ".txt".
  static std::string cacheFilePath(std::string_view name);
  // Makes the object the cache's content and has its file replaced atomically with the object's
  // text form. Returns true.
  static bool writeDateForPath(const fnd::Value& object, std::string_view name);
  // The same without a copy: the cache keeps `object`, which nobody changes after.
  static bool writeDateForPath(std::shared_ptr<const fnd::Value> object, std::string_view name);
  // The cached dictionary; nothing when there is no cache, it does not read, or its root is not a
  // dictionary.
  static std::optional<fnd::Value> readFilePath(std::string_view name);
};

}  // namespace mall

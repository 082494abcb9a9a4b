#pragma once
// Reply caches: a dictionary stored under a short cache name in Documents/<md5 of name>.txt, in
// the old-style text property-list form (every string escaped), and read back with every scalar
// as text (3 -> "3", true -> "1", null -> "<null>"); dictionaries and arrays keep their shape.

#include <optional>
#include <string>
#include <string_view>

#include "foundation/value.h"

namespace mall {

class DDSaveDataToCache {
 public:
  // Documents/ + the lower-case hexadecimal MD5 of the name + ".txt".
  static std::string cacheFilePath(std::string_view name);
  // Replaces the cache file atomically with the object's text form. False when the object can't
  // be written or the file can't be replaced; the earlier cache then stays as it was.
  static bool writeDateForPath(const fnd::Value& object, std::string_view name);
  // The cached dictionary; nothing when there is no cache file, it does not read, or its root is
  // not a dictionary.
  static std::optional<fnd::Value> readFilePath(std::string_view name);
};

}  // namespace mall

#pragma once
// Size and removal of the ".txt" files of the document folder (reply caches and the crash log).

#include <string>
#include <string_view>

namespace mall {

class DDClearCache {
 public:
  // A folder: the bytes of every ".txt" file at any depth below it; a file: its size; nothing
  // there: 0. In decimal megabytes.
  static double fileSizeWithPath(std::string_view path);
  // The document folder's size: "%ldK" (whole kilobytes, truncated) below one megabyte, else "%0.2fM".
  static std::string allCacheSize();
  // Removes every item below the document folder whose path ends in ".txt".
  static void clearAllCache();
};

}  // namespace mall

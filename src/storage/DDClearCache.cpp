/*
 * Adds up and deletes the ".txt" items below the document folder. Nothing is kept between calls,
 * so each one walks the folder again.
 */
#include "storage/DDClearCache.h"

#include <filesystem>

#include "foundation/sandbox.h"
#include "foundation/text.h"

namespace mall {

namespace fs = std::filesystem;
using fnd::Sandbox;

double DDClearCache::fileSizeWithPath(std::string_view path) {
  const fs::path root(path);
  std::uint64_t bytes = 0;
  if (Sandbox::isFolder(root)) {
    // The subpaths are relative to the root, hence the join; a folder named "*.txt" is not counted
    // itself.
    for (const std::string& sub : Sandbox::subpaths(root))
      if (fnd::hasSuffix(sub, ".txt") && Sandbox::isFile(root / sub)) bytes += Sandbox::size(root / sub);
  } else {
    bytes = Sandbox::size(root);
  }
  return static_cast<double>(bytes) / 1000000.0;
}

std::string DDClearCache::allCacheSize() {
  double megabytes = fileSizeWithPath(Sandbox::documents().string());
  // 500000 bytes are 0.5 megabytes and read "500K"; 1500000 bytes read "1.50M".
  if (megabytes < 1) return fnd::stringWithFormat("%ldK", static_cast<long>(megabytes * 1000));
  return fnd::stringWithFormat("%0.2fM", megabytes);
}

void DDClearCache::clearAllCache() {
  const fs::path root = Sandbox::documents();
  if (!Sandbox::isFolder(root)) return;
  // A folder named "*.txt" goes with its content; later paths inside it are then already gone.
  for (const std::string& sub : Sandbox::subpaths(root))
    if (fnd::hasSuffix(sub, ".txt")) Sandbox::remove(root / sub);
}

}  // namespace mall

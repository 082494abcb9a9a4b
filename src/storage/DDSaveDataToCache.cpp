#include "storage/DDSaveDataToCache.h"

#include <filesystem>

#include "foundation/plist.h"
#include "foundation/sandbox.h"
#include "core/StringExtensions.h"

namespace mall {

std::string DDSaveDataToCache::cacheFilePath(std::string_view name) {
  return (fnd::Sandbox::documents() / (MD5Digest(name) + ".txt")).string();
}

bool DDSaveDataToCache::writeDateForPath(const fnd::Value& object, std::string_view name) {
  auto text = fnd::plist::writeText(object);
  return text && fnd::Sandbox::writeFileAtomically(cacheFilePath(name), *text);
}

std::optional<fnd::Value> DDSaveDataToCache::readFilePath(std::string_view name) {
  const std::filesystem::path path = cacheFilePath(name);
  if (!fnd::Sandbox::isFile(path)) return std::nullopt;
  auto content = fnd::Sandbox::readFile(path);
  if (!content) return std::nullopt;
  auto value = fnd::plist::readText(*content);
  if (!value || !value->is_object()) return std::nullopt;
  return value;
}

}  // namespace mall

#include "storage/DDSaveDataToCache.h"

#include <filesystem>
#include <map>
#include <mutex>
#include <utility>

#include "core/StringExtensions.h"
#include "foundation/file_writer.h"
#include "foundation/lifetime.h"
#include "foundation/log.h"
#include "foundation/plist.h"
#include "foundation/sandbox.h"

namespace mall {

namespace {

struct CacheEntry {
  std::shared_ptr<const fnd::Value> object;   // written last
  std::shared_ptr<const fnd::Value> written;  // the latest one on disk
  std::shared_ptr<fnd::FileWriter> writer;    // of the cache's file
};

// The caches written in this process, by file path (a test's home is a folder of its own).
struct ReplyCaches {
  std::mutex mutex;
  std::map<std::string, CacheEntry> entries;
};

ReplyCaches& replyCaches() {
  static ReplyCaches* caches = [] {
    auto* created = new ReplyCaches();
    fnd::registerTestReset([created] {
      std::map<std::string, CacheEntry> gone;
      {
        std::lock_guard lock(created->mutex);
        gone.swap(created->entries);
      }
      for (auto& [path, entry] : gone) entry.writer->flush();
    });
    return created;
  }();
  return *caches;
}

}  // namespace

std::string DDSaveDataToCache::cacheFilePath(std::string_view name) {
  return (fnd::Sandbox::documents() / (MD5Digest(name) + ".txt")).string();
}

bool DDSaveDataToCache::writeDateForPath(const fnd::Value& object, std::string_view name) {
  return writeDateForPath(std::make_shared<const fnd::Value>(object), name);
}

bool DDSaveDataToCache::writeDateForPath(std::shared_ptr<const fnd::Value> object, std::string_view name) {
  if (!object) return true;
  const std::string path = cacheFilePath(name);
  auto& caches = replyCaches();
  std::lock_guard lock(caches.mutex);
  CacheEntry& entry = caches.entries[path];
  // A reply cache: the next reply replaces it, so its writes do not wait for the disk.
  if (!entry.writer) entry.writer = std::make_shared<fnd::FileWriter>(path, fnd::FileWriter::kCommitInterval, false);
  entry.object = object;
  entry.writer->schedule([object, path] {
    auto text = fnd::plist::writeText(*object);
    std::shared_ptr<const fnd::Value> earlier;  // let go here, on the writer's thread, outside the lock
    auto& caches = replyCaches();
    std::lock_guard lock(caches.mutex);
    auto it = caches.entries.find(path);
    if (it == caches.entries.end()) return text;
    if (text) {
      earlier = std::exchange(it->second.written, object);
      return text;
    }
    // No text form (a value no reply carries): the earlier cache stays, in memory as on disk.
    fnd::log("reply cache " + std::filesystem::path(path).filename().string() +
             ": the object has no text form, the earlier cache stays");
    if (it->second.object == object) earlier = std::exchange(it->second.object, it->second.written);
    return text;
  });
  return true;
}

std::optional<fnd::Value> DDSaveDataToCache::readFilePath(std::string_view name) {
  const std::filesystem::path path = cacheFilePath(name);
  std::shared_ptr<const fnd::Value> object, written;
  {
    auto& caches = replyCaches();
    std::lock_guard lock(caches.mutex);
    if (auto it = caches.entries.find(path.string()); it != caches.entries.end()) {
      object = it->second.object;
      written = it->second.written;
    }
  }
  // What the file holds once the writer is done, as its reader gives it back: the latest object,
  // or the earlier one when the latest has no text form.
  for (const auto& candidate : {object, written}) {
    if (!candidate) continue;
    if (!candidate->is_object()) return std::nullopt;
    if (auto back = fnd::plist::readBackText(*candidate)) return back;
  }
  if (!fnd::Sandbox::isFile(path)) return std::nullopt;
  auto content = fnd::Sandbox::readFile(path);
  if (!content) return std::nullopt;
  auto value = fnd::plist::readText(*content);
  if (!value || !value->is_object()) return std::nullopt;
  return value;
}

}  // namespace mall

#pragma once
// The image loader and its memory cache: pictures fetched by address over HTTP (http and https
// only, certificates verified), decoded (PNG, JPEG) and kept by address, the least recently used
// dropped first once the cache passes its cost limit, and kept as files for later runs
// once a folder is given. The fetch blocks its caller, so it is made
// off the main loop (fnd::dispatch::background) and the picture handed back on it. Thread-safe.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "ui/image.h"

namespace sdk {

namespace WebImageOptions {
// Fetched after the other pictures waiting (recorded; transfers here are not queued).
inline constexpr unsigned LowPriority = 1u << 1;
}  // namespace WebImageOptions

class WebImageManager {
 public:
  static WebImageManager& sharedManager();

  // The picture at `url`: from the cache, else fetched (15 s) and decoded; null for an empty or
  // unusable address, a failed transfer, a status outside 200 to 299 or bytes that are no picture.
  std::shared_ptr<ui::Image> loadImageSync(const std::string& url, unsigned options = 0);
  std::shared_ptr<ui::Image> cachedImage(const std::string& url) const;

  // Decoded bytes kept at most (RGBA bytes of the cached pictures); 64 MB at first.
  void setCostLimit(std::size_t bytes);
  // Forgets the cached pictures (tests).
  void clearMemory();
  // Once a folder is set, fetched pictures are also kept there as files, one per address, and read
  // from there before fetching again; their bytes and their removal. No folder: memory only.
  void setDiskCacheFolder(std::filesystem::path folder);
  std::filesystem::path diskCacheFolder() const;
  std::uintmax_t diskCacheSize() const;
  void clearDisk();

  // Fetches started, oldest first, with their options (tests).
  struct Fetch {
    std::string url;
    unsigned options = 0;
  };
  std::vector<Fetch> fetches() const;

 private:
  WebImageManager();
  struct Impl;
  std::shared_ptr<Impl> impl_;
};

}  // namespace sdk

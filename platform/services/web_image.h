#pragma once
// The image loader and its caches: pictures fetched by address over HTTP (http and https only,
// certificates verified) through the asynchronous client, decoded (PNG, JPEG) on the background
// pool and handed back on the main loop; kept in memory by address, the least recently used
// dropped first once the cache passes its cost limit, and kept as files for later runs once a
// folder is given. The files are read and written on the cache's own file thread, one at a time.
// Loads of one address share one fetch; a fetch no load waits for any more stops.
// Loads run on the main loop; the cache queries may come from any thread.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/lifetime.h"
#include "ui/image.h"

namespace sdk {

namespace WebImageOptions {
// Fetched after the other pictures waiting (recorded; transfers here are not queued).
inline constexpr unsigned LowPriority = 1u << 1;
}  // namespace WebImageOptions

class WebImageManager {
 public:
  using Completion = std::function<void(std::shared_ptr<ui::Image> image)>;

  static WebImageManager& sharedManager();
  // Makes every ui::ImageView load its pictures by address through the shared manager (the app
  // does so at start-up; tests that want pictures too).
  static void installViewLoader();

  // The picture at `url`: from the memory cache, else from the disk cache, else fetched (15 s, at
  // most fnd::kMaxPictureBytes). `done` runs once on the main loop, always after this call has
  // returned, with the picture or null (an empty or unusable address, a failed transfer, a status
  // outside 200 to 299, bytes that are no picture). Ending the subscription drops `done`.
  // Main loop only.
  [[nodiscard]] fnd::Subscription loadImage(const std::string& url, unsigned options, Completion done);
  std::shared_ptr<ui::Image> cachedImage(const std::string& url) const;
  // Addresses being fetched or decoded for some load (tests).
  std::size_t loadsInFlight() const;

  // Decoded bytes kept at most (RGBA bytes of the cached pictures); 64 MB at first.
  void setCostLimit(std::size_t bytes);
  // Forgets the cached pictures.
  void clearMemory();
  // Once a folder is set, fetched pictures are also kept there as files, one per address, and read
  // from there before fetching again; their bytes and their removal. No folder: memory only. A
  // file expires a week after it was written: it is fetched again, and a minute after the folder
  // is set the expired files are removed on the file thread. No size bound.
  void setDiskCacheFolder(std::filesystem::path folder);
  std::filesystem::path diskCacheFolder() const;
  std::uintmax_t diskCacheSize() const;
  // The same, counted on the cache's file thread once the file work queued so far is done (the
  // pictures still being written included); `done` gets it on the main loop. A screen asks this
  // way: a large cache takes long to count.
  void diskCacheSize(std::function<void(std::uintmax_t bytes)> done);
  // Removes every file, with the writes still queued, on the cache's file thread without waiting;
  // `done` runs on the main loop once the files are gone.
  void clearDisk(std::function<void()> done);
  // Returns once the file work queued so far has been done.
  void waitForFiles();

  // Fetches started, oldest first, with their options (tests): the latest ones, as many as
  // kFetchesKept at most (a picture that fails is fetched again each time a banner turns to it).
  static constexpr std::size_t kFetchesKept = 512;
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

#include "services/web_image.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <fstream>
#include <list>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>
#include <utility>

#include "foundation/http_client.h"
#include "foundation/recent.h"
#include "foundation/run_loop.h"
#include "foundation/sandbox.h"
#include "foundation/thread_check.h"
#include "foundation/thread_start.h"
#include "ui/controls.h"

namespace sdk {

namespace {
// A stable name for an address (64-bit FNV-1a); the file's first line tells a clash apart.
std::string diskFileName(const std::string& url) {
  std::uint64_t hash = 1469598103934665603ull;
  for (unsigned char c : url) hash = (hash ^ c) * 1099511628211ull;
  char name[32];
  std::snprintf(name, sizeof name, "%016llx.img", static_cast<unsigned long long>(hash));
  return name;
}

// A cache file need not survive a crash: written beside its place and renamed, without the
// syncs of a document write, so that a picture costs little more than its transfer. It holds its
// address on the first line, then the picture's bytes.
void writeCacheFile(const std::filesystem::path& path, const std::string& url, const std::string& bytes) {
  std::error_code ec;
  if (!fnd::Sandbox::createFolder(path.parent_path())) return;
  auto temporary = path;
  temporary += ".tmp";  // one file thread writes them all
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (!(out << url << '\n') || !out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()))) {
      out.close();
      std::filesystem::remove(temporary, ec);
      return;
    }
  }
  std::filesystem::permissions(temporary, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write, ec);
  std::filesystem::rename(temporary, path, ec);
  if (ec) std::filesystem::remove(temporary, ec);
}

// A cache file written longer ago than this has expired: it is not read (the picture is fetched
// and written again), and the sweep that follows the folder's opening removes it.
constexpr auto kMaxFileAge = std::chrono::hours(24 * 7);
// The sweep waits for the launch's own pictures first.
constexpr double kSweepDelaySeconds = 60;

bool expired(const std::filesystem::path& path, std::filesystem::file_time_type now) {
  std::error_code ec;
  const auto written = std::filesystem::last_write_time(path, ec);
  return !ec && written < now - kMaxFileAge;
}

// Removes the folder's expired files (pictures, and any write left half done by a crash).
void removeExpiredFiles(const std::filesystem::path& folder) {
  std::error_code ec;
  const auto now = std::filesystem::file_time_type::clock::now();
  std::vector<std::filesystem::path> old;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
    if (entry.is_regular_file(ec) && expired(entry.path(), now)) old.push_back(entry.path());
  for (const auto& path : old) std::filesystem::remove(path, ec);
}

// The picture's bytes of the cache file of `url`, if it is there, is that address's and has not
// expired.
std::optional<std::vector<std::uint8_t>> readCacheFile(const std::filesystem::path& path, const std::string& url) {
  if (expired(path, std::filesystem::file_time_type::clock::now())) return std::nullopt;
  auto bytes = fnd::Sandbox::readFile(path);
  if (!bytes || bytes->size() <= url.size() || bytes->compare(0, url.size(), url) != 0 || (*bytes)[url.size()] != '\n')
    return std::nullopt;
  return std::vector<std::uint8_t>(bytes->begin() + static_cast<std::ptrdiff_t>(url.size()) + 1, bytes->end());
}

// A picture from its bytes (its size read from the header; the pixels are decoded when drawn).
std::shared_ptr<ui::Image> decode(std::vector<std::uint8_t> bytes) {
  auto image = ui::Image::fromData(std::move(bytes));
  return image && !image->isEmpty() ? image : nullptr;
}
std::shared_ptr<ui::Image> decode(const std::string& bytes) {
  return decode(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
}

constexpr double kDownloadTimeoutSeconds = 15;
constexpr std::size_t kDefaultCostLimit = 64u << 20;

std::size_t imageCost(const ui::Image& image) {
  return static_cast<std::size_t>(image.pixelWidth()) * static_cast<std::size_t>(image.pixelHeight()) * 4;
}
bool isWebAddress(const std::string& url) { return url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0; }

// The cache's file work: one task at a time, in the order given, on a thread of its own (started
// with the first task), so that reading and writing pictures neither waits behind the pool's CPU
// work nor holds up the pool or the main loop.
class FileQueue {
 public:
  void post(std::function<void()> task) {
    std::lock_guard lock(mu_);
    tasks_.push_back(std::move(task));
    if (!started_) {
      started_ = true;
      fnd::startThread([this] { serve(); }).detach();  // the queue lives as long as the process
    }
    work_.notify_one();
  }
  void waitIdle() {
    std::unique_lock lock(mu_);
    idle_.wait(lock, [&] { return tasks_.empty() && !busy_; });
  }

 private:
  void serve() {
    std::unique_lock lock(mu_);
    for (;;) {
      work_.wait(lock, [&] { return !tasks_.empty(); });
      std::function<void()> task = std::move(tasks_.front());
      tasks_.pop_front();
      busy_ = true;
      lock.unlock();
      task();
      task = nullptr;
      lock.lock();
      busy_ = false;
      if (tasks_.empty()) idle_.notify_all();
    }
  }

  std::mutex mu_;
  std::condition_variable work_, idle_;
  std::deque<std::function<void()>> tasks_;
  bool busy_ = false, started_ = false;
};

// One address being loaded: the loads waiting for it, and its transfer while that runs.
struct Operation {
  explicit Operation(std::string u) : url(std::move(u)) {}
  std::string url;
  std::vector<std::pair<std::uint64_t, WebImageManager::Completion>> waiters;
  fnd::HttpClient::Handle transfer = 0;
  bool ended = false;  // finished, or given up by every load
};
}  // namespace

struct WebImageManager::Impl : std::enable_shared_from_this<Impl> {
  // The caches and the records, for any thread.
  mutable std::mutex mu;
  std::filesystem::path diskFolder;  // none: no files
  std::list<std::pair<std::string, std::shared_ptr<ui::Image>>> lru;  // most recent first
  std::unordered_map<std::string, decltype(lru)::iterator> byURL;
  std::vector<Fetch> fetches;
  std::size_t cost = 0, costLimit = kDefaultCostLimit;

  FileQueue files;
  std::atomic<std::uint64_t> diskGeneration{0};  // moved by clearDisk: writes queued before it are dropped

  // The main loop's (checked there): the addresses being loaded.
  fnd::SequenceCheck loadingCheck{"the picture loader's table of loads"};
  std::unordered_map<std::string, std::shared_ptr<Operation>> loading;
  std::uint64_t nextWaiter = 1;

  void evictLocked() {
    while (cost > costLimit && !lru.empty()) {
      cost -= imageCost(*lru.back().second);
      byURL.erase(lru.back().first);
      lru.pop_back();
    }
  }
  void clearLocked() {
    lru.clear();
    byURL.clear();
    fetches.clear();
    cost = 0;
  }

  void keepInMemory(const std::string& url, const std::shared_ptr<ui::Image>& image) {
    std::lock_guard lock(mu);
    if (byURL.count(url)) return;
    lru.emplace_front(url, image);
    byURL[url] = lru.begin();
    cost += imageCost(*image);
    evictLocked();
  }

  std::filesystem::path diskPath(const std::string& url) const {
    std::lock_guard lock(mu);
    return diskFolder.empty() ? std::filesystem::path() : diskFolder / diskFileName(url);
  }

  // Starts loading op's address: its file first, when the cache keeps files, else the network.
  void start(const std::shared_ptr<Operation>& op) {
    const std::filesystem::path path = diskPath(op->url);
    if (path.empty()) return fetch(op);
    std::weak_ptr<Impl> weak = weak_from_this();
    files.post([weak, op, path] {
      // Reading the picture's header is no work for the pool: it is done here, with the file.
      auto bytes = readCacheFile(path, op->url);
      auto image = bytes ? decode(std::move(*bytes)) : nullptr;
      fnd::dispatch::main([weak, op, image = std::move(image)]() mutable {
        auto impl = weak.lock();
        if (!impl) return;
        if (image) impl->finish(op, std::move(image));
        else impl->fetch(op);  // no file, or a damaged one: the network has the picture
      });
    });
  }

  // On the main loop: the picture over the network, decoded on the pool.
  void fetch(const std::shared_ptr<Operation>& op) {
    if (op->ended) return;
    fnd::HttpRequest request("GET", op->url);
    request.timeoutSeconds = kDownloadTimeoutSeconds;
    request.maxResponseBytes = fnd::kMaxPictureBytes;
    std::weak_ptr<Impl> weak = weak_from_this();
    op->transfer = fnd::HttpClient::shared().send(std::move(request), [weak, op](fnd::HttpResponse response) {
      op->transfer = 0;
      auto impl = weak.lock();
      if (!impl || op->ended) return;
      if (!response.isSuccess()) return impl->finish(op, nullptr);
      auto body = std::make_shared<std::string>(std::move(response.body));
      fnd::dispatch::background<std::shared_ptr<ui::Image>>(
          [body] { return decode(*body); },
          [weak, op, body](std::shared_ptr<ui::Image> image) {
            auto impl = weak.lock();
            if (!impl || op->ended) return;
            if (image) impl->keepOnDisk(op->url, body);  // only bytes that decoded
            impl->finish(op, std::move(image));
          });
    });
  }

  void keepOnDisk(const std::string& url, std::shared_ptr<std::string> bytes) {
    const std::filesystem::path path = diskPath(url);
    if (path.empty()) return;
    std::weak_ptr<Impl> weak = weak_from_this();
    files.post([weak, path, url, bytes = std::move(bytes), generation = diskGeneration.load()] {
      auto impl = weak.lock();
      if (impl && impl->diskGeneration.load() == generation) writeCacheFile(path, url, *bytes);
    });
  }

  // On the main loop: the load of op's address ends with `image` (null: none) for every load
  // still waiting; each is taken off before it is told, so that one ending another meanwhile
  // (a row reloaded, its picture view gone) drops the other's.
  void finish(const std::shared_ptr<Operation>& op, std::shared_ptr<ui::Image> image) {
    if (op->ended) return;
    end(op);
    if (image) keepInMemory(op->url, image);
    while (!op->waiters.empty()) {
      Completion done = std::move(op->waiters.front().second);
      op->waiters.erase(op->waiters.begin());
      if (done) done(image);
    }
  }

  void end(const std::shared_ptr<Operation>& op) {
    loadingCheck.check();
    op->ended = true;
    if (auto it = loading.find(op->url); it != loading.end() && it->second == op) loading.erase(it);
  }

  // On the main loop: a load gives up; the fetch stops once no load waits for it.
  void leave(const std::shared_ptr<Operation>& op, std::uint64_t waiter) {
    std::erase_if(op->waiters, [&](const auto& w) { return w.first == waiter; });
    if (!op->waiters.empty() || op->ended) return;
    end(op);
    if (op->transfer) fnd::HttpClient::shared().cancel(std::exchange(op->transfer, 0));
  }

  // Tests: every load is dropped.
  void dropLoads() {
    loadingCheck.check();
    for (auto& [url, op] : loading) {
      op->ended = true;
      op->waiters.clear();
      if (op->transfer) fnd::HttpClient::shared().cancel(std::exchange(op->transfer, 0));
    }
    loading.clear();
  }
};

WebImageManager::WebImageManager() : impl_(std::make_shared<Impl>()) {}

WebImageManager& WebImageManager::sharedManager() {
  static WebImageManager* manager = [] {
    auto* m = new WebImageManager();  // lives for the whole process
    fnd::registerTestReset([m] {
      Impl& impl = *m->impl_;
      impl.files.waitIdle();  // no file of an earlier test is written later
      impl.dropLoads();
      std::lock_guard lock(impl.mu);
      impl.clearLocked();
      impl.costLimit = kDefaultCostLimit;
      impl.diskFolder.clear();
    });
    return m;
  }();
  return *manager;
}

void WebImageManager::installViewLoader() {
  ui::ImageView::setLoader([](const std::string& url, ui::ImageView::Arrived arrived) -> fnd::Subscription {
    auto& manager = sharedManager();
    if (auto image = manager.cachedImage(url)) {  // shown at once, as a view redrawn with its picture
      arrived(std::move(image));
      return {};
    }
    return manager.loadImage(url, 0, std::move(arrived));
  });
}

fnd::Subscription WebImageManager::loadImage(const std::string& url, unsigned options, Completion done) {
  std::shared_ptr<ui::Image> cached = cachedImage(url);
  if (cached || !isWebAddress(url)) {
    // Told after this call returns, like every load.
    auto slot = std::make_shared<Completion>(std::move(done));
    fnd::dispatch::main([slot, cached] {
      if (auto d = std::exchange(*slot, nullptr)) d(cached);
    });
    return fnd::Subscription([slot] { *slot = nullptr; });
  }
  Impl& impl = *impl_;
  impl.loadingCheck.check();
  std::shared_ptr<Operation>& op = impl.loading[url];
  const bool fresh = !op;
  if (fresh) {
    op = std::make_shared<Operation>(url);
    std::lock_guard lock(impl.mu);
    fnd::appendRecent(impl.fetches, Fetch{url, options}, kFetchesKept);
  }
  const std::uint64_t waiter = impl.nextWaiter++;
  op->waiters.emplace_back(waiter, std::move(done));
  std::shared_ptr<Operation> started = op;  // `op` refers into the map, which start() may change
  if (fresh) impl.start(started);
  return fnd::Subscription([weak = std::weak_ptr<Impl>(impl_), started, waiter] {
    if (auto impl = weak.lock()) impl->leave(started, waiter);
  });
}

std::shared_ptr<ui::Image> WebImageManager::cachedImage(const std::string& url) const {
  std::lock_guard lock(impl_->mu);
  auto it = impl_->byURL.find(url);
  if (it == impl_->byURL.end()) return nullptr;
  impl_->lru.splice(impl_->lru.begin(), impl_->lru, it->second);
  return it->second->second;
}

std::size_t WebImageManager::loadsInFlight() const {
  impl_->loadingCheck.check();
  return impl_->loading.size();
}

void WebImageManager::setCostLimit(std::size_t bytes) {
  std::lock_guard lock(impl_->mu);
  impl_->costLimit = bytes;
  impl_->evictLocked();
}

void WebImageManager::clearMemory() {
  std::lock_guard lock(impl_->mu);
  impl_->clearLocked();
}

void WebImageManager::setDiskCacheFolder(std::filesystem::path folder) {
  {
    std::lock_guard lock(impl_->mu);
    impl_->diskFolder = folder;
  }
  if (folder.empty()) return;
  fnd::dispatch::after(kSweepDelaySeconds, [weak = std::weak_ptr<Impl>(impl_), folder = std::move(folder)] {
    auto impl = weak.lock();
    if (!impl) return;
    std::unique_lock lock(impl->mu);
    if (impl->diskFolder != folder) return;  // set again since: that setting sweeps
    lock.unlock();
    impl->files.post([folder] { removeExpiredFiles(folder); });
  });
}

std::filesystem::path WebImageManager::diskCacheFolder() const {
  std::lock_guard lock(impl_->mu);
  return impl_->diskFolder;
}

namespace {

std::uintmax_t folderBytes(const std::filesystem::path& folder) {
  std::error_code ec;
  std::uintmax_t total = 0;
  if (folder.empty()) return 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    // A file renamed or removed meanwhile (a picture being written) counts nothing, not the
    // all-ones size an error gives.
    const std::uintmax_t size = entry.is_regular_file(ec) ? entry.file_size(ec) : 0;
    if (!ec) total += size;
  }
  return total;
}

void removeFolder(const std::filesystem::path& folder) {
  std::error_code ec;
  if (!folder.empty()) std::filesystem::remove_all(folder, ec);
}

}  // namespace

std::uintmax_t WebImageManager::diskCacheSize() const { return folderBytes(diskCacheFolder()); }

void WebImageManager::diskCacheSize(std::function<void(std::uintmax_t bytes)> done) {
  impl_->files.post([folder = diskCacheFolder(), done = std::move(done)]() mutable {
    const std::uintmax_t bytes = folderBytes(folder);
    fnd::dispatch::main([done = std::move(done), bytes] {
      if (done) done(bytes);
    });
  });
}

void WebImageManager::clearDisk(std::function<void()> done) {
  impl_->diskGeneration.fetch_add(1);
  impl_->files.post([folder = diskCacheFolder(), done = std::move(done)]() mutable {
    removeFolder(folder);
    fnd::dispatch::main([done = std::move(done)] {
      if (done) done();
    });
  });
}

void WebImageManager::waitForFiles() { impl_->files.waitIdle(); }

std::vector<WebImageManager::Fetch> WebImageManager::fetches() const {
  std::lock_guard lock(impl_->mu);
  return impl_->fetches;
}

}  // namespace sdk

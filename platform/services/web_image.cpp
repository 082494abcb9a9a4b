#include "services/web_image.h"

#include <cstdio>
#include <fstream>
#include <thread>
#include <list>
#include <mutex>
#include <unordered_map>
#include <utility>

#include "foundation/http_client.h"
#include "foundation/sandbox.h"
#include "foundation/lifetime.h"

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
// syncs of a document write, so that a picture costs little more than its transfer.
void writeCacheFile(const std::filesystem::path& path, const std::string& content) {
  std::error_code ec;
  if (!fnd::Sandbox::createFolder(path.parent_path())) return;
  auto temporary = path;
  temporary += ".tmp" + std::to_string(std::hash<std::thread::id>{}(std::this_thread::get_id()));
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (!out.write(content.data(), static_cast<std::streamsize>(content.size()))) {
      std::filesystem::remove(temporary, ec);
      return;
    }
  }
  std::filesystem::permissions(temporary, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write, ec);
  std::filesystem::rename(temporary, path, ec);
  if (ec) std::filesystem::remove(temporary, ec);
}

constexpr double kDownloadTimeoutSeconds = 15;
constexpr std::size_t kDefaultCostLimit = 64u << 20;

std::size_t imageCost(const ui::Image& image) {
  return static_cast<std::size_t>(image.pixelWidth()) * static_cast<std::size_t>(image.pixelHeight()) * 4;
}
bool isWebAddress(const std::string& url) { return url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0; }
}  // namespace

struct WebImageManager::Impl {
  std::filesystem::path diskFolder;  // none: no files
  mutable std::mutex mu;
  std::list<std::pair<std::string, std::shared_ptr<ui::Image>>> lru;  // most recent first
  std::unordered_map<std::string, decltype(lru)::iterator> byURL;
  std::vector<Fetch> fetches;
  std::size_t cost = 0, costLimit = kDefaultCostLimit;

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
};

WebImageManager::WebImageManager() : impl_(std::make_shared<Impl>()) {}

WebImageManager& WebImageManager::sharedManager() {
  static WebImageManager* manager = [] {
    auto* m = new WebImageManager();  // lives for the whole process
    fnd::registerTestReset([m] {
      std::lock_guard lock(m->impl_->mu);
      m->impl_->clearLocked();
      m->impl_->costLimit = kDefaultCostLimit;
      m->impl_->diskFolder.clear();
    });
    return m;
  }();
  return *manager;
}

std::shared_ptr<ui::Image> WebImageManager::cachedImage(const std::string& url) const {
  std::lock_guard lock(impl_->mu);
  auto it = impl_->byURL.find(url);
  if (it == impl_->byURL.end()) return nullptr;
  impl_->lru.splice(impl_->lru.begin(), impl_->lru, it->second);
  return it->second->second;
}

std::shared_ptr<ui::Image> WebImageManager::loadImageSync(const std::string& url, unsigned options) {
  if (auto cached = cachedImage(url)) return cached;
  if (!isWebAddress(url)) return nullptr;
  {
    std::lock_guard lock(impl_->mu);
    impl_->fetches.push_back({url, options});
  }
  std::filesystem::path diskPath;
  {
    std::lock_guard lock(impl_->mu);
    if (!impl_->diskFolder.empty()) diskPath = impl_->diskFolder / diskFileName(url);
  }
  std::shared_ptr<ui::Image> image;
  // A file holds its address on the first line, then the picture's bytes.
  if (auto bytes = diskPath.empty() ? std::nullopt : fnd::Sandbox::readFile(diskPath);
      bytes && bytes->size() > url.size() && bytes->compare(0, url.size(), url) == 0 && (*bytes)[url.size()] == '\n')
    image = ui::Image::fromData(
        std::vector<std::uint8_t>(bytes->begin() + static_cast<std::ptrdiff_t>(url.size()) + 1, bytes->end()));
  if (!image || image->isEmpty()) {
    fnd::HttpRequest request("GET", url);
    request.timeoutSeconds = kDownloadTimeoutSeconds;
    fnd::HttpResponse response = fnd::HttpClient::shared().sendSync(std::move(request));
    if (response.isSuccess())
      image = ui::Image::fromData(std::vector<std::uint8_t>(response.body.begin(), response.body.end()));
    // Only bytes that decoded go to the disk.
    if (image && !image->isEmpty() && !diskPath.empty()) writeCacheFile(diskPath, url + "\n" + response.body);
  }
  std::lock_guard lock(impl_->mu);
  if (!image || image->isEmpty()) return nullptr;
  if (impl_->byURL.count(url)) return image;  // fetched meanwhile by another caller
  impl_->lru.emplace_front(url, image);
  impl_->byURL[url] = impl_->lru.begin();
  impl_->cost += imageCost(*image);
  impl_->evictLocked();
  return image;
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
  std::lock_guard lock(impl_->mu);
  impl_->diskFolder = std::move(folder);
}

std::filesystem::path WebImageManager::diskCacheFolder() const {
  std::lock_guard lock(impl_->mu);
  return impl_->diskFolder;
}

std::uintmax_t WebImageManager::diskCacheSize() const {
  std::error_code ec;
  std::uintmax_t total = 0;
  const auto folder = diskCacheFolder();
  if (folder.empty()) return 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
    if (entry.is_regular_file(ec)) total += entry.file_size(ec);
  return total;
}

void WebImageManager::clearDisk() {
  std::error_code ec;
  if (const auto folder = diskCacheFolder(); !folder.empty()) std::filesystem::remove_all(folder, ec);
}

std::vector<WebImageManager::Fetch> WebImageManager::fetches() const {
  std::lock_guard lock(impl_->mu);
  return impl_->fetches;
}

}  // namespace sdk

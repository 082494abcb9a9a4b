#include "services/web_image.h"

#include <list>
#include <mutex>
#include <unordered_map>
#include <utility>

#include "foundation/http_client.h"
#include "foundation/lifetime.h"

namespace sdk {

namespace {
constexpr double kDownloadTimeoutSeconds = 15;
constexpr std::size_t kDefaultCostLimit = 64u << 20;

std::size_t imageCost(const ui::Image& image) {
  return static_cast<std::size_t>(image.pixelWidth()) * static_cast<std::size_t>(image.pixelHeight()) * 4;
}
bool isWebAddress(const std::string& url) { return url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0; }
}  // namespace

struct WebImageManager::Impl {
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
  fnd::HttpRequest request("GET", url);
  request.timeoutSeconds = kDownloadTimeoutSeconds;
  fnd::HttpResponse response = fnd::HttpClient::shared().sendSync(std::move(request));
  std::shared_ptr<ui::Image> image;
  if (response.isSuccess())
    image = ui::Image::fromData(std::vector<std::uint8_t>(response.body.begin(), response.body.end()));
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

std::vector<WebImageManager::Fetch> WebImageManager::fetches() const {
  std::lock_guard lock(impl_->mu);
  return impl_->fetches;
}

}  // namespace sdk

#include "post_quota.h"

#include <algorithm>
#include <memory>

#include "store_slot.h"

namespace sample {

PostQuota& PostQuota::of(Store& store, Kind kind) { return storeSlotOfKind<PostQuota>(store, kind); }

PostQuota::Post::Post(Post&& other) noexcept
    : quota_(std::exchange(other.quota_, nullptr)), key_(std::move(other.key_)), at_(other.at_) {}

PostQuota::Post::~Post() {
  if (quota_) quota_->giveBack(key_, at_);
}

PostQuota::Post PostQuota::take(const std::string& key, std::chrono::steady_clock::time_point now) {
  std::lock_guard lock(mu_);
  const auto dropEnded = [now](std::deque<std::chrono::steady_clock::time_point>& times) {
    while (!times.empty() && now - times.front() >= kWindow) times.pop_front();
  };
  // Keys whose hour has passed go now and then, so the table stays as small as the last hour's posters.
  if (now - lastSweep_ >= std::chrono::minutes(1)) {
    lastSweep_ = now;
    for (auto it = posts_.begin(); it != posts_.end();) {
      dropEnded(it->second);
      it = it->second.empty() ? posts_.erase(it) : std::next(it);
    }
  }
  if (auto it = posts_.find(key); it != posts_.end()) {
    dropEnded(it->second);
    if (it->second.size() >= limit_) return Post(nullptr, {}, now);
  }
  posts_[key].push_back(now);
  return Post(this, key, now);
}

void PostQuota::giveBack(const std::string& key, std::chrono::steady_clock::time_point at) {
  std::lock_guard lock(mu_);
  auto it = posts_.find(key);
  if (it == posts_.end()) return;  // its hour has passed
  if (auto post = std::find(it->second.rbegin(), it->second.rend(), at); post != it->second.rend())
    it->second.erase(std::next(post).base());
}

}  // namespace sample

#include "post_quota.h"

#include <memory>

#include "store_slot.h"

namespace sample {

PostQuota& PostQuota::of(Store& store, Kind kind) { return storeSlotOfKind<PostQuota>(store, kind); }

bool PostQuota::take(const std::string& key, std::chrono::steady_clock::time_point now) {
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
    if (it->second.size() >= limit_) return false;
  }
  posts_[key].push_back(now);
  return true;
}

}  // namespace sample

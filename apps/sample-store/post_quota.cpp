/*
 * Counts a post as soon as it is taken and returns a token whose destructor uncounts it unless
 * keep() ran first.
 */
#include "post_quota.h"

#include <memory>

#include "store_slot.h"

namespace sample {

PostQuota& PostQuota::of(Store& store, Kind kind) { return storeSlotOfKind<PostQuota>(store, kind); }

// Clearing the source's quota_ stops one post being given back twice.
PostQuota::Post::Post(Post&& other) noexcept
    : quota_(std::exchange(other.quota_, nullptr)), key_(std::move(other.key_)), at_(other.at_) {}

PostQuota::Post::~Post() {
  if (quota_) quota_->giveBack(key_, at_);
}

PostQuota::Post PostQuota::take(const std::string& key, std::chrono::steady_clock::time_point now) {
  std::lock_guard lock(mu_);
  // A time after `now` means no room yet; the empty Post gives nothing back.
  if (posts_.roomAt(key, limit_, now) > now) return Post(nullptr, {}, now);
  posts_.add(key, now);
  return Post(this, key, now);
}

void PostQuota::giveBack(const std::string& key, std::chrono::steady_clock::time_point at) {
  std::lock_guard lock(mu_);
  posts_.remove(key, at);
}

}  // namespace sample

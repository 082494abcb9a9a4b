#pragma once
// How many texts one member (or one client address, where no login is needed) adds in an hour:
// feedback, replies to reviews, story comments and arrival notices each have their own hourly
// bound, so that nobody fills the store's database. Kept in memory per data folder, on the store's
// clock; a key whose hour has passed is forgotten.
#include <chrono>
#include <cstddef>
#include <mutex>
#include <string>
#include <utility>

#include "hourly_counts.h"
#include "sample_store.h"

namespace sample {

class PostQuota {
 public:
  enum class Kind { Feedback, ReviewReply, StoryComment, ArrivalNotice };
  static constexpr auto kWindow = HourlyCounts::kWindow;
  static constexpr const char* kRefusal = "提交过于频繁，请稍后再试";

  // How many of `kind` one key adds in an hour.
  static constexpr std::size_t perHour(Kind kind) {
    switch (kind) {
      case Kind::Feedback:
      case Kind::ArrivalNotice:
        return 10;
      case Kind::ReviewReply:
      case Kind::StoryComment:
        break;
    }
    return 30;
  }

  explicit PostQuota(Kind kind) : limit_(perHour(kind)) {}
  static PostQuota& of(Store& store, Kind kind);
  // The key of a member, and of a client address without one.
  static std::string memberKey(std::int64_t mid) { return "member:" + std::to_string(mid); }
  static std::string addressKey(const std::string& address) { return "address:" + address; }

  // One post counted against its key's hour: false when the hour's posts were used up (nothing
  // counted). Counted at once, so that two posts at once cannot both take the hour's last one, and
  // given back unless kept: a post refused after it was counted, or whose storing failed, uses none.
  class Post {
   public:
    Post(Post&& other) noexcept;
    Post& operator=(Post&&) = delete;
    ~Post();
    explicit operator bool() const { return quota_ != nullptr; }
    // The post is stored: it stays counted.
    void keep() { quota_ = nullptr; }

   private:
    friend class PostQuota;
    Post(PostQuota* quota, std::string key, std::chrono::steady_clock::time_point at)
        : quota_(quota), key_(std::move(key)), at_(at) {}
    PostQuota* quota_;
    std::string key_;
    std::chrono::steady_clock::time_point at_;
  };
  [[nodiscard]] Post take(const std::string& key, std::chrono::steady_clock::time_point now);

 private:
  // Takes back a post counted at `at`.
  void giveBack(const std::string& key, std::chrono::steady_clock::time_point at);
  const std::size_t limit_;
  std::mutex mu_;
  HourlyCounts posts_;
};

}  // namespace sample

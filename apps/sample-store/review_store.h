#pragma once
// The reviews members write for the items of their orders, and the photos that come with them:
// one review per sub-order (an order's item, "cOrderSn"), at most one follow-up to it, and the
// photos of both kept as JPEG bytes (served back by id). Kept in the store database file
// (members.db) through a connection of its own; safe to use from the server's threads.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace SQLite {
class Database;
}

namespace sample {

struct OrderReview {
  std::string cOrderSn, orderSn;
  std::int64_t mid = 0, productId = 0, commentId = 0;
  int star = 0;
  std::string serviceStars, content;
  bool anonymous = false;
  std::int64_t createTime = 0;  // ms since 1970
  std::string appendContent;
  std::int64_t appendTime = 0;  // 0: no follow-up yet
  std::vector<std::int64_t> photoIds, appendPhotoIds;
};

class ReviewStore {
 public:
  explicit ReviewStore(const std::filesystem::path& file);
  ~ReviewStore();

  std::optional<OrderReview> review(const std::string& cOrderSn);
  std::optional<OrderReview> reviewOfComment(std::int64_t commentId);
  // Records a review (false when the sub-order has one already) and gives it the photos of
  // `photoIds` (kept by savePhoto before).
  bool addReview(const OrderReview& review);
  // Records the follow-up (false when there is one already or no such review).
  bool addFollowUp(std::int64_t commentId, const std::string& content, std::int64_t timeMs,
                   const std::vector<std::string>& jpegs);
  // Keeps a photo not yet given to a review; its id.
  std::int64_t savePhoto(const std::string& jpeg);
  std::optional<std::string> photo(std::int64_t id);

 private:
  std::vector<std::int64_t> photosOf(const std::string& cOrderSn, const char* kind);
  std::mutex mu_;
  std::unique_ptr<SQLite::Database> db_;
};

}  // namespace sample

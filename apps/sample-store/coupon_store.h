#pragma once
// The sample store's coupon events and the coupons members claimed from them, in the store's
// database file (members.db) through a connection of its own. The events are seeded from
// coupon/events.json when the tables are made, with a few coupons of the first member. A claim
// checks the event's total and per-member limits and records the coupon in one transaction.
// Safe to use from the server's threads: one connection behind one lock.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "foundation/value.h"

namespace SQLite {
class Database;
}

namespace sample {

// One goods line of an order as a coupon sees it: the product, its category (the catalogue's
// "categoryId") and what the line costs, in cents.
struct CouponGoods {
  std::int64_t productId = 0;
  std::string categoryId;
  std::int64_t cents = 0;
};

class CouponStore {
 public:
  enum class Claim { Claimed, NoEvent, NotOpen, Ended, AllGone, LimitReached };

  // Opens (creating, mode 0600) the database file; new tables get the seed ({"events": [...],
  // "memberCoupons": [{"mid", "eventId", "state"}]}). Throws when the file can't be opened.
  CouponStore(const std::filesystem::path& file, const fnd::Value& seed);
  ~CouponStore();

  // The events still running at `now` (seconds since 1970), each as the seed wrote it with the
  // member's share: "percent" (claimed of the total; 1 when none are left), "hasReceiveTotalNum"
  // and "myReceiveNum".
  fnd::Value events(std::int64_t mid, std::int64_t now);
  // Claims one coupon of the event for the member.
  Claim claim(std::int64_t mid, std::int64_t eventId, std::int64_t now);
  // The member's coupons: {"unusedCoupons", "expiredCoupons", "usedCoupons"}, newest first; an
  // unused coupon whose event's period of use ended before `now` counts as expired.
  fnd::Value memberCoupons(std::int64_t mid, std::int64_t now);
  // The order's coupon map {"available", "unavailable"} of the member's unused coupons still in
  // their period of use, newest first: a coupon is available when its period has begun and the
  // goods it applies to reach its minimum amount: every line for a store-wide coupon, the lines
  // of its products for a product-limited one ("限产品"), the lines of its category
  // ("productCateId") for a category-limited one ("限品类").
  fnd::Value orderCoupons(std::int64_t mid, const std::vector<CouponGoods>& goods, std::int64_t now);
  // Marks the member's unused coupon used, on `db` (the connection and transaction that record the
  // order it is used for); false when it is not the member's or not unused.
  static bool markUsed(SQLite::Database& db, std::int64_t mid, const std::string& couponSn);
  // Gives the member's used coupon back (its order was cancelled), on `db` likewise.
  static void giveBack(SQLite::Database& db, std::int64_t mid, const std::string& couponSn);
  // The event of one of the member's coupons, or none.
  std::optional<fnd::Value> eventOfCoupon(std::int64_t mid, std::int64_t couponLogId);

 private:
  std::mutex mu_;
  std::unique_ptr<SQLite::Database> db_;
};

// Seconds since 1970 now.
inline std::int64_t couponClockNow() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

}  // namespace sample

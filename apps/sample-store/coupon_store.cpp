/*
 * Coupon events and the coupons members hold are two tables: an event is kept as its JSON body,
 * with the numbers that SQL compares copied into columns, and a member's coupon is a row that
 * points to its event. The row's state tells used from unused; expiry is not stored but worked out
 * from the event's end and the `now` passed in. How many are claimed is likewise counted from the
 * rows each time. markUsed and giveBack work on the connection they are handed, so they can be
 * part of the caller's transaction.
 */
#include "coupon_store.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include "foundation/numbers.h"
#include "member_store.h"

namespace sample {

namespace {

// A missing key counts as 0, and the callers' comparisons give that a meaning: no total limit
// means nothing can be claimed, no end time means long over, no start time means already begun.
std::int64_t couponNumber(const fnd::Value& event, const char* key) {
  auto it = event.find(key);
  return it == event.end() ? 0 : fnd::longLongValue(*it);
}

// The share of an event's coupons claimed, as the client reads it: "1" once none are left.
std::string claimedShare(std::int64_t claimed, std::int64_t total) {
  // The division rounds down, so "1" appears only when none are left: 199 of 200 gives "0.99" and
  // 1 of 20 gives "0.05". An event with a total of 0 or less counts as fully claimed.
  if (total <= 0 || claimed >= total) return "1";
  const std::int64_t hundredths = claimed * 100 / total;
  return "0." + std::string(hundredths < 10 ? "0" : "") + std::to_string(hundredths);
}

// One member coupon as the client's coupon record reads it; a category-limited coupon names its
// category, so that its goods can be listed.
fnd::Value memberCouponOf(std::int64_t id, const fnd::Value& event) {
  // Coupon 7 gets the couponSn "TC100007" and the couponLogId "7". moveCoupon() turns the first
  // back into the id, so the prefix and the 100000 must stay the same in both places.
  fnd::Value coupon = {{"couponSn", "TC" + std::to_string(100000 + id)},
                       {"couponLogId", std::to_string(id)},
                       {"couponValue", event.value("couponValue", "")},
                       {"minOrderAmount", event.value("minOrderAmount", "")},
                       {"category", event.value("category", "")},
                       {"startTime", event.value("startTime", "")},
                       {"endTime", event.value("endTime", "")}};
  if (event.contains("productCateId")) {
    coupon["productCateId"] = fnd::textForm(event["productCateId"]);
    coupon["productCateName"] = event.value("productCateName", "");
  }
  return coupon;
}

// Whether the coupon of `event` applies to a goods line.
bool couponCovers(const fnd::Value& event, const CouponGoods& line) {
  // The scope is told by the event's "category" text: one value limits it to a category, another
  // to listed products, and anything else, an empty text included, covers every line.
  const std::string scope = event.value("category", "");
  if (scope == "限品类")
    return event.contains("productCateId") && fnd::textForm(event["productCateId"]) == line.categoryId;
  if (scope != "限产品") return true;
  const auto ids = event.find("productIds");
  // A coupon limited to products but without a list of them covers nothing.
  if (ids == event.end() || !ids->is_array()) return false;
  for (const fnd::Value& id : *ids)
    if (fnd::longLongValue(id) == line.productId) return true;
  return false;
}

// Moves the member's coupon `couponSn` from state `from` to `to` on `db`; false when it is not in `from`.
bool moveCoupon(SQLite::Database& db, std::int64_t mid, const std::string& couponSn, const char* from, const char* to) {
  // "TC" and 100000 + the coupon's id, as memberCouponOf writes it.
  const std::int64_t number =
      couponSn.size() > 2 && couponSn.rfind("TC", 0) == 0 ? fnd::longLongValue(fnd::Value(couponSn.substr(2))) : 0;
  // "TC100007" gives 100007 and so id 7. A text without the prefix gives 0 and is refused, as is
  // 100000 itself, since the ids start at 1.
  if (number <= 100000) return false;
  // The old state is part of the condition, so test and change are one step: a second attempt
  // finds no row in `from` and returns false. The member's id keeps one member from moving
  // another's coupon.
  SQLite::Statement move(db, "update memberCoupons set state = ? where id = ? and mid = ? and state = ?");
  move.bind(1, to);
  move.bind(2, number - 100000);
  move.bind(3, mid);
  move.bind(4, from);
  return move.exec() == 1;
}

}  // namespace

CouponStore::CouponStore(const std::filesystem::path& file, const fnd::Value& seed) {
  db_ = openStoreDatabase(file, kStoreBusyMs);
  // Tables and seed are committed together, so this one table being there means that all of it is
  // done. Unlike an empty catalogue, an empty seed is therefore not asked for again.
  if (db_->tableExists("couponEvents")) return;
  SQLite::Transaction t(*db_);
  db_->exec(
      "create table couponEvents (id integer primary key, body text not null, totalLimitNum integer not null, "
      "personLimitNum integer not null, endTimeNum integer not null, open integer not null);"
      "create table memberCoupons (id integer primary key autoincrement, mid integer not null, "
      "eventId integer not null, state text not null default 'unused');"
      "create index memberCouponsByEvent on memberCoupons (eventId, mid);");
  const fnd::Value events = seed.is_object() ? seed.value("events", fnd::Value::array()) : fnd::Value::array();
  SQLite::Statement addEvent(*db_, "insert into couponEvents values (?, ?, ?, ?, ?, ?)");
  for (const fnd::Value& event : events) {
    addEvent.bind(1, couponNumber(event, "id"));
    addEvent.bind(2, event.dump());
    addEvent.bind(3, couponNumber(event, "totalLimitNum"));
    addEvent.bind(4, couponNumber(event, "personLimitNum"));
    addEvent.bind(5, couponNumber(event, "endTimeNum"));
    // An event is open when its "remainingTime" is "0" or missing. This is settled at seeding and
    // not worked out again later.
    addEvent.bind(6, fnd::textForm(event.value("remainingTime", fnd::Value("0"))) == "0" ? 1 : 0);
    addEvent.exec();
    addEvent.reset();
  }
  const fnd::Value owned = seed.is_object() ? seed.value("memberCoupons", fnd::Value::array()) : fnd::Value::array();
  SQLite::Statement addCoupon(*db_, "insert into memberCoupons (mid, eventId, state) values (?, ?, ?)");
  for (const fnd::Value& coupon : owned) {
    addCoupon.bind(1, couponNumber(coupon, "mid"));
    addCoupon.bind(2, couponNumber(coupon, "eventId"));
    addCoupon.bind(3, coupon.value("state", std::string("unused")));
    addCoupon.exec();
    addCoupon.reset();
  }
  t.commit();
}

CouponStore::~CouponStore() = default;

fnd::Value CouponStore::events(std::int64_t mid, std::int64_t now) {
  std::lock_guard lock(mu_);
  SQLite::Statement query(*db_,
                          "select e.body, e.totalLimitNum, (select count(*) from memberCoupons c where c.eventId = e.id), "
                          "(select count(*) from memberCoupons c where c.eventId = e.id and c.mid = ?) "
                          "from couponEvents e where e.endTimeNum >= ? order by e.id");
  // The member comes first because the subquery with its placeholder stands before the where
  // clause in the text.
  query.bind(1, mid);
  query.bind(2, now);
  fnd::Value out = fnd::Value::array();
  while (query.executeStep()) {
    // The stored body stays as seeded; the three claim figures are added to this copy only.
    fnd::Value event = fnd::Value::parse(query.getColumn(0).getString());
    const std::int64_t claimed = query.getColumn(2).getInt64();
    event["percent"] = claimedShare(claimed, query.getColumn(1).getInt64());
    event["hasReceiveTotalNum"] = std::to_string(claimed);
    event["myReceiveNum"] = std::to_string(query.getColumn(3).getInt64());
    out.push_back(std::move(event));
  }
  return out;
}

CouponStore::Claim CouponStore::claim(std::int64_t mid, std::int64_t eventId, std::int64_t now) {
  std::lock_guard lock(mu_);
  // The write lock is taken before counting. Otherwise two connections could both see the last
  // coupon as free and both insert. The early returns below roll back.
  SQLite::Transaction t(*db_, SQLite::TransactionBehavior::IMMEDIATE);
  SQLite::Statement query(*db_,
                          "select totalLimitNum, personLimitNum, endTimeNum, open, "
                          "(select count(*) from memberCoupons where eventId = e.id), "
                          "(select count(*) from memberCoupons where eventId = e.id and mid = ?) "
                          "from couponEvents e where id = ?");
  query.bind(1, mid);
  query.bind(2, eventId);
  if (!query.executeStep()) return Claim::NoEvent;
  // The order of the tests decides which refusal is reported when several apply: an event that is
  // both over and fully claimed gives Ended.
  if (query.getColumn(3).getInt() == 0) return Claim::NotOpen;
  if (query.getColumn(2).getInt64() < now) return Claim::Ended;
  // Coupons are counted whatever their state, so using one does not free a place, neither in the
  // total nor in the member's own limit.
  if (query.getColumn(4).getInt64() >= query.getColumn(0).getInt64()) return Claim::AllGone;
  if (query.getColumn(5).getInt64() >= query.getColumn(1).getInt64()) return Claim::LimitReached;
  query.reset();
  SQLite::Statement add(*db_, "insert into memberCoupons (mid, eventId) values (?, ?)");
  add.bind(1, mid);
  add.bind(2, eventId);
  add.exec();
  t.commit();
  return Claim::Claimed;
}

fnd::Value CouponStore::memberCoupons(std::int64_t mid, std::int64_t now) {
  std::lock_guard lock(mu_);
  SQLite::Statement query(*db_,
                          "select c.id, c.state, e.body, e.endTimeNum from memberCoupons c "
                          "join couponEvents e on e.id = c.eventId where c.mid = ? order by c.id desc");
  query.bind(1, mid);
  // All three lists exist from the start, so an empty one is still sent as an array.
  fnd::Value out = {{"unusedCoupons", fnd::Value::array()},
                    {"expiredCoupons", fnd::Value::array()},
                    {"usedCoupons", fnd::Value::array()}};
  while (query.executeStep()) {
    const std::int64_t id = query.getColumn(0).getInt64();
    const std::string state = query.getColumn(1).getString();
    const fnd::Value event = fnd::Value::parse(query.getColumn(2).getString());
    fnd::Value coupon = memberCouponOf(id, event);
    // Being used is tested first, so a used coupon stays among the used ones after its event has
    // ended. At the exact end time a coupon still counts as unused.
    const char* list = state == "used"                              ? "usedCoupons"
                       : query.getColumn(3).getInt64() < now ? "expiredCoupons"
                                                                    : "unusedCoupons";
    out[list].push_back(std::move(coupon));
  }
  return out;
}

fnd::Value CouponStore::orderCoupons(std::int64_t mid, const std::vector<CouponGoods>& goods, std::int64_t now) {
  std::lock_guard lock(mu_);
  // Used and expired coupons appear in neither list; "unavailable" holds those that could still be
  // used, but not for this order or not yet.
  SQLite::Statement query(*db_,
                          "select c.id, e.body from memberCoupons c join couponEvents e on e.id = c.eventId "
                          "where c.mid = ? and c.state = 'unused' and e.endTimeNum >= ? order by c.id desc");
  query.bind(1, mid);
  query.bind(2, now);
  fnd::Value out = {{"available", fnd::Value::array()}, {"unavailable", fnd::Value::array()}};
  while (query.executeStep()) {
    const fnd::Value event = fnd::Value::parse(query.getColumn(1).getString());
    std::int64_t covered = 0;
    for (const CouponGoods& line : goods)
      if (couponCovers(event, line)) covered += line.cents;
    // A missing minimum, or one that cannot be read as money, counts as 0.
    const std::int64_t minimum =
        fnd::Money::fromValue(event.value("minOrderAmount", fnd::Value("0"))).value_or(fnd::Money()).cents();
    // Only covered lines count towards the minimum: with 100000 cents required, covered lines of
    // 60000 and 50000 are enough, but 60000 alone is not. The test for more than 0 matters when
    // the minimum is 0, where a coupon covering no line would otherwise pass.
    const bool usable = couponNumber(event, "startTimeNum") <= now && covered > 0 && covered >= minimum;
    out[usable ? "available" : "unavailable"].push_back(memberCouponOf(query.getColumn(0).getInt64(), event));
  }
  return out;
}

bool CouponStore::markUsed(SQLite::Database& db, std::int64_t mid, const std::string& couponSn) {
  return moveCoupon(db, mid, couponSn, "unused", "used");
}

void CouponStore::giveBack(SQLite::Database& db, std::int64_t mid, const std::string& couponSn) {
  // The result is not passed on: a coupon that is not in the used state is simply left alone. One
  // whose event has ended meanwhile also becomes unused again, and memberCoupons() then lists it
  // as expired.
  moveCoupon(db, mid, couponSn, "used", "unused");
}

std::optional<fnd::Value> CouponStore::eventOfCoupon(std::int64_t mid, std::int64_t couponLogId) {
  std::lock_guard lock(mu_);
  // The id here is the bare row id, without the 100000 that couponSn adds. The state is not looked
  // at, so used coupons are found too; another member's coupon gives none.
  SQLite::Statement query(*db_,
                          "select e.body from memberCoupons c join couponEvents e on e.id = c.eventId "
                          "where c.id = ? and c.mid = ?");
  query.bind(1, couponLogId);
  query.bind(2, mid);
  if (!query.executeStep()) return std::nullopt;
  return fnd::Value::parse(query.getColumn(0).getString());
}

}  // namespace sample

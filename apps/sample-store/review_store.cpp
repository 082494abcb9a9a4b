/*
 * Keeps reviews and their photos in two tables over one SQLite connection, which the public calls
 * use under mu_. Photos arrive by two paths: savePhoto stores one without an owner and addReview
 * later claims it by id, while addFollowUp inserts its photos itself. Each of those two review
 * writes is a transaction, so text and photos are stored together or not at all.
 */
#include "review_store.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include "member_store.h"

namespace sample {

namespace {
// The order matters: readOrderReview reads these columns by index and addReview binds the first
// ten by position, filling the last two with '' and 0. Change all three together.
constexpr const char* kReviewColumns =
    "cOrderSn, orderSn, mid, productId, commentId, star, serviceStars, content, anonymous, createTime, "
    "appendContent, appendTime";
}

// The primary key on cOrderSn is what limits a sub-order to one review. A photo's cOrderSn and
// kind may be null, which marks it as not yet claimed.
ReviewStore::ReviewStore(const std::filesystem::path& file) : db_(openStoreDatabase(file, kStoreBusyMs)) {
  db_->exec(
      "create table if not exists orderReviews (cOrderSn text primary key, orderSn text not null, mid integer not "
      "null, productId integer not null, commentId integer not null, star integer not null, serviceStars text, "
      "content text, anonymous integer not null, createTime integer not null, appendContent text, appendTime "
      "integer not null default 0);"
      "create index if not exists orderReviewsByComment on orderReviews (commentId);"
      "create table if not exists reviewPhotos (id integer primary key autoincrement, cOrderSn text, kind text, "
      "jpeg blob not null);"
      "create index if not exists reviewPhotosByReview on reviewPhotos (cOrderSn, kind);");
}

// Defined here because the header only forward-declares SQLite::Database.
ReviewStore::~ReviewStore() = default;

// Takes no lock: the caller must hold mu_, which is not recursive. Ordering by id gives the photos
// in the order they were stored.
std::vector<std::int64_t> ReviewStore::photosOf(const std::string& cOrderSn, const char* kind) {
  SQLite::Statement q(*db_, "select id from reviewPhotos where cOrderSn = ? and kind = ? order by id");
  q.bind(1, cOrderSn);
  q.bind(2, kind);
  std::vector<std::int64_t> ids;
  while (q.executeStep()) ids.push_back(q.getColumn(0).getInt64());
  return ids;
}

namespace {
OrderReview readOrderReview(SQLite::Statement& q) {
  OrderReview r;
  r.cOrderSn = q.getColumn(0).getString();
  r.orderSn = q.getColumn(1).getString();
  r.mid = q.getColumn(2).getInt64();
  r.productId = q.getColumn(3).getInt64();
  r.commentId = q.getColumn(4).getInt64();
  r.star = q.getColumn(5).getInt();
  r.serviceStars = q.getColumn(6).getString();
  r.content = q.getColumn(7).getString();
  r.anonymous = q.getColumn(8).getInt() != 0;
  r.createTime = q.getColumn(9).getInt64();
  r.appendContent = q.getColumn(10).getString();
  r.appendTime = q.getColumn(11).getInt64();
  return r;
}
}  // namespace

std::optional<OrderReview> ReviewStore::review(const std::string& cOrderSn) {
  std::lock_guard lock(mu_);
  SQLite::Statement q(*db_, std::string("select ") + kReviewColumns + " from orderReviews where cOrderSn = ?");
  q.bind(1, cOrderSn);
  if (!q.executeStep()) return std::nullopt;
  OrderReview r = readOrderReview(q);
  r.photoIds = photosOf(r.cOrderSn, "review");
  r.appendPhotoIds = photosOf(r.cOrderSn, "append");
  return r;
}

// Finds the sub-order first and lets review() do the rest. The inner block releases mu_ before
// that call, which locks it again and would otherwise deadlock.
std::optional<OrderReview> ReviewStore::reviewOfComment(std::int64_t commentId) {
  std::string cOrderSn;
  {
    std::lock_guard lock(mu_);
    SQLite::Statement q(*db_, "select cOrderSn from orderReviews where commentId = ?");
    q.bind(1, commentId);
    if (!q.executeStep()) return std::nullopt;
    cOrderSn = q.getColumn(0).getString();
  }
  return review(cOrderSn);
}

bool ReviewStore::addReview(const OrderReview& r) {
  std::lock_guard lock(mu_);
  SQLite::Transaction transaction(*db_);
  SQLite::Statement q(*db_, std::string("insert or ignore into orderReviews (") + kReviewColumns +
                                ") values (?,?,?,?,?,?,?,?,?,?,'',0)");
  q.bind(1, r.cOrderSn);
  q.bind(2, r.orderSn);
  q.bind(3, r.mid);
  q.bind(4, r.productId);
  q.bind(5, r.commentId);
  q.bind(6, r.star);
  q.bind(7, r.serviceStars);
  q.bind(8, r.content);
  q.bind(9, r.anonymous ? 1 : 0);
  q.bind(10, r.createTime);
  // No row is inserted when the sub-order already has a review. Returning without a commit rolls
  // the transaction back, and the photos stay unclaimed.
  if (q.exec() == 0) return false;
  // Only unclaimed photos are taken. With photoIds {7, 9} and 9 already owned by another review, 7
  // is claimed, 9 stays where it is and the review is still stored.
  SQLite::Statement photo(*db_, "update reviewPhotos set cOrderSn = ?, kind = 'review' where id = ? and cOrderSn is null");
  for (std::int64_t id : r.photoIds) {
    photo.bind(1, r.cOrderSn);
    photo.bind(2, id);
    photo.exec();
    // SQLite refuses new bindings on a stepped statement until it is reset.
    photo.reset();
  }
  transaction.commit();
  return true;
}

bool ReviewStore::addFollowUp(std::int64_t commentId, const std::string& content, std::int64_t timeMs,
                              const std::vector<std::string>& jpegs) {
  std::lock_guard lock(mu_);
  SQLite::Transaction transaction(*db_);
  // The check and the write are one statement: appendTime = 0 means no follow-up yet, so a second
  // one matches no row and gives false. `timeMs` must therefore not be 0, or the review would
  // still count as open.
  SQLite::Statement q(*db_,
                      "update orderReviews set appendContent = ?, appendTime = ? where commentId = ? and appendTime = 0");
  q.bind(1, content);
  q.bind(2, timeMs);
  q.bind(3, commentId);
  if (q.exec() == 0) return false;
  // The update has just matched a row in this transaction, so this query finds one.
  SQLite::Statement which(*db_, "select cOrderSn from orderReviews where commentId = ?");
  which.bind(1, commentId);
  which.executeStep();
  const std::string cOrderSn = which.getColumn(0).getString();
  which.reset();  // a query left open at the commit holds a read snapshot: the log is not checkpointed
  SQLite::Statement photo(*db_, "insert into reviewPhotos (cOrderSn, kind, jpeg) values (?, 'append', ?)");
  for (const auto& jpeg : jpegs) {
    photo.bind(1, cOrderSn);
    photo.bind(2, jpeg.data(), static_cast<int>(jpeg.size()));
    photo.exec();
    photo.reset();
  }
  transaction.commit();
  return true;
}

std::int64_t ReviewStore::savePhoto(const std::string& jpeg) {
  std::lock_guard lock(mu_);
  SQLite::Statement q(*db_, "insert into reviewPhotos (cOrderSn, kind, jpeg) values (null, null, ?)");
  q.bind(1, jpeg.data(), static_cast<int>(jpeg.size()));
  q.exec();
  // The last row id belongs to the connection, so the lock must cover both insert and read;
  // otherwise another thread's insert could change it in between.
  return db_->getLastInsertRowid();
}

std::optional<std::string> ReviewStore::photo(std::int64_t id) {
  std::lock_guard lock(mu_);
  SQLite::Statement q(*db_, "select jpeg from reviewPhotos where id = ?");
  q.bind(1, id);
  if (!q.executeStep()) return std::nullopt;
  const SQLite::Column c = q.getColumn(0);
  // Copied with its byte count because JPEG data may contain zero bytes and the blob's memory
  // lasts only as long as the statement's current row.
  return std::string(static_cast<const char*>(c.getBlob()), static_cast<std::size_t>(c.getBytes()));
}

}  // namespace sample

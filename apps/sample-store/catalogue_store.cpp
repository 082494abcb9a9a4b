/*
 * Opening a store creates the tables, seeds an empty catalogue and then fills the search index, in
 * that order because the index is copied from the products. Products and list items are parsed
 * from the database once, on first use, and served from memory from then on, while stock, reviews,
 * notices and carts are queried afresh on each call. The lock mu_ guards both the shared
 * connection and those two lists. takeStock and giveBackStock stand apart: they run on the
 * connection they are handed, so that a stock change commits or rolls back with the caller's own
 * transaction.
 */
#include "catalogue_store.h"

#include <array>
#include <algorithm>
#include <cmath>
#include <map>

#include <SQLiteCpp/SQLiteCpp.h>

#include "foundation/numbers.h"
#include "foundation/text.h"
#include "member_store.h"

namespace sample {

namespace {

// The review kind's condition on "star".
const char* starCondition(int kind) {
  // The text is appended to a query that already has a where clause, hence the leading " and". It
  // holds no placeholder, so the numbering of the bound parameters stays the same for every kind.
  // ReviewAll and unknown kinds add no condition.
  switch (kind) {
    case ReviewGood:
      return " and star >= 4";
    case ReviewMedium:
      return " and star = 3";
    case ReviewBad:
      return " and star <= 2";
    default:
      return "";
  }
}

// A count without "group by" yields one row even for an empty table, so the result of the step
// needs no check.
std::int64_t productCount(SQLite::Database& db) {
  SQLite::Statement count(db, "select count(*) from products");
  count.executeStep();
  return count.getColumn(0).getInt64();
}

// Seeds an empty catalogue. Another program may open the same database at the same time: the
// write lock is taken first and the catalogue counted again under it.
void seedProducts(SQLite::Database& db, const std::function<fnd::Value()>& load) {
  SQLite::Transaction t(db, SQLite::TransactionBehavior::IMMEDIATE);
  // Returning without a commit lets the destructor of `t` roll back, which also releases the write
  // lock.
  if (productCount(db) != 0) return;
  const fnd::Value seed = load();
  // A seed that is not an array leaves the table empty, so the next opening asks for the seed
  // again.
  if (!seed.is_array()) return;
  SQLite::Statement product(db, "insert into products (productId, channelId, categoryId, doc) values (?,?,?,?)");
  SQLite::Statement stock(db, "insert into productStock (productId, regionId, quantity) values (?,?,?)");
  SQLite::Statement review(db,
                           "insert into reviews (commentId, productId, memberName, memberImage, star, content, tags, "
                           "shareImages, createTime) values (?,?,?,?,?,?,?,?,?)");
  SQLite::Statement reply(db, "insert into reviewReplies (commentId, replyName, replyContent, replyTime) values (?,?,?,?)");
  // Each product is copied, not referenced, because its reviews and district stock are cut out of
  // it below.
  for (fnd::Value p : seed) {
    const std::int64_t id = p.value("productId", std::int64_t(0));
    for (const auto& r : p.value("reviews", fnd::Value::array())) {
      const std::int64_t commentId = r.value("commentId", std::int64_t(0));
      // The seed's own ids become primary keys. A repeated id, or a second review without one
      // (both would be 0), makes the insert throw, and the whole seeding is rolled back.
      review.bind(1, commentId);
      review.bind(2, id);
      review.bind(3, r.value("memberName", ""));
      review.bind(4, r.value("memberImage", ""));
      review.bind(5, r.value("star", 5));
      review.bind(6, r.value("content", ""));
      // Tags and pictures are kept as JSON text in one column each; reviews() parses them back.
      review.bind(7, r.value("tags", fnd::Value::array()).dump());
      review.bind(8, r.value("shareImages", fnd::Value::array()).dump());
      review.bind(9, r.value("createTime", std::int64_t(0)));
      review.exec();
      // SQLite refuses new bindings on a statement that has been stepped and not reset, so each
      // exec in these loops is followed by a reset.
      review.reset();
      for (const auto& answer : r.value("replies", fnd::Value::array())) {
        reply.bind(1, commentId);
        reply.bind(2, answer.value("replyName", ""));
        reply.bind(3, answer.value("replyContent", ""));
        reply.bind(4, answer.value("replyTime", std::int64_t(0)));
        reply.exec();
        reply.reset();
      }
    }
    // Only the districts listed here get a stock row. For the others, stocks() and takeStock()
    // fall back on the general "stock" figure, which stays in the product's document.
    const fnd::Value districts = p.value("districtStock", fnd::Value::object());
    for (auto it = districts.begin(); it != districts.end(); ++it) {
      stock.bind(1, id);
      stock.bind(2, it.key());
      stock.bind(3, it.value().get<std::int64_t>());
      stock.exec();
      stock.reset();
    }
    // By now both parts have rows of their own. Erasing them before the dump keeps them out of the
    // stored document, and so out of what products() returns.
    p.erase("reviews");
    p.erase("districtStock");
    product.bind(1, id);
    product.bind(2, p.value("channelId", ""));
    product.bind(3, p.value("categoryId", ""));
    product.bind(4, p.dump());
    product.exec();
    product.reset();
  }
  // Everything is committed at once: a failure half way leaves no products behind, so the next
  // opening finds the catalogue empty and starts over.
  t.commit();
}

// The full-text index of the product titles and category names (rowid = productId), filled once
// from the products; another program may fill it at the same time, so the write lock is taken
// first and the index counted again under it.
void indexProducts(SQLite::Database& db) {
  db.exec("create virtual table if not exists productSearch using fts5(title, tokenize = 'trigram')");
  auto indexed = [&db] {
    SQLite::Statement count(db, "select count(*) from productSearch");
    count.executeStep();
    return count.getColumn(0).getInt64();
  };
  // The count outside the transaction spares ordinary openings the write lock; only an empty index
  // goes on to take it and count again.
  if (indexed() != 0) return;
  SQLite::Transaction t(db, SQLite::TransactionBehavior::IMMEDIATE);
  if (indexed() != 0) return;
  // In SQL, null joined to a text is null, so without the coalesce a product lacking a category
  // name would lose its title from the index too. Title and category share the one column, with a
  // blank between them.
  db.exec(
      "insert into productSearch (rowid, title) select productId, coalesce(json_extract(doc, '$.productTitle'), '') "
      "|| ' ' || coalesce(json_extract(doc, '$.categoryName'), '') from products");
  t.commit();
}

// Code points of a UTF-8 text.
std::size_t characterCount(const std::string& text) {
  // Continuation bytes in UTF-8 have the form 10xxxxxx and are skipped, so each character is
  // counted by its first byte. "手机ab" has 8 bytes and counts as 4.
  return static_cast<std::size_t>(
      std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// A word as one phrase of a full-text query.
std::string ftsPhrase(const std::string& word) {
  // Inside the quotes, query operators such as OR or * are plain text. A quote within the word is
  // doubled to keep it from ending the phrase: a"b becomes "a""b".
  std::string out = "\"";
  for (char c : word) out += c == '"' ? std::string("\"\"") : std::string(1, c);
  return out + "\"";
}

// A product as the community site's lists send it.
fnd::Value listItemOf(const fnd::Value& p) {
  // The price as a number: whole yuan as a whole number (2199), else with its fraction (2999.5).
  const double yuan = fnd::doubleValue(std::string_view(p.value("price", "")));
  const fnd::Value number = yuan == std::floor(yuan) ? fnd::Value(static_cast<std::int64_t>(yuan)) : fnd::Value(yuan);
  const std::string title = p.value("productTitle", "");
  const fnd::Value images = p.value("images", fnd::Value::array());
  // The emptiness test comes first because images[0] may only be read when there is an entry. A
  // missing or non-text picture gives an empty path.
  const std::string picture = !images.empty() && images[0].is_string() ? images[0].get<std::string>() : "";
  const std::int64_t stock = p.value("stock", std::int64_t(0));
  // Both counts are put into the product by loadLocked() just before it calls this; without them
  // the item would show no reviews.
  const std::int64_t comments = p.value("commentCount", std::int64_t(0)), good = p.value("goodCount", std::int64_t(0));
  // Appended piece by piece: GCC 12 at -O2 reports a bogus overlap for `" " + std::string`.
  std::string second = p.value("model", "");
  if (const std::string variant = p.value("variant", ""); !variant.empty()) second.append(" ").append(variant);
  // The good rate is rounded by adding half the divisor before the whole-number division: 2 good
  // of 3 gives (200 + 1) / 3 = 67. A product without reviews shows 100, which also avoids a
  // division by zero. The stock shown is the general figure, not that of a district.
  return {{"productId", p["productId"]},
          {"price", number},
          {"productTypeId", fnd::intValue(std::string_view(p.value("categoryId", "")))},
          {"bookable", p.value("canBook", 0)},
          {"sku", p.value("sku", "")},
          {"productTitle", title},
          {"defaultImageFileId", "img-" + fnd::textForm(p["productId"])},
          {"title", p.value("productName", "")},
          {"mobileImageUrl", picture},
          {"stockFlag", stock > 0 ? "有货" : "无货"},
          {"commentNum", std::to_string(comments)},
          {"mobileProductFullName", p.value("productName", "") + " " + p.value("categoryName", "")},
          {"mprice", p.value("mprice", "")},
          {"productNameFirst", p.value("brandName", "")},
          {"productNameSecond", second},
          {"productName", p.value("productName", "")},
          {"imageUrl", picture},
          {"has_stock", stock > 0 ? "true" : "false"},
          {"stock", std::to_string(stock)},
          // A whole percentage: the client adds the "%".
          {"goodCommentRate", std::to_string(comments ? (100 * good + comments / 2) / comments : 100)},
          {"totalCommentCount", std::to_string(comments)},
          {"categoryId", p.value("categoryId", "")},
          {"brandId", p.value("brandId", 0)},
          {"attributes", p.value("attributes", fnd::Value::object())},
          {"sales", p.value("sales", 0)},
          {"onShelf", p.value("onShelf", 0)}};
}

}  // namespace

std::string salePrice(const fnd::Value& product) {
  // A missing sale comes back as null, which is not an object, so the product's own price is used.
  // The same happens when the sale's price is not a string: it is passed over, not converted.
  const fnd::Value flash = product.value("flashSale", fnd::Value());
  if (flash.is_object() && flash.value("price", fnd::Value()).is_string()) return flash["price"].get<std::string>();
  return fnd::textForm(product.value("price", fnd::Value("")));
}

fnd::Money fullReductionOf(fnd::Money goods) {
  // Amounts are in cents, so the limit is 5000.00 and the reduction 200.00. The limit itself
  // counts: 4999.99 gets nothing and 5000.00 gets 200.00. The reduction is given once, so 10000.00
  // also gets 200.00.
  static constexpr fnd::Money kFullReductionFrom = fnd::Money::fromCents(500000);
  static constexpr fnd::Money kFullReduction = fnd::Money::fromCents(20000);
  return goods >= kFullReductionFrom ? kFullReduction : fnd::Money();
}

bool cashOnDeliveryOffered(fnd::Money goods) {
  static constexpr fnd::Money kCashOnDeliveryBelow = fnd::Money::fromCents(500000);
  // Because the reduction comes off first, goods somewhat above 5000 still qualify: 5199.99 is
  // charged 4999.99 and passes, while 5200.00 is charged 5000.00 and does not.
  return goods - fullReductionOf(goods) < kCashOnDeliveryBelow;
}

// The steps build on one another: tables, missing columns, seed, index, then the masking of names.
// The masking runs at every opening but changes a name once only: 10000000001 becomes 100****0001,
// which no longer matches the eleven-digit pattern.
CatalogueStore::CatalogueStore(const std::filesystem::path& file, const std::function<fnd::Value()>& seed) {
  // Seeding takes a moment; another program opening the same database waits for it.
  db_ = openStoreDatabase(file, kStoreBusyMs);
  // This runs at every opening and leaves existing tables as they are, so a new column written
  // here does not reach an older file; it has to be added separately, as below. Two keys carry
  // logic elsewhere: unique (mid, productId) is what setCartNumbers() conflicts on, and the
  // primary key of productStock is what makes takeStock() skip an existing row.
  db_->exec(
      "create table if not exists products (productId integer primary key, channelId text not null, "
      "categoryId text not null, doc text not null);"
      "create index if not exists productsByChannel on products (channelId);"
      "create table if not exists productStock (productId integer not null, regionId text not null, "
      "quantity integer not null, primary key (productId, regionId));"
      "create table if not exists reviews (commentId integer primary key, productId integer not null, "
      "memberName text, memberImage text, star integer not null, content text, tags text, shareImages text, "
      "createTime integer);"
      "create index if not exists reviewsByProduct on reviews (productId, createTime);"
      "create table if not exists reviewReplies (id integer primary key autoincrement, commentId integer not null, "
      "replyName text, replyContent text, replyTime integer);"
      "create index if not exists repliesByReview on reviewReplies (commentId);"
      "create table if not exists arrivalNotices (id integer primary key autoincrement, productId integer not null, "
      "name text, mobile text, email text, provinceName text, cityName text, regionName text, regionId text, "
      "createTime integer, requester text not null default '');"
      "create index if not exists noticesByProduct on arrivalNotices (productId);"
      "create table if not exists cartLines (id integer primary key autoincrement, mid integer not null, "
      "productId integer not null, number integer not null, unique (mid, productId));");
  // The notices of an older data folder were kept without their requesters.
  addMissingColumns(*db_, "arrivalNotices", std::array{ColumnDefinition{"requester", "text not null default ''"}});
  // This count is only a shortcut past the write lock; seedProducts() decides by its own count.
  if (productCount(*db_) == 0) seedProducts(*db_, seed);
  // This has to follow the seeding: with no products yet, the index would stay empty until the
  // store is next opened.
  indexProducts(*db_);
  // Reviews that went out under a member's whole mobile number show it masked, as new ones do.
  db_->exec(
      "update reviews set memberName = substr(memberName, 1, 3) || '****' || substr(memberName, 8) "
      "where memberName glob '1[0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9]'");
}

// Defined here and not in the header, where SQLite::Database is only declared: the unique_ptr
// needs the complete type to delete it.
CatalogueStore::~CatalogueStore() = default;


// The reference is used after the lock is released. That works because loadLocked() fills the list
// once and nothing changes it afterwards; code that altered it later would break every caller
// holding a reference or pointer.
const std::vector<fnd::Value>& CatalogueStore::products() {
  std::lock_guard lock(mu_);
  loadLocked();
  return products_;
}

const std::vector<fnd::Value>& CatalogueStore::listItems() {
  std::lock_guard lock(mu_);
  loadLocked();
  return listItems_;
}

// The caller must hold mu_. Both lists are filled in the same pass, so whichever is asked for
// first loads the other as well.
void CatalogueStore::loadLocked() {
  if (loaded_) return;
  std::map<std::int64_t, std::pair<std::int64_t, std::int64_t>> counts;  // product -> (all, good)
  // One grouped query counts the reviews of all products, instead of one query per product. Good
  // means 4 stars or more, as in starCondition().
  SQLite::Statement c(*db_,
                      "select productId, count(*), sum(case when star >= 4 then 1 else 0 end) from reviews "
                      "group by productId");
  while (c.executeStep()) counts[c.getColumn(0).getInt64()] = {c.getColumn(1).getInt64(), c.getColumn(2).getInt64()};
  // The id order is more than cosmetic: catalogueEntryById() does a binary search on both lists.
  SQLite::Statement q(*db_, "select productId, doc from products order by productId");
  while (q.executeStep()) {
    fnd::Value p = fnd::Value::parse(q.getColumn(1).getString());
    // A product without reviews is missing from the grouped result; indexing the map then creates
    // a pair of zeros for it.
    const auto [all, good] = counts[q.getColumn(0).getInt64()];
    // These have to be set before listItemOf() reads them. They keep their values from the time of
    // loading, while reviewCounts() counts the table anew.
    p["commentCount"] = all;
    p["goodCount"] = good;
    // A product without "onSale" counts as on sale. The list item is made first, since the product
    // is moved away on the next line.
    if (p.value("onSale", 1) == 1) listItems_.push_back(listItemOf(p));
    products_.push_back(std::move(p));
  }
  loaded_ = true;
}

namespace {

// The entry of an id in a list in id order (the products, the list items), or none.
const fnd::Value* catalogueEntryById(const std::vector<fnd::Value>& all, std::int64_t productId) {
  // The search stops at the first id that is not smaller, which may be a larger one, hence the
  // comparison after it. With ids 3, 5 and 9, looking for 6 stops at 9 and gives none.
  auto it = std::lower_bound(all.begin(), all.end(), productId, [](const fnd::Value& p, std::int64_t id) {
    return p.value("productId", std::int64_t(0)) < id;
  });
  return it != all.end() && it->value("productId", std::int64_t(0)) == productId ? &*it : nullptr;
}

// Whether `query` (one id bound) finds a row. Its read ends here: a write after it waits its turn
// behind the other connections; a read left open would have to be upgraded to the write, which
// is refused as busy once another connection has committed since it began.
bool catalogueRowExists(SQLite::Database& db, const char* query, std::int64_t id) {
  SQLite::Statement q(db, query);
  q.bind(1, id);
  return q.executeStep();
}

}  // namespace

// This takes mu_ by way of products() and releases it again, so it must not be called with mu_
// held. The pointer leads into the kept list and stays good for the life of the store.
const fnd::Value* CatalogueStore::product(std::int64_t productId) {
  return catalogueEntryById(products(), productId);
}

// A product that is off sale gives none here, although product() still finds it.
const fnd::Value* CatalogueStore::listItem(std::int64_t productId) {
  return catalogueEntryById(listItems(), productId);
}

std::vector<std::int64_t> CatalogueStore::searchProducts(const std::string& keyword) {
  // The length is tested before the lock is taken and before any SQL is built. A keyword of
  // exactly 100 characters is still searched.
  if (characterCount(keyword) > kMaxKeywordLength) return {};
  std::vector<std::string> phrases, shortWords;
  for (const std::string& word : fnd::componentsSeparatedBy(keyword, " ")) {
    // Leading, trailing or doubled blanks give empty pieces, which are not words.
    if (word.empty()) continue;
    // For "5G 手机壳", "5G" has two characters and becomes a short word, while "手机壳" has three and
    // becomes a phrase for the index.
    if (characterCount(word) >= 3) phrases.push_back(ftsPhrase(word));
    else shortWords.push_back(word);
  }
  // "where 1" lets each condition start with " and", however many there are. A keyword without any
  // word adds none and so finds every product.
  std::string sql = "select rowid from productSearch where 1";
  if (!phrases.empty()) sql += " and productSearch match ?";
  // One placeholder is added per short word; the words themselves are only ever bound. SQLite's
  // own lower() folds ASCII letters only.
  for (std::size_t i = 0; i < shortWords.size(); ++i) sql += " and instr(lower(title), lower(?)) > 0";
  sql += " order by rowid";
  std::lock_guard lock(mu_);
  SQLite::Statement q(*db_, sql);
  // The parameters follow the order of the text above: the match expression, if there is one, then
  // the short words.
  int n = 1;
  if (!phrases.empty()) q.bind(n++, fnd::joined(phrases, " AND "));
  for (const std::string& word : shortWords) q.bind(n++, word);
  std::vector<std::int64_t> ids;
  while (q.executeStep()) ids.push_back(q.getColumn(0).getInt64());
  return ids;
}

std::optional<std::int64_t> CatalogueStore::stock(std::int64_t productId, const std::string& regionId) {
  // A list of one id gives a list of one answer, so front() has an element even for an unknown
  // product.
  return stocks({productId}, regionId).front();
}

std::vector<std::optional<std::int64_t>> CatalogueStore::stocks(const std::vector<std::int64_t>& productIds,
                                                                const std::string& regionId) {
  std::vector<const fnd::Value*> known;
  // product() locks mu_ itself, so the lookups have to be done before this method takes the lock.
  for (const std::int64_t id : productIds) known.push_back(product(id));
  std::vector<std::optional<std::int64_t>> quantities(productIds.size());
  // When no id is known there is no figure to read, so nothing is put back and every answer is
  // none.
  if (std::none_of(known.begin(), known.end(), [](const fnd::Value* p) { return p != nullptr; })) return quantities;
  // This runs before the lock is taken: mu_ is not recursive, and a callback that came back into
  // this store would otherwise wait for itself.
  if (stockDueBack_) stockDueBack_();
  std::lock_guard lock(mu_);
  SQLite::Statement q(*db_, "select quantity from productStock where productId = ? and regionId = ?");
  for (std::size_t i = 0; i < productIds.size(); ++i) {
    if (!known[i]) continue;
    // The step of the round before may have left the statement on a row, and it has to be reset
    // before it is bound again.
    q.reset();
    q.bind(1, productIds[i]);
    q.bind(2, regionId);
    // Only a missing row falls back on the general stock. A row with quantity 0 means sold out in
    // that district and is returned as 0.
    quantities[i] = q.executeStep() ? q.getColumn(0).getInt64() : known[i]->value("stock", std::int64_t(0));
  }
  return quantities;
}

bool CatalogueStore::takeStock(SQLite::Database& db, std::int64_t productId, const std::string& regionId,
                               std::int64_t number) {
  // Test and subtraction are one statement, so the quantity cannot change between them or fall
  // below zero. With 5 in stock, taking 3 leaves 2; taking 3 again changes no row and goes on to
  // the insert below.
  SQLite::Statement take(db,
                         "update productStock set quantity = quantity - ? where productId = ? and regionId = ? "
                         "and quantity >= ?");
  take.bind(1, number);
  take.bind(2, productId);
  take.bind(3, regionId);
  take.bind(4, number);
  if (take.exec() == 1) return true;
  // No row yet: the district has the general stock (no row is made when that is short, nor over
  // a row that is).
  SQLite::Statement first(db,
                          "insert or ignore into productStock (productId, regionId, quantity) select productId, ?, "
                          "json_extract(doc, '$.stock') - ? from products where productId = ? and "
                          "coalesce(json_extract(doc, '$.stock'), 0) >= ?");
  // The number is bound twice, once to subtract and once as the least stock needed. With a general
  // stock of 10, taking 4 makes a row of 6, and from then on the district counts for itself.
  first.bind(1, regionId);
  first.bind(2, number);
  first.bind(3, productId);
  first.bind(4, number);
  // No row is inserted for an unknown product, for a general stock that is too small, or where the
  // district already has a row; all three give false.
  return first.exec() == 1;
}

void CatalogueStore::giveBackStock(SQLite::Database& db, std::int64_t productId, const std::string& regionId,
                                   std::int64_t number) {
  // Only an existing row is raised. A successful takeStock() has left one in either of its ways,
  // so the goods return to the district they came from.
  SQLite::Statement back(db, "update productStock set quantity = quantity + ? where productId = ? and regionId = ?");
  back.bind(1, number);
  back.bind(2, productId);
  back.bind(3, regionId);
  back.exec();
}

ReviewCounts CatalogueStore::reviewCounts(std::int64_t productId) {
  std::lock_guard lock(mu_);
  // A comparison is 1 or 0 in SQLite, so its sum counts the rows that meet it. A sum over no rows
  // is null, which the coalesce turns into 0. The columns stand in the order of the fields of
  // ReviewCounts, which is filled by position.
  SQLite::Statement q(*db_,
                      "select coalesce(sum(star >= 4), 0), coalesce(sum(star = 3), 0), coalesce(sum(star <= 2), 0), "
                      "coalesce(sum(star), 0) from reviews where productId = ?");
  q.bind(1, productId);
  q.executeStep();
  return {q.getColumn(0).getInt64(), q.getColumn(1).getInt64(), q.getColumn(2).getInt64(), q.getColumn(3).getInt64()};
}

fnd::Value CatalogueStore::reviews(std::int64_t productId, int kind, std::int64_t offset, std::int64_t count) {
  std::lock_guard lock(mu_);
  // The review id as second sort key fixes the order of reviews with equal times; without it, one
  // of them could show up on two pages or on none.
  SQLite::Statement q(*db_,
                      std::string("select commentId, memberName, memberImage, star, content, tags, shareImages, "
                                  "createTime from reviews where productId = ?") +
                          starCondition(kind) + " order by createTime desc, commentId desc limit ? offset ?");
  q.bind(1, productId);
  // The query takes the limit before the offset, the reverse of this method's parameters.
  q.bind(2, count);
  q.bind(3, offset);
  // Prepared once and run again for each review of the page; the reset after its loop makes the
  // next bind possible.
  SQLite::Statement r(*db_,
                      "select replyName, replyContent, replyTime from reviewReplies where commentId = ? order by id");
  fnd::Value out = fnd::Value::array();
  while (q.executeStep()) {
    const std::int64_t commentId = q.getColumn(0).getInt64();
    fnd::Value replies = fnd::Value::array();
    r.bind(1, commentId);
    while (r.executeStep())
      replies.push_back({{"replyName", r.getColumn(0).getString()},
                         {"replyContent", r.getColumn(1).getString()},
                         {"replyTime", r.getColumn(2).getInt64()}});
    r.reset();
    // The id goes out as text. Tags and pictures must hold valid JSON to be parsed here, which is
    // why addReview() writes '[]' for the tags and not an empty text.
    out.push_back({{"commentId", std::to_string(commentId)},
                   {"memberName", q.getColumn(1).getString()},
                   {"memberImage", q.getColumn(2).getString()},
                   {"star", q.getColumn(3).getInt64()},
                   {"content", q.getColumn(4).getString()},
                   {"tags", fnd::Value::parse(q.getColumn(5).getString())},
                   {"createTime", q.getColumn(7).getInt64()},
                   {"replies", std::move(replies)},
                   {"shareImages", fnd::Value::parse(q.getColumn(6).getString())}});
  }
  return out;
}

std::optional<std::int64_t> CatalogueStore::addReview(std::int64_t productId, const std::string& memberName, int star,
                                                      const std::string& content,
                                                      const std::vector<std::string>& shareImages, std::int64_t timeMs) {
  std::lock_guard lock(mu_);
  if (!catalogueRowExists(*db_, "select 1 from products where productId = ?", productId)) return std::nullopt;
  // No commentId is given, so SQLite assigns one, above the largest id in use.
  SQLite::Statement q(*db_,
                      "insert into reviews (productId, memberName, memberImage, star, content, tags, shareImages, "
                      "createTime) values (?,?,'',?,?,'[]',?,?)");
  q.bind(1, productId);
  q.bind(2, memberName);
  q.bind(3, star);
  q.bind(4, content);
  q.bind(5, fnd::Value(shareImages).dump());
  q.bind(6, timeMs);
  q.exec();
  // The column is the table's integer primary key, so the row id is the review's id. The value
  // belongs to the connection and changes with the next insert, so it has to be read before mu_ is
  // released.
  return db_->getLastInsertRowid();
}

bool CatalogueStore::addReply(std::int64_t commentId, const std::string& name, const std::string& content,
                              std::int64_t timeMs) {
  std::lock_guard lock(mu_);
  // The tables declare no foreign keys, so this test is what keeps a reply from being stored for a
  // review that does not exist.
  if (!catalogueRowExists(*db_, "select 1 from reviews where commentId = ?", commentId)) return false;
  SQLite::Statement q(*db_, "insert into reviewReplies (commentId, replyName, replyContent, replyTime) values (?,?,?,?)");
  q.bind(1, commentId);
  q.bind(2, name);
  q.bind(3, content);
  q.bind(4, timeMs);
  q.exec();
  return true;
}

CatalogueStore::NoticeAdded CatalogueStore::addArrivalNotice(const ArrivalNotice& n) {
  std::lock_guard lock(mu_);
  if (!catalogueRowExists(*db_, "select 1 from products where productId = ?", n.productId))
    return NoticeAdded::NoSuchProduct;
  // Product and requester together identify a notice. An empty requester is compared like any
  // other, so it also meets older rows that were given the empty default.
  SQLite::Statement before(*db_, "select 1 from arrivalNotices where productId = ? and requester = ?");
  before.bind(1, n.productId);
  before.bind(2, n.requester);
  if (before.executeStep()) return NoticeAdded::AskedBefore;
  // Ends the read before the insert, for the reason given at catalogueRowExists().
  before.reset();
  SQLite::Statement q(*db_,
                      "insert into arrivalNotices (productId, name, mobile, email, provinceName, cityName, regionName, "
                      "regionId, createTime, requester) values (?,?,?,?,?,?,?,?,?,?)");
  q.bind(1, n.productId);
  q.bind(2, n.name);
  q.bind(3, n.mobile);
  q.bind(4, n.email);
  q.bind(5, n.provinceName);
  q.bind(6, n.cityName);
  q.bind(7, n.regionName);
  q.bind(8, n.regionId);
  q.bind(9, n.createTime);
  q.bind(10, n.requester);
  q.exec();
  return NoticeAdded::Added;
}

std::vector<ArrivalNotice> CatalogueStore::arrivalNotices(std::int64_t productId) {
  std::lock_guard lock(mu_);
  // The requester is not selected, so it is empty in the notices returned.
  SQLite::Statement q(*db_,
                      "select name, mobile, email, provinceName, cityName, regionName, regionId, createTime "
                      "from arrivalNotices where productId = ? order by id");
  q.bind(1, productId);
  std::vector<ArrivalNotice> out;
  while (q.executeStep()) {
    ArrivalNotice n;
    n.productId = productId;
    n.name = q.getColumn(0).getString();
    n.mobile = q.getColumn(1).getString();
    n.email = q.getColumn(2).getString();
    n.provinceName = q.getColumn(3).getString();
    n.cityName = q.getColumn(4).getString();
    n.regionName = q.getColumn(5).getString();
    n.regionId = q.getColumn(6).getString();
    n.createTime = q.getColumn(7).getInt64();
    out.push_back(std::move(n));
  }
  return out;
}

std::vector<CartLine> CatalogueStore::cart(std::int64_t mid) {
  std::lock_guard lock(mu_);
  // A line keeps its id when its quantity changes, so changing a number does not move it in the
  // cart.
  SQLite::Statement q(*db_, "select id, productId, number from cartLines where mid = ? order by id");
  q.bind(1, mid);
  std::vector<CartLine> out;
  while (q.executeStep()) out.push_back({q.getColumn(0).getInt64(), q.getColumn(1).getInt64(), q.getColumn(2).getInt64()});
  return out;
}

void CatalogueStore::setCartNumbers(std::int64_t mid, const std::vector<std::pair<std::int64_t, std::int64_t>>& numbers) {
  std::lock_guard lock(mu_);
  SQLite::Transaction t(*db_);
  // The new number replaces the old one and is not added to it: 2 followed by 5 gives 5. If a
  // product occurs twice in the list, the later number stands. Numbers are stored as given:
  // kMaxCartNumber is not applied here, and 0 stays as a line.
  SQLite::Statement q(*db_,
                      "insert into cartLines (mid, productId, number) values (?,?,?) "
                      "on conflict (mid, productId) do update set number = excluded.number");
  for (const auto& [productId, number] : numbers) {
    q.bind(1, mid);
    q.bind(2, productId);
    q.bind(3, number);
    q.exec();
    q.reset();
  }
  t.commit();
}

void CatalogueStore::removeFromCart(std::int64_t mid, const std::vector<std::int64_t>& productIds) {
  std::lock_guard lock(mu_);
  SQLite::Transaction t(*db_);
  // A product that is not in the cart deletes nothing and is no error. The shared transaction
  // makes the removals take effect together.
  SQLite::Statement q(*db_, "delete from cartLines where mid = ? and productId = ?");
  for (std::int64_t productId : productIds) {
    q.bind(1, mid);
    q.bind(2, productId);
    q.exec();
    q.reset();
  }
  t.commit();
}

}  // namespace sample

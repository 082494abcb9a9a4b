/*
 * Keeps members' VAT invoice details and T codes in an SQLite database, and decides whether a
 * member may spend a code on a set of order lines. The constructor creates the tables, adds the
 * total column and then seeds the codes, in that order, as seeding writes to that column.
 * checkTCode() reads through code() and usedBy() and reserves nothing; use() records a spend
 * against an order, and giveBack() removes it again. The number of uses is counted from the rows
 * of tCodeUses each time, so there is no separate counter to keep in step. Reads and writes
 * through db_ after construction hold mu_, while use() and giveBack() work on the connection
 * passed to them.
 */
#include "invoice_store.h"

#include <array>
#include <SQLiteCpp/SQLiteCpp.h>

#include "attempt_guard.h"
#include "catalogue_store.h"
#include "foundation/numbers.h"
#include "foundation/text.h"
#include "member_store.h"
#include "sample_store.h"
#include "store_slot.h"

namespace sample {

namespace {

// The orders a seed code without a "total" serves in all.
constexpr std::int64_t kDefaultTCodeTotal = 100;

// A missing key reads as "0" and an amount that can't be parsed also gives 0, so a seed entry
// without "minAmount" sets no lower limit.
std::int64_t seedCents(const fnd::Value& entry, const char* key) {
  auto money = fnd::Money::fromValue(entry.value(key, fnd::Value("0")));
  return money ? money->cents() : 0;
}

// Seeds an empty code table; another program may open the same database at the same time, so the
// write lock is taken first and the codes counted again under it.
void seedTCodes(SQLite::Database& db, const fnd::Value& seed) {
  SQLite::Transaction t(db, SQLite::TransactionBehavior::IMMEDIATE);
  SQLite::Statement count(db, "select count(*) from tCodes");
  count.executeStep();
  // Leaving here drops the transaction uncommitted, which releases the write lock. Since one
  // existing code is enough to stop seeding, later edits to the seed data don't reach a database
  // that already has codes.
  if (count.getColumn(0).getInt64() != 0 || !seed.is_array()) return;
  SQLite::Statement insert(db,
                           "insert into tCodes (code, valueCents, categoryId, minAmountCents, expired, total) "
                           "values (?,?,?,?,?,?)");
  for (const auto& c : seed) {
    // Stored in upper case because code() and use() uppercase what they look up. Two seed codes
    // that differ only in case collide on the primary key; the insert throws and the whole seed
    // rolls back.
    insert.bind(1, fnd::uppercase(c.value("couponCode", "")));
    insert.bind(2, seedCents(c, "couponValue"));
    insert.bind(3, c.value("categoryId", ""));
    insert.bind(4, seedCents(c, "minAmount"));
    insert.bind(5, c.value("expired", false) ? 1 : 0);
    insert.bind(6, c.value("total", kDefaultTCodeTotal));
    insert.exec();
    insert.reset();
  }
  t.commit();
}

}  // namespace

const std::vector<std::string>& InvoiceStore::vatKeys() {
  static const std::vector<std::string> keys = {
      "invoiceTitle",     "taxPayerNumber", "registerAddress", "registerPhone",  "bankName",      "bankCardNumber",
      "receiptConsignee", "receiptMobile",  "receiptZipcode",  "receiptAddress",
  };
  return keys;
}

InvoiceStore& InvoiceStore::of(Store& store) {
  store.members();  // the members' database is made and seeded first
  return storeSlot<InvoiceStore>(store, [&store] {
    return std::make_unique<InvoiceStore>(store.dataDir() / kStoreDatabaseName, store.readData("coupon/tcodes.json"));
  });
}

InvoiceStore::InvoiceStore(const std::filesystem::path& file, const fnd::Value& codeSeed) {
  db_ = openStoreDatabase(file, kStoreBusyMs);
  std::string columns;
  // Each key becomes a column, but only when the table is first created. A key added to vatKeys()
  // later also needs its column added to existing databases, or vatDetails() will fail to find it.
  for (const auto& key : vatKeys()) columns += ", " + key + " text not null default ''";
  db_->exec("create table if not exists vatInvoices (mid integer primary key" + columns + ");"
            "create table if not exists tCodes (code text primary key, valueCents integer not null, "
            "categoryId text not null, minAmountCents integer not null, expired integer not null);"
            "create table if not exists tCodeUses (orderSn text primary key, code text not null, mid integer not null, "
            "unique (code, mid));");
  // A database made before codes had totals gains the column (every code the default total).
  {
    // The create statement above has no total column, so a new database gets it here too. Taking
    // the write lock first makes programs that open the file together do this one after the other.
    SQLite::Transaction t(*db_, SQLite::TransactionBehavior::IMMEDIATE);
    const std::string total = "integer not null default " + std::to_string(kDefaultTCodeTotal);
    addMissingColumns(*db_, "tCodes", std::array{ColumnDefinition{"total", total}});
    t.commit();
  }
  seedTCodes(*db_, codeSeed);
}

InvoiceStore::~InvoiceStore() = default;

// Every key is set to "" first, so a member with no stored row still gets a complete object.
fnd::Value InvoiceStore::vatDetails(std::int64_t mid) {
  std::lock_guard lock(mu_);
  fnd::Value out = fnd::Value::object();
  for (const auto& key : vatKeys()) out[key] = "";
  SQLite::Statement row(*db_, "select * from vatInvoices where mid = ?");
  row.bind(1, mid);
  if (row.executeStep())
    for (const auto& key : vatKeys()) out[key] = row.getColumn(key.c_str()).getString();
  return out;
}

// Makes a partial update: the row is created with empty defaults if needed, then only keys present
// as strings are written. An absent key keeps its stored value, while an empty string clears it. A
// failure part way rolls back all of it.
void InvoiceStore::storeVatDetails(std::int64_t mid, const fnd::Value& details) {
  std::lock_guard lock(mu_);
  SQLite::Transaction t(*db_);
  SQLite::Statement add(*db_, "insert or ignore into vatInvoices (mid) values (?)");
  add.bind(1, mid);
  add.exec();
  // Column names come from the fixed key list only; the values are bound.
  for (const auto& key : vatKeys()) {
    auto it = details.find(key);
    if (it == details.end() || !it->is_string()) continue;
    SQLite::Statement update(*db_, "update vatInvoices set " + key + " = ? where mid = ?");
    update.bind(1, it->get<std::string>());
    update.bind(2, mid);
    update.exec();
  }
  t.commit();
}

std::optional<TCode> InvoiceStore::code(const std::string& typed) {
  std::lock_guard lock(mu_);
  SQLite::Statement row(*db_,
                        "select *, (select count(*) from tCodeUses u where u.code = tCodes.code) as used from tCodes "
                        "where code = ?");
  row.bind(1, fnd::uppercase(typed));
  if (!row.executeStep()) return std::nullopt;
  return TCode{row.getColumn("code").getString(),       row.getColumn("valueCents").getInt64(),
               row.getColumn("categoryId").getString(), row.getColumn("minAmountCents").getInt64(),
               row.getColumn("expired").getInt() != 0,  row.getColumn("total").getInt64(),
               row.getColumn("used").getInt64()};
}

// Compares the code exactly as given, without uppercasing, so pass the stored form, as
// checkTCode() does with code->code.
bool InvoiceStore::usedBy(const std::string& code, std::int64_t mid) {
  std::lock_guard lock(mu_);
  SQLite::Statement q(*db_, "select 1 from tCodeUses where code = ? and mid = ?");
  q.bind(1, code);
  q.bind(2, mid);
  return q.executeStep();
}

// With a total of 100, the select yields a row while 99 uses exist and none at 100, so nothing is
// inserted and the result is false. An unknown code also gives false. An orderSn that already
// holds a use breaks the primary key and throws instead.
bool InvoiceStore::use(SQLite::Database& db, const std::string& code, std::int64_t mid, const std::string& orderSn) {
  // One statement: the member's first use of a code whose total is not used up, or nothing.
  SQLite::Statement q(db,
                      "insert into tCodeUses (orderSn, code, mid) select ?1, code, ?3 from tCodes where code = ?2 and "
                      "(select count(*) from tCodeUses where code = ?2) < total and "
                      "not exists (select 1 from tCodeUses where code = ?2 and mid = ?3)");
  q.bind(1, orderSn);
  q.bind(2, fnd::uppercase(code));
  q.bind(3, mid);
  return q.exec() == 1;
}

// Deleting the row frees both a place in the code's total and the member's single use. An order
// that used no code deletes nothing.
void InvoiceStore::giveBack(SQLite::Database& db, const std::string& orderSn) {
  SQLite::Statement q(db, "delete from tCodeUses where orderSn = ?");
  q.bind(1, orderSn);
  q.exec();
}

TCodeCheck checkTCode(Store& store, std::int64_t mid, const std::string& typed,
                      const std::vector<std::pair<std::int64_t, std::int64_t>>& lines) {
  auto& codes = InvoiceStore::of(store);
  // An unknown code is a wrong try of the member's (a known one, however it is refused, is not).
  std::optional<TCode> code;
  // The lambda fills code as a side effect and reports whether it was found. A returned message
  // ends the check at once; otherwise code may still be empty, which the next test handles.
  if (auto locked = guardedAttempt(store, AttemptGuard::Kind::TCode, mid, [&] {
        code = codes.code(typed);
        return code.has_value();
      }))
    return {std::nullopt, *locked};
  if (!code) return {std::nullopt, "T码不存在"};
  if (code->expired) return {std::nullopt, "该T码已过期"};
  if (codes.usedBy(code->code, mid)) return {std::nullopt, "您已使用过该T码"};
  // This count is a snapshot, and other orders may take the last places before this one is stored.
  // That is why use() tests the total again as it inserts.
  if (code->used >= code->total) return {std::nullopt, "该T码已被领完"};
  // What the goods the code applies to come to.
  fnd::Money eligible;
  // Kept apart from the sum so that matching goods priced at 0 still count as goods the code
  // applies to.
  bool applies = false;
  for (const auto& [productId, number] : lines) {
    const fnd::Value* product = store.catalogue().product(productId);
    if (!product) return {std::nullopt, "订单商品有误"};
    // An empty categoryId on the code matches all goods. Otherwise the product's category is
    // compared in text form.
    if (!code->categoryId.empty() && fnd::textForm(product->value("categoryId", fnd::Value(""))) != code->categoryId)
      continue;
    applies = true;
    // A price that can't be read counts as 0. For example, 2 matching items at 30.00 and 1 item at
    // 50.00 from another category give 60.00, which fails a minimum of 10000 cents; a sum equal to
    // the minimum passes.
    eligible += fnd::Money::fromValue(product->value("price", fnd::Value("0"))).value_or(fnd::Money()) * number;
  }
  if (!applies) return {std::nullopt, "该T码不适用于订单中的商品"};
  const fnd::Money least = fnd::Money::fromCents(code->minAmountCents);
  if (eligible < least) return {std::nullopt, "商品金额满" + least.wholeOrTwoDecimals() + "元方可使用该T码"};
  return {std::move(code), ""};
}

}  // namespace sample

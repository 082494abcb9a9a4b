// Writes, deletes, transactions and change broadcasts.
#include <filesystem>

#include "db_test.h"

using namespace mall;
using Cart = TZShoppingCartProduct;
using Ids = std::vector<std::string>;

namespace {

class WriteTest : public DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    open();
  }
  // (operation type, product ids) of every cart broadcast so far.
  std::vector<std::pair<std::string, Ids>> broadcasts() {
    std::vector<std::pair<std::string, Ids>> out;
    for (const auto& n : notes().named("TZShoppingCartProduct")) {
      Ids ids;
      for (const auto& r : VTDAOBase::broadcastRecords(n)) {
        auto c = std::dynamic_pointer_cast<Cart>(r);
        ids.push_back(c ? c->productId : r->ownClassName().data());
      }
      out.emplace_back(std::any_cast<std::string>(n.object), ids);
    }
    return out;
  }
};

}  // namespace

TEST_F(WriteTest, StatementThenCompletionThenBroadcastWithReentrantObserver) {
  std::vector<std::string> events;
  auto observation = VTDAOBase::addTableChangedBroadCast<Cart>([&](const fnd::Notification& n) {
    // The observer reads the table again and writes to another one.
    events.push_back("broadcast " + std::any_cast<std::string>(n.object) + " rows=" + std::to_string(cartIds().size()));
    auto sel = std::make_shared<TZProductSelectStatus>();
    sel->productId = "p'1";
    db().updateInsertToDB(sel, [&](bool ok) { events.push_back(std::string("nested ") + (ok ? "yes" : "no")); });
  });
  db().insertToDB(cart("p'1"), [&](bool ok) {
    events.push_back(std::string("completion ") + (ok ? "yes" : "no") + " rows=" + std::to_string(cartIds().size()));
  });
  events.push_back("returned");
  EXPECT_EQ(events,
            (std::vector<std::string>{"completion yes rows=1", "broadcast VTDAOBASE_OperationType_Insert rows=1",
                                      "nested yes", "returned"}));
  auto n = notes().named("TZShoppingCartProduct");
  ASSERT_EQ(n.size(), 1u);
  auto records = VTDAOBase::broadcastRecords(n[0]);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(std::static_pointer_cast<Cart>(records[0])->productId, "p'1");
  EXPECT_EQ(notes().named("TZProductSelectStatus").size(), 1u);

  observation.end();
  db().deleteToDB(cart("p'1"));
  EXPECT_EQ(events.size(), 4u);
  {
    // An observation kept by an owner ends with it.
    auto scoped =
        VTDAOBase::addTableChangedBroadCast<Cart>([&](const fnd::Notification&) { events.push_back("scoped"); });
    db().insertToDB(cart("q"));
  }
  db().deleteToDB(cart("q"));
  EXPECT_EQ(events.back(), "scoped");
  EXPECT_EQ(events.size(), 5u);
}

TEST_F(WriteTest, SingleWritesAndTheirBroadcasts) {
  auto a = cart("a'1", "1");
  db().insertToDB(a);
  EXPECT_EQ(a->rowid, 1);
  auto again = cart("a'1", "4");
  db().updateInsertToDB(again);           // stored: update
  db().updateInsertToDB(cart("b", "2"));  // new: insert
  bool dup = true;
  auto clash = cart("b");
  db().insertToDB(clash, [&](bool ok) { dup = ok; });  // key taken: fails, rowid unchanged, no broadcast
  EXPECT_FALSE(dup);
  EXPECT_EQ(clash->rowid, -1);
  auto upd = cart("b", "9");
  db().updateToDB(upd);
  db().deleteToDB(cart("a'1"));
  EXPECT_EQ(broadcasts(), (std::vector<std::pair<std::string, Ids>>{{kOperationTypeInsert, {"a'1"}},
                                                                    {kOperationTypeUpdate, {"a'1"}},
                                                                    {kOperationTypeInsert, {"b"}},
                                                                    {kOperationTypeUpdate, {"b"}},
                                                                    {kOperationTypeDelete, {"a'1"}}}));
  int total = 0;
  Cart::getShoppingCartProductTotal([&](int n) { total = n; });
  EXPECT_EQ(total, 9);
}

TEST_F(WriteTest, KeylessRecordsAreWrittenByRowId) {
  auto a = cart("x", "1"), b = cart("x", "2");
  a->primaryArray.clear();
  b->primaryArray.clear();
  SQLite::Database raw(dbPath, SQLite::OPEN_READWRITE);
  raw.exec("DROP TABLE TZShoppingCartProduct");
  raw.exec(
      "CREATE TABLE TZShoppingCartProduct(id text,productId text,productName text,productTitle text,price "
      "text,number text,imageUrl text)");
  db().insertToDBFromArray({a, b});
  b->number = "7";
  db().updateToDB(b);
  db().deleteToDB(a);
  std::vector<std::shared_ptr<Cart>> rows;
  db().searchAll<Cart>([&](auto r) { rows = *r; });
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0]->rowid, b->rowid);
  EXPECT_EQ(rows[0]->number, "7");
}

TEST_F(WriteTest, ArraysRunInOneTransaction) {
  bool ok = false;
  db().updateInsertToDBFromArray({cart("1"), cart("2")}, [&](bool r) { ok = r; });
  EXPECT_TRUE(ok);
  // The second element fails (not a record): nothing of the run stays, the third is not tried.
  auto third = cart("5");
  db().updateInsertToDBFromArray({cart("1", "8"), nullptr, third}, [&](bool r) { ok = r; });
  EXPECT_FALSE(ok);
  // A duplicate key in an insert run rolls back the rows before it and restores their row ids.
  auto fresh = cart("3");
  db().insertToDBFromArray({fresh, cart("2")}, [&](bool r) { ok = r; });
  EXPECT_FALSE(ok);
  EXPECT_EQ(fresh->rowid, -1);
  EXPECT_EQ(third->rowid, -1);
  EXPECT_EQ(cartIds(), (Ids{"1", "2"}));
  std::shared_ptr<Cart> one;
  db().searchAll<Cart>(Where("productId = ?", {"1"}), [&](auto r) { one = r->at(0); });
  EXPECT_EQ(one->number, "1");

  db().updateToDBFromArray({cart("1", "3"), cart("2", "4")});
  db().deleteToDBFromArray({cart("2")});
  db().insertToDBFromArray({}, [&](bool r) { ok = r; });
  EXPECT_FALSE(ok);
  // A mixed array is broadcast once, under its first element's class.
  auto sel = std::make_shared<TZProductSelectStatus>();
  sel->productId = "1";
  db().insertToDBFromArray({cart("9"), sel});
  EXPECT_EQ(broadcasts(),
            (std::vector<std::pair<std::string, Ids>>{{kOperationTypeUpdateInsertArray, {"1", "2"}},
                                                      {kOperationTypeUpdateArray, {"1", "2"}},
                                                      {kOperationTypeDeleteArray, {"2"}},
                                                      {kOperationTypeInsertArray, {"9", "TZProductSelectStatus"}}}));
  EXPECT_TRUE(notes().named("TZProductSelectStatus").empty());

  // With a transaction the caller opened, the run issues none of its own.
  ASSERT_TRUE(db().beginTransaction());
  db().insertToDBFromArray({cart("t1")}, true, [&](bool r) { ok = r; });
  EXPECT_TRUE(ok);
  ASSERT_TRUE(db().rollback());
  EXPECT_EQ(cartIds(), (Ids{"1", "9"}));
}

TEST_F(WriteTest, ConditionWrites) {
  store({cart("4'2", "1"), cart("7", "1"), cart("8", "1")});
  notes().clear();
  bool ok = false;
  db().updateToDB<Cart>(fnd::Value{{"number", "3"}}, Where("productId=?", {"4'2"}), [&](bool r) { ok = r; });
  EXPECT_TRUE(ok);
  db().updateToDB<Cart>(fnd::Value{{"number", "3"}}, Where("productId=?", {"none"}), [&](bool r) { ok = r; });
  EXPECT_FALSE(ok);
  db().updateToDB<Cart>(fnd::Value{{"price", "1'00"}}, fnd::Value{{"productId", "7"}}, [&](bool r) { ok = r; });
  EXPECT_TRUE(ok);
  db().updateToDB<Cart>(fnd::Value{{"number=number+1 --", "1"}}, fnd::Value{{"productId", "7"}},
                        [&](bool r) { ok = r; });
  EXPECT_FALSE(ok);
  auto rec = cart("8", "6");
  db().updateInsertToDB(rec, Where("productId = ?", {"8"}), [&](bool r) { ok = r; });
  EXPECT_TRUE(ok);
  db().updateInsertToDB(cart("n'ew", "2"), Where("productId = ?", {"n'ew"}), [&](bool r) { ok = r; });
  EXPECT_TRUE(ok);
  db().updateInsertToDB(cart("8", "5"), Where(""), [&](bool r) { ok = r; });  // no condition to update by
  EXPECT_FALSE(ok);
  db().deleteToDBWithWhere(Cart(), Where("number = ?", {"3"}), [&](bool r) { ok = r; });
  db().deleteToDBWithWhereDic(Cart(), fnd::Value{{"productId", "nothing"}}, [&](bool r) { ok = r; });
  EXPECT_TRUE(ok);
  EXPECT_EQ(broadcasts(), (std::vector<std::pair<std::string, Ids>>{{kOperationTypeUpdateArray, {"4'2"}},
                                                                    {kOperationTypeUpdateArray, {"7"}},
                                                                    {kOperationTypeUpdateArray, {"8"}},
                                                                    {kOperationTypeUpdateArray, {"n'ew"}},
                                                                    {kOperationTypeDeleteArray, {"4'2"}},
                                                                    {kOperationTypeDeleteArray, {}}}));
  // The broadcast of an update carries the row as it reads after the change.
  auto n = notes().named("TZShoppingCartProduct");
  EXPECT_EQ(std::static_pointer_cast<Cart>(VTDAOBase::broadcastRecords(n[1])[0])->price, "1'00");
  EXPECT_EQ(std::static_pointer_cast<Cart>(VTDAOBase::broadcastRecords(n[4])[0])->number, "3");

  EXPECT_EQ(cartIds(), (Ids{"7", "8", "n'ew"}));
  notes().clear();
  db().clearTableData(Cart());
  EXPECT_EQ(cartIds(), Ids{});
  EXPECT_TRUE(notes().all().empty());
}

TEST_F(WriteTest, AnEmptyListOfAlternativesMatchesNoRow) {
  store({cart("1", "2"), cart("2", "5")});
  notes().clear();
  const fnd::Value none{{"productId", fnd::Value::array()}};
  bool ok = true;
  db().updateToDB<Cart>(fnd::Value{{"number", "0"}}, none, [&](bool r) { ok = r; });
  EXPECT_FALSE(ok) << "nothing matched, nothing written";
  db().updateToDB<Cart>(fnd::Value{{"number", "0"}}, fnd::Value{{"number", "2"}, {"productId", fnd::Value::array()}},
                        [&](bool r) { ok = r; });
  EXPECT_FALSE(ok);
  db().deleteToDBWithWhereDic(Cart(), none, [&](bool r) { ok = r; });
  EXPECT_TRUE(ok);
  std::vector<std::string> numbers;
  db().searchAll<Cart>([&](auto rows) {
    for (const auto& r : *rows) numbers.push_back(r->productId + ":" + r->number);
  });
  EXPECT_EQ(numbers, (Ids{"1:2", "2:5"}));
  EXPECT_EQ(broadcasts(), (std::vector<std::pair<std::string, Ids>>{{kOperationTypeDeleteArray, {}}}));
}

// The database keeps a write-ahead log beside its file while it is open: another connection (a
// test's own, a tool's) sees every committed row at once, the log is the owner's only like the
// file (it holds the member's token too), and closing folds it into the file, which alone then
// holds everything (the emptied log stays for the next open).
TEST_F(WriteTest, CommittedRowsAreSeenByOtherReadersAndLieInTheFileAloneOnceClosed) {
  namespace fs = std::filesystem;
  store({cart("p1"), cart("p2")});
  db().insertToDB(cart("p3"));
  const auto countIn = [](const std::string& file) {
    SQLite::Database raw(file, SQLite::OPEN_READONLY);
    return raw.execAndGet("SELECT count(*) FROM TZShoppingCartProduct").getInt();
  };
  EXPECT_EQ(countIn(dbPath), 3);
  ASSERT_TRUE(fs::exists(dbPath + "-wal"));
  EXPECT_EQ(fs::status(dbPath + "-wal").permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);

  VTDAOBase::attemptDealloc();
  EXPECT_EQ(fs::file_size(dbPath + "-wal"), 0u);
  const fs::path copy = fs::path(dbPath).parent_path() / "copy.db";
  fs::copy_file(dbPath, copy);
  EXPECT_EQ(countIn(copy.string()), 3);
}

// With exclusive access (the app's: its data folder is its own), the facade holds the file's locks
// while it is open and keeps the log's index in memory: no "-shm" file, another connection cannot
// read meanwhile, and once the facade has closed the file holds every row.
TEST_F(WriteTest, ExclusiveAccessHoldsTheFileUntilClosed) {
  namespace fs = std::filesystem;
  VTDAOBase::attemptDealloc();
  fs::remove(dbPath + "-shm");
  VTDAOBase::setExclusiveAccess(true);
  struct Shared {
    ~Shared() { VTDAOBase::setExclusiveAccess(false); }
  } shared;
  open();
  store({cart("p1"), cart("p2")});
  EXPECT_EQ(cartIds().size(), 2u);
  EXPECT_FALSE(fs::exists(dbPath + "-shm"));
  const auto countIn = [&] {
    SQLite::Database raw(dbPath, SQLite::OPEN_READONLY);
    return raw.execAndGet("SELECT count(*) FROM TZShoppingCartProduct").getInt();
  };
  EXPECT_THROW(countIn(), SQLite::Exception) << "another reader while the facade is open";
  VTDAOBase::attemptDealloc();
  EXPECT_EQ(countIn(), 2);
}

// The log stays small however many writes come while the database is open: it is folded into the
// file every few hundred pages and cut back to a megabyte then (it grew to 4 MB beside a file of
// some kilobytes and stayed so until the quit, which on a small device is what filled it).
TEST_F(WriteTest, TheLogStaysSmallUnderManyWrites) {
  for (int i = 0; i < 1500; ++i) db().updateInsertToDB(cart("p" + std::to_string(i % 20), std::to_string(i)));
  EXPECT_EQ(cartIds().size(), 20u);
  EXPECT_LE(std::filesystem::file_size(dbPath + "-wal"), 1100000u);
}

// A read maps the table's columns to the record's fields by name, also after another connection
// has rebuilt the table with its columns in another order since the facade last read it.
TEST_F(WriteTest, ReadsFollowColumnsReorderedByAnotherConnection) {
  auto rec = cart("p1", "3");
  rec->productName = "空调";
  db().insertToDB(rec);
  const auto read = [&] {
    std::shared_ptr<Cart> found;
    db().searchWhere<Cart>(Where("productId = ?", {"p1"}), [&](auto rows) {
      if (rows && rows->size() == 1) found = rows->front();
    });
    return found;
  };
  ASSERT_TRUE(read());
  {
    SQLite::Database raw(dbPath, SQLite::OPEN_READWRITE);
    raw.exec(
        "ALTER TABLE TZShoppingCartProduct RENAME TO old;"
        "CREATE TABLE TZShoppingCartProduct(imageUrl text,number text,productName text,productTitle text,price text,"
        "productId text,id text,primary key(productId));"
        "INSERT INTO TZShoppingCartProduct SELECT imageUrl,number,productName,productTitle,price,productId,id FROM old;"
        "DROP TABLE old;");
  }
  const auto again = read();
  ASSERT_TRUE(again);
  EXPECT_EQ(again->productId, "p1");
  EXPECT_EQ(again->productName, "空调");
  EXPECT_EQ(again->number, "3");
}

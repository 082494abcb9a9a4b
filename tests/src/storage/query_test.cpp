// Query forms: where texts, dictionaries, in-lists, order and paging, counts, existence, free SQL.
#include <algorithm>
#include <filesystem>

#include "db_test.h"
#include "storage/DatabaseQueue.h"

using namespace mall;
namespace fs = std::filesystem;
using Cart = TZShoppingCartProduct;
using Ids = std::vector<std::string>;

namespace {

// Runs the query methods of the database facade against three stored cart rows and checks which
// rows come back, in what order, and what a failing statement delivers. Each test starts from a
// newly opened database holding ids with quotes in them, so a value pasted into SQL instead of
// bound would break the statement. Results arrive through callbacks, and the tests read them right
// after the call returns. Later tests cover paging, counts, SQL written by the caller, which the
// facade extends in place, and queries run on a second database file.
class QueryTest : public DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    // The database must be open before rows are stored: without a path the facade ignores inserts.
    open();
    // Ids with quotes in them; "c" holds number 30, "b'1" 20, "a\"2" 10.
    store({cart("c", "30"), cart("b'1", "20", "O'Brien"), cart("a\"2", "10")});
  }
};

}  // namespace

TEST_F(QueryTest, WhereTextsDictionariesAndInLists) {
  // With no order given, rows come back in the order they were inserted, not by key.
  EXPECT_EQ(cartIds(), (Ids{"c", "b'1", "a\"2"}));
  EXPECT_EQ(cartIds(Where("productName = ?", {"O'Brien"})), Ids{"b'1"});
  // The number column is text, so SQLite compares texts here: "30" and "20" sort after "15", "10"
  // does not. A value of "9" would pass too.
  EXPECT_EQ(cartIds(Where("number > ?", {15})), (Ids{"c", "b'1"}));
  // A where text of blanks is used as it stands here, and fails.
  std::optional<Ids> blank;
  // The optional tells two outcomes apart: an empty list handed to the callback, and a callback
  // that never ran.
  db().searchAll<Cart>(Where("  "), [&](auto rows) { blank = productIds(rows); });
  EXPECT_EQ(blank, Ids{});

  Ids got;
  db().searchAll<Cart>(fnd::Value{{"productId", "b'1"}, {"number", "20"}}, [&](auto r) { got = productIds(r); });
  EXPECT_EQ(got, Ids{"b'1"});
  // A list value becomes an in-list, and the keys are joined with "and". Each row is priced 19.90,
  // so "or" would return all three.
  db().searchAll<Cart>(fnd::Value{{"productId", {"a\"2", "c"}}, {"price", "19.90"}},
                       [&](auto r) { got = productIds(r); });
  // No order was asked for, so the ids are sorted before the comparison.
  std::sort(got.begin(), got.end());
  EXPECT_EQ(got, (Ids{"a\"2", "c"}));
  // A key that is no column makes the statement fail: nothing is found.
  got = {"x"};
  // Pasted in as raw SQL, this key would hold for each row. The "x" put in beforehand shows that
  // the callback ran and replaced it with nothing.
  db().searchAll<Cart>(fnd::Value{{"productId = productId or 1", "1"}}, [&](auto r) { got = productIds(r); });
  EXPECT_EQ(got, Ids{});

  db().searchAllWithArray<Cart>("productId", {"a\"2", "b'1"}, "number", true, [&](auto r) { got = productIds(r); });
  EXPECT_EQ(got, (Ids{"a\"2", "b'1"}));
  // An empty list sets no condition and returns all three rows, unlike an empty SQL in-list, which
  // matches nothing.
  db().searchAllWithArray<Cart>("productId", {}, [&](auto r) { got = productIds(r); });
  EXPECT_EQ(got.size(), 3u);
}

TEST_F(QueryTest, OrderOffsetAndCount) {
  struct Case {
    Where where;
    std::string order;
    bool asc;
    // A count of 0 returns no rows, while -1 removes the limit. For offset 1 and count 1 in
    // descending order, 30 is skipped and the row with 20 is returned.
    int offset, count;
    Ids want;
  } cases[] = {
      {Where(), "number", true, 0, -1, {"a\"2", "b'1", "c"}},
      {Where(), "number", false, 1, 1, {"b'1"}},
      {Where(" \t"), "  ", true, 5, -1, {"c", "b'1", "a\"2"}},  // blank where and order add nothing; -1 ignores offset
      {Where("\u3000\t\u00a0"), "", true, 0, -1, {"c", "b'1", "a\"2"}},  // full-width and no-break spaces are blanks
                                                                         // too
      {Where(), "number", true, 0, 0, {}},
      {Where("productId <> ?", {"c"}), "productName", false, 0, 15, {"name a\"2", "O'Brien"}},
      {Where(), "number; drop table TZShoppingCartProduct", true, 0, -1, {}},  // not a column: fails
  };
  for (const Case& c : cases) {
    // The callback clears this marker, so a callback that never runs fails the comparison even
    // where an empty list is wanted.
    Ids got{"unset"};
    db().searchWhere<Cart>(c.where, c.order, c.asc, c.offset, c.count, [&](auto rows) {
      got.clear();
      // The case ordered by name lists names as its expected values. Text order is by byte, so
      // descending puts "name a\"2" before "O'Brien": lower-case n is above upper-case O.
      for (auto& r : *rows) got.push_back(c.order == "productName" ? r->productName : r->productId);
    });
    EXPECT_EQ(got, c.want) << c.order << " " << c.offset << " " << c.count;
  }
  // The order text containing "drop table" left the table and its three rows in place.
  EXPECT_EQ(cartIds().size(), 3u);

  Ids got;
  db().searchWhereDic<Cart>(fnd::Value{{"price", "19.90"}}, "number", false, 0, 2,
                            [&](auto r) { got = productIds(r); });
  EXPECT_EQ(got, (Ids{"c", "b'1"}));
}

TEST_F(QueryTest, DefaultCountIsFifteen) {
  RecordArray many;
  for (int i = 0; i < 20; ++i) many.push_back(cart("m" + std::to_string(i)));
  store(many);
  Ids got;
  // Twenty ids match the pattern and none of the three from the set-up do, so the 15 rows come
  // from the default limit.
  db().searchWhere<Cart>(Where("productId LIKE ?", {"m%"}), [&](auto r) { got = productIds(r); });
  ASSERT_EQ(got.size(), 15u);
  EXPECT_EQ(got.front(), "m0");
  // An empty dictionary sets no condition, but the default limit still cuts the 23 stored rows to
  // 15.
  db().searchWhereDic<Cart>(fnd::Value::object(), [&](auto r) { got = productIds(r); });
  EXPECT_EQ(got.size(), 15u);
}

TEST_F(QueryTest, CountsExistenceAndRowIds) {
  std::vector<int> counts;
  db().getTotalRowsIn<Cart>([&](int n) { counts.push_back(n); });
  db().getTotalRowsIn<Cart>(Where("productId = ?", {"b'1"}), [&](int n) { counts.push_back(n); });
  // The in-list counts rows that exist, so "zz" adds nothing and the result is 2.
  db().getTotalRowsIn<Cart>(fnd::Value{{"productId", {"b'1", "c", "zz"}}}, [&](int n) { counts.push_back(n); });
  // A failing count still calls back, with 0, so callers cannot tell it from an empty table.
  db().getTotalRowsIn<Cart>(Where("nosuchcolumn = 1"), [&](int n) { counts.push_back(n); });
  EXPECT_EQ(counts, (std::vector<int>{3, 1, 2, 0}));

  std::vector<bool> seen;
  db().isExistsModel(*cart("b'1"), [&](bool y) { seen.push_back(y); });
  db().isExistsModel(*cart("nope"), [&](bool y) { seen.push_back(y); });
  TZShoppingCartProduct keyless;
  // The key columns belong to the instance. With none there is nothing to look the record up by,
  // and the answer is no.
  keyless.primaryArray.clear();
  db().isExistsModel(keyless, [&](bool y) { seen.push_back(y); });
  db().isExistsWithWhere<Cart>(Where("number = ?", {"10"}), [&](bool y) { seen.push_back(y); });
  EXPECT_EQ(seen, (std::vector<bool>{true, false, false, true}));

  std::vector<std::shared_ptr<Cart>> rows;
  db().searchAll<Cart>([&](auto r) { rows = *r; });
  // The key is a text column, so SQLite numbers the rows itself, from 1 in insertion order.
  EXPECT_EQ(rows[0]->rowid, 1);
  EXPECT_EQ(rows[2]->rowid, 3);
}

TEST_F(QueryTest, FreeSqlIntoRecordsAndDictionaries) {
  std::string sql = "select rowid,* from TZShoppingCartProduct where productName = ?";
  Ids got;
  // The SQL string is changed by the call: order and paging are appended to it. A caller reusing
  // the same string would append them twice.
  db().searchSingleDaoBase<Cart>(sql, {"O'Brien"}, "number", false, 0, 5, [&](auto r) { got = productIds(r); });
  EXPECT_EQ(got, Ids{"b'1"});
  EXPECT_EQ(sql,
            "select rowid,* from TZShoppingCartProduct where productName = ? order by number desc  limit 5 offset 0 ");

  std::string sql2 = "select productId, number, rowid, null from TZShoppingCartProduct";
  std::vector<fnd::Value> dicts;
  // The names label the selected columns by position and need not match them. Offset 1 with count
  // 1 picks the second row, whose text, integer and null keep their kinds.
  db().search({"pid", "n", "r", "none"}, sql2, {}, "rowid", true, 1, 1, [&](auto rows) { dicts = *rows; });
  ASSERT_EQ(dicts.size(), 1u);
  EXPECT_EQ(dicts[0], (fnd::Value{{"pid", "b'1"}, {"n", "20"}, {"r", 2}, {"none", nullptr}}));
}

TEST_F(QueryTest, NullAndNullTextReadAsEmpty) {
  // SQLiteCpp opens read-only by default, so the flag is needed for the update. This second
  // connection writes values directly, without the facade's conversions.
  SQLite::Database raw(dbPath, SQLite::OPEN_READWRITE);
  raw.exec("UPDATE TZShoppingCartProduct SET productName = '<null>', imageUrl = NULL WHERE productId = 'c'");
  std::shared_ptr<Cart> row;
  db().searchAll<Cart>(Where("productId = ?", {"c"}), [&](auto r) { row = r->at(0); });
  EXPECT_EQ(row->productName, "");
  EXPECT_EQ(row->imageUrl, "");
  EXPECT_EQ(row->number, "30");
}

TEST_F(QueryTest, CartTotalSumsTheNumbers) {
  // Starting at -1 shows that the callback ran. The stored texts 30, 20 and 10 are summed as
  // numbers, and an emptied table gives 0.
  int total = -1;
  TZShoppingCartProduct::getShoppingCartProductTotal([&](int n) { total = n; });
  EXPECT_EQ(total, 60);
  db().clearTableData(Cart());
  TZShoppingCartProduct::getShoppingCartProductTotal([&](int n) { total = n; });
  EXPECT_EQ(total, 0);
}

// The queries handed a database queue read that queue's file, not the facade's own.
TEST_F(QueryTest, QueriesRunOnAGivenDatabaseQueue) {
  const std::string otherPath = (fnd::Sandbox::documents() / "other.db").string();
  auto queue = DatabaseQueue::databaseQueueWithPath(otherPath);
  ASSERT_TRUE(queue);
  EXPECT_EQ(fs::status(otherPath).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
  queue->inDatabase([](SQLite::Database& other) {
    // The column list comes from the record class, so this table has the columns the facade reads,
    // though no primary key.
    other.exec("CREATE TABLE TZShoppingCartProduct(" + VTDAOBase::getParameterString(Cart()) + ")");
    for (const char* id : {"x1", "x2", "x3"})
      other.exec(std::string("INSERT INTO TZShoppingCartProduct(productId, number) VALUES('") + id + "', '5')");
  });

  Ids got;
  db().searchAll<Cart>(Where("productId <> ?", {"x2"}), *queue, [&](auto rows) {
    got = productIds(rows);
    ASSERT_TRUE(rows);
    EXPECT_GT(rows->at(0)->rowid, 0);
  });
  EXPECT_EQ(got, (Ids{"x1", "x3"}));
  EXPECT_EQ(cartIds(), (Ids{"c", "b'1", "a\"2"})) << "the facade's own file is untouched";

  std::string sql = "select rowid,* from TZShoppingCartProduct";
  // Descending order gives x3, x2, x1; offset 1 skips x3 and the limit of 2 takes the rest.
  db().searchSingleDaoBase<Cart>(sql, {}, "productId", false, 1, 2, *queue, [&](auto rows) { got = productIds(rows); });
  EXPECT_EQ(got, (Ids{"x2", "x1"}));
  EXPECT_EQ(sql, "select rowid,* from TZShoppingCartProduct order by productId desc  limit 2 offset 1 ");

  // A statement that fails there delivers an empty list.
  std::optional<Ids> failed;
  db().searchAll<Cart>(Where("nocolumn = 1"), *queue, [&](auto rows) { failed = productIds(rows); });
  EXPECT_EQ(failed, Ids{});
}

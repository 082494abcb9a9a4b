// 1,000 cart rows inserted in one array call, updated, read back by key and deleted: through the
// database facade and through SQLiteCpp prepared statements directly, on the same kind of file
// with the same settings.
// GCC 12 at -O2 reports a bogus overlap in inlined std::string copies here (a known false positive).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wrestrict"
#endif

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <SQLiteCpp/SQLiteCpp.h>
#include <sqlite3.h>

#include "bench_home.h"
#include "bench_main.h"
#include "cart/TZShoppingCartProduct.h"
#include "storage/VTDAOBase.h"

namespace {

namespace fs = std::filesystem;
using mall::TZShoppingCartProduct;
constexpr int kRows = 1000;

// Both benchmarks get the same directory, as the home is made once a process; they stay apart by
// using different database files in it.
fs::path benchHome() { return makeBenchHome("bench_database"); }

// Gives both sides the same data. The keys run from P100000 to P100999 with no repeats, which the
// primary key on productId needs.
std::vector<std::shared_ptr<TZShoppingCartProduct>> makeRows() {
  std::vector<std::shared_ptr<TZShoppingCartProduct>> rows;
  for (int i = 0; i < kRows; ++i) {
    auto p = std::make_shared<TZShoppingCartProduct>();
    p->id = std::to_string(i);
    p->productId = "P" + std::to_string(100000 + i);
    p->productName = "塔沃空调 KFR-35GW 一级能效 " + std::to_string(i);
    p->productTitle = "新品上市";
    p->price = "1999.50";
    p->number = "1";
    p->imageUrl = "https://img.example.com/p/" + std::to_string(i) + ".jpg";
    rows.push_back(std::move(p));
  }
  return rows;
}

// Each iteration deletes what it inserted, so the next one starts without those keys and its
// inserts meet no duplicates.
void BM_Facade(benchmark::State& state) {
  const fs::path home = benchHome();
  mall::VTDAOBase::setDatabasePath((home / "Documents" / "T_Z_1_0_0" / "TarvoMall.db").string());
  mall::VTDAOBase& db = mall::VTDAOBase::shardVTDAOBase();
  auto typed = makeRows();
  // Built from the same shared pointers as typed, so a number changed through typed is what the
  // update writes.
  mall::RecordArray rows(typed.begin(), typed.end());
  for (auto _ : state) {
    bool ok = false;
    db.insertToDBFromArray(rows, [&](bool r) { ok = r; });
    for (auto& p : typed) p->number = "2";
    db.updateToDBFromArray(rows, [&](bool r) { ok = ok && r; });
    std::size_t found = 0;
    // One search per key, each adding its row count; a null result adds 0. The total is read right
    // after the loop, so the callbacks have to run before it.
    for (auto& p : typed)
      db.searchWhere<TZShoppingCartProduct>(mall::Where("productId = ?", {p->productId}),
                                            [&](auto r) { found += r ? r->size() : 0; });
    db.deleteToDBFromArray(rows, [&](bool r) { ok = ok && r; });
    // ok starts false and later results are only and-ed in, so one failed step marks the iteration
    // as failed.
    if (!ok || found != kRows) state.SkipWithError("facade run failed");
  }
  // One item is one row taken through all four steps, not one statement.
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_Facade)->Unit(benchmark::kMillisecond);

// The fields stand in the order of the table's columns, which the brace initialisation below
// relies on; rowid stays -1 until an insert supplies it.
struct Row {
  std::string id, productId, productName, productTitle, price, number, imageUrl;
  std::int64_t rowid = -1;
};

void BM_DirectSQLite(benchmark::State& state) {
  const fs::path file = benchHome() / "direct.db";
  SQLite::Database db(file.string(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
  // The facade's settings: a write-ahead log, synced at checkpoints, kept between runs, copied in
  // every 256 pages and cut back to 1 MB then.
  db.exec("PRAGMA journal_mode=WAL");
  db.exec("PRAGMA synchronous=NORMAL");
  int keep = 1;
  sqlite3_file_control(db.getHandle(), "main", SQLITE_FCNTL_PERSIST_WAL, &keep);
  db.exec("PRAGMA wal_autocheckpoint=256");
  db.exec("PRAGMA journal_size_limit=1048576");
  // The library may enter this function several times, each time on the same file, so the table
  // can already be there.
  db.exec(
      "CREATE TABLE IF NOT EXISTS TZShoppingCartProduct(id text,productId text,productName text,productTitle "
      "text,price text,number text,imageUrl text,primary key(productId))");
  // The statements are prepared once, outside the timed loop, and after the table exists, since
  // SQLite resolves table names when it prepares.
  SQLite::Statement insert(db,
                           "insert into TZShoppingCartProduct(id,productId,productName,productTitle,price,number,"
                           "imageUrl) values(?,?,?,?,?,?,?)");
  SQLite::Statement update(db,
                           "update TZShoppingCartProduct set id=?, productId=?, productName=?, productTitle=?, "
                           "price=?, number=?, imageUrl=? where productId=?");
  // rowid comes first, so it is column 0 and the table's own columns start at 1.
  SQLite::Statement select(db, "select rowid,* from TZShoppingCartProduct where productId = ? limit 15 offset 0");
  SQLite::Statement remove(db, "DELETE FROM TZShoppingCartProduct where productId=?");
  std::vector<Row> rows;
  for (auto& p : makeRows())
    rows.push_back({p->id, p->productId, p->productName, p->productTitle, p->price, p->number, p->imageUrl});
  // Insert and update share parameters 1 to 7 in the same order; the update's eighth, the key in
  // its where clause, is bound separately.
  const auto bindRow = [](SQLite::Statement& st, const Row& r) {
    st.bind(1, r.id), st.bind(2, r.productId), st.bind(3, r.productName), st.bind(4, r.productTitle);
    st.bind(5, r.price), st.bind(6, r.number), st.bind(7, r.imageUrl);
  };
  for (auto _ : state) {
    {
      // One transaction covers all 1,000 rows, so there is one commit instead of one per row.
      // Leaving the block before commit() rolls it back.
      SQLite::Transaction t(db);
      for (auto& r : rows) {
        bindRow(insert, r);
        insert.exec();
        // SQLite accepts new bindings only on a reset statement, so this must come before the next
        // row is bound.
        insert.reset();
        // Read before the next insert, which would replace the value.
        r.rowid = db.getLastInsertRowid();
      }
      t.commit();
    }
    {
      SQLite::Transaction t(db);
      for (auto& r : rows) {
        r.number = "2";
        bindRow(update, r);
        update.bind(8, r.productId);
        update.exec();
        update.reset();
      }
      t.commit();
    }
    std::size_t found = 0;
    for (const auto& r : rows) {
      select.bind(1, r.productId);
      while (select.executeStep()) {
        Row out;
        out.rowid = select.getColumn(0).getInt64();
        out.id = select.getColumn(1).getString();
        out.productId = select.getColumn(2).getString();
        out.productName = select.getColumn(3).getString();
        out.productTitle = select.getColumn(4).getString();
        out.price = select.getColumn(5).getString();
        out.number = select.getColumn(6).getString();
        out.imageUrl = select.getColumn(7).getString();
        // Keeps the compiler from dropping the column copies, whose results are otherwise unused.
        benchmark::DoNotOptimize(out);
        ++found;
      }
      select.reset();
    }
    {
      // Empties the table again so that the next iteration can insert the same keys.
      SQLite::Transaction t(db);
      for (const auto& r : rows) {
        remove.bind(1, r.productId);
        remove.exec();
        remove.reset();
      }
      t.commit();
    }
    // 1,000 keys with one row each must give exactly 1,000.
    if (found != kRows) state.SkipWithError("direct run failed");
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_DirectSQLite)->Unit(benchmark::kMillisecond);

}  // namespace
// The facade is the subject and the direct run the baseline, so a ratio above 1 means the facade
// is slower: medians of 12 ms and 10 ms print 1.200x.
int main(int argc, char** argv) { return bench::runBenchmarks(argc, argv, {{"BM_Facade", "BM_DirectSQLite"}}); }

// Record field tables, column mapping, opening the database and upgrading tables.
#include <chrono>
#include <filesystem>

#include "db_test.h"
#include "foundation/dates.h"

using namespace mall;
namespace fs = std::filesystem;

namespace {

// Checks how record classes turn into SQLite tables and back: which fields become columns, which
// SQL type each gets, how values are filled from dictionaries and how they are stored. The small
// records declared here supply the field kinds and inheritance cases that the shop's own records
// lack. The database tests then follow the facade through its states: no path set, new file, older
// tables to upgrade, a rebuild that fails and a file that cannot be opened. Where the facade's own
// reading could hide a mistake, a second raw connection inspects the file.
struct Nested : VTDaoObjInModelBase {
  std::string title;
  int count = 0;
  MALL_FIELDS(Nested, title, count)
};

// A record with one field of every kind the mapping knows.
struct KindsRecord : VTDaoModelBase {
  std::string name;
  int amount = 0;
  double rate = 0;
  Date stamp;
  Bytes raw;
  // Two pictures in one record are both stored at the same moment, so their file names must be
  // kept apart.
  Picture front, back;
  fnd::Value tags;
  Nested nested;
  // A relation appears in the list of column types but gets no column in the table.
  VTDaoOneToManyBase parts;
  MALL_RECORD(KindsRecord, name, amount, rate, stamp, raw, front, back, tags, nested, parts)
};

// A reply-like object with the other field kinds.
struct Reply : Fielded {
  bool flag = true;
  double ratio = 0.5;
  Nested nested;
  fnd::Value list = fnd::Value::array({"x"});
  MALL_FIELDS(Reply, flag, ratio, nested, list)
};

struct ParentRecord : VTDaoModelBase {
  // Only names passed to the macro below are fields, so rowidText is a plain member. The name
  // primaryKey is passed but still left out of the columns.
  std::string a, primaryKey, rowidText;
  MALL_RECORD(ParentRecord, a, primaryKey)
};
struct ChildRecord : ParentRecord {
  std::string b;
  MALL_RECORD(ChildRecord, b)
};

// Returns the column names in table order, or an empty list if the table does not exist. The file
// must exist, since this opens it read-only.
std::vector<std::string> tableColumns(const std::string& path, const std::string& table) {
  SQLite::Database db(path);
  SQLite::Statement st(db, "SELECT name FROM pragma_table_info(?)");
  st.bind(1, table);
  std::vector<std::string> cols;
  while (st.executeStep()) cols.push_back(st.getColumn(0).getString());
  return cols;
}

}  // namespace

TEST(RecordFields, ColumnsAreTheClassesOwnFieldsInOrder) {
  TZShoppingCartProduct p;
  EXPECT_EQ(p.fetchColumeNames(), (std::vector<std::string>{"id", "productId", "productName", "productTitle", "price",
                                                            "number", "imageUrl"}));
  EXPECT_EQ(p.fetchColumeTypes(), std::vector<std::string>(7, "text"));
  EXPECT_EQ(p.primaryArray, std::vector<std::string>{"productId"});
  // A record that has not been stored or read carries -1, which no row inserted in these tests
  // receives.
  EXPECT_EQ(p.rowid, -1);

  TZProductSelectStatus s;
  EXPECT_EQ(s.fetchColumeNames(), (std::vector<std::string>{"isSelected", "number", "tempNumber", "productId"}));
  EXPECT_EQ(s.isSelected, "1");
  EXPECT_EQ(s.primaryArray, std::vector<std::string>{"productId"});

  // Inherited fields and fields named primaryKey or rowid are never columns.
  EXPECT_EQ(ParentRecord().fetchColumeNames(), std::vector<std::string>{"a"});
  ChildRecord child;
  EXPECT_EQ(child.fetchColumeNames(), std::vector<std::string>{"b"});
  // Even through a base reference the record answers with its most derived class name.
  const VTDaoModelBase& asBase = child;
  EXPECT_EQ(asBase.ownClassName(), "ChildRecord");

  KindsRecord k;
  // Ten types are listed here, but the column text below has nine entries: the relation, whose
  // type is its own class name, is dropped.
  EXPECT_EQ(k.fetchColumeTypes(), (std::vector<std::string>{"text", "integer", "float", "text", "blob", "blob", "blob",
                                                            "text", "text", "VTDaoOneToManyBase"}));
  EXPECT_EQ(VTDAOBase::getParameterString(k),
            "name text,amount integer,rate float,stamp text,raw blob,front blob,back blob,tags text,nested text");
}

TEST(RecordFields, TypeNamesMapToSqlTypes) {
  // The table pins the uneven cases: long, char and short map to float, NSMutableData is text
  // although NSData is a blob, and an unknown class name such as Nested falls back to text.
  const std::pair<const char*, const char*> cases[] = {{"int", "integer"},
                                                       {"float", "float"},
                                                       {"double", "float"},
                                                       {"long", "float"},
                                                       {"char", "float"},
                                                       {"short", "float"},
                                                       {"NSData", "blob"},
                                                       {"UIImage", "blob"},
                                                       {"NSMutableData", "text"},
                                                       {"NSDate", "text"},
                                                       {"NSString", "text"},
                                                       {"NSNumber", "text"},
                                                       {"VTDaoManyToManyBase", "VTDaoManyToManyBase"},
                                                       {"Nested", "text"}};
  for (auto [type, sql] : cases) EXPECT_EQ(VTDAOBase::toDBType(type), sql) << type;
}

TEST(RecordFields, DictionaryFormAndFill) {
  TZShoppingCartProduct p;
  p.productId = "A";
  // The dictionary keeps the fields in the order they were declared, and unset texts appear as
  // empty strings rather than being left out.
  EXPECT_EQ(p.outPutDic().dump(),
            R"({"id":"","productId":"A","productName":"","productTitle":"","price":"","number":"","imageUrl":""})");
  // Filling touches only the keys that are present: "other" matches no field and is ignored, the
  // number 3 becomes the text "3", and the text "<null>" becomes empty.
  fields_detail::fill(p.ownFields(), p.fieldSelf(), fnd::Value{{"productName", "<null>"}, {"number", 3}, {"other", 1}});
  EXPECT_EQ(p.productName, "");
  EXPECT_EQ(p.number, "3");
  EXPECT_NE(p.description().find("\r productId : A "), std::string::npos);

  // Other kinds, as the JSON conversion sees them.
  Reply reply;
  reply.nested.title = "t";
  // A bool is written as 1 or 0, not as true or false, and a nested object becomes a nested
  // dictionary.
  EXPECT_EQ(reply.outPutDic().dump(), R"({"flag":1,"ratio":0.5,"nested":{"title":"t","count":0},"list":["x"]})");
  // Texts are converted to the field's kind, so "0" gives false and "2.25" gives 2.25. The nested
  // object is filled in place: count becomes 4 while title, absent from the input, keeps "t".
  fields_detail::fill(reply.ownFields(), reply.fieldSelf(),
                      fnd::Value{{"flag", "0"}, {"ratio", "2.25"}, {"nested", {{"count", 4}}}, {"list", nullptr}});
  EXPECT_FALSE(reply.flag);
  EXPECT_DOUBLE_EQ(reply.ratio, 2.25);
  EXPECT_EQ(reply.nested.count, 4);
  EXPECT_EQ(reply.nested.title, "t");
  EXPECT_TRUE(reply.list.is_null());
}

TEST_F(DbTest, InertBeforeThePathIsSet) {
  VTDAOBase& db = VTDAOBase::shardVTDAOBase();
  // Before a path is set, calls return without running their callbacks at all, so code waiting for
  // an answer would get none. This differs from a file that fails to open, where the callbacks do
  // run.
  int calls = 0;
  db.insertToDB(cart("1"), [&](bool) { ++calls; });
  db.deleteToDBWithWhere(TZShoppingCartProduct(), Where("productId = ?", {"1"}), [&](bool) { ++calls; });
  db.searchAll<TZShoppingCartProduct>([&](auto) { ++calls; });
  db.getTotalRowsIn<TZShoppingCartProduct>([&](int) { ++calls; });
  TZShoppingCartProduct::getShoppingCartProductTotal([&](int) { ++calls; });
  const std::string freeSql = "select rowid,* from TZShoppingCartProduct";
  std::string sql = freeSql, sql2 = freeSql;  // free SQL texts stay as they are
  db.searchSingleDaoBase<TZShoppingCartProduct>(sql, {}, "number", true, 0, 5, [&](auto) { ++calls; });
  db.search({"id"}, sql2, {}, "number", true, 0, 5, [&](auto) { ++calls; });
  EXPECT_EQ(sql, freeSql);
  EXPECT_EQ(sql2, freeSql);
  EXPECT_EQ(calls, 0);
  EXPECT_FALSE(db.isOpen());
  // Asking for the shared object and calling it must not create the database file either.
  EXPECT_FALSE(fs::exists(dbPath));
  EXPECT_TRUE(notes().all().empty());
}

TEST_F(DbTest, FreshInstallCreatesTablesInOrder) {
  EXPECT_TRUE(open().isOpen());
  SQLite::Database raw(dbPath);
  // Ordering by rowid lists the tables in the order they were created.
  SQLite::Statement st(raw, "SELECT name, sql FROM sqlite_master WHERE type='table' ORDER BY rowid");
  std::vector<std::pair<std::string, std::string>> tables;
  while (st.executeStep()) tables.emplace_back(st.getColumn(0).getString(), st.getColumn(1).getString());
  ASSERT_EQ(tables.size(), 3u);
  // SQLite keeps the text of the create statement, so this pins column order, types, key and even
  // spacing.
  EXPECT_EQ(tables[0].second,
            "CREATE TABLE TZLoginUser(mid text,email text,userName text,gender text,birthday text,mobile text,"
            "rankName text,nickName text,token text,avatarImageFileId text,cartNumber text,primary key(mid))");
  EXPECT_EQ(tables[1].first, "TZShoppingCartProduct");
  EXPECT_EQ(tables[1].second,
            "CREATE TABLE TZShoppingCartProduct(id text,productId text,productName text,productTitle text,price "
            "text,number text,imageUrl text,primary key(productId))");
  EXPECT_EQ(tables[2].second,
            "CREATE TABLE TZProductSelectStatus(isSelected text,number text,tempNumber text,productId text,primary "
            "key(productId))");
  // Only the owner may read or write the database file.
  EXPECT_EQ(fs::status(dbPath).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(DbTest, UpgradeAddsAndRebuildsKeepingEveryRow) {
  // SQLite creates a missing file but not a missing folder, so the parent folder is made first.
  fs::create_directories(fs::path(dbPath).parent_path());
  {
    // The inner block closes this connection before the facade opens the same file and alters its
    // tables.
    SQLite::Database raw(dbPath, SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    // The cart table lost a column (legacy) and lacks imageUrl; the selection table only lacks tempNumber.
    // Its productName column is spelt in lower case (SQLite's names ignore case): its values carry over.
    raw.exec(
        "CREATE TABLE tzshoppingcartproduct(legacy text,id text,productId text,productname text,productTitle "
        "text,price text,number text,primary key(productId))");
    raw.exec(
        "INSERT INTO tzshoppingcartproduct "
        "VALUES('x','1','p1','One','t','1.00','2'),('y','2','p''2','Two','t','2.00','5')");
    raw.exec("CREATE TABLE TZProductSelectStatus(isSelected text,number text,productId text,primary key(productId))");
    raw.exec("INSERT INTO TZProductSelectStatus VALUES('0','2','p1')");
  }
  open();
  // The surplus column forces a rebuild, which drops legacy and leaves the columns in class order.
  EXPECT_EQ(tableColumns(dbPath, "TZShoppingCartProduct"), TZShoppingCartProduct().fetchColumeNames());
  // This table only lacks a column, so it is extended instead of rebuilt. SQLite adds new columns
  // at the end, so tempNumber follows productId although the class declares it earlier; code must
  // not rely on column positions.
  EXPECT_EQ(tableColumns(dbPath, "TZProductSelectStatus"),
            (std::vector<std::string>{"isSelected", "number", "productId", "tempNumber"}));
  {
    SQLite::Database raw(dbPath);
    // The working table used during a rebuild must be gone afterwards.
    EXPECT_EQ(raw.execAndGet("SELECT count(*) FROM sqlite_master WHERE name LIKE '%_tempTable'").getInt(), 0);
  }
  std::vector<std::shared_ptr<TZShoppingCartProduct>> rows;
  db().searchAll<TZShoppingCartProduct>([&](auto r) { rows = *r; });
  ASSERT_EQ(rows.size(), 2u);
  // The quote in the key survives the copy, and the values stay with their own row.
  EXPECT_EQ(rows[1]->productId, "p'2");
  EXPECT_EQ(rows[1]->productName, "Two");
  EXPECT_EQ(rows[1]->number, "5");
  // The old table had no such column, so there is nothing to carry over and the field reads as
  // empty text.
  EXPECT_EQ(rows[1]->imageUrl, "");
  std::vector<std::shared_ptr<TZProductSelectStatus>> sel;
  db().searchAll<TZProductSelectStatus>([&](auto r) { sel = *r; });
  ASSERT_EQ(sel.size(), 1u);
  EXPECT_EQ(sel[0]->isSelected, "0");
  EXPECT_EQ(sel[0]->tempNumber, "");  // SQL null reads as empty text

  // A second open finds nothing to change.
  VTDAOBase::attemptDealloc();
  open();
  EXPECT_EQ(cartIds(), (std::vector<std::string>{"p1", "p'2"}));
}

TEST_F(DbTest, FailedRebuildLeavesTheTableAsItWas) {
  fs::create_directories(fs::path(dbPath).parent_path());
  {
    SQLite::Database raw(dbPath, SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    // Two rows share a productId, so the copy into the new keyed table fails.
    raw.exec("CREATE TABLE TZShoppingCartProduct(legacy text,productId text)");
    // The old table has no primary key, which is why it can hold p1 twice.
    raw.exec("INSERT INTO TZShoppingCartProduct VALUES('a','p1'),('b','p1')");
  }
  open();
  // The legacy column is still there, so the failed copy was undone as a whole and did not leave a
  // half-built table. Both rows are kept as well.
  EXPECT_EQ(tableColumns(dbPath, "TZShoppingCartProduct"), (std::vector<std::string>{"legacy", "productId"}));
  SQLite::Database raw(dbPath);
  EXPECT_EQ(raw.execAndGet("SELECT count(*) FROM TZShoppingCartProduct").getInt(), 2);
}

TEST_F(DbTest, UnopenableFileFailsEveryCall) {
  fs::create_directories(dbPath);  // a folder where the file should be
  VTDAOBase& db = open();
  EXPECT_FALSE(db.isOpen());
  std::vector<std::string> seen;
  db.insertToDB(cart("1"), [&](bool ok) { seen.push_back(ok ? "yes" : "no"); });
  // With no open database the list itself is null, while a statement that fails on an open one
  // delivers an empty list. Callbacks must therefore test the pointer before using it.
  db.searchAll<TZShoppingCartProduct>([&](auto rows) { seen.push_back(rows ? "list" : "none"); });
  db.getTotalRowsIn<TZShoppingCartProduct>([&](int n) { seen.push_back(std::to_string(n)); });
  db.isExistsModel(*cart("1"), [&](bool ok) { seen.push_back(ok ? "yes" : "no"); });
  TZShoppingCartProduct::getShoppingCartProductTotal([&](int n) { seen.push_back(std::to_string(n)); });
  // Each of the five calls answers exactly once with its failure value: no, no list, or a count of
  // 0.
  EXPECT_EQ(seen, (std::vector<std::string>{"no", "none", "0", "no", "0"}));
}

TEST_F(DbTest, StoredFormsOfEveryKind) {
  // Opening creates only the three shop tables, so this record's table has to be made explicitly.
  open().createTable<KindsRecord>();
  // The stored date text ends at whole seconds, so a time with fractions would not compare equal
  // after the round trip.
  const auto when = std::chrono::system_clock::from_time_t(1'700'000'123);
  auto rec = std::make_shared<KindsRecord>();
  rec->name = "n";
  rec->amount = 7;
  rec->rate = 2.5;
  rec->stamp = when;
  // The explicit length of 5 is needed because the data starts with a zero byte, where a plain C
  // string would end.
  rec->raw.bytes = std::string("\0\x01raw", 5);
  rec->front.encoded = "JPEG-front";
  rec->back.encoded = "JPEG-back";
  rec->tags = fnd::Value::array({"a", "b'c"});
  rec->nested.title = "t";
  rec->nested.count = 3;
  bool ok = false;
  db().insertToDB(rec, [&](bool r) { ok = r; });
  ASSERT_TRUE(ok);

  SQLite::Database raw(dbPath);
  SQLite::Statement st(raw, "SELECT name, amount, rate, stamp, raw, front, back, tags, nested FROM KindsRecord");
  ASSERT_TRUE(st.executeStep());
  EXPECT_EQ(st.getColumn(3).getString(), VTDAOBase::stringWithDate(when));
  const std::string blobName = st.getColumn(4).getString(), front = st.getColumn(5).getString(),
                    back = st.getColumn(6).getString();
  // Searching backwards from position 0 can match only at the start, so this checks the prefix.
  // The column holds a file name, not the bytes.
  EXPECT_EQ(blobName.rfind("data", 0), 0u);
  EXPECT_EQ(front.rfind("img", 0), 0u);
  EXPECT_NE(front, back);
  // The column stores the bare name and the folder follows from the field's kind: pictures go to
  // dbImages, raw data to dbdata.
  EXPECT_TRUE(fs::exists(fnd::Sandbox::documents() / "dbImages" / front));
  EXPECT_TRUE(fs::exists(fnd::Sandbox::documents() / "dbdata" / blobName));
  EXPECT_EQ(st.getColumn(7).getString(), R"(["a","b'c"])");
  EXPECT_EQ(st.getColumn(8).getString(), R"({"title":"t","count":3})");

  // One picture file is deleted to show that a missing file empties just that field while the rest
  // of the record still loads.
  fs::remove(fnd::Sandbox::documents() / "dbImages" / back);
  std::shared_ptr<KindsRecord> back2;
  db().searchAll<KindsRecord>([&](auto rows) { back2 = rows->at(0); });
  ASSERT_TRUE(back2);
  // Inserting also wrote the new row id into the caller's record, so both objects name the same
  // row.
  EXPECT_EQ(back2->rowid, rec->rowid);
  EXPECT_EQ(back2->amount, 7);
  EXPECT_DOUBLE_EQ(back2->rate, 2.5);
  EXPECT_EQ(back2->stamp, when);
  EXPECT_EQ(back2->raw, rec->raw);
  EXPECT_EQ(back2->front, rec->front);
  EXPECT_FALSE(back2->back.encoded);  // its file is gone
  EXPECT_EQ(back2->tags, rec->tags);
  EXPECT_EQ(back2->nested.title, "t");
  EXPECT_EQ(back2->nested.count, 3);

  // Missing values are stored as empty text, never as SQL null.
  db().insertToDB(std::make_shared<KindsRecord>());
  EXPECT_EQ(raw.execAndGet("SELECT count(*) FROM KindsRecord WHERE name IS NULL OR stamp IS NULL OR tags IS NULL "
                           "OR front IS NULL")
                .getInt(),
            0);
}

TEST(RecordFields, DateTextsUseTheDeviceZone) {
  ASSERT_TRUE(fnd::setDeviceTimeZone("Asia/Tokyo"));
  const auto when = std::chrono::system_clock::from_time_t(1'700'000'123);  // 2023-11-14 22:15:23 UTC
  // Tokyo is nine hours ahead of UTC, so 22:15:23 on the 14th becomes 07:15:23 on the 15th. Stored
  // texts carry no zone, so reading them under another device zone gives a different moment.
  EXPECT_EQ(VTDAOBase::stringWithDate(when), "2023-11-15 07:15:23");
  EXPECT_EQ(VTDAOBase::dateWithString("2023-11-15 07:15:23"), when);
  // A text without the time part gives no date instead of assuming midnight.
  EXPECT_FALSE(VTDAOBase::dateWithString("2023-11-15"));
  // The zone outlasts this test, so it is set back to keep Tokyo time out of tests that run later.
  fnd::setDeviceTimeZone("");
}

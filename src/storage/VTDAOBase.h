#pragma once
// The local database facade: one shared instance over one SQLite file, one table per record
// class (VTDaoModelBase). Every call is synchronous on the calling thread: the statement, then the
// completion, then the change broadcast, all before the call returns. Completions and observers
// may call the facade again (no lock is held while they run).
//
// Before the database path is set the shared facade is inert: every call does nothing and calls
// no completion. Once the path is set, the first shardVTDAOBase() opens the file and creates or
// upgrades the tables. A file that is not a database, or whose header or schema is damaged, is
// moved aside (the time in its new name; one log line) and a fresh database takes its place. If the file cannot be
// opened, writes complete with false, record queries with no list (std::nullopt), counts with 0 and existence tests
// with false.
//
// Values are always bound. Conditions are a Where: SQL text with "?" placeholders and the values
// bound to them. Table and column names come only from field tables; a dictionary key, order
// column or column name that is not a column of the class makes the statement fail.
//
// Writes and deletes that succeed post a notification named after the record class, whose object
// is the operation-type text (std::string) and whose user info holds the records (RecordArray)
// under "VTDAOBASE_BroadCast_KEY_Array".
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "foundation/notification_center.h"
#include "foundation/value.h"
#include "storage/DatabaseQueue.h"
#include "storage/VTDaoModelBase.h"

namespace SQLite {
class Database;
class Statement;
}  // namespace SQLite

namespace mall {

// A condition: SQL text without "where", with "?" for each bound value. Pass it as Where{...}
// where an overload also takes a fnd::Value dictionary (a bare text would be ambiguous).
struct Where {
  std::string text;
  std::vector<fnd::Value> values;
  Where() = default;
  Where(std::string t) : text(std::move(t)) {}
  Where(const char* t) : text(t) {}
  Where(std::string t, std::vector<fnd::Value> v) : text(std::move(t)), values(std::move(v)) {}
};

inline constexpr const char* kBroadCastKeyArray = "VTDAOBASE_BroadCast_KEY_Array";
inline constexpr const char* kOperationTypeInsert = "VTDAOBASE_OperationType_Insert";
inline constexpr const char* kOperationTypeInsertArray = "VTDAOBASE_OperationType_InsertArray";
inline constexpr const char* kOperationTypeUpdate = "VTDAOBASE_OperationType_Update";
inline constexpr const char* kOperationTypeUpdateArray = "VTDAOBASE_OperationType_UpdateArray";
inline constexpr const char* kOperationTypeUpdateInsertArray = "VTDAOBASE_OperationType_UpdateInsertArray";
inline constexpr const char* kOperationTypeDelete = "VTDAOBASE_OperationType_Delete";
inline constexpr const char* kOperationTypeDeleteArray = "VTDAOBASE_OperationType_DeleteArray";

// Text without leading and trailing blanks (tab and the space separators, full-width and no-break
// spaces too; line breaks stay); and its emptiness test.
std::string stringWithTrim(std::string_view text);
bool isEmptyWithTrim(std::string_view text);

class VTDAOBase {
 public:
  using Done = std::function<void(bool)>;
  using Counted = std::function<void(int)>;
  template <class T>
  using Rows = std::vector<std::shared_ptr<T>>;
  template <class T>
  using Found = std::function<void(std::optional<Rows<T>>)>;

  // ---- shared instance ----
  // The database file; set by the local file layout before the facade is first asked for.
  static void setDatabasePath(std::string path);
  // For a process that is the file's only user (the app, whose data folder is its own while it
  // runs): from the next open, the file's locks are taken once and kept until it closes, and the
  // write-ahead log's index is kept in memory instead of a shared "-shm" mapping, which saves the
  // lock calls of every transaction (about half a millisecond of a start). Another connection,
  // in this process or another, cannot read the file meanwhile. Off by default.
  static void setExclusiveAccess(bool exclusive);
  // The shared facade. Inert (does nothing, calls nothing) until the path is set; the first call
  // after that opens the file and creates or upgrades the tables before it returns.
  static VTDAOBase& shardVTDAOBase();
  // Closes the database and makes the facade inert again (the next request reopens it).
  static void attemptDealloc();

  bool isOpen() const { return db_ != nullptr; }
  // False while inert (no database path yet): calls do nothing and call nothing.
  bool isLive() const { return live_; }

  // ---- open, tables, upgrade ----
  // Opens `path` and runs createTable for every registered record class, in registration order.
  void create(const std::string& path);
  // Registers a record class whose table is created or upgraded at every open. The client decides
  // the order once, at start-up; registering a class twice keeps its first place.
  template <class T>
  static void registerTable() {
    registerTableFactory(std::string(T::className), [] { return std::unique_ptr<VTDaoModelBase>(new T()); });
  }
  static void registerTableFactory(const std::string& className, std::function<std::unique_ptr<VTDaoModelBase>()> make);
  // The registered record classes, in order.
  static std::vector<std::string> registeredTables();
  void CreateDataBase(const std::string& path);
  // Creates the record class's table, or adds its new columns, or rebuilds it when columns went
  // away (shared columns copied by name in one transaction; the old table is dropped only after
  // the copy succeeded).
  void createTable(const VTDaoModelBase& record);
  template <class T>
  void createTable() {
    createTable(T());
  }
  // "id text,productId text,...,primary key(productId)"
  static std::string getParameterString(const VTDaoModelBase& record);
  std::vector<std::string> columnsInTableWithName(const std::string& table);
  bool insertColumn(const std::string& column, const std::string& type, const std::string& table);
  void createIndexes();
  bool beginTransaction();
  bool commit();
  bool rollback();

  // ---- mapping ----
  static std::string toDBType(std::string_view typeName);
  // "yyyy-MM-dd HH:mm:ss" in the device's time zone; dateWithString gives nothing on a mismatch.
  static std::string stringWithDate(std::chrono::system_clock::time_point date);
  static Date dateWithString(std::string_view text);

  // ---- queries ----
  template <class T>
  void searchAll(Found<T> callback) {
    searchAll<T>(Where(), std::move(callback));
  }
  // A where text of length 0 adds no where clause.
  template <class T>
  void searchAll(const Where& where, Found<T> callback) {
    deliver<T>(runQuery(T(), whereSql(T(), where, false), where.values), callback);
  }
  // The same, run as a step on `queue` instead of the facade's own connection.
  template <class T>
  void searchAll(const Where& where, DatabaseQueue& queue, Found<T> callback) {
    deliver<T>(runQueryOn(queue, T(), whereSql(T(), where, false), where.values), callback);
  }
  template <class T>
  void searchAll(const fnd::Value& dic, Found<T> callback) {
    T proto;
    auto w = dictionaryToSqlWhere(proto, dic);
    deliver<T>(w ? runQuery(proto, whereSql(proto, *w, false), w->values) : failedQuery(), callback);
  }
  template <class T>
  void searchAllWithArray(const std::string& columnName, const std::vector<fnd::Value>& values,
                          const std::string& orderBy, bool asc, Found<T> callback) {
    T proto;
    deliver<T>(runInList(proto, columnName, values, orderBy, asc), callback);
  }
  template <class T>
  void searchAllWithArray(const std::string& columnName, const std::vector<fnd::Value>& values, Found<T> callback) {
    searchAllWithArray<T>(columnName, values, "", true, std::move(callback));
  }
  // Where texts blank after trimming add no where clause; count -1: no limit.
  template <class T>
  void searchWhere(const Where& where, const std::string& orderBy, bool asc, int offset, int count, Found<T> callback) {
    T proto;
    deliver<T>(runPaged(proto, where, orderBy, asc, offset, count), callback);
  }
  template <class T>
  void searchWhere(const Where& where, const std::string& orderBy, int offset, int count, Found<T> callback) {
    searchWhere<T>(where, orderBy, true, offset, count, std::move(callback));
  }
  // At most 15 rows.
  template <class T>
  void searchWhere(const Where& where, Found<T> callback) {
    searchWhere<T>(where, "", true, 0, 15, std::move(callback));
  }
  template <class T>
  void searchWhereDic(const fnd::Value& dic, const std::string& orderBy, bool asc, int offset, int count,
                      Found<T> callback) {
    T proto;
    auto w = dictionaryToSqlWhere(proto, dic);
    deliver<T>(w ? runPaged(proto, *w, orderBy, asc, offset, count) : failedQuery(), callback);
  }
  template <class T>
  void searchWhereDic(const fnd::Value& dic, const std::string& orderBy, int offset, int count, Found<T> callback) {
    searchWhereDic<T>(dic, orderBy, true, offset, count, std::move(callback));
  }
  template <class T>
  void searchWhereDic(const fnd::Value& dic, Found<T> callback) {
    searchWhereDic<T>(dic, "", true, 0, 15, std::move(callback));
  }
  // Free SQL read into records of T; the SQL selects the row id first. The order and limit
  // clauses are appended to `sql` itself.
  template <class T>
  void searchSingleDaoBase(std::string& sql, const std::vector<fnd::Value>& values, const std::string& orderBy,
                           bool asc, int offset, int count, Found<T> callback) {
    if (!live_) return;  // inert: the caller's text stays as it is
    T proto;
    deliver<T>(sqlString(sql, orderBy, asc, offset, count) ? runQuery(proto, sql, values) : failedQuery(), callback);
  }
  // The same, run as a step on `queue`.
  template <class T>
  void searchSingleDaoBase(std::string& sql, const std::vector<fnd::Value>& values, const std::string& orderBy,
                           bool asc, int offset, int count, DatabaseQueue& queue, Found<T> callback) {
    if (!live_) return;  // inert: the caller's text stays as it is
    T proto;
    deliver<T>(sqlString(sql, orderBy, asc, offset, count) ? runQueryOn(queue, proto, sql, values)
                                                           : std::optional<Query>(Query{}),
               callback);
  }
  // Free SQL read into dictionaries: column i under names[i] (null for SQL null).
  void search(const std::vector<std::string>& names, std::string& sql, const std::vector<fnd::Value>& values,
              const std::string& orderBy, bool asc, int offset, int count,
              const std::function<void(std::optional<std::vector<fnd::Value>>)>& callback);

  template <class T>
  void getTotalRowsIn(Counted callback) {
    getTotalRowsIn<T>(Where(), std::move(callback));
  }
  template <class T>
  void getTotalRowsIn(const Where& where, Counted callback) {
    count(T(), &where, callback);
  }
  template <class T>
  void getTotalRowsIn(const fnd::Value& dic, Counted callback) {
    T proto;
    auto w = dictionaryToSqlWhere(proto, dic);
    count(proto, w ? &*w : nullptr, callback);  // null: the condition names no column
  }
  void isExistsModel(const VTDaoModelBase& record, const Done& callback);
  template <class T>
  void isExistsWithWhere(const Where& where, const Done& callback) {
    exists(T(), where, callback);
  }

  // ---- shared pieces ----
  // Appends " order by C asc|desc " (column not blank) and " limit N offset M " (count not -1).
  // False when the order column is not a column name or "rowid" (nothing appended).
  static bool sqlString(std::string& sql, const std::string& orderBy, bool asc, int offset, int count,
                        const VTDaoModelBase* record = nullptr);
  // " k = ? " / " and k = ? "; an array value matches any of its elements, bracketed, and an
  // empty array matches nothing.
  // Nothing when a key is not a column of the record's class.
  static std::optional<Where> dictionaryToSqlWhere(const VTDaoModelBase& record, const fnd::Value& dic);
  // "k1=? AND k2=?" over primaryArray with the record's values; empty for a record without keys.
  static Where getPrimaryWhereStr(const VTDaoModelBase& record);
  // The field's dictionary value as text, "" when missing, empty, "<null>" or null.
  static fnd::Value safetyGetModel(const VTDaoModelBase& record, std::string_view key);

  // ---- writes ----
  void insertToDB(const std::shared_ptr<VTDaoModelBase>& record, const Done& callback = {});
  void updateToDB(const std::shared_ptr<VTDaoModelBase>& record, const Done& callback = {});
  void updateInsertToDB(const std::shared_ptr<VTDaoModelBase>& record, const Done& callback = {});
  void deleteToDB(const std::shared_ptr<VTDaoModelBase>& record, const Done& callback = {});

  void insertToDBFromArray(const RecordArray& records, bool transactionOpened, const Done& callback = {});
  void insertToDBFromArray(const RecordArray& records, const Done& callback = {}) {
    insertToDBFromArray(records, false, callback);
  }
  void updateToDBFromArray(const RecordArray& records, bool transactionOpened, const Done& callback = {});
  void updateToDBFromArray(const RecordArray& records, const Done& callback = {}) {
    updateToDBFromArray(records, false, callback);
  }
  void updateInsertToDBFromArray(const RecordArray& records, bool transactionOpened, const Done& callback = {});
  void updateInsertToDBFromArray(const RecordArray& records, const Done& callback = {}) {
    updateInsertToDBFromArray(records, false, callback);
  }
  void deleteToDBFromArray(const RecordArray& records, bool transactionOpened, const Done& callback = {});
  void deleteToDBFromArray(const RecordArray& records, const Done& callback = {}) {
    deleteToDBFromArray(records, false, callback);
  }

  // Updates the rows matching `where` with the record's values, or inserts it when none matches;
  // broadcasts the matching rows read afterwards.
  void updateInsertToDB(const std::shared_ptr<VTDaoModelBase>& record, const Where& where, const Done& callback = {});
  // Sets the dictionary's columns in the rows matching the condition; false when none matches.
  template <class T>
  void updateToDB(const fnd::Value& values, const Where& where, const Done& callback = {}) {
    updateColumns(T(), values, where, nullptr, callback);
  }
  template <class T>
  void updateToDB(const fnd::Value& values, const fnd::Value& conditionDic, const Done& callback = {}) {
    updateColumns(T(), values, Where(), &conditionDic, callback);
  }
  // Deletes the matching rows; broadcasts them as they were before.
  void deleteToDBWithWhere(const VTDaoModelBase& record, const Where& where, const Done& callback = {});
  void deleteToDBWithWhereDic(const VTDaoModelBase& record, const fnd::Value& dic, const Done& callback = {});
  // Deletes every row of the record's table; no callback, no broadcast. False when the rows
  // could not be deleted (also while inert or not open).
  bool clearTableData(const VTDaoModelBase& record);

  // ---- broadcasts ----
  static void setTableChangedBroadCast(std::string_view className, const std::string& operationType,
                                       const RecordArray& records);
  // Observes the change broadcasts of T's table until the returned subscription ends (a screen
  // keeps it, so the observation ends with the screen).
  template <class T>
  [[nodiscard]] static fnd::Subscription addTableChangedBroadCast(fnd::NotificationCenter::Block block) {
    return fnd::subscribe(std::string(T::className), std::move(block));
  }
  // The records of a change broadcast.
  static RecordArray broadcastRecords(const fnd::Notification& note);

  ~VTDAOBase();

 private:
  VTDAOBase() = default;
  static VTDAOBase& instance();  // the one facade object, open or not
  VTDAOBase(const VTDAOBase&) = delete;
  VTDAOBase& operator=(const VTDAOBase&) = delete;

  struct Query {
    bool ok = false;
    RecordArray rows;
  };
  // A statement that could not be formed: fails like SQL would (no list when not open).
  std::optional<Query> failedQuery() const {
    if (!db_) return std::nullopt;
    return Query{};
  }

  template <class T>
  void deliver(std::optional<Query> q, const Found<T>& callback) {
    if (!callback || !live_) return;
    if (!q) return callback(std::nullopt);
    Rows<T> rows;
    rows.reserve(q->rows.size());
    for (auto& r : q->rows) rows.push_back(std::static_pointer_cast<T>(r));
    callback(std::move(rows));
  }

  static std::string whereSql(const VTDaoModelBase& proto, const Where& where, bool trimTest);
  // nullopt: inert or not open; Query.ok false: the statement failed (no rows).
  std::optional<Query> runQuery(const VTDaoModelBase& proto, const std::string& sql,
                                const std::vector<fnd::Value>& values);
  // The same on another queue: nullopt only while inert.
  std::optional<Query> runQueryOn(DatabaseQueue& queue, const VTDaoModelBase& proto, const std::string& sql,
                                  const std::vector<fnd::Value>& values);
  std::optional<Query> runPaged(const VTDaoModelBase& proto, const Where& where, const std::string& orderBy, bool asc,
                                int offset, int count);
  std::optional<Query> runInList(const VTDaoModelBase& proto, const std::string& column,
                                 const std::vector<fnd::Value>& values, const std::string& orderBy, bool asc);
  void count(const VTDaoModelBase& proto, const Where* where, const Counted& callback);
  void exists(const VTDaoModelBase& proto, const Where& where, const Done& callback);
  void updateColumns(const VTDaoModelBase& proto, const fnd::Value& values, const Where& where,
                     const fnd::Value* conditionDic, const Done& callback);
  enum class Step { Insert, Update, UpdateInsert, Delete };
  void single(Step step, const std::shared_ptr<VTDaoModelBase>& record, const Done& callback);
  void array(Step step, const RecordArray& records, bool transactionOpened, const Done& callback);

  // A prepared statement of the cache, with the field-to-column map of the last record class read
  // through it (made again for another class or after a statement that may have changed tables).
  struct Prepared {
    std::unique_ptr<SQLite::Statement> st;
    const FieldInfo* columnsFor = nullptr;
    std::uint64_t columnsGeneration = 0;
    int columnCount = -1;
    std::vector<int> columns;
  };
  // A record class's own write statement (insert, update or delete by row id or by key), kept by
  // the class's field table: its text is made once, not at every row.
  enum class Write { Insert, UpdateByRowid, UpdateByKey, DeleteByRowid, DeleteByKey };
  struct WriteStatement {
    std::vector<std::string> primary;  // the key columns the text was made for
    std::unique_ptr<SQLite::Statement> st;
  };

  // Statement helpers; the caller holds mu_.
  Prepared& prepared(const std::string& sql);
  SQLite::Statement& prepare(const std::string& sql) { return *prepared(sql).st; }
  // The class's statement for `write`; null when the class has no stored column or a key column
  // that is not one of them.
  SQLite::Statement* writeStatement(Write write, const VTDaoModelBase& record);
  void dropStatements();
  bool exec(const std::string& sql, const std::vector<fnd::Value>& values = {});
  std::optional<std::int64_t> scalar(const std::string& sql, const std::vector<fnd::Value>& values = {});
  bool readRows(const VTDaoModelBase& proto, const std::string& sql, const std::vector<fnd::Value>& values,
                RecordArray& out);
  // Runs the prepared statement and reads its rows into records of the prototype's class; throws
  // what SQLite throws. `generation`: the schema generation its column map is checked against.
  static void readStatementRows(Prepared& p, std::uint64_t generation, const VTDaoModelBase& proto,
                                const std::vector<fnd::Value>& values, RecordArray& out);
  bool insertStep(VTDaoModelBase& record);
  bool updateStep(const VTDaoModelBase& record, const Where* where);
  bool deleteStep(const VTDaoModelBase& record);
  bool updateInsertStep(VTDaoModelBase& record);
  bool runStep(Step step, VTDaoModelBase& record);
  // Binds the record's stored columns in field order from index 1; the next free index.
  static int bindColumns(SQLite::Statement& st, const VTDaoModelBase& record);
  // Binds the record's key values from index `first` on.
  static void bindKey(SQLite::Statement& st, const VTDaoModelBase& record, int first);
  // Runs a write statement whose values `bind` binds; false (logged) when it fails.
  template <class Bind>
  bool runWrite(SQLite::Statement& st, Bind bind);

  std::atomic<bool> live_{false};  // false: inert, nothing runs and nothing is called
  std::unique_ptr<SQLite::Database> db_;
  std::mutex mu_;  // the serial queue: held for one step, never while callbacks run
  std::unordered_map<std::string, Prepared> statements_;
  std::uint64_t schemaGeneration_ = 1;  // moves on at every statement that may change tables
  std::map<std::pair<const FieldInfo*, Write>, WriteStatement> writeStatements_;
};

}  // namespace mall

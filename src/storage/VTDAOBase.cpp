#include "storage/VTDAOBase.h"

#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <set>

#include <SQLiteCpp/SQLiteCpp.h>
#include <sqlite3.h>

#include "foundation/dates.h"
#include "foundation/log.h"
#include "foundation/run_loop.h"
#include "foundation/sandbox.h"
#include "foundation/text.h"
#include "storage/RecordFiles.h"

namespace mall {

namespace fs = std::filesystem;

// ---------------------------------------------------------------------------------------------
// Text helpers

std::string stringWithTrim(std::string_view text) { return fnd::trimBlanksAndTabs(text); }

bool isEmptyWithTrim(std::string_view text) { return stringWithTrim(text).empty(); }

namespace {

bool isStoredColumn(const FieldInfo& f) {
  return f.kind != FieldKind::Relation && f.name != "primaryKey" && f.name != "rowid";
}

bool isColumnOf(const VTDaoModelBase& record, std::string_view name) {
  if (name == "rowid") return true;
  for (const FieldInfo& f : record.ownFields())
    if (f.name == name) return isStoredColumn(f);
  return false;
}

bool isIdentifier(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.')) return false;
  return true;
}

bool isRelationType(std::string_view type) { return type == "VTDaoOneToManyBase" || type == "VTDaoManyToManyBase"; }

// The stored form of a dictionary value: null as "", containers as JSON text, the rest itself.
fnd::Value valueForm(const fnd::Value& v) {
  if (v.is_null()) return "";
  if (v.is_array() || v.is_object()) return fnd::toJson(v);
  if (v.is_boolean()) return v.get<bool>() ? 1 : 0;
  return v;
}

bool emptyText(const fnd::Value& v) {
  return v.is_null() ||
         (v.is_string() && (v.get_ref<const std::string&>().empty() || v.get_ref<const std::string&>() == "<null>"));
}

// Binds one value at `i`; texts are copied unless `noCopy` (the value then outlives the step).
void bindValue(SQLite::Statement& st, int i, const fnd::Value& v, bool noCopy) {
  if (v.is_string()) {
    if (noCopy) st.bindNoCopy(i, v.get_ref<const std::string&>());
    else st.bind(i, v.get_ref<const std::string&>());
  } else if (v.is_number_integer()) st.bind(i, v.get<std::int64_t>());
  else if (v.is_number()) st.bind(i, v.get<double>());
  else if (v.is_boolean()) st.bind(i, v.get<bool>() ? 1 : 0);
  else if (v.is_null()) st.bind(i);
  else st.bind(i, fnd::toJson(v));
}

// Binds `values` from index `first` on; they outlive the step.
void bindValues(SQLite::Statement& st, const std::vector<fnd::Value>& values, int first = 1) {
  for (const fnd::Value& v : values) bindValue(st, first++, v, true);
}

// Resets a cached statement when a step is done with it.
struct Finish {
  SQLite::Statement& st;
  ~Finish() {
    try {
      st.reset();
      st.clearBindings();
    } catch (...) {}
  }
};

std::string databasePath;
std::atomic<bool> exclusiveAccess{false};  // setExclusiveAccess
std::mutex sharedMutex;

// Logs a failed step; a device that takes no more writes (full, read-only) is reported once a run
// through the sandbox, for the app to tell the person.
void logFailure(const std::exception& e) {
  fnd::log(std::string("VTDAOBase: ") + e.what());
  if (const auto* failure = dynamic_cast<const SQLite::Exception*>(&e)) {
    const int code = failure->getErrorCode() & 0xff;
    if (code == SQLITE_FULL || code == SQLITE_READONLY) fnd::Sandbox::noteDeviceRefusal();
  }
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Shared instance

void VTDAOBase::setDatabasePath(std::string path) {
  std::lock_guard lock(sharedMutex);
  databasePath = std::move(path);
}

void VTDAOBase::setExclusiveAccess(bool exclusive) { exclusiveAccess = exclusive; }

VTDAOBase& VTDAOBase::instance() {
  static VTDAOBase facade;
  return facade;
}

VTDAOBase& VTDAOBase::shardVTDAOBase() {
  VTDAOBase& facade = instance();
  std::lock_guard lock(sharedMutex);
  if (!facade.live_ && !databasePath.empty()) {
    facade.live_ = true;
    facade.create(databasePath);
  }
  return facade;
}

void VTDAOBase::attemptDealloc() {
  VTDAOBase& facade = instance();
  std::lock_guard lock(sharedMutex);
  std::lock_guard step(facade.mu_);
  facade.dropStatements();
  facade.db_.reset();
  facade.live_ = false;
}

VTDAOBase::~VTDAOBase() {
  dropStatements();
  db_.reset();
}

// ---------------------------------------------------------------------------------------------
// Open, tables, upgrade

namespace {
struct TableRegistration {
  std::string className;
  std::function<std::unique_ptr<VTDaoModelBase>()> make;
};
std::mutex& tableRegistryMutex() {
  static std::mutex m;
  return m;
}
std::vector<TableRegistration>& tableRegistry() {
  static std::vector<TableRegistration> list;
  return list;
}
}  // namespace

void VTDAOBase::registerTableFactory(const std::string& className,
                                     std::function<std::unique_ptr<VTDaoModelBase>()> make) {
  std::lock_guard lock(tableRegistryMutex());
  auto& list = tableRegistry();
  for (const auto& r : list)
    if (r.className == className) return;
  list.push_back({className, std::move(make)});
}

std::vector<std::string> VTDAOBase::registeredTables() {
  std::lock_guard lock(tableRegistryMutex());
  std::vector<std::string> names;
  for (const auto& r : tableRegistry()) names.push_back(r.className);
  return names;
}

void VTDAOBase::create(const std::string& path) {
  CreateDataBase(path);
  std::vector<TableRegistration> tables;
  {
    std::lock_guard lock(tableRegistryMutex());
    tables = tableRegistry();
  }
  // The tables are looked at, and made or upgraded, in one transaction: each statement on its own
  // took and let go of the file's locks (some sixty system calls at every start). A table's
  // rebuild keeps its own all-or-nothing step inside it.
  const bool batched = beginTransaction();
  for (const auto& t : tables) createTable(*t.make());
  if (batched && !commit()) rollback();
}

namespace {

// SQLite's memory, set before its first use: its small objects and its cache pages come from the
// allocator as they are needed. By default a connection takes a pool of each (about 200 KB) and
// links up every slot as it opens, writing to every page of both: most of the first open's page
// faults, for a database of a few pages.
void allocateAsNeeded() {
  static std::once_flag once;
  std::call_once(once, [] {
    sqlite3_config(SQLITE_CONFIG_LOOKASIDE, 0, 0);
    sqlite3_config(SQLITE_CONFIG_PAGECACHE, nullptr, 0, 0);
  });
}

// Opens the file and reads its schema: SQLite reads nothing on open, and the first read is where
// it finds a file that is not a database or whose header or schema is damaged. Reading the schema
// costs a page or two; damage deeper in a table shows on the statements that meet it (a full
// check would read the whole file at every start). Null, with SQLite's message in `damage`, for
// such a file.
std::unique_ptr<SQLite::Database> openReadable(const std::string& path, std::string& damage) {
  allocateAsNeeded();
  auto db = std::make_unique<SQLite::Database>(path, SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
  if (exclusiveAccess) db->exec("PRAGMA locking_mode=EXCLUSIVE");
  // Until the file has been read, closing does not fold its write-ahead log into it: a damaged
  // file goes aside with its log as they were.
  sqlite3_db_config(db->getHandle(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  try {
    db->execAndGet("SELECT count(*) FROM sqlite_master");
  } catch (const SQLite::Exception& e) {
    const int code = e.getErrorCode() & 0xff;
    if (code == SQLITE_NOTADB || code == SQLITE_CORRUPT) {
      damage = e.what();
      return nullptr;
    }
    // Busy or the like: not the file's fault.
  }
  sqlite3_db_config(db->getHandle(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
  return db;
}

// Moves a damaged database file to a name with the time ("TarvoMall.db.damaged-20251206-134640",
// "-2" and so on after it when taken). Its write-ahead log, when it holds anything, goes with it
// under the new name (where SQLite looks for it): it holds the last transactions, which the fresh
// file would drop. The log's index ("-shm") is rebuilt from the log and is removed. The new name,
// or "" when the file could not be moved.
std::string moveAside(const std::string& path) {
  const std::string stem = path + ".damaged-" + fnd::formatDate(fnd::RunLoop::main().wallNow(), "yyyyMMdd-HHmmss");
  std::string aside = stem;
  std::error_code ec;
  for (int n = 2; fs::exists(aside, ec) || fs::exists(aside + "-wal", ec); ++n) aside = stem + "-" + std::to_string(n);
  fs::rename(path, aside, ec);
  if (ec) return "";
  const std::string log = path + "-wal";
  if (fs::exists(log, ec) && fs::file_size(log, ec) > 0 && !ec) fs::rename(log, aside + "-wal", ec);
  fs::remove(log, ec);  // an empty log, or one that could not be moved
  fs::remove(path + "-shm", ec);
  return aside;
}

// Writes go to a write-ahead log that is synced to disk only when it is copied into the file
// (checkpoints), not at every commit: a transaction costs no disk sync. A crash of the process
// loses nothing committed; a power loss may lose the last transactions before a checkpoint, never
// the file's consistency. The cart and the other tables mirror the store or are rebuilt.
// The log and its index stay beside the file between runs (the log emptied at close), instead of
// being made at each open and removed at each close. The log is copied in every 256 pages (1 MB)
// and cut back to 1 MB after, not left at the 4 MB it reached by default: on a small device those
// megabytes beside a database of some kilobytes were what filled it.
void useWriteAheadLog(SQLite::Database& db, const std::string& path) {
  try {
    const std::string mode = db.execAndGet("PRAGMA journal_mode=WAL").getString();
    if (mode != "wal") fnd::log("VTDAOBase: the database " + path + " stays in journal mode " + mode);
    db.exec("PRAGMA synchronous=NORMAL");
    int keep = 1;
    sqlite3_file_control(db.getHandle(), "main", SQLITE_FCNTL_PERSIST_WAL, &keep);
    db.exec("PRAGMA wal_autocheckpoint=256");
    db.exec("PRAGMA journal_size_limit=1048576");
  } catch (const SQLite::Exception& e) {
    fnd::log(std::string("VTDAOBase: cannot switch to the write-ahead log: ") + e.what());
  }
}

}  // namespace

void VTDAOBase::CreateDataBase(const std::string& path) {
  std::lock_guard step(mu_);
  dropStatements();
  db_.reset();
  try {
    const fs::path file(path);
    if (file.has_parent_path()) fnd::Sandbox::createFolder(file.parent_path());
    std::string damage;
    db_ = openReadable(path, damage);
    if (!db_) {
      // The client never runs on without its database: the damaged file is kept aside for a look
      // and a fresh one takes its place.
      const std::string aside = moveAside(path);
      if (aside.empty()) {
        fnd::log("VTDAOBase: the database file is damaged (" + damage + ") and cannot be moved aside");
        return;
      }
      fnd::log("VTDAOBase: the database file was damaged (" + damage + "); moved aside to " + aside +
               ", a fresh database is created");
      db_ = openReadable(path, damage);
      if (!db_) return;
    }
    // The owner's only, before the log files are made: SQLite gives them the file's mode.
    ::chmod(path.c_str(), 0600);
    useWriteAheadLog(*db_, path);
  } catch (const std::exception& e) {
    fnd::log(std::string("VTDAOBase: cannot open the database: ") + e.what());
    db_.reset();
  }
}

std::string VTDAOBase::getParameterString(const VTDaoModelBase& record) {
  std::string text;
  for (const FieldInfo& f : record.ownFields()) {
    if (f.name == "primaryKey" || f.name == "rowid") continue;
    const std::string type = toDBType(f.typeName);
    if (isRelationType(type)) continue;
    if (!text.empty()) text += ',';
    text.append(f.name).append(" ").append(type);
  }
  if (!record.primaryArray.empty()) {
    text += ",primary key(";
    for (std::size_t i = 0; i < record.primaryArray.size(); ++i) {
      if (i) text += ',';
      text += record.primaryArray[i];
    }
    text += ')';
  }
  return text;
}

void VTDAOBase::createTable(const VTDaoModelBase& record) {
  std::lock_guard step(mu_);
  if (!db_) return;
  const std::string table(record.ownClassName());
  const std::string createSql = "CREATE TABLE IF NOT EXISTS " + table + "(" + getParameterString(record) + ")";
  try {
    auto found = scalar("SELECT count(*) FROM sqlite_master WHERE type='table' AND lower(name)=lower(?)", {table});
    if (!found || *found == 0) {
      exec(createSql);
      return;
    }
    std::vector<std::string> classColumns, classTypes;
    for (const FieldInfo& f : record.ownFields()) {
      if (f.name == "primaryKey" || f.name == "rowid") continue;
      classColumns.emplace_back(f.name);
      classTypes.push_back(toDBType(f.typeName));
    }
    std::vector<std::string> tableColumns;
    {
      SQLite::Statement& st = prepare("SELECT name FROM pragma_table_info(?)");
      Finish done{st};
      st.bind(1, table);
      while (st.executeStep()) tableColumns.push_back(st.getColumn(0).getString());
    }
    const auto has = [](const std::vector<std::string>& v, const std::string& s) {
      return std::find(v.begin(), v.end(), s) != v.end();
    };
    bool gone = false;
    for (const auto& c : tableColumns) gone = gone || !has(classColumns, c);
    if (!gone) {
      for (std::size_t i = 0; i < classColumns.size(); ++i)
        if (!has(tableColumns, classColumns[i]) && !isRelationType(classTypes[i]))
          exec("ALTER TABLE " + table + " ADD COLUMN " + classColumns[i] + " " + classTypes[i]);
      return;
    }
    // Rebuild: rename, create anew, copy the shared columns by name, drop the old table; all or
    // nothing.
    const std::string temp = table + "_tempTable";
    // SQLite matches column names without regard to ASCII case, so a column whose name only
    // changed case is carried over too.
    const auto hasAnyCase = [](const std::vector<std::string>& v, const std::string& s) {
      return std::any_of(v.begin(), v.end(),
                         [&](const std::string& c) { return ::strcasecmp(c.c_str(), s.c_str()) == 0; });
    };
    std::string shared;
    for (std::size_t i = 0; i < classColumns.size(); ++i) {
      if (isRelationType(classTypes[i]) || !hasAnyCase(tableColumns, classColumns[i])) continue;
      if (!shared.empty()) shared += ',';
      shared += classColumns[i];
    }
    bool ok = exec("SAVEPOINT VTDAOBase_rebuild");
    if (!ok) return;
    ok = exec("DROP TABLE IF EXISTS " + temp) && exec("ALTER TABLE " + table + " RENAME TO " + temp) &&
         exec(createSql) &&
         (shared.empty() || exec("INSERT INTO " + table + "(" + shared + ") SELECT " + shared + " FROM " + temp)) &&
         exec("DROP TABLE " + temp);
    if (!ok) {
      exec("ROLLBACK TO VTDAOBase_rebuild");
      fnd::log("VTDAOBase: the table " + table + " could not be rebuilt; it stays as it was");
    }
    exec("RELEASE VTDAOBase_rebuild");
  } catch (const std::exception& e) {
    fnd::log(std::string("VTDAOBase: table step failed: ") + e.what());
  }
}

std::vector<std::string> VTDAOBase::columnsInTableWithName(const std::string& table) {
  std::vector<std::string> names;
  std::lock_guard step(mu_);
  if (!db_) return names;
  try {
    SQLite::Statement& st = prepare("SELECT name FROM pragma_table_info(?)");
    Finish done{st};
    std::string lower = table;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    st.bind(1, lower);
    while (st.executeStep()) names.push_back(st.getColumn(0).getString());
  } catch (const std::exception& e) {
    logFailure(e);
  }
  return names;
}

bool VTDAOBase::insertColumn(const std::string& column, const std::string& type, const std::string& table) {
  if (!isIdentifier(column) || !isIdentifier(type) || !isIdentifier(table)) return false;
  std::lock_guard step(mu_);
  return db_ && exec("ALTER TABLE " + table + " ADD COLUMN " + column + " " + type);
}

void VTDAOBase::createIndexes() {}

bool VTDAOBase::beginTransaction() {
  std::lock_guard step(mu_);
  return db_ && exec("BEGIN");
}

bool VTDAOBase::commit() {
  std::lock_guard step(mu_);
  return db_ && exec("COMMIT");
}

bool VTDAOBase::rollback() {
  std::lock_guard step(mu_);
  if (!db_) return false;
  // A full disk or an I/O error may have rolled the transaction back already: nothing is left to
  // undo (a ROLLBACK then fails and logs "no transaction is active").
  if (sqlite3_get_autocommit(db_->getHandle())) return true;
  return exec("ROLLBACK");
}

// ---------------------------------------------------------------------------------------------
// Mapping

std::string VTDAOBase::toDBType(std::string_view typeName) {
  if (typeName == "int") return "integer";
  if (!typeName.empty() && std::string_view("floatdoublelongcharshort").find(typeName) != std::string_view::npos)
    return "float";
  if (!typeName.empty() && std::string_view("NSDataUIImage").find(typeName) != std::string_view::npos) return "blob";
  if (isRelationType(typeName)) return std::string(typeName);
  return "text";
}

// Date texts are written and read in the device's time zone and locale.
constexpr const char* kDateTextPattern = "yyyy-MM-dd HH:mm:ss";

std::string VTDAOBase::stringWithDate(std::chrono::system_clock::time_point date) {
  return fnd::formatDate(std::chrono::duration<double>(date.time_since_epoch()).count(), kDateTextPattern);
}

Date VTDAOBase::dateWithString(std::string_view text) {
  const std::optional<double> seconds = fnd::parseDate(text, kDateTextPattern);
  if (!seconds) return std::nullopt;
  return std::chrono::system_clock::time_point(
      std::chrono::duration_cast<std::chrono::system_clock::duration>(std::chrono::duration<double>(*seconds)));
}

// ---------------------------------------------------------------------------------------------
// Statements (the caller holds mu_)

VTDAOBase::Prepared& VTDAOBase::prepared(const std::string& sql) {
  auto it = statements_.find(sql);
  if (it != statements_.end()) return it->second;
  if (statements_.size() >= 256) statements_.clear();  // free SQL texts vary; keep the cache small
  Prepared p;
  p.st = std::make_unique<SQLite::Statement>(*db_, sql);
  return statements_.emplace(sql, std::move(p)).first->second;
}

void VTDAOBase::dropStatements() {
  statements_.clear();
  writeStatements_.clear();
}

SQLite::Statement* VTDAOBase::writeStatement(Write write, const VTDaoModelBase& record) {
  WriteStatement& cached = writeStatements_[{record.ownFields().data(), write}];
  const bool byKey = write == Write::UpdateByKey || write == Write::DeleteByKey;
  if (cached.st && (!byKey || cached.primary == record.primaryArray)) return cached.st.get();
  cached.st.reset();
  std::vector<std::string_view> names;
  for (const FieldInfo& f : record.ownFields())
    if (isStoredColumn(f)) names.push_back(f.name);
  if (names.empty() && write != Write::DeleteByRowid && write != Write::DeleteByKey) return nullptr;
  std::string key;
  if (byKey) {
    for (const std::string& k : record.primaryArray) {
      if (!isColumnOf(record, k)) return nullptr;
      key.append(key.empty() ? "" : " AND ").append(k).append("=?");
    }
    // A class without keys: "where" with no condition, which SQLite refuses as before.
  }
  const std::string table(record.ownClassName());
  std::string sql;
  switch (write) {
    case Write::Insert: {
      std::string marks;
      sql = "insert into " + table + "(";
      for (std::size_t i = 0; i < names.size(); ++i) {
        if (i) sql += ',', marks += ',';
        sql.append(names[i]);
        marks += '?';
      }
      sql.append(") values(").append(marks).append(")");
      break;
    }
    case Write::UpdateByRowid:
    case Write::UpdateByKey:
      sql = "update " + table + " set";
      for (std::size_t i = 0; i < names.size(); ++i) sql.append(i ? ", " : " ").append(names[i]).append("=?");
      sql.append(write == Write::UpdateByRowid ? " where rowid=?" : " where " + key);
      break;
    case Write::DeleteByRowid:
    case Write::DeleteByKey:
      sql = "DELETE FROM " + table + (write == Write::DeleteByRowid ? " where rowid=?" : " where " + key);
      break;
  }
  try {
    cached.st = std::make_unique<SQLite::Statement>(*db_, sql);
  } catch (const std::exception& e) {
    logFailure(e);
    return nullptr;
  }
  cached.primary = record.primaryArray;
  return cached.st.get();
}

bool VTDAOBase::exec(const std::string& sql, const std::vector<fnd::Value>& values) {
  ++schemaGeneration_;  // table changes run here
  try {
    SQLite::Statement& st = prepare(sql);
    Finish done{st};
    bindValues(st, values);
    while (st.executeStep()) {}
    return true;
  } catch (const std::exception& e) {
    logFailure(e);
    return false;
  }
}

std::optional<std::int64_t> VTDAOBase::scalar(const std::string& sql, const std::vector<fnd::Value>& values) {
  try {
    SQLite::Statement& st = prepare(sql);
    Finish done{st};
    bindValues(st, values);
    if (!st.executeStep()) return std::nullopt;
    return st.getColumn(0).getInt64();
  } catch (const std::exception& e) {
    logFailure(e);
    return std::nullopt;
  }
}

bool VTDAOBase::readRows(const VTDaoModelBase& proto, const std::string& sql, const std::vector<fnd::Value>& values,
                         RecordArray& out) {
  try {
    readStatementRows(prepared(sql), schemaGeneration_, proto, values, out);
    return true;
  } catch (const std::exception& e) {
    logFailure(e);
    return false;
  }
}

void VTDAOBase::readStatementRows(Prepared& p, std::uint64_t generation, const VTDaoModelBase& proto,
                                  const std::vector<fnd::Value>& values, RecordArray& out) {
  SQLite::Statement& st = *p.st;
  Finish done{st};
  bindValues(st, values);
  const FieldTable& fields = proto.ownFields();
  // The column of each field (-1: the table lacks it), looked at once the first row is there
  // (SQLite prepares the statement again at its step when the table changed) and found again
  // after any statement that may have changed the tables' columns, and whenever the columns no
  // longer match it (another connection changed the table).
  const auto mapColumns = [&] {
    const int count = st.getColumnCount();
    bool stale = p.columnsFor != fields.data() || p.columnsGeneration != generation || p.columnCount != count;
    for (std::size_t f = 0; !stale && f < p.columns.size(); ++f)
      stale = p.columns[f] >= 0 && fields[f].name != st.getColumnName(p.columns[f]);
    if (!stale) return;
    p.columns.assign(fields.size(), -1);
    for (std::size_t f = 0; f < fields.size(); ++f) {
      if (!isStoredColumn(fields[f])) continue;
      for (int c = 1; c < count; ++c)
        if (fields[f].name == st.getColumnName(c)) {
          p.columns[f] = c;
          break;
        }
    }
    p.columnsFor = fields.data();
    p.columnsGeneration = generation;
    p.columnCount = count;
  };
  const std::vector<int>& column = p.columns;
  bool first = true;
  while (st.executeStep()) {
    if (std::exchange(first, false)) mapColumns();
    std::shared_ptr<VTDaoModelBase> record = proto.newRecord();
    record->rowid = st.getColumn(0).getInt();
    void* self = record->fieldSelf();
    for (std::size_t f = 0; f < fields.size(); ++f) {
      if (column[f] < 0) continue;
      const FieldInfo& info = fields[f];
      SQLite::Column col = st.getColumn(column[f]);
      switch (info.kind) {
        case FieldKind::Text: {
          auto& text = *static_cast<std::string*>(info.address(self));
          if (col.isNull()) text.clear();
          else text.assign(col.getText(), static_cast<std::size_t>(col.getBytes()));
          if (text == "<null>") text.clear();
          break;
        }
        case FieldKind::Int:
        case FieldKind::Float:
        case FieldKind::Double:
        case FieldKind::Long:
        case FieldKind::Char:
        case FieldKind::Short:
        case FieldKind::Bool:
          info.set(self, col.getDouble());
          break;
        case FieldKind::Date:
          *static_cast<Date*>(info.address(self)) = dateWithString(col.getString());
          break;
        case FieldKind::Data:
          static_cast<Bytes*>(info.address(self))->bytes = loadRecordFile("dbdata", col.getString());
          break;
        case FieldKind::Picture:
          static_cast<Picture*>(info.address(self))->encoded = loadRecordFile("dbImages", col.getString());
          break;
        case FieldKind::Json:
        case FieldKind::Object:
          if (auto v = fnd::parseJson(col.getString())) info.set(self, *v);
          break;
        case FieldKind::Relation:
          break;
      }
    }
    // The row is the record's fill: what its class derives from the fields is worked out here too.
    record->didFillFromDictionary();
    out.push_back(std::move(record));
  }
}

template <class Bind>
bool VTDAOBase::runWrite(SQLite::Statement& st, Bind bind) {
  try {
    Finish done{st};
    bind();
    while (st.executeStep()) {}
    return true;
  } catch (const std::exception& e) {
    logFailure(e);
    return false;
  }
}

// Texts are bound where they lie (the statement is reset before the record can change); the
// other kinds are converted, with one moment for the record's files.
int VTDAOBase::bindColumns(SQLite::Statement& st, const VTDaoModelBase& record) {
  std::optional<double> moment;
  const auto now = [&] {
    if (!moment) moment = std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    return *moment;
  };
  void* self = const_cast<void*>(record.fieldSelf());
  int i = 1;
  for (const FieldInfo& f : record.ownFields()) {
    if (!isStoredColumn(f)) continue;
    switch (f.kind) {
      case FieldKind::Text:
        st.bindNoCopy(i, *static_cast<const std::string*>(f.address(self)));
        break;
      case FieldKind::Date: {
        const Date& d = *static_cast<const Date*>(f.address(self));
        st.bind(i, d ? stringWithDate(*d) : std::string());
        break;
      }
      case FieldKind::Data: {
        const Bytes& b = *static_cast<const Bytes*>(f.address(self));
        st.bind(i, b.bytes ? storeRecordFile("dbdata", "data", now(), *b.bytes) : std::string());
        break;
      }
      case FieldKind::Picture: {
        const Picture& p = *static_cast<const Picture*>(f.address(self));
        st.bind(i, p.encoded ? storeRecordFile("dbImages", "img", now(), *p.encoded) : std::string());
        break;
      }
      case FieldKind::Object:
        st.bind(i, fnd::toJson(f.get(self)));
        break;
      default:
        bindValue(st, i, valueForm(f.get(self)), false);
        break;
    }
    ++i;
  }
  return i;
}

void VTDAOBase::bindKey(SQLite::Statement& st, const VTDaoModelBase& record, int first) {
  for (const std::string& key : record.primaryArray) {
    const FieldInfo* f = record.field(key);
    if (f && f->kind == FieldKind::Text) {
      // safetyGetModel's text: "" for an empty or "<null>" text.
      const std::string& text = *static_cast<const std::string*>(f->address(const_cast<void*>(record.fieldSelf())));
      if (text.empty() || text == "<null>") st.bind(first, std::string());
      else st.bindNoCopy(first, text);
    } else {
      bindValue(st, first, safetyGetModel(record, key), false);
    }
    ++first;
  }
}

bool VTDAOBase::insertStep(VTDaoModelBase& record) {
  SQLite::Statement* st = writeStatement(Write::Insert, record);
  if (!st || !runWrite(*st, [&] { bindColumns(*st, record); })) return false;
  record.rowid = static_cast<std::int32_t>(db_->getLastInsertRowid());
  return true;
}

bool VTDAOBase::updateStep(const VTDaoModelBase& record, const Where* where) {
  const bool byRowid = record.rowid >= 0 && record.primaryArray.empty();
  if (where && !byRowid) {
    // A condition of the caller's: its text is made for this call.
    std::string sql = "update ";
    sql.append(record.ownClassName()).append(" set");
    bool any = false;
    for (const FieldInfo& f : record.ownFields())
      if (isStoredColumn(f)) sql.append(any ? ", " : " ").append(f.name).append("=?"), any = true;
    if (!any) return false;
    sql.append(" where ").append(where->text);
    try {
      SQLite::Statement& st = prepare(sql);
      return runWrite(st, [&] { bindValues(st, where->values, bindColumns(st, record)); });
    } catch (const std::exception& e) {
      logFailure(e);
      return false;
    }
  }
  SQLite::Statement* st = writeStatement(byRowid ? Write::UpdateByRowid : Write::UpdateByKey, record);
  if (!st) return false;
  return runWrite(*st, [&] {
    const int next = bindColumns(*st, record);
    if (byRowid) st->bind(next, record.rowid);
    else bindKey(*st, record, next);
  });
}

bool VTDAOBase::deleteStep(const VTDaoModelBase& record) {
  const bool byRowid = record.rowid >= 0 && record.primaryArray.empty();
  SQLite::Statement* st = writeStatement(byRowid ? Write::DeleteByRowid : Write::DeleteByKey, record);
  if (!st) return false;
  return runWrite(*st, [&] {
    if (byRowid) st->bind(1, record.rowid);
    else bindKey(*st, record, 1);
  });
}

bool VTDAOBase::updateInsertStep(VTDaoModelBase& record) {
  std::int64_t n = 0;
  if (!record.primaryArray.empty()) {
    const Where key = getPrimaryWhereStr(record);
    auto c = scalar("select count(*) from " + std::string(record.ownClassName()) + " where " + key.text, key.values);
    if (!c) return false;
    n = *c;
  }
  return n != 0 ? updateStep(record, nullptr) : insertStep(record);
}

bool VTDAOBase::runStep(Step step, VTDaoModelBase& record) {
  switch (step) {
    case Step::Insert:
      return insertStep(record);
    case Step::Update:
      return updateStep(record, nullptr);
    case Step::UpdateInsert:
      return updateInsertStep(record);
    case Step::Delete:
      return deleteStep(record);
  }
  return false;
}

// ---------------------------------------------------------------------------------------------
// Queries

bool VTDAOBase::sqlString(std::string& sql, const std::string& orderBy, bool asc, int offset, int count,
                          const VTDaoModelBase* record) {
  const std::string order = stringWithTrim(orderBy);
  if (!order.empty()) {
    if (record ? !isColumnOf(*record, order) : !isIdentifier(order)) return false;
    sql.append(" order by ").append(order).append(asc ? " asc " : " desc ");
  }
  if (count != -1)
    sql.append(" limit ").append(std::to_string(count)).append(" offset ").append(std::to_string(offset)).append(" ");
  return true;
}

std::optional<Where> VTDAOBase::dictionaryToSqlWhere(const VTDaoModelBase& record, const fnd::Value& dic) {
  Where w;
  if (!dic.is_object()) return w;
  for (const auto& [key, value] : dic.items()) {
    if (!isColumnOf(record, key)) return std::nullopt;
    if (value.is_array()) {
      // No alternatives match no row: an update or delete by this condition touches nothing.
      if (value.empty()) {
        w.text += w.text.empty() ? " (0) " : " and (0) ";
        continue;
      }
      w.text += w.text.empty() ? " (" : " and (";
      bool first = true;
      for (const fnd::Value& e : value) {
        w.text.append(first ? "" : " or ").append(key).append(" = ?");
        w.values.push_back(valueForm(e));
        first = false;
      }
      w.text += ") ";
    } else {
      w.text.append(w.text.empty() ? " " : " and ").append(key).append(" = ? ");
      w.values.push_back(valueForm(value));
    }
  }
  return w;
}

Where VTDAOBase::getPrimaryWhereStr(const VTDaoModelBase& record) {
  Where w;
  for (const std::string& key : record.primaryArray) {
    if (!isColumnOf(record, key)) return Where();
    if (!w.text.empty()) w.text += " AND ";
    w.text.append(key).append("=?");
    w.values.push_back(safetyGetModel(record, key));
  }
  return w;
}

fnd::Value VTDAOBase::safetyGetModel(const VTDaoModelBase& record, std::string_view key) {
  if (key.empty() || key == "<null>") return "";
  const FieldInfo* f = record.field(key);
  if (!f) return "";
  fnd::Value v = f->get(record.fieldSelf());
  if (emptyText(v)) return "";
  return v;
}

std::string VTDAOBase::whereSql(const VTDaoModelBase& proto, const Where& where, bool trimTest) {
  std::string sql = "select rowid,* from ";
  sql.append(proto.ownClassName()).append(" ");
  if (trimTest ? !isEmptyWithTrim(where.text) : !where.text.empty()) sql.append(" where ").append(where.text);
  return sql;
}

std::optional<VTDAOBase::Query> VTDAOBase::runQuery(const VTDaoModelBase& proto, const std::string& sql,
                                                    const std::vector<fnd::Value>& values) {
  if (!live_) return std::nullopt;
  std::lock_guard step(mu_);
  if (!db_) return std::nullopt;
  Query q;
  q.ok = readRows(proto, sql, values, q.rows);
  return q;
}

std::optional<VTDAOBase::Query> VTDAOBase::runQueryOn(DatabaseQueue& queue, const VTDaoModelBase& proto,
                                                      const std::string& sql, const std::vector<fnd::Value>& values) {
  if (!live_) return std::nullopt;
  Query q;
  queue.inDatabase([&](SQLite::Database& db) {
    try {
      Prepared p;
      p.st = std::make_unique<SQLite::Statement>(db, sql);
      readStatementRows(p, 0, proto, values, q.rows);
      q.ok = true;
    } catch (const std::exception& e) {
      logFailure(e);
      q.rows.clear();
    }
  });
  return q;
}

std::optional<VTDAOBase::Query> VTDAOBase::runPaged(const VTDaoModelBase& proto, const Where& where,
                                                    const std::string& orderBy, bool asc, int offset, int count) {
  std::string sql = whereSql(proto, where, true);
  if (!sqlString(sql, orderBy, asc, offset, count, &proto)) return failedQuery();
  return runQuery(proto, sql, isEmptyWithTrim(where.text) ? std::vector<fnd::Value>() : where.values);
}

std::optional<VTDAOBase::Query> VTDAOBase::runInList(const VTDaoModelBase& proto, const std::string& column,
                                                     const std::vector<fnd::Value>& values, const std::string& orderBy,
                                                     bool asc) {
  std::string sql = whereSql(proto, Where(), false);
  std::vector<fnd::Value> bound;
  if (!values.empty() && !column.empty()) {
    if (!isColumnOf(proto, column)) return failedQuery();
    sql.append("where ").append(column).append(" in (");
    for (std::size_t i = 0; i < values.size(); ++i) {
      sql += i ? ",?" : "?";
      bound.push_back(valueForm(values[i]));
    }
    sql += ")";
  }
  if (!sqlString(sql, orderBy, asc, 0, -1, &proto)) return failedQuery();
  return runQuery(proto, sql, bound);
}

void VTDAOBase::search(const std::vector<std::string>& names, std::string& sql, const std::vector<fnd::Value>& values,
                       const std::string& orderBy, bool asc, int offset, int count,
                       const std::function<void(std::optional<std::vector<fnd::Value>>)>& callback) {
  if (!live_ || !callback) return;
  std::vector<fnd::Value> rows;
  {
    std::lock_guard step(mu_);
    if (!db_) {
      callback(std::nullopt);
      return;
    }
    if (sqlString(sql, orderBy, asc, offset, count)) {
      ++schemaGeneration_;  // free SQL
      try {
        SQLite::Statement& st = prepare(sql);
        Finish done{st};
        bindValues(st, values);
        const std::size_t n = std::min<std::size_t>(names.size(), static_cast<std::size_t>(st.getColumnCount()));
        while (st.executeStep()) {
          fnd::Value row = fnd::Value::object();
          for (std::size_t i = 0; i < n; ++i) {
            SQLite::Column c = st.getColumn(static_cast<int>(i));
            if (c.isNull()) row[names[i]] = nullptr;
            else if (c.isInteger()) row[names[i]] = c.getInt64();
            else if (c.isFloat()) row[names[i]] = c.getDouble();
            else
              row[names[i]] =
                  std::string(static_cast<const char*>(c.getBlob()), static_cast<std::size_t>(c.getBytes()));
          }
          rows.push_back(std::move(row));
        }
      } catch (const std::exception& e) {
        logFailure(e);
        rows.clear();
      }
    }
  }
  callback(std::move(rows));
}

void VTDAOBase::count(const VTDaoModelBase& proto, const Where* where, const Counted& callback) {
  if (!live_ || !callback) return;
  std::int64_t n = 0;
  {
    std::lock_guard step(mu_);
    if (db_ && where) {
      std::string sql = "select count(*) from ";
      sql.append(proto.ownClassName()).append(" ");
      if (!where->text.empty()) sql.append(" where ").append(where->text);
      n = scalar(sql, where->text.empty() ? std::vector<fnd::Value>() : where->values).value_or(0);
    }
  }
  callback(static_cast<int>(n));
}

void VTDAOBase::exists(const VTDaoModelBase& proto, const Where& where, const Done& callback) {
  if (!live_ || !callback) return;
  bool found = false;
  {
    std::lock_guard step(mu_);
    if (db_ && !where.text.empty()) {
      std::string sql = "select count(*) from ";
      sql.append(proto.ownClassName()).append(" where ").append(where.text);
      found = scalar(sql, where.values).value_or(0) != 0;
    }
  }
  callback(found);
}

void VTDAOBase::isExistsModel(const VTDaoModelBase& record, const Done& callback) {
  exists(record, getPrimaryWhereStr(record), callback);
}

// ---------------------------------------------------------------------------------------------
// Writes

void VTDAOBase::setTableChangedBroadCast(std::string_view className, const std::string& operationType,
                                         const RecordArray& records) {
  fnd::NotificationCenter::defaultCenter().post(std::string(className), std::any(operationType),
                                                fnd::AnyMap{{kBroadCastKeyArray, std::any(records)}});
}

RecordArray VTDAOBase::broadcastRecords(const fnd::Notification& note) {
  return note.userInfo.get<RecordArray>(kBroadCastKeyArray).value_or(RecordArray());
}

void VTDAOBase::single(Step kind, const std::shared_ptr<VTDaoModelBase>& record, const Done& callback) {
  if (!live_) return;
  bool ok = false;
  if (record) {
    std::lock_guard step(mu_);
    ok = db_ && runStep(kind, *record);
  }
  if (callback) callback(ok);
  if (!ok) return;
  const char* type = kind == Step::Insert   ? kOperationTypeInsert
                     : kind == Step::Update ? kOperationTypeUpdate
                                            : kOperationTypeDelete;
  setTableChangedBroadCast(record->ownClassName(), type, {record});
}

void VTDAOBase::insertToDB(const std::shared_ptr<VTDaoModelBase>& record, const Done& callback) {
  single(Step::Insert, record, callback);
}
void VTDAOBase::updateToDB(const std::shared_ptr<VTDaoModelBase>& record, const Done& callback) {
  single(Step::Update, record, callback);
}
void VTDAOBase::deleteToDB(const std::shared_ptr<VTDaoModelBase>& record, const Done& callback) {
  single(Step::Delete, record, callback);
}

void VTDAOBase::updateInsertToDB(const std::shared_ptr<VTDaoModelBase>& record, const Done& callback) {
  if (!live_) return;
  if (!record || !db_) {
    if (callback) callback(false);
    return;
  }
  bool found = false;
  if (!record->primaryArray.empty()) isExistsModel(*record, [&](bool yes) { found = yes; });
  single(found ? Step::Update : Step::Insert, record, callback);
}

void VTDAOBase::array(Step kind, const RecordArray& records, bool transactionOpened, const Done& callback) {
  if (!live_) return;
  bool ok = !records.empty();
  if (ok) {
    std::lock_guard step(mu_);
    ok = db_ && (transactionOpened || exec("BEGIN"));
    if (ok) {
      std::vector<std::int32_t> rowids;
      rowids.reserve(records.size());
      for (const auto& r : records) rowids.push_back(r ? r->rowid : -1);
      for (const auto& r : records) {
        if (!r || !runStep(kind, *r)) {
          ok = false;
          break;
        }
      }
      if (!transactionOpened) {
        if (ok) ok = exec("COMMIT");
        if (!ok && !sqlite3_get_autocommit(db_->getHandle())) exec("ROLLBACK");  // not when undone already
      }
      // Rows written in a run that was undone were never stored.
      if (!ok && !transactionOpened)
        for (std::size_t i = 0; i < records.size(); ++i)
          if (records[i]) records[i]->rowid = rowids[i];
    }
  }
  if (callback) callback(ok);
  if (!ok) return;
  const char* type = kind == Step::Insert         ? kOperationTypeInsertArray
                     : kind == Step::Update       ? kOperationTypeUpdateArray
                     : kind == Step::UpdateInsert ? kOperationTypeUpdateInsertArray
                                                  : kOperationTypeDeleteArray;
  setTableChangedBroadCast(records.front()->ownClassName(), type, records);
}

void VTDAOBase::insertToDBFromArray(const RecordArray& records, bool transactionOpened, const Done& callback) {
  array(Step::Insert, records, transactionOpened, callback);
}
void VTDAOBase::updateToDBFromArray(const RecordArray& records, bool transactionOpened, const Done& callback) {
  array(Step::Update, records, transactionOpened, callback);
}
void VTDAOBase::updateInsertToDBFromArray(const RecordArray& records, bool transactionOpened, const Done& callback) {
  array(Step::UpdateInsert, records, transactionOpened, callback);
}
void VTDAOBase::deleteToDBFromArray(const RecordArray& records, bool transactionOpened, const Done& callback) {
  array(Step::Delete, records, transactionOpened, callback);
}

void VTDAOBase::updateInsertToDB(const std::shared_ptr<VTDaoModelBase>& record, const Where& where,
                                 const Done& callback) {
  if (!live_) return;
  bool ok = false;
  if (record) {
    std::lock_guard step(mu_);
    if (db_) {
      std::string sql = "select count(rowid) from ";
      sql.append(record->ownClassName());
      if (!where.text.empty()) sql.append(" where ").append(where.text).append(" ");
      if (auto n = scalar(sql, where.text.empty() ? std::vector<fnd::Value>() : where.values))
        ok = *n != 0 ? updateStep(*record, &where) : insertStep(*record);
    }
  }
  if (callback) callback(ok);
  if (!ok) return;
  auto q = runQuery(*record, whereSql(*record, where, false), where.values);
  setTableChangedBroadCast(record->ownClassName(), kOperationTypeUpdateArray, q ? q->rows : RecordArray());
}

void VTDAOBase::updateColumns(const VTDaoModelBase& proto, const fnd::Value& values, const Where& where,
                              const fnd::Value* conditionDic, const Done& callback) {
  if (!live_) return;
  std::optional<Where> cond = conditionDic ? dictionaryToSqlWhere(proto, *conditionDic) : std::optional<Where>(where);
  bool ok = cond && values.is_object() && !values.empty();
  for (const auto& item : values.items()) ok = ok && isColumnOf(proto, item.key());
  if (ok) {
    std::lock_guard step(mu_);
    ok = false;
    if (db_) {
      const std::string table(proto.ownClassName());
      const std::string condPart = cond->text.empty() ? "" : " where " + cond->text + " ";
      const std::vector<fnd::Value> condValues = cond->text.empty() ? std::vector<fnd::Value>() : cond->values;
      if (scalar("select count(rowid) from " + table + " " + condPart, condValues).value_or(0) != 0) {
        std::string sql = "update " + table + " set";
        std::vector<fnd::Value> bound;
        bool first = true;
        for (const auto& item : values.items()) {
          sql.append(first ? " " : ", ").append(item.key()).append("=?");
          bound.push_back(valueForm(item.value()));
          first = false;
        }
        sql.append(" ").append(condPart);
        bound.insert(bound.end(), condValues.begin(), condValues.end());
        ok = exec(sql, bound);
      }
    }
  }
  if (callback) callback(ok);
  if (!ok) return;
  auto q = runQuery(proto, whereSql(proto, *cond, false), cond->values);
  setTableChangedBroadCast(proto.ownClassName(), kOperationTypeUpdateArray, q ? q->rows : RecordArray());
}

void VTDAOBase::deleteToDBWithWhere(const VTDaoModelBase& record, const Where& where, const Done& callback) {
  if (!live_) return;
  auto before =
      runQuery(record, whereSql(record, where, false), where.text.empty() ? std::vector<fnd::Value>() : where.values);
  bool ok = false;
  {
    std::lock_guard step(mu_);
    if (db_) ok = exec("DELETE FROM " + std::string(record.ownClassName()) + " where " + where.text, where.values);
  }
  if (callback) callback(ok);
  if (ok)
    setTableChangedBroadCast(record.ownClassName(), kOperationTypeDeleteArray, before ? before->rows : RecordArray());
}

void VTDAOBase::deleteToDBWithWhereDic(const VTDaoModelBase& record, const fnd::Value& dic, const Done& callback) {
  if (!live_) return;
  auto cond = dictionaryToSqlWhere(record, dic);
  if (!cond) {
    if (callback) callback(false);
    return;
  }
  deleteToDBWithWhere(record, *cond, callback);
}

bool VTDAOBase::clearTableData(const VTDaoModelBase& record) {
  if (!live_) return false;
  std::lock_guard step(mu_);
  return db_ && exec("DELETE FROM " + std::string(record.ownClassName()));
}

}  // namespace mall

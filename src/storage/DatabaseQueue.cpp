/*
 * Opens a SQLite connection and lets one caller at a time use it. There is no thread behind the
 * queue: a step runs on the calling thread under the mutex.
 */
#include "storage/DatabaseQueue.h"

#include <sys/stat.h>

#include <filesystem>

#include <SQLiteCpp/SQLiteCpp.h>

#include "foundation/log.h"

namespace mall {

namespace {
constexpr int kBusyTimeoutMs = 1000;  // another connection's write in progress
}

std::shared_ptr<DatabaseQueue> DatabaseQueue::databaseQueueWithPath(const std::string& path) {
  std::error_code ec;
  // Asked before the open, which creates the file; an existing file keeps its mode.
  const bool existed = std::filesystem::exists(path, ec);
  try {
    auto db = std::make_unique<SQLite::Database>(path, SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE, kBusyTimeoutMs);
    // A file that is not a database throws here and ends in the null return.
    db->execAndGet("SELECT count(*) FROM sqlite_master");  // SQLite reads nothing until asked
    if (!existed) ::chmod(path.c_str(), 0600);
    return std::shared_ptr<DatabaseQueue>(new DatabaseQueue(std::move(db)));
  } catch (const std::exception& e) {
    fnd::log(std::string("DatabaseQueue: cannot open ") + path + ": " + e.what());
    return nullptr;
  }
}

DatabaseQueue::DatabaseQueue(std::unique_ptr<SQLite::Database> db) : db_(std::move(db)) {}

// Defined here, where SQLite::Database is a complete type, as the unique_ptr needs.
DatabaseQueue::~DatabaseQueue() = default;

void DatabaseQueue::inDatabase(const std::function<void(SQLite::Database&)>& step) {
  std::lock_guard lock(mu_);
  if (step) step(*db_);
}

}  // namespace mall

#pragma once
// A database queue: one SQLite connection over a file, whose steps run one at a time; the calling
// thread hands a step over and waits until it has run. The database facade runs its own steps on
// its own connection; a few of its queries also run on a queue the caller hands them
// (VTDAOBase::searchAll(where, queue, ...), searchSingleDaoBase(..., queue, ...)).
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace SQLite {
class Database;
}  // namespace SQLite

namespace mall {

class DatabaseQueue {
 public:
  // Opens the file, creating it (mode 0600) when missing; null, with a log line, when it cannot
  // be opened as a database.
  static std::shared_ptr<DatabaseQueue> databaseQueueWithPath(const std::string& path);
  ~DatabaseQueue();
  DatabaseQueue(const DatabaseQueue&) = delete;
  DatabaseQueue& operator=(const DatabaseQueue&) = delete;

  // Runs `step` with the open connection once the steps handed over before it have run. A step
  // must not hand another step to the same queue.
  void inDatabase(const std::function<void(SQLite::Database&)>& step);

 private:
  explicit DatabaseQueue(std::unique_ptr<SQLite::Database> db);
  std::mutex mu_;
  std::unique_ptr<SQLite::Database> db_;
};

}  // namespace mall

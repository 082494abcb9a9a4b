// A database file that cannot be read as a database is moved aside when the facade opens it, and
// a fresh database with every table takes its place.
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "db_test.h"
#include "foundation/dates.h"

namespace damaged_database_test {

using namespace mall;
namespace fs = std::filesystem;

std::string bytesOf(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Writes `count` random bytes (a fixed seed) over the file from `offset` on; the rest stays.
void writeNoise(const fs::path& path, std::streamoff offset, std::size_t count) {
  std::mt19937 noise(33);
  std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
  file.seekp(offset);
  for (std::size_t i = 0; i < count; ++i) file.put(static_cast<char>(noise() & 0xff));
}

class DamagedDatabaseTest : public DbTest {
 protected:
  // A database of the client's with two cart rows, closed again.
  void makeDatabase() {
    open();
    store({cart("p1"), cart("p2")});
    VTDAOBase::attemptDealloc();
  }
  // The files next to the database named after it and a dot.
  std::vector<fs::path> setAside() const {
    std::vector<fs::path> found;
    const std::string prefix = fs::path(dbPath).filename().string() + ".";
    for (const auto& entry : fs::directory_iterator(fs::path(dbPath).parent_path()))
      if (entry.path().filename().string().rfind(prefix, 0) == 0) found.push_back(entry.path());
    return found;
  }
  std::vector<std::string> facadeLines() {
    std::vector<std::string> lines;
    std::istringstream text(console().text());
    for (std::string line; std::getline(text, line);)
      if (line.find("VTDAOBase") != std::string::npos) lines.push_back(line);
    return lines;
  }
};

TEST_F(DamagedDatabaseTest, ADamagedOrForeignFileIsSetAsideAndAFreshDatabaseServes) {
  struct Case {
    const char* what;
    std::function<void()> damage;
  };
  const Case cases[] = {
      {"5,000 random bytes over a database",
       [this] {
         makeDatabase();
         writeNoise(dbPath, 0, 5000);
       }},
      {"a database's header over garbage pages",
       [this] {
         makeDatabase();
         writeNoise(dbPath, 100, static_cast<std::size_t>(fs::file_size(dbPath)) - 100);
       }},
      {"a file that is no database",
       [this] {
         fs::create_directories(fs::path(dbPath).parent_path());
         std::ofstream(dbPath) << "<plist><dict><key>cart</key><string>p1</string></dict></plist>\n";
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(fs::path(dbPath).parent_path());
    c.damage();
    const std::string damaged = bytesOf(dbPath);
    console().clear();

    ASSERT_TRUE(open().isOpen());
    EXPECT_EQ(cartIds(), std::vector<std::string>{}) << "the tables are there, empty";
    store({cart("p9")});
    EXPECT_EQ(cartIds(), std::vector<std::string>{"p9"});

    // The damaged file is kept, named with the time, and said so in one line.
    const auto aside = setAside();
    ASSERT_EQ(aside.size(), 1u);
    const std::string stamp = fnd::formatDate(loop().wallNow(), "yyyyMMdd-HHmmss");
    EXPECT_NE(aside[0].filename().string().find(stamp), std::string::npos) << aside[0];
    EXPECT_EQ(bytesOf(aside[0]), damaged);
    const auto lines = facadeLines();
    ASSERT_EQ(lines.size(), 1u) << console().text();
    EXPECT_NE(lines[0].find(aside[0].filename().string()), std::string::npos) << lines[0];

    // The next start finds the fresh database and what was stored in it.
    VTDAOBase::attemptDealloc();
    open();
    EXPECT_EQ(cartIds(), std::vector<std::string>{"p9"});
    EXPECT_EQ(setAside().size(), 1u);
    EXPECT_EQ(facadeLines().size(), 1u);
    VTDAOBase::attemptDealloc();
  }
}

// A damaged file's write-ahead log goes aside with it, under its new name (where SQLite looks for
// it), and the fresh database starts without the old rows.
TEST_F(DamagedDatabaseTest, TheLogOfADamagedFileGoesAsideWithIt) {
  makeDatabase();
  open();
  store({cart("p3")});
  // The file and its log as a crash leaves them: the last row only in the log (which holds the
  // cart's page, not the file's first page, where SQLite finds the damage).
  const fs::path log = dbPath + "-wal", kept = fs::path(dbPath).parent_path() / "crash-wal";
  ASSERT_TRUE(fs::exists(log));
  fs::copy_file(log, kept);
  VTDAOBase::attemptDealloc();
  fs::copy_file(kept, log, fs::copy_options::overwrite_existing);
  fs::remove(kept);
  writeNoise(dbPath, 0, 100);
  const std::string logBytes = bytesOf(log);

  ASSERT_TRUE(open().isOpen());
  EXPECT_EQ(cartIds(), std::vector<std::string>{});
  store({cart("p9")});
  EXPECT_EQ(cartIds(), std::vector<std::string>{"p9"});
  std::vector<fs::path> damaged;
  for (const fs::path& file : setAside())
    if (!file.string().ends_with("-wal") && !file.string().ends_with("-shm")) damaged.push_back(file);
  ASSERT_EQ(damaged.size(), 1u);
  EXPECT_TRUE(bytesOf(damaged[0].string() + "-wal") == logBytes) << "the log as the crash left it";
  VTDAOBase::attemptDealloc();
}

}  // namespace damaged_database_test

// The files behind picture and raw-data fields: unique names, atomic content, nothing written
// through a planted link.
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "foundation/sandbox.h"
#include "storage/RecordFiles.h"
#include "support/app_test.h"

using namespace mall;
namespace fs = std::filesystem;

namespace {

// Checks that record files stored under the same prefix and time each get a name of their own,
// keep their full content and leave existing files alone. The first test plants a taken name and
// symbolic links before storing; the second lets several threads store at once. Both read the
// files back by the names the store call returned, which callers must keep because a suffix may
// have been added.
class RecordFilesTest : public AppTest {
 protected:
  static fs::path images() { return fnd::Sandbox::documents() / "dbImages"; }
};

TEST_F(RecordFilesTest, ATakenNameIsNeverOverwritten) {
  ASSERT_TRUE(fnd::Sandbox::createFolder(images()));
  ASSERT_TRUE(fnd::Sandbox::writeFileAtomically(images() / "img1.000000", "another record"));
  // A link left where a temporary file of a fixed name would go must not be written through.
  const fs::path victim = fnd::Sandbox::documents() / "victim";
  ASSERT_TRUE(fnd::Sandbox::writeFileAtomically(victim, "untouched"));
  fs::create_symlink(victim, images() / "img1.000000_2.tmp");
  fs::create_symlink(victim, images() / "img1.000000_3.tmp");

  // The time is written with six decimals, giving "img1.000000". That name is taken, so the first
  // call gets the suffix _2 and the next _3.
  const std::string first = storeRecordFile("dbImages", "img", 1.0, "picture one");
  const std::string second = storeRecordFile("dbImages", "img", 1.0, "picture two");
  EXPECT_EQ(first, "img1.000000_2");
  EXPECT_EQ(second, "img1.000000_3");
  EXPECT_EQ(loadRecordFile("dbImages", "img1.000000"), "another record");
  EXPECT_EQ(loadRecordFile("dbImages", first), "picture one");
  EXPECT_EQ(loadRecordFile("dbImages", second), "picture two");
  EXPECT_EQ(fnd::Sandbox::readFile(victim), "untouched");
  EXPECT_EQ(fs::status(images() / first).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
  // The path would lead to an existing file one folder up, so the empty result comes from refusing
  // the name, not from a missing file.
  EXPECT_EQ(loadRecordFile("dbImages", "../victim"), std::nullopt);
}

TEST_F(RecordFilesTest, WritersOfOneMomentGetOneFileEach) {
  constexpr int kThreads = 8, kEach = 25;
  // Sized before the threads start, the outer vector never moves, and each thread appends only to
  // its own entry, so no lock is needed.
  std::vector<std::vector<std::string>> names(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([t, &names] {
      for (int i = 0; i < kEach; ++i)
        names[t].push_back(
            storeRecordFile("dbdata", "data", 2.0, "bytes " + std::to_string(t) + "/" + std::to_string(i)));
    });
  for (auto& th : threads) th.join();
  std::set<std::string> unique;
  for (int t = 0; t < kThreads; ++t)
    for (int i = 0; i < kEach; ++i) {
      const std::string& name = names[t][i];
      unique.insert(name);
      EXPECT_EQ(loadRecordFile("dbdata", name), "bytes " + std::to_string(t) + "/" + std::to_string(i)) << name;
    }
  // A set drops duplicates, so 8 times 25 names must leave 200 entries.
  EXPECT_EQ(unique.size(), std::size_t{kThreads * kEach});
  EXPECT_EQ(fnd::Sandbox::list(fnd::Sandbox::documents() / "dbdata").size(), std::size_t{kThreads * kEach})
      << "no temporary file is left behind";
}

}  // namespace

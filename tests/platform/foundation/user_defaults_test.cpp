#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "foundation/file_writer.h"
#include "foundation/plist.h"
#include "foundation/sandbox.h"
#include "foundation/user_defaults.h"
#include "support/app_test.h"
#include "support/nesting.h"

using fnd::UserDefaults;
using fnd::Value;

using UserDefaultsTest = AppTest;

// A set is seen at once and written behind; synchronize() puts it on disk before it returns, so
// that it survives the process being killed right after.
TEST_F(UserDefaultsTest, EveryKindSurvivesAProcessKilledRightAfterSynchronize) {
  auto& defaults = UserDefaults::standardUserDefaults();
  EXPECT_EQ(defaults.file().parent_path(), fnd::Sandbox::preferences());
  Value region = {{"province", "广东"}, {"provinceId", "19"}, {"city", "深圳"}};
  pid_t pid = ::fork();
  if (pid == 0) {
    defaults.setString("APITOKEN", "tok\"en;{}");
    defaults.setInteger("count", -42);
    defaults.setDouble("ratio", 0.25);
    defaults.setBool("FirLaunch", true);
    defaults.setDate("key_login_time", 1480001234.0);
    defaults.setData("blob", std::string("\0\1\2", 3));
    defaults.setObject("list", Value::array({"a", 1, region}));
    defaults.setObject("userLocationKey", region);
    ::_exit(defaults.stringForKey("APITOKEN") == "tok\"en;{}" && defaults.synchronize() ? 0 : 1);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

  UserDefaults fresh(defaults.file());  // what a new process reads
  EXPECT_EQ(fresh.stringForKey("APITOKEN"), "tok\"en;{}");
  EXPECT_EQ(fresh.integerForKey("count"), -42);
  EXPECT_EQ(fresh.doubleForKey("ratio"), 0.25);
  EXPECT_TRUE(fresh.boolForKey("FirLaunch"));
  EXPECT_EQ(fresh.dateForKey("key_login_time"), 1480001234.0);
  EXPECT_EQ(fresh.dataForKey("blob"), std::string("\0\1\2", 3));
  EXPECT_EQ(fresh.arrayForKey("list"), Value::array({"a", 1, region}));
  EXPECT_EQ(fresh.dictionaryForKey("userLocationKey"), region);

  // Without synchronize() the file follows on its own, soon after.
  defaults.setString("later", "behind");
  EXPECT_FALSE(UserDefaults(defaults.file()).objectForKey("later"));
  ASSERT_TRUE(pollFor([] { return fnd::FileWriter::pendingWrites() == 0; }));
  EXPECT_EQ(UserDefaults(defaults.file()).stringForKey("later"), "behind");
}

// Setting the value a key already holds writes nothing; a different value is written again.
TEST_F(UserDefaultsTest, TheSameValueAgainSchedulesNoWrite) {
  auto& defaults = UserDefaults::standardUserDefaults();
  const Value region = {{"province", "广东"}, {"provinceId", "19"}};
  ASSERT_TRUE(defaults.setObject("userLocationKey", region));
  ASSERT_TRUE(defaults.synchronize());
  EXPECT_TRUE(defaults.setObject("userLocationKey", region));
  EXPECT_EQ(fnd::FileWriter::pendingWrites(), 0u);
  EXPECT_TRUE(defaults.setObject("userLocationKey", Value{{"province", "北京"}}));
  EXPECT_EQ(fnd::FileWriter::pendingWrites(), 1u);
  ASSERT_TRUE(defaults.synchronize());
  EXPECT_EQ(UserDefaults(defaults.file()).dictionaryForKey("userLocationKey"), (Value{{"province", "北京"}}));
}

TEST_F(UserDefaultsTest, MissingRemovedAndWrongKindsReadAsNothing) {
  auto& d = UserDefaults::standardUserDefaults();
  EXPECT_FALSE(d.objectForKey("never"));
  EXPECT_FALSE(d.stringForKey("never"));
  EXPECT_EQ(d.integerForKey("never"), 0);
  d.setString("firstRun", "no");
  EXPECT_TRUE(d.setObject("firstRun", Value()));
  EXPECT_FALSE(d.objectForKey("firstRun"));
  d.setString("n", "12abc");
  EXPECT_EQ(d.integerForKey("n"), 12);
  EXPECT_FALSE(d.arrayForKey("n"));
  EXPECT_FALSE(d.dateForKey("n"));
  d.setString("yes", "YES");
  EXPECT_TRUE(d.boolForKey("yes"));
  d.setInteger("num", 5);
  EXPECT_EQ(d.stringForKey("num"), "5");
  // Not a property list: refused, and what was stored stays.
  EXPECT_FALSE(d.setObject("n", Value::array({"a", nullptr})));
  EXPECT_EQ(d.stringForKey("n"), "12abc");
  EXPECT_TRUE(d.removeObject("n"));
  ASSERT_TRUE(d.synchronize());
  EXPECT_FALSE(UserDefaults(d.file()).objectForKey("n"));
}

TEST_F(UserDefaultsTest, ValuesBeyondXmlAreKeptAndAnOlderFileStaysWritable) {
  auto file = fnd::Sandbox::preferences() / "old.plist";
  // The earlier writer left control characters raw in its XML.
  ASSERT_TRUE(fnd::Sandbox::writeFileAtomically(
      file,
      "<?xml version=\"1.0\"?>\n<plist version=\"1.0\"><dict><key>note</key><string>a\x01b</string></dict></plist>"));
  UserDefaults d(file);
  EXPECT_EQ(d.stringForKey("note"), "a\x01b");
  EXPECT_TRUE(d.setString("token", std::string("x\0y", 3)));
  EXPECT_TRUE(d.setDate("far", 253402300800.0));  // year 10000
  ASSERT_TRUE(d.synchronize());
  UserDefaults fresh(file);
  EXPECT_EQ(fresh.stringForKey("note"), "a\x01b");
  EXPECT_EQ(fresh.stringForKey("token"), std::string("x\0y", 3));
  EXPECT_EQ(fresh.dateForKey("far"), 253402300800.0);
}

TEST_F(UserDefaultsTest, RegisteredDefaultsAnswerButAreNeverWritten) {
  auto& d = UserDefaults::standardUserDefaults();
  d.registerDefaults({{"FirLaunch", false}, {"greeting", "你好"}});
  EXPECT_EQ(d.stringForKey("greeting"), "你好");
  d.setBool("FirLaunch", true);
  EXPECT_TRUE(d.boolForKey("FirLaunch"));
  EXPECT_EQ(d.dictionaryRepresentation()["greeting"], "你好");
  ASSERT_TRUE(d.synchronize());
  UserDefaults fresh(d.file());
  EXPECT_FALSE(fresh.objectForKey("greeting"));
  d.removeObject("FirLaunch");
  EXPECT_FALSE(d.boolForKey("FirLaunch")) << "the registered value shows again";
}

TEST_F(UserDefaultsTest, ConcurrentSetsFromBackgroundThreadsAreAllKept) {
  auto& d = UserDefaults::standardUserDefaults();
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&d, t] {
      for (int i = 0; i < 25; ++i) d.setInteger("k" + std::to_string(t) + "_" + std::to_string(i), i);
    });
  for (auto& th : threads) th.join();
  EXPECT_EQ(d.integerForKey("k2_24"), 24) << "seen at once";
  ASSERT_TRUE(d.synchronize());
  UserDefaults fresh(d.file());
  EXPECT_EQ(fresh.dictionaryRepresentation().size(), 100u);
  EXPECT_EQ(fresh.integerForKey("k3_24"), 24);
}

TEST_F(UserDefaultsTest, ANewHomeStartsWithAFreshStore) {
  UserDefaults::standardUserDefaults().setString("APITOKEN", "old");
  UserDefaults::standardUserDefaults().registerDefaults({{"r", 1}});
  auto other = home() / "other";
  fnd::Sandbox::setHome(other);
  EXPECT_FALSE(UserDefaults::standardUserDefaults().objectForKey("APITOKEN"));
  EXPECT_FALSE(UserDefaults::standardUserDefaults().objectForKey("r"));
  fnd::Sandbox::setHome(home());
  EXPECT_EQ(UserDefaults::standardUserDefaults().stringForKey("APITOKEN"), "old");
}

// Keys keep their order through overwrites, removals and a fresh read; registered keys come
// first in the full dictionary, stored values in their place.
TEST_F(UserDefaultsTest, KeysKeepTheirOrder) {
  auto& d = UserDefaults::standardUserDefaults();
  d.registerDefaults({{"r1", 1}, {"b", "registered"}, {"r2", 2}});
  for (const char* key : {"a", "b", "c", "d"}) d.setString(key, key);
  d.setString("b", "again");
  d.removeObject("a");
  d.setString("a", "last");
  const auto keys = [](const Value& dict) {
    std::vector<std::string> out;
    for (const auto& [key, value] : dict.items()) out.push_back(key);
    return out;
  };
  ASSERT_TRUE(d.synchronize());
  EXPECT_EQ(keys(UserDefaults(d.file()).dictionaryRepresentation()), (std::vector<std::string>{"b", "c", "d", "a"}));
  const Value all = d.dictionaryRepresentation();
  EXPECT_EQ(keys(all), (std::vector<std::string>{"r1", "b", "r2", "c", "d", "a"}));
  EXPECT_EQ(all["b"], "again");
  EXPECT_EQ(d.stringForKey("c"), "c");
  EXPECT_EQ(d.integerForKey("r2"), 2);
}

// A file that can't be written: the values stay in memory, synchronize() says it failed, and once
// the way is clear the next write puts every value on disk.
TEST_F(UserDefaultsTest, AFileThatCannotBeWrittenKeepsTheValuesForTheNextWrite) {
  const auto file = home() / "blocked.plist";
  UserDefaults d(file);
  ASSERT_TRUE(d.setString("kept", "old"));
  ASSERT_TRUE(d.synchronize());
  std::filesystem::remove(file);
  std::filesystem::create_directories(file / "in-the-way");  // the file can't be replaced now
  EXPECT_TRUE(d.setString("kept", "new"));
  EXPECT_TRUE(d.setString("fresh", "x"));
  EXPECT_FALSE(d.synchronize());
  EXPECT_TRUE(console().contains("could not write blocked.plist"));
  EXPECT_EQ(d.stringForKey("kept"), "new");
  EXPECT_EQ(d.stringForKey("fresh"), "x");
  std::filesystem::remove_all(file);
  ASSERT_TRUE(d.setString("third", "y"));
  ASSERT_TRUE(d.synchronize());
  EXPECT_EQ(UserDefaults(file).dictionaryRepresentation(), (Value{{"kept", "new"}, {"fresh", "x"}, {"third", "y"}}));
}

// A file nested deeper than the readers take is damaged: the store loads empty, and the file stays
// beside it with the time in its name until someone looks at it. The deepest file they take loads.
TEST_F(UserDefaultsTest, ADamagedFileLoadsEmptyAndIsKeptAside) {
  for (std::size_t depth : {nesting::kLimit, nesting::kLimit + 1, nesting::kMillion}) {
    SCOPED_TRACE(depth);
    const auto folder = home() / ("depth-" + std::to_string(depth));
    const auto file = folder / "defaults.plist";
    // The top dictionary and depth - 1 arrays.
    const std::string bytes = "<plist><dict><key>x</key><string>y</string><key>deep</key>" +
                              nesting::wrapped("<array>", "<true/>", "</array>", depth - 1) + "</dict></plist>";
    ASSERT_TRUE(fnd::Sandbox::writeFileAtomically(file, bytes));
    UserDefaults d(file);
    if (depth <= nesting::kLimit) {
      EXPECT_EQ(d.stringForKey("x"), "y");
      EXPECT_EQ(d.arrayForKey("deep"), nesting::deepValue(depth - 1));
      continue;
    }
    EXPECT_TRUE(d.dictionaryRepresentation().empty());
    EXPECT_TRUE(console().contains("user defaults: defaults.plist is damaged"));
    ASSERT_TRUE(d.setString("x", "fresh"));
    ASSERT_TRUE(d.synchronize());
    std::vector<std::string> files = fnd::Sandbox::list(folder);
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[0], "defaults.plist");
    EXPECT_TRUE(files[1].starts_with("defaults.plist.damaged-20")) << files[1];
    EXPECT_EQ(fnd::Sandbox::readFile(folder / files[1]), bytes);
    EXPECT_EQ(UserDefaults(file).stringForKey("x"), "fresh");
  }
}

// The local file layout, sandbox files, reply caches and the small file services.
#include <filesystem>
#include <fstream>
#include <thread>

#include "cart/TZShoppingCartProduct.h"
#include "foundation/bundle.h"
#include "foundation/file_writer.h"
#include "foundation/plist.h"
#include "foundation/sandbox.h"
#include "storage/DDClearCache.h"
#include "storage/DDSaveDataToCache.h"
#include "storage/FileUtil.h"
#include "storage/LocalResourceModel.h"
#include "storage/SandboxFile.h"
#include "storage/VTDAOBase.h"
#include "support/app_test.h"
#include "support/nesting.h"

namespace fs = std::filesystem;
using fnd::Sandbox;
using fnd::Value;
using namespace mall;

namespace {

class FilesTest : public AppTest {
 protected:
  void TearDown() override {
    // Both objects are shared by the whole process, so an open database or a path learned in one
    // test would otherwise reach the next. The database goes first, as its path comes from the
    // model.
    VTDAOBase::attemptDealloc();
    LocalResourceModel::attemptDealloc();
    AppTest::TearDown();
  }
  static fs::path docs() { return Sandbox::documents(); }
  // Puts bytes on the disk without the services under test, for files they would not write
  // themselves. The parent folder is made first, because an ofstream does not create folders.
  static void writeRaw(const fs::path& p, const std::string& text) {
    Sandbox::createFolder(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
  }
};

TEST_F(FilesTest, FreshSandboxGetsTheCommonFolderAndPathsButNoFiles) {
  auto& model = LocalResourceModel::sharedLocalResourceModel();
  // Before either init step the getters answer with an empty string, and asking creates nothing on
  // the disk.
  EXPECT_EQ(LocalResourceModel::getLocalRegionsFile(), "");
  EXPECT_EQ(LocalResourceModel::getVtDataBaseFile(), "");
  ASSERT_FALSE(Sandbox::exists(docs() / "T_Z_1_0_0"));

  model.initWithCommonFile();
  EXPECT_TRUE(Sandbox::isFolder(docs() / "T_Z_1_0_0"));
  EXPECT_EQ(model.commonPath(), (docs() / "T_Z_1_0_0").string());
  EXPECT_EQ(LocalResourceModel::getLocalRegionsFile(), (docs() / "T_Z_1_0_0" / "regions.plist").string());
  EXPECT_EQ(LocalResourceModel::getLocalCrashFile(), (docs() / "T_Z_1_0_0" / "CarshTarvoMall.txt").string());
  EXPECT_EQ(LocalResourceModel::getVtDataBaseFile(), "") << "the database path waits for initWithUserID";
  // The folder is there but empty: the paths above are only names until something is written to
  // them.
  EXPECT_EQ(Sandbox::list(docs() / "T_Z_1_0_0"), std::vector<std::string>{});

  // The two steps are independent: a removed common folder comes back with the next path asked for.
  Sandbox::remove(docs() / "T_Z_1_0_0");
  // An empty user id still sets the database path, which lies in the common folder, but it gives
  // no user folder and therefore no path for the login file.
  model.initWithUserID(Value(""));
  EXPECT_EQ(model.userid(), "");
  EXPECT_EQ(LocalResourceModel::getVtDataBaseFile(), (docs() / "T_Z_1_0_0" / "TarvoMall.db").string());
  EXPECT_TRUE(Sandbox::isFolder(docs() / "T_Z_1_0_0"));
  EXPECT_EQ(model.useridPath(), "");
  EXPECT_EQ(LocalResourceModel::getLocalLoginUserInfoFile(), "");
}

TEST_F(FilesTest, DatabaseOpensOnlyOnceTheModelKnowsItsPath) {
  EXPECT_FALSE(VTDAOBase::shardVTDAOBase().isOpen());
  // The id may come as a number; it is kept as text, 42 as "42".
  LocalResourceModel::sharedLocalResourceModel().initWithUserID(Value(42));
  EXPECT_EQ(LocalResourceModel::sharedLocalResourceModel().userid(), "42");
  ASSERT_TRUE(VTDAOBase::shardVTDAOBase().isOpen());
  EXPECT_TRUE(Sandbox::isFile(docs() / "T_Z_1_0_0" / "TarvoMall.db"));

  // The callback has run by the time insertToDB returns, so the flag can be read on the next line.
  bool saved = false;
  auto row = std::make_shared<TZShoppingCartProduct>();
  row->productId = "7";
  VTDAOBase::shardVTDAOBase().insertToDB(row, [&](bool ok) { saved = ok; });
  EXPECT_TRUE(saved);

  // Dropping the model leaves no path for the next open.
  VTDAOBase::attemptDealloc();
  LocalResourceModel::attemptDealloc();
  EXPECT_EQ(LocalResourceModel::getVtDataBaseFile(), "");
  // The facade was dropped as well, so this call makes a new one, which finds an empty path and
  // stays closed.
  EXPECT_FALSE(VTDAOBase::shardVTDAOBase().isOpen());
}

TEST_F(FilesTest, SharedModelIsOneInstanceAcrossThreads) {
  // Each thread writes to a slot of its own, so no lock is needed, and the joins come before the
  // slots are read.
  LocalResourceModel* seen[4] = {};
  std::vector<std::thread> threads;
  for (auto& s : seen) threads.emplace_back([&s] { s = &LocalResourceModel::sharedLocalResourceModel(); });
  for (auto& t : threads) t.join();
  for (auto* s : seen) EXPECT_EQ(s, &LocalResourceModel::sharedLocalResourceModel());
}

TEST_F(FilesTest, CreateListKeepsAnExistingFolderAndItsContentForTheOwnerAlone) {
  writeRaw(docs() / "keep" / "a.txt", "x");
  // The folder starts readable by everyone (0755), so the check below shows that CreateList
  // narrows a folder that already exists to its owner (0700).
  fs::permissions(docs() / "keep", fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                       fs::perms::others_read | fs::perms::others_exec);
  EXPECT_EQ(SandboxFile::CreateList(SandboxFile::GetDocumentPath(), "keep"), (docs() / "keep").string());
  EXPECT_EQ(Sandbox::readFile(docs() / "keep" / "a.txt"), "x");
  EXPECT_EQ(fs::status(docs() / "keep").permissions() & fs::perms::all, fs::perms::owner_all);
  // Missing parents are created too.
  std::string deep = SandboxFile::CreateList((docs() / "p" / "q").string(), "r");
  EXPECT_TRUE(Sandbox::isFolder(deep));
}

TEST_F(FilesTest, PropertyListFilesAreReplacedWholeOrNotAtAll) {
  const std::string regions = SandboxFile::GetPathForDocuments("regions.plist", "T_Z_1_0_0");
  Value tree = Value::array({Value{{"id", "1"}, {"name", "北京"}}, Value{{"id", "2"}, {"name", "上海"}}});
  ASSERT_TRUE(SandboxFile::WriteFileArray(tree, regions));
  EXPECT_EQ(fnd::plist::readFile(regions), tree);

  // An array holding a null is no property list: false, and the earlier file stays readable.
  EXPECT_FALSE(SandboxFile::WriteFileArray(Value::array({"a", nullptr}), regions));
  // The old tree reads back complete, so the refused write neither emptied the file nor left half
  // of the new text in it.
  EXPECT_EQ(fnd::plist::readFile(regions), tree);
  // On a fresh path a failed write leaves nothing behind (no empty file).
  const std::string fresh = SandboxFile::GetPathForDocuments("fresh.plist", "T_Z_1_0_0");
  EXPECT_FALSE(SandboxFile::WriteFileArray(Value::array({nullptr}), fresh));
  EXPECT_FALSE(SandboxFile::IsFileExists(fresh));
  // Each writer takes one kind of root: an object is refused here, and WriteFileDictionary refuses
  // an array further down.
  EXPECT_FALSE(SandboxFile::WriteFileArray(Value{{"not", "an array"}}, fresh));

  const std::string crash = SandboxFile::GetPathForDocuments("CarshTarvoMall.txt", "T_Z_1_0_0");
  ASSERT_TRUE(SandboxFile::WriteFileDictionary(Value{{"a", "1"}, {"b", "2"}}, crash));
  // The second write replaces the first and does not merge with it: a and b are gone. The 3 reads
  // back as a number, whereas the reply caches below give scalars back as text.
  ASSERT_TRUE(SandboxFile::WriteFileDictionary(Value{{"c", 3}}, crash));
  EXPECT_EQ(fnd::plist::readFile(crash), (Value{{"c", 3}}));
  EXPECT_FALSE(SandboxFile::WriteFileDictionary(Value::array({"x"}), crash));
  // Writing into a folder that can't be made fails instead of claiming success.
  writeRaw(docs() / "blocker", "file, not folder");
  // The parent of the target is a plain file, so no folder can be made in its place.
  EXPECT_FALSE(SandboxFile::WriteFileDictionary(Value{{"a", "1"}}, (docs() / "blocker" / "x.plist").string()));
}

TEST_F(FilesTest, SandboxFilePathsAndDeletes) {
  EXPECT_EQ(SandboxFile::GetPathForDocuments("a.txt"), (docs() / "a.txt").string());
  EXPECT_EQ(SandboxFile::GetPathForCaches("c.bin", "img"), (Sandbox::caches() / "img" / "c.bin").string());
  // Asking for a path already creates the folder it lies in.
  EXPECT_TRUE(Sandbox::isFolder(Sandbox::caches() / "img"));
  EXPECT_EQ(SandboxFile::GetDirectoryForDocuments("dbImages"), (docs() / "dbImages").string());
  EXPECT_TRUE(Sandbox::isFolder(docs() / "dbImages"));

  writeRaw(docs() / "d" / "one.txt", "1");
  // The nested folder checks that listing and deleting reach below the first level.
  writeRaw(docs() / "d" / "sub" / "two.txt", "22");
  EXPECT_EQ(SandboxFile::GetDataForDocuments("one.txt", "d"), "1");
  EXPECT_EQ(SandboxFile::GetDataForPath((docs() / "missing").string()), std::nullopt);
  // The paths are relative to the folder asked for, and a subfolder is listed itself as well as
  // its content.
  EXPECT_EQ(SandboxFile::GetSubpathsAtPath((docs() / "d").string()),
            (std::vector<std::string>{"one.txt", "sub", "sub/two.txt"}));
  // This empties the folder but keeps it; DeleteFile below removes the folder itself.
  SandboxFile::deleteAllForDocumentsDir("d");
  EXPECT_TRUE(Sandbox::isFolder(docs() / "d"));
  EXPECT_TRUE(Sandbox::list(docs() / "d").empty());
  SandboxFile::DeleteFile((docs() / "d").string());
  EXPECT_FALSE(SandboxFile::IsFileExists((docs() / "d").string()));
}

TEST_F(FilesTest, SandboxFilePathsStayInsideTheirFolder) {
  // Pairs of a name and a folder. The first three leave through the name, the last three through
  // the folder. In a/../../outside.txt one step goes down and two go up, so it ends one level
  // above its start.
  const std::vector<std::pair<std::string, std::string>> escapes = {
      {"/etc/passwd", ""}, {"../outside.txt", ""}, {"a/../../outside.txt", ""},
      {"x.txt", "/tmp"},   {"x.txt", ".."},        {"x.txt", "sub/../../up"}};
  for (const auto& [name, dir] : escapes) {
    SCOPED_TRACE(name + " in " + dir);
    // An empty folder marks a case where the name is at fault; it is tried without a folder here
    // and inside "d" below.
    if (dir.empty()) {
      EXPECT_EQ(SandboxFile::GetPathForDocuments(name), "");
      EXPECT_EQ(SandboxFile::GetPathForCaches(name), "");
      EXPECT_EQ(SandboxFile::GetPathForResource(name), "");
    }
    // The limit is the named folder and not the root: ../outside.txt inside "d" would still lie in
    // Documents, yet it is refused.
    EXPECT_EQ(SandboxFile::GetPathForDocuments(name, dir.empty() ? "d" : dir), "");
    EXPECT_EQ(SandboxFile::GetPathForCaches(name, dir.empty() ? "d" : dir), "");
    EXPECT_EQ(SandboxFile::GetPathForResource(name, dir.empty() ? "d" : dir), "");
    EXPECT_EQ(SandboxFile::GetDataForDocuments(name, dir.empty() ? "d" : dir), std::nullopt);
  }
  EXPECT_EQ(SandboxFile::GetDirectoryForDocuments("../up"), "");
  EXPECT_EQ(SandboxFile::GetDirectoryForCaches("/tmp/abs"), "");
  // Asking for an allowed path creates its folder, so a refused one is checked to have left no
  // folder behind.
  EXPECT_FALSE(Sandbox::exists(home() / "up"));
  EXPECT_FALSE(Sandbox::exists(docs() / "up"));
  // Names that only look alike stay allowed.
  EXPECT_EQ(SandboxFile::GetPathForDocuments("..hidden", "d..d"), (docs() / "d..d" / "..hidden").string());
  // A folder of several levels is accepted as long as it only leads down.
  EXPECT_EQ(SandboxFile::GetPathForDocuments("a.txt", "x/y"), (docs() / "x" / "y" / "a.txt").string());
}

// ---- reply caches ----

TEST_F(FilesTest, CacheFileIsNamedByTheMd5OfTheName) {
  // An MD5 in hex is 32 digits whatever the name holds, so separators or dots in a cache name
  // never become part of the path.
  EXPECT_EQ(DDSaveDataToCache::cacheFilePath("head"), (docs() / "96e89a298e0a9f469b9ae458d6afae9f.txt").string());
  ASSERT_TRUE(DDSaveDataToCache::writeDateForPath(Value{{"a", 1}}, "head"));
  ASSERT_TRUE(DDSaveDataToCache::writeDateForPath(Value{{"b", 2}}, "head"));
  EXPECT_EQ(DDSaveDataToCache::readFilePath("head"), (Value{{"b", "2"}})) << "at once, from memory";
  // The file is written after the call has returned, so its content can be checked only once the
  // writer is flushed.
  fnd::FileWriter::flushAll();
  // Two writes under one name leave one file, with no temporary file next to it.
  EXPECT_EQ(Sandbox::list(docs()), std::vector<std::string>{"96e89a298e0a9f469b9ae458d6afae9f.txt"});
  // The text has no mark for a number, which is why the 2 reads back as "2".
  EXPECT_EQ(Sandbox::readFile(DDSaveDataToCache::cacheFilePath("head")), "{\n    b = 2;\n}");
}

// Chinese text is written as it is, in UTF-8, and what the file reads back in the next launch is
// what the cache answered from memory.
TEST_F(FilesTest, CacheFilesHoldUtf8AndReadBackAsTheMemoryDid) {
  const Value reply = {{"success", 1}, {"data", Value::array({{{"title", "澜川 冰箱 BCD-470 对开门"}, {"price", 2599.8}}})}};
  ASSERT_TRUE(DDSaveDataToCache::writeDateForPath(reply, "youxuan"));
  const auto fromMemory = DDSaveDataToCache::readFilePath("youxuan");
  fnd::FileWriter::flushAll();
  const auto text = Sandbox::readFile(DDSaveDataToCache::cacheFilePath("youxuan"));
  ASSERT_TRUE(text);
  EXPECT_NE(text->find("\"澜川 冰箱 BCD-470 对开门\""), std::string::npos) << *text;
  // The file's text is parsed directly here, so the memory copy can't answer in its place.
  EXPECT_EQ(fnd::plist::readText(*text), fromMemory) << "what the next launch reads";
  // The double comes out as the short text 2599.8 and not with the long digits of its binary
  // value.
  EXPECT_EQ((*fromMemory)["data"][0]["price"], "2599.8");
}

TEST_F(FilesTest, CacheReadsScalarsBackAsTextAndKeepsShape) {
  Value reply = {{"count", 3},
                 {"flag", true},
                 {"name", "冰箱"},
                 {"none", nullptr},
                 {"price", 12.5},
                 {"list", Value::array({1, "two", Value{{"x", false}}})},
                 {"empty", Value::object()}};
  ASSERT_TRUE(DDSaveDataToCache::writeDateForPath(reply, "youxuan"));
  // Scalars lose their type while containers keep theirs: true becomes "1", the nested false "0",
  // and null the text <null>, but the empty object is still an object.
  Value expected = {{"count", "3"},
                    {"flag", "1"},
                    {"name", "冰箱"},
                    {"none", "<null>"},
                    {"price", "12.5"},
                    {"list", Value::array({"1", "two", Value{{"x", "0"}}})},
                    {"empty", Value::object()}};
  EXPECT_EQ(DDSaveDataToCache::readFilePath("youxuan"), expected);
}

TEST_F(FilesTest, HostileServerTextsCannotChangeTheCacheStructure) {
  // Each text holds something that could upset the property list syntax: quotes, separators,
  // brackets, comments, escapes, control bytes, or nothing at all. The length 8 given for the text
  // with a zero byte keeps the part after that byte, which a plain literal would lose.
  const std::vector<std::string> hostile = {
      "\"; injected = \"1",
      "a = b; c = d;",
      "}; evil = {",
      ")(,;",
      "line\nbreak\r\ttab",
      "back\\slash\\\"",
      "/* comment */",
      "// comment",
      "<null>",
      "<0a0b>",
      std::string("nul\0byte", 8),
      "\x01\x7f",
      "",
      "  padded  ",
      "😀 emoji \xe2\x80\xa8",
  };
  Value reply = Value::object();
  Value list = Value::array();
  for (std::size_t i = 0; i < hostile.size(); ++i) {
    // Every text is tried in three places: as a value, within a key and as an array element. The
    // suffix "#key" keeps those keys apart from k0, k1 and so on, and gives the empty text a
    // usable key.
    reply["k" + std::to_string(i)] = hostile[i];
    reply[hostile[i] + "#key"] = i;
    list.push_back(hostile[i]);
  }
  reply["list"] = list;
  ASSERT_TRUE(DDSaveDataToCache::writeDateForPath(reply, "hostile"));
  auto back = DDSaveDataToCache::readFilePath("hostile");
  ASSERT_TRUE(back);
  // The 15 texts make 15 values and 15 keys, and with the list that is 31 entries. A text that
  // broke out of its quotes would add an entry, such as injected or evil, or swallow a neighbour.
  ASSERT_EQ(back->size(), reply.size());
  for (std::size_t i = 0; i < hostile.size(); ++i) {
    EXPECT_EQ((*back)["k" + std::to_string(i)], hostile[i]) << i;
    EXPECT_EQ((*back)[hostile[i] + "#key"], std::to_string(i)) << i;
  }
  EXPECT_EQ((*back)["list"], list);
}

TEST_F(FilesTest, WhatTheCacheWritesItReadsBack) {
  // All ASCII characters except NUL, 1 to 127, in one string, so each of them has to survive the
  // writer's quoting and the reader's unescaping.
  std::string everyByte;
  for (int c = 1; c < 128; ++c) everyByte.push_back(static_cast<char>(c));
  // Pairs of a value and the text it must read back as. 18446744073709551615 is the largest
  // unsigned 64-bit number and would lose digits as a double. The text \U0041 has to return as
  // those six characters and not as the letter A.
  const std::vector<std::pair<Value, std::string>> cases = {
      {1.5e20, "1.5e+20"},
      {-2.5e-7, "-2.5e-07"},
      {1e300, "1e+300"},
      {-3, "-3"},
      {-0.5, "-0.5"},
      {-9223372036854775807LL, "-9223372036854775807"},
      {18446744073709551615ULL, "18446744073709551615"},
      {0.1, "0.1"},
      {-0.0, "-0"},
      {std::string(100000, 'x') + "冰", std::string(100000, 'x') + "冰"},
      {everyByte, everyByte},
      {"\\U0041 \\101", "\\U0041 \\101"},
      {"\"\\\"", "\"\\\""},
  };
  Value reply = Value::object(), expected = Value::object();
  for (std::size_t i = 0; i < cases.size(); ++i) {
    reply["v" + std::to_string(i)] = cases[i].first;
    expected["v" + std::to_string(i)] = cases[i].second;
  }
  // The same kinds of number once more as array elements, where the text around them differs from
  // that of a dictionary entry.
  reply["list"] = Value::array({1.5e20, -1});
  expected["list"] = Value::array({"1.5e+20", "-1"});
  ASSERT_TRUE(DDSaveDataToCache::writeDateForPath(reply, "roundtrip"));
  auto back = DDSaveDataToCache::readFilePath("roundtrip");
  // A single entry that can't be parsed makes the whole cache read as nothing, so this has to hold
  // before the values are compared one by one.
  ASSERT_TRUE(back) << "the whole cache reads back";
  for (const auto& [key, value] : expected.items()) EXPECT_EQ((*back)[key], value) << key;
}

TEST_F(FilesTest, CacheThatIsNotADictionaryReadsAsNothing) {
  EXPECT_EQ(DDSaveDataToCache::readFilePath("never"), std::nullopt);
  // The write accepts an array; it is the read that insists on a dictionary at the root, so a
  // caller can look up keys in whatever it gets.
  ASSERT_TRUE(DDSaveDataToCache::writeDateForPath(Value::array({"a", "b"}), "arr"));
  EXPECT_EQ(DDSaveDataToCache::readFilePath("arr"), std::nullopt);
  // This name and the two after it never went through the cache's own write, so there is no memory
  // copy and the read has to deal with what is on the disk.
  writeRaw(DDSaveDataToCache::cacheFilePath("broken"), "{ a = \"unterminated; }");
  EXPECT_EQ(DDSaveDataToCache::readFilePath("broken"), std::nullopt);
  writeRaw(DDSaveDataToCache::cacheFilePath("empty"), "");
  EXPECT_EQ(DDSaveDataToCache::readFilePath("empty"), std::nullopt);
  // Here a folder stands where the file should be.
  Sandbox::createFolder(DDSaveDataToCache::cacheFilePath("folder"));
  EXPECT_EQ(DDSaveDataToCache::readFilePath("folder"), std::nullopt);
}

// A reply nested as deep as the readers take is cached and read back; a cache file nested deeper
// (a million levels included) reads as no cache.
TEST_F(FilesTest, CacheNestedTooDeeplyReadsAsNothing) {
  const auto reply = fnd::parseJson(nesting::deepReply(nesting::kLimit));
  ASSERT_TRUE(reply);
  ASSERT_TRUE(DDSaveDataToCache::writeDateForPath(*reply, "deep"));
  const auto back = DDSaveDataToCache::readFilePath("deep");
  ASSERT_TRUE(back);
  // The reply's own dictionary takes one level, so its data is one level less deep than the limit.
  // The innermost 1 comes back as text.
  EXPECT_EQ((*back)["data"], nesting::deepValue(nesting::kLimit - 1, "1"));
  // One level past the limit shows where the line is drawn; a million levels show that such a file
  // is refused without using up the stack.
  for (std::size_t depth : {nesting::kLimit + 1, nesting::kMillion}) {
    // The outer braces count as one level, so depth - 1 brackets inside them make depth levels in
    // all.
    writeRaw(DDSaveDataToCache::cacheFilePath("deeper"), "{data=" + nesting::wrapped("(", "1", ")", depth - 1) + ";}");
    EXPECT_EQ(DDSaveDataToCache::readFilePath("deeper"), std::nullopt) << depth;
  }
}

// An object without a text form is not cached: the earlier cache stays, in memory as in its file.
TEST_F(FilesTest, FailedCacheWriteKeepsTheEarlierCache) {
  ASSERT_TRUE(DDSaveDataToCache::writeDateForPath(Value{{"a", "1"}}, "head"));
  // Flushed now so that the earlier cache is in its file, and not just in memory, before the write
  // that fails.
  fnd::FileWriter::flushAll();
  // A binary value can't be put into text. The call answers true all the same, so its result does
  // not tell of the refusal; the console line looked for after the flush does.
  EXPECT_TRUE(DDSaveDataToCache::writeDateForPath(Value{{"a", Value::binary({1, 2}, 77)}}, "head"));
  // Read both before and after the flush, because the refused object must not show up even for the
  // time the write is pending.
  EXPECT_EQ(DDSaveDataToCache::readFilePath("head"), (Value{{"a", "1"}}));
  fnd::FileWriter::flushAll();
  EXPECT_TRUE(console().contains("the object has no text form, the earlier cache stays"));
  EXPECT_EQ(DDSaveDataToCache::readFilePath("head"), (Value{{"a", "1"}}));
  EXPECT_EQ(Sandbox::readFile(DDSaveDataToCache::cacheFilePath("head")), "{\n    a = 1;\n}");
}

// ---- FileUtil and DDClearCache ----

TEST_F(FilesTest, FileUtilCopiesBundleFilesWithoutOverwritingUnlessCovering) {
  const fs::path bundleDir = home() / "bundle";
  writeRaw(bundleDir / "Info.plist", *fnd::plist::write(Value::object()));
  writeRaw(bundleDir / "seed.data.json", "v1");
  // The services look files up in the main bundle, so it is pointed at a folder whose content the
  // test can change.
  fnd::Bundle::mainBundle().setResourcePath(bundleDir);

  // Only the last part of the path counts: the file lies at the top of the bundle and lands at the
  // top of Documents.
  FileUtil::copyToDocument("any/dir/seed.data.json");
  EXPECT_EQ(Sandbox::readFile(docs() / "seed.data.json"), "v1");
  // With v2 in the bundle and v1 in Documents, the text found afterwards tells whether a call has
  // overwritten the file.
  writeRaw(bundleDir / "seed.data.json", "v2");
  // The name has a dot of its own, so "seed.data" and "json" must be joined to seed.data.json
  // without cutting at the first dot.
  FileUtil::copyToDocumentAndExtension("seed.data", "json");
  EXPECT_EQ(Sandbox::readFile(docs() / "seed.data.json"), "v1") << "copy keeps what is there";
  FileUtil::coverToDocument("seed.data.json");
  EXPECT_EQ(Sandbox::readFile(docs() / "seed.data.json"), "v2");

  FileUtil::copyToDocumentToPath("seed.data.json", "in");
  EXPECT_EQ(Sandbox::readFile(docs() / "in" / "seed.data.json"), "v2");
  // A file the bundle lacks must not leave an empty one in Documents.
  FileUtil::copyToDocument("missing.json");
  EXPECT_FALSE(FileUtil::fileExistsAtPath(FileUtil::documentFilePath("missing.json")));

  // The copy in the subfolder "in" is not listed, so the search covers the named folder alone.
  EXPECT_EQ(FileUtil::arrayWithDir("Documents", {"json"}), std::vector<std::string>{"seed.data.json"});
  // Despite its name, the call removes the content and leaves the folder standing, as the next two
  // checks show.
  FileUtil::removeFolder(docs().string());
  EXPECT_TRUE(Sandbox::list(docs()).empty());
  EXPECT_TRUE(Sandbox::isFolder(docs()));

  auto dl = FileUtil::setDownLoadDirectory("downloads");
  ASSERT_TRUE(dl);
  EXPECT_TRUE(Sandbox::isExcludedFromBackup(*dl));
  // The mark can't be set on a path where nothing exists, and the result says so.
  EXPECT_FALSE(FileUtil::addSkipBackupAttributeToItemAtURL((docs() / "nothing").string()));
  // The main bundle is shared by the whole process, so the test's folder is taken out again at the
  // end.
  fnd::Bundle::mainBundle().setResourcePath({});
}

TEST_F(FilesTest, ClearCacheCountsAndRemovesOnlyTextFiles) {
  writeRaw(docs() / "a.txt", std::string(1500, 'a'));
  writeRaw(docs() / "T_Z_1_0_0" / "CarshTarvoMall.txt", std::string(500, 'b'));
  writeRaw(docs() / "T_Z_1_0_0" / "TarvoMall.db", std::string(4000, 'c'));
  // The two .txt files have 1500 + 500 = 2000 bytes, which is 0.002 in units of a million bytes.
  // The 4000 bytes of the database are not counted, though it lies in the same tree.
  EXPECT_DOUBLE_EQ(DDClearCache::fileSizeWithPath(docs().string()), 0.002);
  // A path to one file is measured whatever its ending: 4000 bytes give 0.004.
  EXPECT_DOUBLE_EQ(DDClearCache::fileSizeWithPath((docs() / "T_Z_1_0_0" / "TarvoMall.db").string()), 0.004);
  // A total below one million bytes is shown in thousands, so 2000 bytes read as 2K.
  EXPECT_EQ(DDClearCache::allCacheSize(), "2K");
  writeRaw(docs() / "big.txt", std::string(1250000, 'x'));
  // Now 2000 + 1250000 = 1252000 bytes, or 1.252 million, shown with two decimals.
  EXPECT_EQ(DDClearCache::allCacheSize(), "1.25M");

  DDClearCache::clearAllCache();
  // Clearing goes down into subfolders for their .txt files but keeps the folders and the
  // database, where the cart is stored.
  EXPECT_EQ(Sandbox::subpaths(docs()), (std::vector<std::string>{"T_Z_1_0_0", "T_Z_1_0_0/TarvoMall.db"}));
}

}  // namespace

#include <atomic>
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "foundation/file_writer.h"
#include "foundation/plist.h"
#include "foundation/user_defaults.h"
#include "storage/VTUserDefaults.h"
#include "support/app_test.h"
#include "support/nesting.h"

namespace {

using mall::VTUserDefaults;
namespace Key = mall::UserDefaultsKey;

class VTUserDefaultsTest : public AppTest {};

TEST_F(VTUserDefaultsTest, ValuesAndRemoval) {
  EXPECT_EQ(VTUserDefaults::getValueWithKey(Key::APITOKEN), std::nullopt);
  VTUserDefaults::setValue(fnd::Value("tok"), Key::APITOKEN);
  fnd::Value region = {{"province", "北京"}, {"provinceId", "1"}};
  VTUserDefaults::setValue(region, Key::userLocationKey);
  EXPECT_EQ(VTUserDefaults::getValueWithKey(Key::APITOKEN), fnd::Value("tok"));
  EXPECT_EQ(VTUserDefaults::getValueWithKey(Key::userLocationKey), region);

  // On disk at once: a fresh store read from the same file sees it.
  fnd::UserDefaults reread(fnd::UserDefaults::standardUserDefaults().file());
  EXPECT_EQ(reread.objectForKey("APITOKEN"), fnd::Value("tok"));

  VTUserDefaults::setValue(std::nullopt, Key::APITOKEN);
  VTUserDefaults::setValue(fnd::Value(), Key::userLocationKey);
  EXPECT_EQ(VTUserDefaults::getValueWithKey(Key::APITOKEN), std::nullopt);
  EXPECT_EQ(VTUserDefaults::getValueWithKey(Key::userLocationKey), std::nullopt);
}

// A value written behind is read back at once and reaches the file without a flush; meanwhile a
// set that changes nothing does not wait for that write, and one that changes a value does.
TEST_F(VTUserDefaultsTest, AValueWrittenBehindHoldsUpOnlyTheSetsThatChangeSomething) {
  const fnd::Value region = {{"province", "北京"}, {"provinceId", "1"}};
  VTUserDefaults::setValue(region, Key::userLocationKey);
  // The writers' one thread is held by another file's write until the test lets it go.
  std::atomic<bool> started{false}, letGo{false}, returned{false};
  fnd::FileWriter other(home() / "other.txt", 0);
  other.schedule([&]() -> std::optional<std::string> {
    started = true;
    while (!letGo) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return "x";
  });
  // On any return the held write is let go before `other`, which waits for it, goes.
  struct LetGo {
    std::atomic<bool>& flag;
    ~LetGo() { flag = true; }
  } letGoAtEnd{letGo};
  ASSERT_TRUE(pollFor([&] { return started.load(); }));
  VTUserDefaults::setValueWrittenBehind(fnd::Value("tok-2"), Key::APITOKEN);
  EXPECT_EQ(VTUserDefaults::getValueWithKey(Key::APITOKEN), fnd::Value("tok-2"));
  std::thread releaser([&] {
    for (int i = 0; i < 10000 && !returned; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    letGo = true;
  });
  VTUserDefaults::setValue(region, Key::userLocationKey);
  EXPECT_FALSE(letGo) << "an unchanged value waited for another key's write";
  returned = true;
  releaser.join();
  VTUserDefaults::setValue(fnd::Value("2"), Key::Is_ThirdParty_Login);
  fnd::UserDefaults reread(fnd::UserDefaults::standardUserDefaults().file());
  EXPECT_EQ(reread.objectForKey("APITOKEN"), fnd::Value("tok-2"));
  EXPECT_EQ(reread.objectForKey("Is_ThirdParty_Login"), fnd::Value("2"));

  VTUserDefaults::setValueWrittenBehind(fnd::Value("tok-3"), Key::APITOKEN);
  EXPECT_TRUE(pollFor([&] {
    return fnd::UserDefaults(fnd::UserDefaults::standardUserDefaults().file()).objectForKey("APITOKEN") ==
           fnd::Value("tok-3");
  })) << "written in the background within the commit interval";
}

TEST_F(VTUserDefaultsTest, ArraysGoThroughTheArchive) {
  fnd::Value pages = fnd::Value::parse(R"([{"img":"a.png","link":null},"b",3,[true]])");
  pages.push_back(fnd::plist::makeDate(1480001234.0));
  pages.push_back(fnd::plist::makeData("\x01\x02"));
  VTUserDefaults::setValue(pages, Key::LoadingPage_Info);
  auto stored = VTUserDefaults::getValueWithKey(Key::LoadingPage_Info);
  ASSERT_TRUE(stored);
  EXPECT_TRUE(fnd::plist::isData(*stored));
  EXPECT_EQ(VTUserDefaults::getMutArrayWithKey(Key::LoadingPage_Info), pages);

  VTUserDefaults::setValue(fnd::Value::array(), Key::LoadingPage_Info);
  EXPECT_EQ(VTUserDefaults::getMutArrayWithKey(Key::LoadingPage_Info), fnd::Value::array());
  VTUserDefaults::setValue(fnd::Value("not an archive"), Key::LoadingPage_Info);
  EXPECT_EQ(VTUserDefaults::getMutArrayWithKey(Key::LoadingPage_Info), fnd::Value::array());
  EXPECT_EQ(VTUserDefaults::getMutArrayWithKey("never set"), std::nullopt);
}

// The archive's bytes are read from a file: arrays nested deeper than the readers take (a million
// levels included) read as no array; the deepest they take reads back.
TEST_F(VTUserDefaultsTest, AnArchiveNestedTooDeeplyReadsAsAnEmptyArray) {
  for (std::size_t depth : {nesting::kLimit, nesting::kLimit + 1, nesting::kMillion}) {
    SCOPED_TRACE(depth);
    // CBOR: `depth` one-element arrays around 1.
    const std::string archive = "VTArchive1:" + std::string(depth, '\x81') + '\x01';
    ASSERT_TRUE(
        fnd::UserDefaults::standardUserDefaults().setObject(Key::LoadingPage_Info, fnd::plist::makeData(archive)));
    const fnd::Value expected = depth <= nesting::kLimit ? nesting::deepValue(depth, 1) : fnd::Value::array();
    EXPECT_EQ(VTUserDefaults::getMutArrayWithKey(Key::LoadingPage_Info), expected);
  }
}

}  // namespace

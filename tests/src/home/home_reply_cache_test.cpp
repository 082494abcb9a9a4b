// The Home tab's "head" and "youxuan" reply caches.
#include "foundation/file_writer.h"
#include "foundation/sandbox.h"
#include "home/HomeReplyCache.h"
#include "support/app_test.h"

using fnd::Value;
using namespace mall;

namespace {

// Both tests begin by expecting an empty cache, so they depend on the fixture starting without
// kept replies.
class HomeReplyCacheTest : public AppTest {};

TEST_F(HomeReplyCacheTest, HeadKeepsTheDataOfTheLastSuccessfulReply) {
  EXPECT_EQ(HomeReplyCache::homeData(), std::nullopt);
  ASSERT_TRUE(HomeReplyCache::storeHomeReply(
      Value{{"success", 1}, {"data", {{"banner", Value::array({{{"id", 5}, {"img", "a.jpg"}}})}}}}));
  // A refused reply returns false and must not disturb what is kept; the comparison further down
  // still finds the first banner.
  EXPECT_FALSE(HomeReplyCache::storeHomeReply(Value{{"success", 0}, {"data", {{"banner", Value::array()}}}}));
  EXPECT_FALSE(HomeReplyCache::storeHomeReply(Value{{"success", "1"}}));  // nothing to keep
  // A success without a dictionary keeps the last good header.
  EXPECT_FALSE(HomeReplyCache::storeHomeReply(Value{{"success", 1}, {"data", nullptr}}));
  EXPECT_FALSE(HomeReplyCache::storeHomeReply(Value{{"success", 1}, {"data", Value::array({1})}}));
  EXPECT_FALSE(HomeReplyCache::storeHomeReply(Value{{"success", 1}, {"data", "text"}}));
  // Values come back as text: the id went in as the number 5 and is read as "5". Just the data
  // part is kept, without the success flag.
  EXPECT_EQ(HomeReplyCache::homeData(), (Value{{"banner", Value::array({{{"id", "5"}, {"img", "a.jpg"}}})}}));
  fnd::FileWriter::flushAll();  // the file is written behind
  EXPECT_TRUE(fnd::Sandbox::isFile(fnd::Sandbox::documents() / "96e89a298e0a9f469b9ae458d6afae9f.txt"));
}

TEST_F(HomeReplyCacheTest, YouxuanKeepsTheWholeLastGoodsReplyWhateverItsSuccess) {
  EXPECT_EQ(HomeReplyCache::goodsReply(), std::nullopt);
  EXPECT_TRUE(HomeReplyCache::storeGoodsReply(Value{{"success", 0}, {"data", Value::array()}}));
  // A reply has to be a dictionary; an array at the top level is refused.
  EXPECT_FALSE(HomeReplyCache::storeGoodsReply(Value::array({1})));
  ASSERT_TRUE(HomeReplyCache::storeGoodsReply(Value{{"success", 1}, {"data", Value::array({{{"productId", "9"}}})}}));
  // The later reply replaces the earlier one, and its success flag is kept with it, as the text
  // "1".
  EXPECT_EQ(HomeReplyCache::goodsReply(), (Value{{"success", "1"}, {"data", Value::array({{{"productId", "9"}}})}}));
  fnd::FileWriter::flushAll();
  EXPECT_TRUE(fnd::Sandbox::isFile(fnd::Sandbox::documents() / "cf06dcef567643d16a1d3f79a78e2d2e.txt"));
}

}  // namespace

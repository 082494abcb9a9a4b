// The sample record classes: their relation fields, the fill of their nested objects and of the
// derived day, and round trips through the database facade (the day derived again on read).
#include "db_test.h"
#include "foundation/dates.h"
#include "core/NSObject_ABJsonConverter.h"
#include "storage/VTDaoSampleModels.h"

using namespace mall;

namespace {

TEST_F(DbTest, SampleRecordsFillTheirObjectsAndDerivedDayAndMakeARoundTrip) {
  // A space's diary ids become objects; its two lists start empty.
  EXPECT_TRUE(VTDaoModelSpace().diaryids.empty());
  EXPECT_EQ(VTDaoModelSpace().diaries, fnd::Value::array());
  EXPECT_TRUE(VTDaoModelSpace().primaryArray.empty());
  auto space = customClassWithProperties<VTDaoModelSpace>(
      fnd::Value{{"nickname", "小明"}, {"diaryids", {{{"diaryid", "1"}, {"diaryuuid", "u-1"}}, "not an entry"}}});
  ASSERT_TRUE(space);
  ASSERT_EQ(space->diaryids.size(), 1u);
  EXPECT_EQ(space->diaryids[0]->diaryuuid, "u-1");

  // The relations are described with the diary's key, and are listed but never columns.
  VTDaoModelDiaries blank;
  EXPECT_EQ(blank.primaryArray, std::vector<std::string>{"diaryuuid"});
  EXPECT_EQ(blank.diaryContent.forManyTableName, "VTDaoModelDiaryContent");
  EXPECT_EQ(blank.diaryContent.foreignKeyName, "diaryuuid");
  EXPECT_EQ(blank.groupDiaryContentList.relationTableName, "VTDaoModelGroupRelationDiaryContent");
  EXPECT_EQ(blank.groupDiaryContentList.relationToNName, "diaryContentid");
  EXPECT_EQ(blank.fetchColumeTypes().back(), "VTDaoManyToManyBase");
  EXPECT_EQ(VTDAOBase::getParameterString(blank).find("diaryContent"), std::string::npos);

  // 2024-12-30 10:00 in Shanghai: the day starts at 2024-12-29 16:00 UTC, in the same calendar
  // year (a week-based year would have said 2025).
  fnd::setDeviceTimeZone("Asia/Shanghai");
  struct Case {
    const char* createTime;
    const char* day;
  } cases[] = {{"1735524000123", "1735488000"}, {"1718000000000", "1717948800"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.createTime);
    auto diary =
        customClassWithProperties<VTDaoModelDiaries>(fnd::Value{{"diaryuuid", "u-1"}, {"create_time", c.createTime}});
    ASSERT_TRUE(diary);
    EXPECT_EQ(diary->update_date, c.day);
  }

  auto diary = customClassWithProperties<VTDaoModelDiaries>(
      fnd::Value{{"userid", "9"}, {"diaryuuid", "u-1"}, {"contain", "早安"}, {"create_time", "1735524000123"}});
  open().createTable<VTDaoModelDiaries>();
  bool stored = false;
  db().updateInsertToDB(diary, [&](bool ok) { stored = ok; });
  ASSERT_TRUE(stored);
  std::vector<std::shared_ptr<VTDaoModelDiaries>> read;
  db().searchAll<VTDaoModelDiaries>([&](auto rows) {
    if (rows) read = *rows;
  });
  ASSERT_EQ(read.size(), 1u);
  EXPECT_TRUE(read[0]->isEqual(*diary));
  EXPECT_EQ(read[0]->outPutDic(), diary->outPutDic());
  EXPECT_EQ(read[0]->update_date, "1735488000");
  EXPECT_GT(read[0]->rowid, 0);

  // A diary stored with its creation time set directly (no day): the read works the day out.
  auto direct = std::make_shared<VTDaoModelDiaries>();
  direct->diaryuuid = "u-2";
  direct->create_time = "1718000000000";
  db().updateInsertToDB(direct, [&](bool ok) { stored = ok; });
  ASSERT_TRUE(stored);
  read.clear();
  db().searchAll<VTDaoModelDiaries>(Where("diaryuuid = ?", {"u-2"}), [&](auto rows) {
    if (rows) read = *rows;
  });
  ASSERT_EQ(read.size(), 1u);
  EXPECT_EQ(read[0]->update_date, "1717948800");
  fnd::setDeviceTimeZone("");
}

}  // namespace

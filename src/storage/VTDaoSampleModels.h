#pragma once
// Sample record classes that show how records and their relations are declared: a member's space
// with its diary ids, and a diary with a one-to-many and a many-to-many relation. No table is
// made for them at open, and nothing in the client uses them.
#include <memory>
#include <string>
#include <vector>

#include "foundation/value.h"
#include "core/FieldTable.h"
#include "storage/VTDaoModelBase.h"

namespace mall {

// One entry of a space's diary ids (an object, not a record).
struct VTDaoModelDiaryIds : Fielded {
  std::string diaryid, diaryuuid, isgroup, update_time, join_safebox, contain, crm_status, status;
  MALL_FIELDS(VTDaoModelDiaryIds, diaryid, diaryuuid, isgroup, update_time, join_safebox, contain, crm_status, status)
};

// A member's space (no primary key). Filled from a dictionary, the elements of "diaryids" become
// VTDaoModelDiaryIds objects.
struct VTDaoModelSpace : VTDaoModelBase {
  std::string crm_status, status, viewisattention, isviewblacklist, isblacklist, background, isattention, headimageurl,
      is_refresh, first_diary_time, last_diary_time, sex, hasnextpage, nickname, signature, removediarys;
  std::vector<std::shared_ptr<VTDaoModelDiaryIds>> diaryids;
  fnd::Value diaries = fnd::Value::array();
  MALL_RECORD(VTDaoModelSpace, crm_status, status, viewisattention, isviewblacklist, isblacklist, background,
              isattention, headimageurl, is_refresh, first_diary_time, last_diary_time, sex, hasnextpage, nickname,
              signature, removediarys, diaryids, diaries)
};

// A diary, keyed by "diaryuuid", with its contents (one-to-many) and its group's contents
// (many-to-many through a link table); the relations are described, never stored.
struct VTDaoModelDiaries : VTDaoModelBase {
  std::string userid, diaryid, diaryuuid, join_safebox, isgroup, update_time, update_date, contain, create_time;
  VTDaoOneToManyBase diaryContent;
  VTDaoManyToManyBase groupDiaryContentList;
  MALL_RECORD(VTDaoModelDiaries, userid, diaryid, diaryuuid, join_safebox, isgroup, update_time, update_date, contain,
              create_time, diaryContent, groupDiaryContentList)

  VTDaoModelDiaries();
  bool isEqual(const VTDaoModelDiaries& other) const { return diaryuuid == other.diaryuuid; }
  // `update_date` becomes the start of the day of `create_time` (milliseconds since 1970) in the
  // device's time zone, as whole seconds.
  void didFillFromDictionary() override;
};

}  // namespace mall

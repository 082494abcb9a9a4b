#include "storage/VTDaoSampleModels.h"

#include <cmath>

#include "foundation/dates.h"
#include "foundation/value.h"

namespace mall {

namespace {
constexpr const char* kDiaryContentTable = "VTDaoModelDiaryContent";
}

VTDaoModelDiaries::VTDaoModelDiaries() {
  primaryArray = {"diaryuuid"};
  diaryContent.forManyTableName = kDiaryContentTable;
  diaryContent.foreignKeyName = "diaryuuid";
  diaryContent.foreignKeyValue = diaryuuid;
  groupDiaryContentList.forManyTableName = kDiaryContentTable;
  groupDiaryContentList.relationTableName = "VTDaoModelGroupRelationDiaryContent";
  groupDiaryContentList.relationKeyName = "diaryuuid";
  groupDiaryContentList.relationToNName = "diaryContentid";
}

void VTDaoModelDiaries::didFillFromDictionary() {
  // The day is cut by its calendar date ("yyyy-MM-dd"): a week-based year would put the last days
  // of December into the next year.
  const double created = fnd::wholeSecondsFromMilliseconds(fnd::longLongValue(std::string_view(create_time)));
  const auto day = fnd::parseDate(fnd::formatDate(created, "yyyy-MM-dd"), "yyyy-MM-dd");
  update_date = day ? std::to_string(static_cast<long long>(std::floor(*day))) : std::string();
}

}  // namespace mall

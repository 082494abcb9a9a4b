#pragma once
// The form fields of a comment on a community story.
#include <string>

#include "core/FieldTable.h"

namespace mall {

struct CommentStoryRequestModel : Fielded {
  std::string storyId, userCode, inputval, commentId, commentToCode, commentToUserName;

  MALL_FIELDS(CommentStoryRequestModel, storyId, userCode, inputval, commentId, commentToCode, commentToUserName)
};

}  // namespace mall

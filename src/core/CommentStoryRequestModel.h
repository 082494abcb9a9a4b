#pragma once
// One comment on a story: the story, the commenting member, the text and, for an answer, the
// comment and member answered. Its fields that hold a value are the form of the comment request.
#include <string>

#include "core/JsonModel.h"

namespace mall {

class CommentStoryRequestModel : public JSONModel {
 public:
  std::string storyId, userCode, inputval, commentId, commentToCode, commentToUserName;
  MALL_FIELDS(CommentStoryRequestModel, storyId, userCode, inputval, commentId, commentToCode, commentToUserName)
  MALL_OPTIONAL_FIELDS(CommentStoryRequestModel, commentId, commentToCode, commentToUserName)
};

}  // namespace mall

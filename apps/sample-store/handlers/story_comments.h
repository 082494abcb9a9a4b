#pragma once
// The comments members left on the community's stories, kept in the store's database file
// (members.db, table storyComments; the newest kStoryCommentsShown of a story are listed). Safe to
// use from the server's threads.
#include <cstddef>
#include <string>
#include <vector>

namespace sample {

class Store;

struct StoryComment {
  std::string id;
  std::string userCode;
  std::string text;         // as the member wrote it (the form's escapes decoded)
  std::string toUserName;   // the member answered, or empty
  std::size_t pictures = 0;
};

inline constexpr std::size_t kStoryCommentsShown = 50;

// The newest comments of a story, oldest first.
std::vector<StoryComment> storyComments(Store& store, const std::string& storyId);

}  // namespace sample

#pragma once
// The comments members left on the community's stories, newest last, kept while the store runs
// (a bounded number per story). Safe to use from the server's threads.
#include <cstddef>
#include <string>
#include <vector>

namespace sample {

struct StoryComment {
  std::string id;
  std::string userCode;
  std::string text;         // as the member wrote it (the form's escapes decoded)
  std::string toUserName;   // the member answered, or empty
  std::size_t pictures = 0;
};

// The comments of a story, oldest first.
std::vector<StoryComment> storyComments(const std::string& storyId);

}  // namespace sample

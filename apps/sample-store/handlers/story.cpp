// Comments on the community's stories: a multipart form naming the story, the member and the
// text (percent-escaped by the app), with pictures as file parts. The story page lists them.
#include "handlers/story_comments.h"

#include <deque>
#include <map>
#include <mutex>

#include "foundation/url.h"
#include "handlers/envelope.h"

namespace sample {

namespace {

constexpr std::size_t kCommentsKept = 50;  // per story; the oldest go first

struct StoryCommentBook {
  std::mutex mu;
  std::map<std::string, std::deque<StoryComment>> byStory;
  std::size_t next = 1;
};

StoryCommentBook& storyCommentBook() {
  static StoryCommentBook book;
  return book;
}

}  // namespace

std::vector<StoryComment> storyComments(const std::string& storyId) {
  auto& book = storyCommentBook();
  std::lock_guard lock(book.mu);
  const auto it = book.byStory.find(storyId);
  return it == book.byStory.end() ? std::vector<StoryComment>{}
                                  : std::vector<StoryComment>(it->second.begin(), it->second.end());
}

SAMPLE_ROUTE("POST", "/community/story/saveComment.html", [](Store&, const Request& request) {
  if (memberToken(request).empty()) return Reply::json({{"msg", "error"}, {"message", "请先登录"}});
  for (const char* key : {"storyId", "userCode", "inputval"})
    if (request.param(key).empty()) return Reply::json({{"msg", "error"}, {"message", "评论内容不完整"}});
  StoryComment comment;
  comment.userCode = request.param("userCode");
  comment.text = fnd::percentDecode(request.param("inputval")).value_or(request.param("inputval"));
  comment.toUserName = request.param("commentToUserName");
  for (const auto& file : request.files)
    if (file.name == "commentImgs") ++comment.pictures;
  auto& book = storyCommentBook();
  std::lock_guard lock(book.mu);
  comment.id = std::to_string(book.next++);
  auto& comments = book.byStory[request.param("storyId")];
  comments.push_back(std::move(comment));
  if (comments.size() > kCommentsKept) comments.pop_front();
  return Reply::json({{"msg", "success"}});
});

}  // namespace sample

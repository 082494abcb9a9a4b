// Comments on the community's stories: a multipart form naming the story, the member and the
// text, with pictures as file parts.
#include "handlers/envelope.h"

namespace sample {

SAMPLE_ROUTE("POST", "/community/story/saveComment.html", [](Store&, const Request& request) {
  if (memberToken(request).empty()) return Reply::json({{"msg", "error"}, {"message", "请先登录"}});
  for (const char* key : {"storyId", "userCode", "inputval"})
    if (request.param(key).empty()) return Reply::json({{"msg", "error"}, {"message", "评论内容不完整"}});
  return Reply::json({{"msg", "success"}});
});

}  // namespace sample

// Comments on the community's stories: a multipart form naming the story and the text
// (percent-escaped by the app), with pictures as file parts, sent with the member's token. The
// story page lists them.
#include "handlers/story_comments.h"

#include <memory>
#include <mutex>

#include <SQLiteCpp/SQLiteCpp.h>

#include "foundation/text.h"
#include "foundation/url.h"
#include "handlers/envelope.h"
#include "member_store.h"
#include "post_quota.h"
#include "store_slot.h"

namespace sample {

namespace {

// The longest comment and name of the member answered, in characters (UTF-16 units).
constexpr std::size_t kMaxCommentLength = 500;
// Both limits are inclusive: a comment of 500 units passes and one of 501 is refused. A character
// outside the basic plane, such as many emoji, counts as two units.
constexpr std::size_t kMaxToUserNameLength = 64;

Reply commentRefused(std::string_view message) { return Reply::json({{"msg", "error"}, {"message", message}}); }

// The connection is shared by the story page's reads and the form's inserts, so mu is held for as
// long as a statement on db is in use.
struct StoryCommentTable {
  std::mutex mu;
  std::unique_ptr<SQLite::Database> db;
};

StoryCommentTable& storyCommentTable(Store& store) {
  return storeSlot<StoryCommentTable>(store, [&store] {
    auto table = std::make_unique<StoryCommentTable>();
    table->db = openStoreDatabase(store.dataDir() / kStoreDatabaseName, kStoreBusyMs);
    // Runs against a database file that may already hold the table, hence "if not exists". The
    // index on (storyId, id) fits the listing query, which picks one story and walks its ids
    // backwards.
    table->db->exec(
        "create table if not exists storyComments (id integer primary key autoincrement, storyId text not null, "
        "userCode text not null, text text not null, toUserName text not null, pictures integer not null);"
        "create index if not exists storyCommentsByStory on storyComments (storyId, id);");
    return table;
  });
}

}  // namespace

std::vector<StoryComment> storyComments(Store& store, const std::string& storyId) {
  auto& table = storyCommentTable(store);
  std::lock_guard lock(table.mu);
  SQLite::Statement query(*table.db,
                          "select id, userCode, text, toUserName, pictures from storyComments where storyId = ? "
                          "order by id desc limit ?");
  query.bind(1, storyId);
  query.bind(2, static_cast<std::int64_t>(kStoryCommentsShown));
  std::vector<StoryComment> comments;
  while (query.executeStep())
    comments.push_back({query.getColumn(0).getString(), query.getColumn(1).getString(), query.getColumn(2).getString(),
                        query.getColumn(3).getString(), static_cast<std::size_t>(query.getColumn(4).getInt64())});
  // The query takes the newest rows first so that the limit drops the oldest; reversing them gives
  // reading order. With ids 1 to 5 and a limit of 3, it reads 5, 4, 3 and returns 3, 4, 5.
  return {comments.rbegin(), comments.rend()};
}

// The author is the member of the request's token (a token the store issued, not expired or
// ended); the form's "userCode" is not taken.
static Reply postStorySaveComment(Store& store, const Request& request) {
  const auto author = tokenMember(store, request);
  if (!author) return commentRefused("请先登录");
  const std::string storyId = request.param("storyId");
  if (storyId.empty() || request.param("inputval").empty()) return commentRefused("评论内容不完整");
  if (!isDigits(storyId)) return commentRefused("参数错误");
  StoryComment comment;
  comment.userCode = std::to_string(*author);
  // Text that can't be decoded is kept as it was sent. The length check below sees the decoded
  // text, so "%E5%A5%BD" counts as one character, not nine.
  comment.text = fnd::percentDecode(request.param("inputval")).value_or(request.param("inputval"));
  comment.toUserName = request.param("commentToUserName");
  if (fnd::utf16Length(comment.text) > kMaxCommentLength ||
      fnd::utf16Length(comment.toUserName) > kMaxToUserNameLength)
    return commentRefused("内容过长");
  // The row keeps only how many pictures came with the comment; file parts under other names
  // aren't counted.
  for (const auto& file : request.files)
    if (file.name == "commentImgs") ++comment.pictures;
  // Taken after the form's checks, so a refused form doesn't reach the member's quota.
  auto post = PostQuota::of(store, PostQuota::Kind::StoryComment).take(PostQuota::memberKey(*author), store.now());
  if (!post) return commentRefused(PostQuota::kRefusal);
  auto& table = storyCommentTable(store);
  std::lock_guard lock(table.mu);
  SQLite::Statement insert(*table.db,
                           "insert into storyComments (storyId, userCode, text, toUserName, pictures) "
                           "values (?, ?, ?, ?, ?)");
  insert.bind(1, storyId);
  insert.bind(2, comment.userCode);
  insert.bind(3, comment.text);
  insert.bind(4, comment.toUserName);
  insert.bind(5, static_cast<std::int64_t>(comment.pictures));
  insert.exec();
  // Reached only when the insert succeeded, since a database error throws past it.
  post.keep();
  return Reply::json({{"msg", "success"}});
}

void addStoryRoutes(Routes& routes) { routes.add("POST", "/community/story/saveComment.html", postStorySaveComment); }

}  // namespace sample

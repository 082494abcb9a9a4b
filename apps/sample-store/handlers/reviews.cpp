// A product's reviews over the catalogue: the score summary, pages of reviews by kind, and a
// member's reply to a review.
#include <chrono>
#include <cmath>

#include "catalogue_store.h"
#include "handlers/envelope.h"
#include "member_store.h"
#include "post_quota.h"

namespace sample {

namespace {

constexpr std::int64_t kReviewPageSize = 10;
// The limit is compared with size(), which counts bytes: at three UTF-8 bytes a Chinese character
// 200 fit, while plain ASCII text may run to 600.
constexpr std::size_t kMaxReplyBytes = 600;  // 200 Chinese characters

// A percentage with one decimal: scaling by 1000 before rounding and dividing by 10 after keeps
// the tenth, so 2 of 3 gives 666.67, then 667, then 66.7. A zero whole answers "0" before the
// division.
std::string rate(std::int64_t part, std::int64_t whole) {
  if (whole == 0) return "0";
  return fnd::textForm(fnd::Value(std::round(1000.0 * double(part) / double(whole)) / 10));
}

// Callers dereference the id only after this returned true, since an absent id fails here first.
// "onSale" is not looked at, so a product withdrawn from sale still shows its reviews.
bool knownProduct(Store& store, std::optional<std::int64_t> id) {
  return id && store.catalogue().product(*id) != nullptr;
}

}  // namespace

static Reply getItemCommentsById(Store& store, const Request& request) {
  const auto id = pathId(request);
  if (!knownProduct(store, id)) return refusal("1201", "该商品已下架");
  const ReviewCounts c = store.catalogue().reviewCounts(*id);
  // 14 stars over 3 reviews give 4.7; a product without reviews gets the full 5.0.
  const double average = c.total() ? std::round(10.0 * double(c.stars) / double(c.total())) / 10 : 5.0;
  // Each rate is rounded by itself, so the three need not add up to 100: one review of each kind
  // gives 33.3 three times.
  return envelope({{"goodCount", std::to_string(c.good)},
                   {"goodRate", rate(c.good, c.total())},
                   {"mediumCount", std::to_string(c.medium)},
                   {"mediumRate", rate(c.medium, c.total())},
                   {"badCount", std::to_string(c.bad)},
                   {"badRate", rate(c.bad, c.total())},
                   {"commentsRate", fnd::textForm(fnd::Value(average))}});
}

// "commentType" 0 all, 1 good, 2 medium, 3 bad; "page" from 1, ten reviews a page.
static Reply getItemCommentsListById(Store& store, const Request& request) {
  const auto id = pathId(request);
  if (!knownProduct(store, id)) return refusal("1201", "该商品已下架");
  // The default of -1 lies below the accepted range, so a request without a type is refused, not
  // answered with all reviews.
  const long type = numberParam(request, "commentType", -1);
  if (type < ReviewAll || type > ReviewBad) return refusal("400", "评价类型不正确");
  const long page = pageParam(request, "page", 1);
  // The third argument is the number of reviews to skip: page 1 skips none, page 3 skips 20.
  fnd::Value reviews =
      store.catalogue().reviews(*id, static_cast<int>(type), (page - 1) * kReviewPageSize, kReviewPageSize);
  for (auto& r : reviews) {
    r["memberImage"] = storeAddress(request, r.value("memberImage", ""));
    for (auto& picture : r["shareImages"]) picture = storeAddress(request, picture.get<std::string>());
  }
  return envelope(std::move(reviews));
}

// A logged-in member's reply ("commentReply"), shown under the review with the member's public name.
static Reply postItemCommentsCommentReplyById(Store& store, const Request& request) {
  return guarded("comment reply", [&] {
    auto& members = store.members();
    const std::string token = memberToken(request);
    const auto mid = token.empty() ? std::nullopt : members.memberForToken(token);
    if (!mid) return notLoggedIn();
    // Trimming comes first, so a reply of blanks alone counts as empty and outer blanks don't use
    // up the length limit.
    const std::string content = fnd::trimBlanksAndTabs(request.param("commentReply"));
    if (content.empty()) return refusal("400", "回复内容不能为空");
    if (content.size() > kMaxReplyBytes) return refusal("400", "回复内容过长");
    // Taken after the content checks, so a refused text never reaches the quota; keep() is called
    // only once the reply is stored.
    auto post = PostQuota::of(store, PostQuota::Kind::ReviewReply).take(PostQuota::memberKey(*mid), store.now());
    if (!post) return refusal("429", PostQuota::kRefusal);
    const auto commentId = pathId(request);
    const auto member = members.member(*mid);
    const std::int64_t now =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    // The path's id names a review here, not a product as in the other two handlers.
    if (!commentId || !store.catalogue().addReply(*commentId, member ? publicName(*member) : "会员", content, now))
      return refusal("404", "评价不存在");
    post.keep();
    return envelope(nullptr);
  });
}

void addReviewsRoutes(Routes& routes) {
  routes.add("GET", "/api/app/100/item/comments/*", getItemCommentsById);
  routes.add("GET", "/api/app/100/item/comments/list/*", getItemCommentsListById);
  routes.add("POST", "/api/app/100/item/comments/commentReply/*", postItemCommentsCommentReplyById);
}

}  // namespace sample

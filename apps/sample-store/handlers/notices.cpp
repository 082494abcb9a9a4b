// Arrival notices: a shopper's name and mobile number or e-mail address, kept with the product
// and the region the shopper wants it in, so the store can tell them when it is back in stock.
// No login is needed: a notice is the member's when the request has a member's token, else its
// client address's, and each of them leaves one notice per product (PostQuota bounds their hour).
#include <chrono>

#include "catalogue_store.h"
#include "handlers/captchas.h"
#include "handlers/envelope.h"
#include "post_quota.h"

namespace sample {

namespace {

constexpr std::size_t kMaxNoticeFieldBytes = 200;

}  // namespace

static Reply postItemInformById(Store& store, const Request& request) {
  return guarded("arrival notice", [&] {
    const auto id = pathId(request);
    if (!id || !store.catalogue().product(*id)) return refusal("1201", "该商品已下架");
    ArrivalNotice notice;
    notice.productId = *id;
    notice.name = fnd::trimBlanksAndTabs(request.param("name"));
    notice.mobile = fnd::trimBlanksAndTabs(request.param("mobileNum"));
    notice.email = fnd::trimBlanksAndTabs(request.param("emall"));
    notice.provinceName = request.param("provinceName");
    notice.cityName = request.param("cityName");
    notice.regionName = request.param("regionName");
    notice.regionId = request.param("regionId");
    for (const std::string* field : {&notice.name, &notice.mobile, &notice.email, &notice.provinceName,
                                     &notice.cityName, &notice.regionName, &notice.regionId})
      if (field->size() > kMaxNoticeFieldBytes) return refusal("400", "内容过长");
    if (notice.name.empty()) return refusal("400", "请输入联系人姓名");
    if (notice.mobile.empty() && notice.email.empty()) return refusal("400", "请输入手机/邮箱");
    if (!notice.mobile.empty() && !isMobileNumber(notice.mobile)) return refusal("400", "请输入正确的手机号码");
    if (!notice.email.empty() && notice.email.find('@') == std::string::npos) return refusal("400", "请输入正确的邮箱");
    notice.createTime = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::system_clock::now().time_since_epoch())
                            .count();
    const auto mid = tokenMember(store, request);
    notice.requester = mid ? PostQuota::memberKey(*mid) : PostQuota::addressKey(request.remoteAddress);
    auto post = PostQuota::of(store, PostQuota::Kind::ArrivalNotice).take(notice.requester, store.now());
    if (!post) return refusal("429", PostQuota::kRefusal);
    switch (store.catalogue().addArrivalNotice(notice)) {
      case CatalogueStore::NoticeAdded::Added:
        break;
      case CatalogueStore::NoticeAdded::NoSuchProduct:
        return refusal("1201", "该商品已下架");
      case CatalogueStore::NoticeAdded::AskedBefore:
        return refusal("400", "您已提交过该商品的到货通知");
    }
    post.keep();
    return envelope(nullptr);
  });
}

void addNoticesRoutes(Routes& routes) { routes.add("POST", "/api/app/100/item/inform/*", postItemInformById); }

}  // namespace sample

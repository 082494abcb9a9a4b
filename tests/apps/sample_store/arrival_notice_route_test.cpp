// The sample store's arrival notices: kept with the product and the region asked for, refused
// without a name, without a contact, with a malformed contact or for an unknown product.
#include <SQLiteCpp/SQLiteCpp.h>

#include "apps/sample_store/store_fixture.h"
#include "catalogue_store.h"

namespace arrival_notice_route_test {

// Drives the notice route as a client would: notice() posts the form for one product and hands
// back the parsed reply, while the tests read the catalogue directly to see what was really kept.
class ArrivalNoticeRouteTest : public StoreCopyTest {
 protected:
  fnd::Value notice(const std::string& product, const fnd::HttpPairs& form) {
    fnd::HttpRequest r("POST", "/api/app/100/item/inform/" + product + ".json");
    for (const auto& [k, v] : form) r.addForm(k, v);
    return send(r);
  }
};

TEST_F(ArrivalNoticeRouteTest, ANoticeIsKeptWithItsRegion) {
  // The mobile number is sent empty on purpose: an e-mail alone is contact enough. The form's key
  // for it is spelled "emall", and its value comes back below as email.
  ASSERT_EQ(notice("5003", {{"name", "张三"},
                            {"mobileNum", ""},
                            {"emall", "zhang@example.com"},
                            {"provinceName", "山东"},
                            {"cityName", "青岛"},
                            {"regionName", "即墨"},
                            {"regionId", "2446"}})["success"],
            1);
  const auto kept = store_->catalogue().arrivalNotices(5003);
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(kept[0].name, "张三");
  EXPECT_EQ(kept[0].mobile, "");
  EXPECT_EQ(kept[0].email, "zhang@example.com");
  EXPECT_EQ(kept[0].regionName, "即墨");
  EXPECT_EQ(kept[0].regionId, "2446");
  EXPECT_GT(kept[0].createTime, 0);
}

TEST_F(ArrivalNoticeRouteTest, IncompleteOrUnknownNoticesAreRefused) {
  struct Case {
    std::string product;
    fnd::HttpPairs form;
    const char* message;
  };
  // Each form breaks one rule and is otherwise acceptable, so the message shows which check
  // refused it. The last one is complete, leaving product 1 as the only cause.
  for (const Case& c : {Case{"5003", {{"mobileNum", "13800138000"}}, "请输入联系人姓名"},
                        Case{"5003", {{"name", "张三"}}, "请输入手机/邮箱"},
                        Case{"5003", {{"name", "张三"}, {"mobileNum", "123"}}, "请输入正确的手机号码"},
                        Case{"5003", {{"name", "张三"}, {"emall", "zhang"}}, "请输入正确的邮箱"},
                        Case{"5003", {{"name", std::string(300, 'a')}, {"mobileNum", "13800138000"}}, "内容过长"},
                        Case{"1", {{"name", "张三"}, {"mobileNum", "13800138000"}}, "该商品已下架"}}) {
    const fnd::Value reply = notice(c.product, c.form);
    EXPECT_EQ(reply["success"], 0) << c.message;
    EXPECT_EQ(reply["message"], c.message);
  }
  // A refusal must also write nothing: five of the six cases name product 5003, and a row left by
  // one of them would show here.
  EXPECT_TRUE(store_->catalogue().arrivalNotices(5003).empty());
}

// A data folder whose notices were kept without their requesters takes new ones, one per product
// from each.
class OlderNoticesTest : public ArrivalNoticeRouteTest {
 protected:
  void prepareStoreData() override {
    // Opened without the create flag, so a missing database file throws here instead of leaving a
    // new empty one.
    SQLite::Database db((dataDir_ / sample::kStoreDatabaseName).string(), SQLite::OPEN_READWRITE);
    db.exec("alter table arrivalNotices drop column requester");
  }
};

TEST_F(OlderNoticesTest, TakeNewOnesOncePerProduct) {
  const fnd::HttpPairs form = {{"name", "张三"}, {"mobileNum", "13800138000"}};
  EXPECT_EQ(notice("5003", form)["success"], 1);
  // The same form from the same requester is refused the second time, and the count of 1 below
  // shows the repeat added no row.
  EXPECT_EQ(notice("5003", form)["message"], "您已提交过该商品的到货通知");
  EXPECT_EQ(store_->catalogue().arrivalNotices(5003).size(), 1u);
}

}  // namespace arrival_notice_route_test

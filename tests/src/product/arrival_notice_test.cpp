// The arrival notice against the loopback store: the checks in their order (the first failure
// only, nothing sent), the request with the contact and the current region, and the form's
// fields, submit and return to the page below.
#include <string>

#include <gtest/gtest.h>

#include "client_support/session_fixture.h"
#include "product/HaveGoodsNotice.h"
#include "region/HomePageModel.h"

using fnd::Value;
using namespace mall;

namespace arrival_notice_test {

// The path contains product id 5003, so the reply set in SetUp answers commits for that id alone.
constexpr const char* kNoticePath = "/api/app/100/item/inform/5003.json";

class ArrivalNoticeTest : public SessionTest {
 protected:
  // The base SetUp runs first because the store used below belongs to it. The default regions are
  // the only region data set here, and the request test reads them back as 即墨 with id 2446.
  void SetUp() override {
    SessionTest::SetUp();
    HomePageModel::createDefaultRegions();
    // Success is the default answer; a test that needs another one calls reply again with the same
    // method and path.
    store.reply("POST", kNoticePath, R"({"success":1,"data":null})");
  }
};

TEST_F(ArrivalNoticeTest, ChecksRunInOrderAndStopTheRequest) {
  struct Case {
    std::string name, tel, email;
    const char* toast;  // none: sent
  };
  // The text "<null>" counts as empty, for the name as for the contacts. With "123" and "bad" both
  // wrong, only the mobile message may appear, which fixes the order: name, any contact, mobile,
  // e-mail. The last two rows show that one valid contact is enough.
  for (const Case& c : {Case{"", "", "", "请输入联系人姓名"}, Case{"<null>", "13800138000", "", "请输入联系人姓名"},
                        Case{"张三", "", "", "请输入手机/邮箱"}, Case{"张三", "<null>", "<null>", "请输入手机/邮箱"},
                        Case{"张三", "123", "", "请输入正确的手机号码"},
                        Case{"张三", "123", "bad", "请输入正确的手机号码"},
                        Case{"张三", "13800138000", "bad", "请输入正确的邮箱"},
                        Case{"张三", "", "zhang@example.com", nullptr}, Case{"张三", "13800138000", "", nullptr}}) {
    // Without the reset, toasts() would still hold the messages of earlier rows and the exact
    // comparisons would fail.
    WSAlertCenter::defaultCenter().reset();
    // All rows share one store, so requests add up: the e-mail-only row takes the count from 0 to
    // 1, the mobile-only row from 1 to 2.
    const auto before = store.count();
    std::vector<bool> results;
    HaveGoodsNoticeModel::commitHaveGoodsNoticeInfo("5003", c.name, c.tel, c.email,
                                                    [&](bool ok) { results.push_back(ok); });
    ASSERT_TRUE(waitFor([&] { return !results.empty(); })) << c.name << c.tel << c.email;
    if (c.toast) {
      EXPECT_EQ(results, std::vector<bool>{false});
      EXPECT_EQ(toasts(), std::vector<std::string>{c.toast}) << c.name << c.tel << c.email;
      EXPECT_EQ(store.count(), before);
      continue;
    }
    EXPECT_EQ(results, std::vector<bool>{true});
    EXPECT_EQ(toasts(), std::vector<std::string>{"信息提交成功"});
    EXPECT_EQ(store.count(), before + 1);
  }
}

TEST_F(ArrivalNoticeTest, RequestCarriesTheContactAndTheCurrentRegion) {
  bool done = false;
  HaveGoodsNoticeModel::commitHaveGoodsNoticeInfo("5003", "张三", "", "zhang@example.com",
                                                  [&](bool) { done = true; });
  ASSERT_TRUE(waitFor([&] { return done; }));
  const auto r = store.last();
  EXPECT_EQ(r.method, "POST");
  EXPECT_EQ(r.path, kNoticePath);
  EXPECT_EQ(r.form("name"), "张三");
  EXPECT_EQ(r.form("mobileNum"), "");
  EXPECT_EQ(r.form("emall"), "zhang@example.com");
  EXPECT_EQ(r.form("provinceName"), "山东");
  EXPECT_EQ(r.form("cityName"), "青岛");
  EXPECT_EQ(r.form("regionName"), "即墨");
  EXPECT_EQ(r.form("regionId"), "2446");
}

TEST_F(ArrivalNoticeTest, AFailedRequestOrAnIdOtherThanDigitsReportsFailure) {
  store.reply("POST", kNoticePath, R"({"success":0,"message":"服务器忙"})");
  std::vector<bool> results;
  HaveGoodsNoticeModel::commitHaveGoodsNoticeInfo("5003", "张三", "13800138000", "", [&](bool ok) { results.push_back(ok); });
  // The id goes into the request path, so one with characters other than digits must be refused
  // before anything is sent.
  HaveGoodsNoticeModel::commitHaveGoodsNoticeInfo("../5003", "张三", "13800138000", "",
                                                  [&](bool ok) { results.push_back(ok); });
  ASSERT_TRUE(waitFor([&] { return results.size() == 2; }));
  // Both answers are false, so the check holds whichever callback ran first.
  EXPECT_EQ(results, (std::vector<bool>{false, false}));
  // The single request is the one for 5003; "../5003" reported its failure without reaching the
  // store.
  EXPECT_EQ(store.count(), 1u);
}

TEST_F(ArrivalNoticeTest, FormSendsWhatWasTypedAndReturnsOnSuccess) {
  // This page gives the form something to return to, and the last wait compares the top page with
  // it.
  auto below = ui_.push<ui::ViewController>();
  auto form = ui::make<HaveGoodsNoticeViewController>();
  form->setProductId("5003");
  ui_.pushController(form);
  EXPECT_EQ(form->title(), "到货通知");
  EXPECT_TRUE(ui_.exists("姓   名:"));
  EXPECT_TRUE(ui_.exists("手机号:"));
  EXPECT_TRUE(ui_.exists("邮   箱:"));
  // Looks the cell up anew on each call and gives null when the row holds another kind of cell,
  // hence the assertion before the first dereference.
  auto fieldOf = [&](int row) {
    auto cell = std::dynamic_pointer_cast<HaveGoodsNoticeCell>(form->table->cellForRowAtIndexPath({0, row}));
    return cell ? cell->contentTextField : nullptr;
  };
  ASSERT_TRUE(fieldOf(1));
  EXPECT_EQ(fieldOf(1)->keyboardType, ui::KeyboardType::NumberPad);

  // Only the name: the mobile and e-mail fields were never typed in and count as empty.
  ui_.type(fieldOf(0), "李四");
  ui_.tap("提交");
  ASSERT_TRUE(waitFor([&] { return !toasts().empty(); }));
  EXPECT_EQ(toasts(), std::vector<std::string>{"请输入手机/邮箱"});
  EXPECT_EQ(ui_.top(), form.get());
  EXPECT_EQ(store.count(), 0u);

  // The name is not typed again: the refused submit left the form open with 李四 still in it, and
  // the second request must carry it.
  ui_.type(fieldOf(1), "13900139000");
  ui_.tap("提交");
  ASSERT_TRUE(waitFor([&] { return ui_.top() == below.get(); }));
  EXPECT_EQ(store.form("name"), "李四");
  EXPECT_EQ(store.form("mobileNum"), "13900139000");
  EXPECT_EQ(store.form("emall"), "");
  // The toasts were not reset after the refusal, so only the latest one is compared.
  EXPECT_EQ(toasts().back(), "信息提交成功");
}

}  // namespace arrival_notice_test

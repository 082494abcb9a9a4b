// The address requests: their input checks, what they send, and the broadcast that comes before
// each completion.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "client_support/session_fixture.h"
#include "foundation/notification_center.h"
#include "region/AddressModel.h"

namespace {

using mall::AddressModel;
using mall::AddressSingleData;

// Member 501 logged in: the changes are that member's.
class AddressModelTest : public LoggedInSessionTest {
 protected:
  // Runs a request and waits for its completion; records whether the broadcast came first.
  template <class Start>
  bool run(Start start) {
    // Empty until the completion runs, so it holds the outcome, ends the wait and tells the
    // broadcast handler which of the two came first.
    std::optional<bool> result;
    // Cleared for each run, so an earlier broadcast cannot pass for a new one. lastBroadcast is
    // not cleared: after a run without a broadcast it still holds the older notification.
    broadcastBeforeCompletion.reset();
    auto sub = fnd::subscribe(mall::kOperatingAddressSuccess, [&](const fnd::Notification& n) {
      broadcastBeforeCompletion = !result.has_value();
      lastBroadcast = n;
    });
    start([&](bool ok) { result = ok; });
    // A completion that never comes fails here and is then returned as false, so a test that
    // expects false cannot pass on a timeout.
    EXPECT_TRUE(waitFor([&] { return result.has_value(); }));
    return result.value_or(false);
  }
  // A record that passes the checks. Its name and address carry outer white space so that the
  // update test can see the trimming.
  static std::shared_ptr<AddressSingleData> record(std::string id) {
    auto r = std::make_shared<AddressSingleData>();
    r->id = std::move(id);
    r->consignee = " 张三\t";
    r->mobile = "13800138000";
    r->provinceId = "16";
    r->cityId = "173";
    r->regionId = "2446";
    r->regionName = "山东 青岛 即墨";
    r->address = "  青岛路 1 号  ";
    return r;
  }
  // Call it only after a broadcast has arrived: the looked-up type is dereferenced without a
  // check.
  std::string broadcastType() const { return *lastBroadcast.userInfo.get<std::string>(mall::kAddressTypeKey); }

  // Three states: empty when the last run had no broadcast, true when it came before the
  // completion, false when it came after.
  std::optional<bool> broadcastBeforeCompletion;
  fnd::Notification lastBroadcast;
};

TEST_F(AddressModelTest, TheNineChecksRunInOrderAndStopAtTheFirstFailure) {
  // Repeats a whole string rather than a char, because one Chinese character takes several bytes.
  auto repeat = [](const char* s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
  };
  struct Case {
    std::string name, mobile, region, address, text;
  };
  const std::string okName = "张三", okMobile = "13800138000", okRegion = "山东 青岛 即墨", okAddress = "青岛路一号";
  // Nine failing rows in the order of the checks, then two that pass at the limits: 15 and 200
  // characters, then 2 and 5. Lengths count after trimming: " 青岛路1 " has six characters but only
  // four inside the spaces, so it is too short. The mobile number is not trimmed, so one leading
  // space makes it wrong.
  const std::vector<Case> cases = {
      {" \t ", okMobile, okRegion, okAddress, "请输入联系人姓名"},
      {" 张 ", "", okRegion, okAddress, "联系人姓名太短"},  // only the first failure shows
      {repeat("张", 16), okMobile, okRegion, okAddress, "联系人姓名太长"},
      {"张三", "", okRegion, okAddress, "请输入手机号码"},
      {"张三", " 13800138000", okRegion, okAddress, "请输入正确的手机号码"},
      {"张三", okMobile, "", okAddress, "请选择省市区"},
      {"张三", okMobile, okRegion, " \t", "请输入详细的收货地址"},
      {"张三", okMobile, okRegion, " 青岛路1 ", "收货地址太短"},
      {"张三", okMobile, okRegion, repeat("路", 201), "收货地址太长"},
      {repeat("张", 15), okMobile, okRegion, repeat("路", 200), ""},
      {"张三", okMobile, okRegion, " 青岛路一号 ", ""},
  };
  for (const Case& c : cases) {
    // The order spans two functions: the address is checked only when name, mobile and region gave
    // no problem. The empty text in the last two rows stands for no problem.
    auto problem = AddressModel::checkContact(c.name, c.mobile, c.region);
    if (!problem) problem = AddressModel::checkDetailedAddress(c.address);
    EXPECT_EQ(problem.value_or(""), c.text) << c.name << " / " << c.mobile << " / " << c.address;
  }
  // A failed check toasts, completes with false and sends nothing.
  EXPECT_FALSE(run([&](auto done) {
    AddressModel::commitInputAddress("张三", "", "青岛路一号", "16", "173", "2446", okRegion, false, done);
  }));
  // The edit goes through the address check as well: one character is below the minimum of five.
  EXPECT_FALSE(run([&](auto done) {
    auto r = record("9");
    r->address = "路";
    AddressModel::editAddressForProduct(r, done);
  }));
  // One text for each failed call, in call order.
  EXPECT_EQ(toasts(), (std::vector<std::string>{"请输入手机号码", "收货地址太短"}));
  EXPECT_EQ(store.count(), 0u);
}

TEST_F(AddressModelTest, TheFiveRequestsAndTheirBroadcasts) {
  setApiToken("app");
  // Add: trimmed name and address; the id from the reply; the first address is the default.
  store.reply("POST", "/api/app/100/memberAddress/addAddr.json", R"({"success":1,"data":57})");
  // The false before the completion makes the new record the default, "1"; the second add passes
  // true and gets "0".
  EXPECT_TRUE(run([&](auto done) {
    AddressModel::commitInputAddress(" 张三 ", "13800138000", "\t青岛路 1 号 ", "16", "173", "2446", "山东 青岛 即墨",
                                     false, done);
  }));
  auto sent = store.last();
  EXPECT_EQ(sent.method, "POST");
  // Compares the complete form, so an extra pair would fail. The default flag is not sent; it
  // appears only in the broadcast record.
  EXPECT_EQ(sent.formPairs, (StorePairs{{"consignee", "张三"},
                                        {"mobileNum", "13800138000"},
                                        {"address", "青岛路 1 号"},
                                        {"provinceId", "16"},
                                        {"cityId", "173"},
                                        {"regionId", "2446"},
                                        {"regionName", "山东 青岛 即墨"}}));
  EXPECT_TRUE(*broadcastBeforeCompletion);
  // The type tells listeners which change happened: "3" for add, "0" for set default, "1" for
  // delete and "2" for update.
  EXPECT_EQ(broadcastType(), "3");
  auto added = *lastBroadcast.userInfo.get<std::shared_ptr<AddressSingleData>>(mall::kAddressObjKey);
  // The reply carries the id as the number 57; the record holds it as text.
  EXPECT_EQ(added->id, "57");
  EXPECT_EQ(added->isDefault, "1");
  EXPECT_TRUE(added->memberId.empty() && added->streetId.empty());
  // The reply set for the first add also answers this one.
  EXPECT_TRUE(run([&](auto done) {
    AddressModel::commitInputAddress("李四", "13800138000", "青岛路 2 号", "16", "173", "2446", "山东 青岛 即墨", true,
                                     done);
  }));
  EXPECT_EQ((*lastBroadcast.userInfo.get<std::shared_ptr<AddressSingleData>>(mall::kAddressObjKey))->isDefault, "0");

  // Set default and delete send the id; delete in the query, percent-encoded.
  store.reply("POST", "/api/app/100/memberAddress/setDefaultAddr.json", R"({"success":1})");
  EXPECT_TRUE(run([&](auto done) { AddressModel::setDefaultAddress(record("57"), done); }));
  EXPECT_EQ(store.form("addrId"), "57");
  EXPECT_EQ(broadcastType(), "0");
  store.reply("DELETE", "/api/app/100/memberAddress/deleteAddr.json", R"({"success":1})");
  EXPECT_TRUE(run([&](auto done) { AddressModel::deleteAddress(record("57"), done); }));
  EXPECT_EQ(store.last().target(), "/api/app/100/memberAddress/deleteAddr.json?addrId=57");
  EXPECT_EQ(broadcastType(), "1");
  // Unencoded, the & would end the value, and the store would read addrId as "a" followed by a
  // second parameter.
  EXPECT_TRUE(run([&](auto done) { AddressModel::deleteAddress(record("a&b"), done); }));
  EXPECT_EQ(store.last().target(), "/api/app/100/memberAddress/deleteAddr.json?addrId=a%26b");
  // An empty id is not refused: the request goes out with the parameter present and no value.
  EXPECT_TRUE(run([&](auto done) { AddressModel::deleteAddress(record(""), done); }));
  EXPECT_EQ(store.last().target(), "/api/app/100/memberAddress/deleteAddr.json?addrId=");

  // Update trims the record itself.
  store.reply("POST", "/api/app/100/memberAddress/updateAddr.json", R"({"success":1})");
  // Kept in a variable because the request changes the caller's own object, which is examined
  // afterwards.
  auto edited = record("57");
  EXPECT_TRUE(run([&](auto done) { AddressModel::editAddressForProduct(edited, done); }));
  EXPECT_EQ(edited->consignee, "张三");
  // Only the outer spaces go; those around the 1 stay.
  EXPECT_EQ(edited->address, "青岛路 1 号");
  EXPECT_EQ(store.form("addrId"), "57");
  EXPECT_EQ(store.form("mobileNum"), "13800138000");
  EXPECT_EQ(broadcastType(), "2");
  // The API token comes first, then the member's token, separated by a space.
  EXPECT_EQ(store.last().header("Authorization"), "Bearer app member-7");
  EXPECT_TRUE(toasts().empty());
}

// A change answered after its member logged out and another logged in is not posted: the first
// member's new address showed in the next member's address book (and order page). The caller
// still hears of the store's answer. Each change counts as out until it is answered.
TEST_F(AddressModelTest, AChangeAnsweredAfterTheMemberChangedPostsNothing) {
  struct Case {
    const char* method;
    const char* path;
    std::function<void(AddressModel::Block)> start;
  };
  const Case cases[] = {
      {"POST", "addAddr.json",
       [](auto done) {
         AddressModel::commitInputAddress("张三", "13800138000", "青岛路一号", "16", "173", "2446", "山东 青岛 即墨",
                                          false, done);
       }},
      {"POST", "updateAddr.json", [](auto done) { AddressModel::editAddressForProduct(record("57"), done); }},
      {"POST", "setDefaultAddr.json", [](auto done) { AddressModel::setDefaultAddress(record("57"), done); }},
      {"DELETE", "deleteAddr.json", [](auto done) { AddressModel::deleteAddress(record("57"), done); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // Each round ends with member-9 logged in, so the first member has to be restored before the
    // next request starts.
    mall::TZLoginUser::removeUserInfoFromDataBase();
    storeMember("member-7", "501");
    StoreReply held;
    held.body = R"({"success":1,"data":58})";
    // The held reply leaves the request open until store.release(), which gives time to change the
    // member in between.
    held.held = true;
    store.reply(c.method, std::string("/api/app/100/memberAddress/") + c.path, held);
    EXPECT_TRUE(run([&](auto done) {
      c.start(done);
      // The request must have reached the store before the member changes, or the case would not
      // test a late answer. A failed ASSERT leaves only this lambda, so the reply is then never
      // released and run() reports the missing completion too.
      ASSERT_TRUE(pollFor([&] { return store.holding() == 1; }));
      EXPECT_TRUE(AddressModel::changesOut());
      mall::TZLoginUser::removeUserInfoFromDataBase();
      storeMember("member-9", "91");
      // Released only after the new login, so the answer meets a different member than the one who
      // asked.
      store.release();
    }));
    // Empty means that no broadcast came at all, not that it came late.
    EXPECT_FALSE(broadcastBeforeCompletion.has_value());
    EXPECT_FALSE(AddressModel::changesOut());
  }
}

TEST_F(AddressModelTest, FailuresShowTheirTextAndPostNothing) {
  const char* refused = R"({"success":0,"message":"请先登录"})";
  for (const char* path : {"/api/app/100/memberAddress/addAddr.json", "/api/app/100/memberAddress/setDefaultAddr.json",
                           "/api/app/100/memberAddress/updateAddr.json"})
    store.reply("POST", path, refused);
  store.reply("DELETE", "/api/app/100/memberAddress/deleteAddr.json", refused);
  EXPECT_FALSE(run([&](auto done) {
    AddressModel::commitInputAddress("张三", "13800138000", "青岛路一号", "16", "173", "2446", "山东 青岛 即墨", false,
                                     done);
  }));
  EXPECT_FALSE(run([&](auto done) { AddressModel::setDefaultAddress(record("1"), done); }));
  EXPECT_FALSE(run([&](auto done) { AddressModel::deleteAddress(record("1"), done); }));
  EXPECT_FALSE(run([&](auto done) { AddressModel::editAddressForProduct(record("1"), done); }));
  // A null record completes with false instead of being dereferenced.
  EXPECT_FALSE(run([&](auto done) { AddressModel::editAddressForProduct(nullptr, done); }));
  EXPECT_FALSE(broadcastBeforeCompletion.has_value());
  // The store's message appears once, although four requests were refused with it; after it comes
  // one fixed text for each kind of request.
  EXPECT_EQ(toasts(), (std::vector<std::string>{"请先登录", "收货地址添加失败", "默认地址设置失败", "删除地址失败",
                                                "地址修改失败"}));
}

TEST_F(AddressModelTest, TheListTakesRecordsInOrderWithTextIds) {
  // The two records mix the forms a field may take: id and isDefault as number or as text, a null
  // memberId that reads as empty text, and a key the record does not know.
  store.reply("GET", "/api/app/100/memberAddress/showAddrList.json",
              R"({"success":1,"data":[{"id":12,"consignee":"张三","isDefault":1,"memberId":null,"extra":"x"},
                                      {"id":"13","consignee":"李四","isDefault":"0"}]})");
  std::optional<bool> ok;
  std::optional<mall::AddressList> list;
  AddressModel::getAddressList([&](bool success, std::optional<mall::AddressList> l) {
    ok = success;
    list = std::move(l);
  });
  ASSERT_TRUE(waitFor([&] { return ok.has_value(); }));
  ASSERT_TRUE(list);
  ASSERT_EQ(list->size(), 2u);
  EXPECT_EQ((*list)[0]->id, "12");
  EXPECT_TRUE((*list)[0]->isDefaultAddress());
  EXPECT_EQ((*list)[0]->memberId, "");
  EXPECT_EQ((*list)[1]->consignee, "李四");
  // With no parameters the target still ends in a question mark.
  EXPECT_EQ(store.last().target(), "/api/app/100/memberAddress/showAddrList.json?");

  // An empty array counts as no list, just like a refusal. The variable still holds an earlier
  // result, so each completion has to clear it.
  for (const char* reply : {R"({"success":1,"data":[]})", R"({"success":0,"message":"维护中"})"}) {
    store.reply("GET", "/api/app/100/memberAddress/showAddrList.json", reply);
    ok.reset();
    AddressModel::getAddressList([&](bool success, std::optional<mall::AddressList> l) {
      ok = success;
      list = std::move(l);
    });
    ASSERT_TRUE(waitFor([&] { return ok.has_value(); }));
    EXPECT_FALSE(list) << reply;
  }
  // After the loop this is the result of the second reply, the refused one.
  EXPECT_FALSE(*ok);
  // The refusal shows the store's message and then the fixed text. The empty list was answered
  // earlier and put nothing before them.
  EXPECT_EQ(toasts(), (std::vector<std::string>{"维护中", "收货地址获取失败"}));
}

}  // namespace

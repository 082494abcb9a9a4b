// The after-sales requests: what is sent, and how each operation reads accepted, refused and
// failed replies.
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "aftersale/AftermarketModel.h"
#include "aftersale_fixture.h"

namespace aftersale_model_test {

using aftersale_fixture::AftersaleTest;
using mall::AftermarketModel;

// What one call reported.
struct Heard {
  // Counted, not flagged, so a test can tell one call from none or two. Since ok starts as false,
  // it means a refusal only when blocks shows that the block ran.
  int blocks = 0, failures = 0;
  bool ok = false;
  std::vector<std::string> names;  // order numbers, service numbers or the page's sub-order
  std::optional<fnd::Value> data;
};

class AftermarketModelTest : public AftersaleTest {
 protected:
  // Runs one operation and waits for its outcome. It passes start a Heard for the callbacks to
  // fill and returns a copy taken after things have settled.
  template <class Start>
  Heard await(Start start, bool expectCall = true) {
    // Shared with the callbacks, which hold their own reference: one that fires after the wait has
    // timed out still writes to a live object.
    auto heard = std::make_shared<Heard>();
    start(heard);
    // Either outcome ends the wait, so the same helper serves a submission that calls its failure
    // block instead of the result block.
    if (expectCall) EXPECT_TRUE(waitFor([&] { return heard->blocks + heard->failures > 0; }));
    else EXPECT_TRUE(waitFor([&] { return store.count() > 0; }));
    // Leaves room for a second call before the copy is taken, so blocks == 1 also speaks against a
    // repeated callback.
    ui_.settle();
    return *heard;
  }
  Heard table(std::optional<std::string> orderSn = std::nullopt) {
    // The outer lambda may capture by reference because await runs it before returning. The inner
    // one outlives it and therefore takes heard by value.
    return await([&](std::shared_ptr<Heard> heard) {
      AftermarketModel::aftermarketTable(orderSn, [heard](bool ok, auto orders) {
        ++heard->blocks;
        heard->ok = ok;
        for (const auto& o : orders) {
          heard->names.push_back(o->orderSn);
          // Flattens each order into its number followed by its items: order A with one item A01
          // of quantity 1 becomes "A", "A01:1".
          for (const auto& item : o->cOrderList) heard->names.push_back(item->cOrderSn + ":" + item->effectiveNumber);
        }
      });
    });
  }
  Heard schedule() {
    return await([&](std::shared_ptr<Heard> heard) {
      AftermarketModel::refundSchedule([heard](bool ok, auto records) {
        ++heard->blocks;
        heard->ok = ok;
        // Reads repairsInfo without a null check: a record that came without one is expected to
        // give an empty reason, as in "R2/".
        for (const auto& r : records) heard->names.push_back(r->repairSn + "/" + r->repairsInfo->reason);
      });
    });
  }
  Heard submit(const fnd::Value& form) {
    return await([&](std::shared_ptr<Heard> heard) {
      // Two callbacks, one for a reply that could be read and one for none, counted apart so a
      // test can show that just one of them ran.
      AftermarketModel::submitAfterSales(
          form,
          [heard](bool ok, std::optional<fnd::Value> data) {
            ++heard->blocks;
            heard->ok = ok;
            heard->data = std::move(data);
          },
          [heard] { ++heard->failures; });
    });
  }
};

TEST_F(AftermarketModelTest, RequestsCarryTheBearerHeaderAndEncodeEveryQueryValue) {
  store.reply("GET", aftersale_fixture::kAftersaleListPath, R"({"success":1,"data":[]})");
  // The value holds the characters that would break a query left unencoded: "&orderSn=" would
  // start a second parameter and "#" would cut the rest off. One pair arriving with the whole text
  // shows neither happened.
  table("A1&orderSn=B2 #");
  auto sent = store.last();
  EXPECT_EQ(sent.header("Authorization"), "Bearer api-1 member-7");
  EXPECT_EQ(sent.query("orderSn"), "A1&orderSn=B2 #");
  EXPECT_EQ(sent.queryPairs.size(), 1u);

  // Without an order number the parameter goes empty: the store answers all the member's orders.
  table();
  EXPECT_EQ(store.last().rawQuery, "orderSn=");

  store.reply("GET", aftersale_fixture::kAftersalePagePath, R"({"success":1,"data":{"cOrderSn":"S01"}})");
  await([](std::shared_ptr<Heard> heard) {
    AftermarketModel::aftermarketDetails({{"orderSn", "S&1"}, {"cOrderSn", "S01"}, {"number", "1"}, {"addrId", "0"}},
                                         [heard](bool ok, auto page) {
                                           ++heard->blocks;
                                           heard->ok = ok;
                                           // The page may be null, and is then recorded as "none".
                                           heard->names.push_back(page ? page->cOrderSn : "none");
                                         });
  });
  sent = store.last();
  // Compared raw, which fixes two things at once: the "&" in "S&1" goes out as %26, and the
  // parameters keep the order in which they were given.
  EXPECT_EQ(sent.rawQuery, "orderSn=S%261&cOrderSn=S01&number=1&addrId=0");
  EXPECT_EQ(sent.header("Authorization"), "Bearer api-1 member-7");

  store.reply("POST", aftersale_fixture::kAftersaleSubmitPath, R"({"success":1,"data":{"state":"S"}})");
  // The "&" in the description matters in a form body as well, where it would otherwise end the
  // field.
  submit({{"cOrderSn", "S01"}, {"count", "1"}, {"description", "坏了 & 漏水"}, {"reason", "发错货"}, {"typeActual", "1"}});
  sent = store.last();
  EXPECT_EQ(sent.method, "POST");
  EXPECT_EQ(sent.form("description"), "坏了 & 漏水");
  EXPECT_EQ(sent.form("typeActual"), "1");
  EXPECT_EQ(sent.header("Authorization"), "Bearer api-1 member-7");

  store.reply("GET", aftersale_fixture::kAftersaleProgressPath, R"({"success":1,"data":[]})");
  schedule();
  // The whole target equals the bare path, so this request carries no query.
  EXPECT_EQ(store.last().target(), aftersale_fixture::kAftersaleProgressPath);
}

// The list and the progress always end in their block, so a refresh indicator comes down.
TEST_F(AftermarketModelTest, TheListAndTheProgressAlwaysComplete) {
  // One body is served to both interfaces, so its records carry the fields of an order and of a
  // progress record together, and the expected names and toasts are listed per operation.
  struct Case {
    const char* name;
    int status;
    std::string body;
    bool ok;
    std::vector<std::string> tableNames, scheduleNames;
    std::vector<std::string> tableToasts, scheduleToasts;
  };
  // In "records", success given as text counts as accepted, the number 1 is read as "1", and the
  // entries "x" and "junk", which are not objects, are dropped. Data left out is an accepted empty
  // list, but an explicit null is reported as not ok, with a message of its own for each
  // operation. A refusal's message is shown by the progress and not by the list. The last case has
  // a body that succeeds with status 200, so there the status alone decides.
  const std::vector<Case> cases = {
      {"records", 200,
       R"({"success":"1","data":[{"orderSn":"A","addTimeNum":"1","cOrderList":[{"cOrderSn":"A01","effectiveNumber":1},"x"],
           "repairSn":"R1","repairsInfo":{"reason":"发错货"}},"junk",{"orderSn":"B","repairSn":"R2"}]})",
       true, {"A", "A01:1", "B"}, {"R1/发错货", "R2/"}, {}, {}},
      {"empty", 200, R"({"success":1,"data":[]})", true, {}, {}, {}, {}},
      {"no data", 200, R"({"success":1})", true, {}, {}, {}, {}},
      {"null data", 200, R"({"success":1,"data":null})", false, {}, {}, {"您没有售后信息"}, {"您暂无进度数据"}},
      {"refused", 200, R"({"success":0,"message":"x"})", false, {}, {}, {}, {"x"}},
      {"not JSON", 200, "<html>", false, {}, {}, {}, {}},
      {"server error", 500, R"({"success":1,"data":[]})", false, {}, {}, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    store.reply("GET", aftersale_fixture::kAftersaleListPath, c.body, c.status);
    store.reply("GET", aftersale_fixture::kAftersaleProgressPath, c.body, c.status);
    // Cleared before each operation, as the two are expected to post different toasts for the same
    // body.
    clearToasts();
    Heard heard = table();
    EXPECT_EQ(heard.blocks, 1);
    EXPECT_EQ(heard.ok, c.ok);
    EXPECT_EQ(heard.names, c.tableNames);
    EXPECT_EQ(posted(), c.tableToasts);
    clearToasts();
    heard = schedule();
    EXPECT_EQ(heard.blocks, 1);
    EXPECT_EQ(heard.ok, c.ok);
    EXPECT_EQ(heard.names, c.scheduleNames);
    EXPECT_EQ(posted(), c.scheduleToasts);
  }
}

TEST_F(AftermarketModelTest, TheSubmissionReportsRefusalsAndLetsTheCallerKnowWhenNoReplyCame) {
  const fnd::Value form = {{"cOrderSn", "S01"}, {"count", "1"}};
  store.reply("POST", aftersale_fixture::kAftersaleSubmitPath, R"({"success":"1","data":{"state":"S"}})");
  Heard heard = submit(form);
  EXPECT_TRUE(heard.ok);
  EXPECT_EQ(heard.data, fnd::Value({{"state", "S"}}));

  store.reply("POST", aftersale_fixture::kAftersaleSubmitPath, R"({"success":0,"message":"x"})");
  // A refusal is still an answer: the result block runs with no data, and the failure block does
  // not stand in for it.
  heard = submit(form);
  EXPECT_EQ(heard.blocks, 1);
  EXPECT_FALSE(heard.ok);
  EXPECT_EQ(heard.data, std::nullopt);
  // The model posts the store's message itself. The accepted submission before it posted nothing,
  // as this is the whole list.
  EXPECT_EQ(posted(), std::vector<std::string>{"x"});

  // An empty body with status 200 is treated like the 502: no reply. Then the failure block runs
  // alone, which is how a caller can tell "refused" from "not known". Each submit starts a fresh
  // Heard, so the counts belong to that one call.
  for (const auto& [body, status] : {std::pair<std::string, int>{"", 200}, {"", 502}}) {
    store.reply("POST", aftersale_fixture::kAftersaleSubmitPath, body, status);
    heard = submit(form);
    EXPECT_EQ(heard.blocks, 0);
    EXPECT_EQ(heard.failures, 1);
  }
}

TEST_F(AftermarketModelTest, ThePageDataComesOnlyFromAnAcceptedReply) {
  // One Heard serves all four requests, so blocks adds up across them. The await helper is not
  // used, because the last two requests call no block and its wait would run out.
  auto heard = std::make_shared<Heard>();
  auto ask = [&] {
    store.clearRequests();
    AftermarketModel::aftermarketDetails({{"orderSn", "S"}, {"cOrderSn", "S01"}, {"number", "1"}, {"addrId", "0"}},
                                         [heard](bool ok, auto page) {
                                           ++heard->blocks;
                                           heard->ok = ok;
                                           heard->names = page ? page->reasonTexts() : std::vector<std::string>{"none"};
                                           // Kept as a Value so it can be compared below; the
                                           // reply's number 1 is expected back as the text "1".
                                           if (page) heard->data = fnd::Value(page->count);
                                         });
  };
  // A number among the reasons is turned into text, and a key the page does not declare does no
  // harm.
  store.reply("GET", aftersale_fixture::kAftersalePagePath,
              R"({"success":1,"data":{"reason":["发错货",7],"count":1,"undeclared":"ignored"}})");
  ask();
  ASSERT_TRUE(waitFor([&] { return heard->blocks == 1; }));
  EXPECT_TRUE(heard->ok);
  EXPECT_EQ(heard->names, (std::vector<std::string>{"发错货", "7"}));
  EXPECT_EQ(heard->data, fnd::Value("1"));

  store.reply("GET", aftersale_fixture::kAftersalePagePath, R"({"success":1,"data":null})");
  ask();
  ASSERT_TRUE(waitFor([&] { return heard->blocks == 2; }));
  EXPECT_FALSE(heard->ok);

  // A refusal shows its message and calls nothing; so does a transport failure, without a toast.
  store.reply("GET", aftersale_fixture::kAftersalePagePath, R"({"success":0,"message":"商品不存在"})");
  ask();
  // With no callback to wait for, the toast is the sign that the refusal was handled.
  ASSERT_TRUE(waitFor([&] { return posted() == std::vector<std::string>{"商品不存在"}; }));
  store.reply("GET", aftersale_fixture::kAftersalePagePath, "", 503);
  ask();
  // A transport failure gives neither a callback nor a toast, so the console line is what shows it
  // has been handled.
  ASSERT_TRUE(waitFor([&] { return console().contains("发生错误！"); }));
  ui_.settle();
  // Still 2 after four requests: the refusal and the failure added none. The toast list is
  // unchanged too, so the failure posted nothing.
  EXPECT_EQ(heard->blocks, 2);
  EXPECT_EQ(posted(), std::vector<std::string>{"商品不存在"});
}

}  // namespace aftersale_model_test

// The older synchronous senders against the loopback store: what goes out, and the marked reply
// on the main loop.
#include <optional>
#include <string>

#include "foundation/reachability.h"
#include "network/HttpRequest.h"
#include "support/app_test.h"
#include "support/nesting.h"

using namespace mall;

namespace {
class LegacySenders : public AppTest {
 protected:
  // Sends through `send` and waits for the reply on the main loop.
  fnd::Value roundTrip(const std::function<void(HttpRequest::MainBlock)>& send) {
    // Stays empty until the block runs, so even a null reply counts as having arrived. If the wait
    // runs out, the expectation fails and the caller gets a null value instead of reading an empty
    // optional.
    std::optional<fnd::Value> reply;
    send([&](const fnd::Value& r) { reply = r; });
    EXPECT_TRUE(waitFor([&] { return reply.has_value(); }));
    return reply.value_or(fnd::Value());
  }
};
}  // namespace

TEST_F(LegacySenders, RequestsCarryTheParametersAsJsonAndRepliesAreMarked) {
  // Both replies share one path and are told apart by the method. One status is the number 0, the
  // other the text "1".
  store.reply("POST", "/ria", R"({"status":0,"data":"ok"})");
  store.reply("GET", "/ria", R"({"status":"1"})");
  const fnd::Value params{{"name", "小明 &"}};

  auto posted =
      roundTrip([&](auto block) { HttpRequest::doRIAHttpRequest(RequestModel(store.url("/ria"), params, 1), block); });
  EXPECT_EQ(store.last().form("requestapp"), R"({"name":"小明 &"})");
  EXPECT_FALSE(store.last().hasHeader("Authorization"));
  EXPECT_EQ(posted["riaStatus"], 0);
  EXPECT_EQ(posted["data"], "ok");

  // The last argument of the model picks the method: 1 above posted a form, 0 here puts the same
  // parameters in the query.
  auto got =
      roundTrip([&](auto block) { HttpRequest::doRIAHttpRequest(RequestModel(store.url("/ria"), params, 0), block); });
  // For example "{" becomes %7B and then %257B, and the blank becomes %20 and then %2520.
  EXPECT_EQ(store.last().query("requestapp"),
            "%257B%2522name%2522%253A%2522%25E5%25B0%258F%25E6%2598%258E%2520%2526%2522%257D")
      << "encoded twice before the query's own encoding";
  EXPECT_EQ(got["riaStatus"], -2) << "a status other than 0";

  // The empty block is no obstacle here, since no reply is due. The count of 2 is the POST and the
  // GET above.
  HttpRequest::doRIAHttpRequest(RequestModel(store.url("/ria"), params, 2), {});
  EXPECT_EQ(store.count(), 2u) << "other method codes send nothing";

  // No reply was set up for this path. The request still reaches the store and is the third one
  // counted below.
  auto missing =
      roundTrip([&](auto block) { HttpRequest::doCommonHttpGet(store.url("/none"), 5, fnd::Value::object(), block); });
  EXPECT_EQ(missing, (fnd::Value{{"riaStatus", -1}})) << "a 404 gives no reply text";

  fnd::Reachability::setAnyRouteFlags(fnd::ReachabilityFlags::NotReachable);
  auto offline = roundTrip([&](auto block) { HttpRequest::doCommonHttpPost(store.url("/ria"), 0, params, block); });
  EXPECT_EQ(offline["riaStatus"], -1);
  EXPECT_EQ(store.count(), 3u) << "nothing is sent without a network";

  // Text that is not JSON is marked -2, whereas having no text at all gave -1 above.
  EXPECT_EQ(HttpRequest::markedReply(std::string("<html>")), (fnd::Value{{"riaStatus", -2}}));
  for (std::size_t depth : {nesting::kLimit + 1, nesting::kMillion})
    EXPECT_EQ(HttpRequest::markedReply(nesting::deepReply(depth)), (fnd::Value{{"riaStatus", -2}})) << depth;
}

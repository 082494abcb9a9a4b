// The server cart requests against the loopback store: the repeated query keys, the refused ids,
// and the cart list saved into the local rows before the caller's block runs.
#include <optional>

#include "cart/ShoppingModel.h"
#include "foundation/http_client.h"
#include "client_support/session_fixture.h"

using fnd::Value;
using namespace mall;

namespace cart_requests_test {

// Opens the local database once the base session is ready, because the list, put and set-quantity
// calls write cart rows as well as talk to the store. The tests script an answer on the store,
// make a ShoppingModel call, wait for its block, then compare what the store received with what
// the local rows hold.
class CartRequestsTest : public SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    openDatabase();
  }
  // Without an argument the reply carries a null data beside success 1, which is what the accepted
  // quantity changes below are answered with.
  static std::string okReply(const Value& data = nullptr) { return Value{{"success", 1}, {"data", data}}.dump(); }
};

TEST_F(CartRequestsTest, RequestShapes) {
  // One default answer covers whatever target is asked for, so a wrongly built address still
  // completes and fails on the target comparison below instead of on a timeout.
  StoreReply anything;
  anything.body = okReply(Value::array());
  store.replyDefault(anything);
  struct Case {
    std::function<void(std::function<void()>)> send;
    std::string method, target;
  };
  // Adapts a block without arguments to the two-argument one the model calls take. The second
  // parameter is generic because its type differs by call: the sale check hands on a Value, the
  // list hands on rows. The inner block holds its own copy of done, so it may run after send has
  // returned.
  auto plain = [](std::function<void()> done) { return [done](bool, auto) { done(); }; };
  // An empty object or id list is still sent, with nothing after the query mark. Quantities may be
  // text or numbers and are escaped, so "1 0" becomes 1%200. The pairs follow the order in which
  // the caller wrote them: 9, 4, 7 and not the sorted 4, 7, 9.
  const std::vector<Case> cases = {
      {[&](auto done) { ShoppingModel::addGoodsToShoppingCarWithGoodsId("123", 3, plain(done)); }, "PUT",
       "/api/app/100/cart/update.json?productIds=123&numbers=3"},
      {[&](auto done) {
         ShoppingModel::changeProductNumbersAtCart(Value{{"9", "2"}, {"4", 5}, {"7", "1 0"}}, plain(done));
       },
       "PUT", "/api/app/100/cart/update.json?productIds=9&numbers=2&productIds=4&numbers=5&productIds=7&numbers=1%200"},
      {[&](auto done) { ShoppingModel::changeProductNumbersAtCart(Value::object(), plain(done)); }, "PUT",
       "/api/app/100/cart/update.json?"},
      {[&](auto done) { ShoppingModel::deleteProductAtShoppingCart({"1", "2"}, plain(done)); }, "DELETE",
       "/api/app/100/cart/delete.json?productIds=1&productIds=2"},
      {[&](auto done) { ShoppingModel::deleteProductAtShoppingCart({}, plain(done)); }, "DELETE",
       "/api/app/100/cart/delete.json?"},
      {[&](auto done) { ShoppingModel::onsaleProduct({"7", "8"}, plain(done)); }, "POST",
       "/api/app/100/cart/onsale.json?productIds=7&productIds=8"},
      {[&](auto done) { ShoppingModel::getShoppingCartList(plain(done)); }, "GET", "/api/app/100/cart/list.json?"},  // the main path's GET always has its query mark
  };
  for (const Case& c : cases) {
    bool done = false;
    c.send([&] { done = true; });
    // The changes are waited for by a quit; the sale check, a POST, and the list only read.
    const bool change = c.method == "PUT" || c.method == "DELETE";
    // This has to be read before the wait, while the request is still under way; once it is
    // answered the count no longer tells a change from a read.
    EXPECT_EQ(fnd::HttpClient::shared().awaitedInFlight(), change ? 1u : 0u) << c.target;
    // The wait is fatal because after a timeout store.last() could still be the previous case's
    // request, and the comparisons below would then describe the wrong call.
    ASSERT_TRUE(waitFor([&] { return done; })) << c.target;
    EXPECT_EQ(store.last().method, c.method);
    EXPECT_EQ(store.last().target(), c.target);
    // The ids and numbers travel in the query alone, for the PUT and POST calls too.
    EXPECT_TRUE(store.last().body.empty()) << c.target;
  }
}

// One bad id refuses the whole call, even beside good ones: "1" is valid in both the quantity
// change and the deletion, yet neither is sent.
TEST_F(CartRequestsTest, IdsThatAreNotDigitsAreRefusedBeforeSending) {
  int failures = 0;
  auto failed = [&](bool ok, auto) { failures += !ok; };
  // Put into the query as it stands, this id would read as a product 12 followed by a second
  // numbers key.
  ShoppingModel::addGoodsToShoppingCarWithGoodsId("12&numbers=99", 1, failed);
  ShoppingModel::changeProductNumbersAtCart(Value{{"1", "2"}, {"x", "1"}}, failed);
  // The trailing space in "2 " is enough for a refusal.
  ShoppingModel::deleteProductAtShoppingCart({"1", "2 "}, failed);
  // An empty id is refused, unlike the empty id list in RequestShapes, which is sent.
  ShoppingModel::onsaleProduct({""}, failed);
  // The four refusals share one counter, so reaching 4 shows that each call ran its block with a
  // failure; the store's count then shows that none of them left the client.
  ASSERT_TRUE(waitFor([&] { return failures == 4; }));
  EXPECT_EQ(store.count(), 0u);
}

TEST_F(CartRequestsTest, ListSavesTheServedRowsBeforeTheBlockAndKeepsOthersUntilTheCartIsEmpty) {
  // A row the server's list doesn't mention. It has no id, which is why it reads back as "900:1:"
  // with nothing after the last colon.
  auto stale = std::make_shared<TZShoppingCartProduct>();
  stale->productId = "900";
  stale->number = "1";
  TZShoppingCartProduct::saveCartProductInArray({stale}, {});
  // The two rows give their ids and quantities once as numbers and once as text, and both forms
  // end up as text in the local row. A null title, an unknown key and absent fields don't cost a
  // row its place in the list.
  store.reply("GET", "/api/app/100/cart/list.json", okReply(Value::parse(R"([
    {"id":501,"productId":6101,"productName":"青禾 冰箱","productTitle":null,"price":"2199.00","number":2,
     "imageUrl":"/images/photo-2.png","extra":"x"},
    {"id":"502","productId":"6102","number":"1"}])")));
  std::vector<std::string> seenInBlock;
  bool done = false;
  ShoppingModel::getShoppingCartList([&](bool ok, std::optional<TZShoppingCartProduct::Rows> rows) {
    EXPECT_TRUE(ok);
    // A fatal check inside a block returns from the block alone. It leaves done false, so the wait
    // below fails and ends the test.
    ASSERT_TRUE(rows);
    EXPECT_EQ(rows->size(), 2u);
    // Reading the table from inside the block is what proves the order: the served rows must
    // already be stored when the caller hears of them.
    TZShoppingCartProduct::getAllShoppingCartInfo([&](auto stored) {
      for (const auto& r : *stored) seenInBlock.push_back(r->productId + ":" + r->number + ":" + r->id);
    });
    done = true;
  });
  ASSERT_TRUE(waitFor([&] { return done; }));
  EXPECT_EQ(seenInBlock, (std::vector<std::string>{"900:1:", "6101:2:501", "6102:1:502"}));

  // An empty server cart empties the local rows before the block runs.
  store.reply("GET", "/api/app/100/cart/list.json", okReply(Value::array()));
  // Drops the broadcasts of the earlier saves, so that what is found at the end comes from
  // emptying the cart.
  notes().clear();
  done = false;
  ShoppingModel::getShoppingCartList([&](bool ok, auto rows) {
    EXPECT_TRUE(ok);
    EXPECT_TRUE(!rows || rows->empty());
    // Starting from -1 keeps a total that was never reported from passing as the expected 0.
    int total = -1;
    TZShoppingCartProduct::getShoppingCartProductTotal([&](int t) { total = t; });
    EXPECT_EQ(total, 0);
    done = true;
  });
  ASSERT_TRUE(waitFor([&] { return done; }));
  EXPECT_FALSE(notes().named("TZShoppingCartProduct").empty()) << "the badge hears of it";
}

// A product put in the cart: its local row follows the store's answer, made from what the caller
// knows when the cart has none, else the cart's own row with the new quantity.
TEST_F(CartRequestsTest, PuttingGoodsInTheCartWritesTheirRowOnceTheStoreTakesIt) {
  using Row = std::vector<std::string>;  // id, productTitle, productName, price, imageUrl, number
  // The column order noted at Row is shared by the expected values, the seeding of the held row
  // and rowOf, so all of them must change together. The field stored is what the answer says about
  // the local write, while after is what the table really holds.
  struct Case {
    const char* name;
    std::optional<Row> held;  // the cart's row before
    const char* title;        // the caller's title of the product
    bool storeTakes;
    std::optional<Row> after;
    bool stored;
  };
  // With no row in the cart, the caller's fields make one, and an empty title falls back to the
  // name, so 冰箱 fills both columns. With a row, its id, texts, price and image stay: the price
  // remains 1999 though the caller says 10. The quantity is replaced and not added to, so 3
  // becomes 2. A refusal leaves the 3.
  const Case cases[] = {
      {"new row", std::nullopt, "三门", true, Row{"", "三门", "冰箱", "10", "/p.png", "2"}, true},
      {"new row without a title", std::nullopt, "", true, Row{"", "冰箱", "冰箱", "10", "/p.png", "2"}, true},
      {"the cart's row keeps its own", Row{"9", "冰箱 三门", "青禾 冰箱", "1999", "/a.png", "3"}, "三门", true,
       Row{"9", "冰箱 三门", "青禾 冰箱", "1999", "/a.png", "2"}, true},
      {"refused", Row{"9", "冰箱 三门", "青禾 冰箱", "1999", "/a.png", "3"}, "三门", false,
       Row{"9", "冰箱 三门", "青禾 冰箱", "1999", "/a.png", "3"}, false},
  };
  storeMember("member-7", "501");
  auto rowOf = [] {
    std::optional<Row> found;
    TZShoppingCartProduct::getShoppingCartInfo("1001", [&](auto row) {
      if (row) found = Row{row->id, row->productTitle, row->productName, row->price, row->imageUrl, row->number};
    });
    return found;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share product 1001 and one database, so a row left by the previous case would turn
    // a "new row" case into an update.
    TZShoppingCartProduct::removeShoppingCartInfoFromDataBase();
    if (c.held) {
      auto row = std::make_shared<TZShoppingCartProduct>();
      row->productId = "1001";
      row->id = (*c.held)[0], row->productTitle = (*c.held)[1], row->productName = (*c.held)[2];
      row->price = (*c.held)[3], row->imageUrl = (*c.held)[4], row->number = (*c.held)[5];
      TZShoppingCartProduct::saveCartProductInArray({row}, {});
    }
    store.reply("PUT", "/api/app/100/cart/update.json",
                c.storeTakes ? okReply() : R"({"success":0,"message":"库存不足"})");
    TZShoppingCartProduct goods;
    goods.productId = "1001", goods.productTitle = c.title, goods.productName = "冰箱";
    goods.price = "10", goods.imageUrl = "/p.png";
    // An optional tells an answer that hasn't come from one that reports failure, which the
    // refused case needs.
    std::optional<CartChange> change;
    ShoppingModel::putGoodsInCart(goods, 2, [&](const CartChange& answered) { change = answered; });
    ASSERT_TRUE(waitFor([&] { return change.has_value(); }));
    EXPECT_EQ(store.last().rawQuery, "productIds=1001&numbers=2");
    EXPECT_EQ(change->success, c.storeTakes);
    EXPECT_TRUE(change->sameMember);
    EXPECT_EQ(change->stored, c.stored);
    EXPECT_EQ(rowOf(), c.after);
  }
}

// Quantities set in the cart: the rows follow; an answer that comes after the member changed
// leaves the next member's cart as it is.
TEST_F(CartRequestsTest, QuantitiesFollowTheStoreOnlyForTheMemberWhoAsked) {
  storeMember("member-7", "501");
  std::vector<std::shared_ptr<TZShoppingCartProduct>> rows;
  for (const char* id : {"5001", "5002"}) {
    rows.push_back(std::make_shared<TZShoppingCartProduct>());
    rows.back()->productId = id;
    rows.back()->number = "1";
  }
  TZShoppingCartProduct::saveCartProductInArray(rows, {});
  auto numbers = [] {
    std::string out;
    TZShoppingCartProduct::getAllShoppingCartInfo([&](auto all) {
      for (const auto& row : all.value_or(TZShoppingCartProduct::Rows{}))
        out += row->productId + ":" + row->number + " ";
    });
    return out;
  };
  store.reply("PUT", "/api/app/100/cart/update.json", okReply());
  std::optional<CartChange> change;
  // 5001 goes from 1 to 4 although 5003 in the same call has no row to update. The store's
  // acceptance and the local write are reported apart, and 5002, which wasn't named, keeps its 1.
  ShoppingModel::setCartQuantities(Value{{"5001", "4"}, {"5003", "2"}}, [&](const CartChange& c) { change = c; });
  ASSERT_TRUE(waitFor([&] { return change.has_value(); }));
  EXPECT_TRUE(change->accepted());
  EXPECT_FALSE(change->stored) << "5003 has no row";
  EXPECT_EQ(numbers(), "5001:4 5002:1 ");

  StoreReply held;
  held.body = okReply();
  // A held answer stays with the store until release, which leaves room to change the member while
  // the requests are open.
  held.held = true;
  store.reply("PUT", "/api/app/100/cart/update.json", held);
  change.reset();
  ShoppingModel::putGoodsInCart(*rows[1], 7, [&](const CartChange& c) { change = c; });
  ShoppingModel::setCartQuantities(Value{{"5001", "9"}}, {});
  // Both requests must have reached the store before the member changes, or they wouldn't be the
  // earlier member's requests.
  ASSERT_TRUE(pollFor([&] { return store.holding() == 2; }));
  TZLoginUser::removeUserInfoFromDataBase();
  storeMember("tok-91", "91");
  store.release();
  // The second call was given no block, so the empty flight count is the sign that its answer has
  // been dealt with too. Checking the rows earlier could miss a late write of 9 to 5001.
  ASSERT_TRUE(waitFor([&] { return change.has_value() && fnd::HttpClient::shared().inFlight() == 0; }));
  // The store did take the change, so success stays true; it is sameMember that keeps 7 out of
  // 5002's row.
  EXPECT_TRUE(change->success);
  EXPECT_FALSE(change->sameMember);
  EXPECT_FALSE(change->stored);
  EXPECT_EQ(numbers(), "5001:4 5002:1 ");
}

TEST_F(CartRequestsTest, OffShelfReplyIsHandedOnAsServedAndFailuresGetNothing) {
  // The data is compared whole, so a key such as productNme must come through under the same
  // spelling.
  const Value offShelf = Value::parse(R"([{"productId":"7","productNme":"X"}])");
  store.reply("POST", "/api/app/100/cart/onsale.json", okReply(offShelf));
  std::optional<Value> got;
  ShoppingModel::onsaleProduct({"7"}, [&](bool ok, std::optional<Value> data) {
    EXPECT_TRUE(ok);
    got = data;
  });
  ASSERT_TRUE(waitFor([&] { return got.has_value(); }));
  EXPECT_EQ(*got, offShelf);

  store.reply("GET", "/api/app/100/cart/list.json", Value{{"success", 0}, {"message", "请先登录"}}.dump());
  bool done = false;
  ShoppingModel::getShoppingCartList([&](bool ok, auto rows) {
    EXPECT_FALSE(ok);
    EXPECT_FALSE(rows);
    done = true;
  });
  ASSERT_TRUE(waitFor([&] { return done; }));
  // The refusal's message is the one toast of the whole test; the successful sale check before it
  // showed none.
  EXPECT_EQ(toasts(), std::vector<std::string>{"请先登录"});
}

}  // namespace cart_requests_test

// The local cart rows on a real database: saving, reading, totals, quantities, removals with their
// selection rows, and the change broadcasts that follow each write.
#include "cart/TZProductSelectStatus.h"
#include "cart/TZShoppingCartProduct.h"
#include "client_support/session_fixture.h"

using namespace mall;

namespace cart_rows_test {

// Builds a row in which the columns that matter to a test are passed in and the rest are filled
// with fixed or id-based text. The id defaults to empty, which lets a later save show that an
// empty value overwrites a stored one.
std::shared_ptr<TZShoppingCartProduct> cartRow(const std::string& productId, const std::string& number,
                                               const std::string& id = "") {
  auto row = std::make_shared<TZShoppingCartProduct>();
  row->id = id;
  row->productId = productId;
  row->productName = "青禾 冰箱 " + productId;
  row->productTitle = "三门风冷";
  row->price = "2199.50";
  row->number = number;
  row->imageUrl = "/images/" + productId + ".png";
  return row;
}

// The helpers read their result as soon as the call returns, so they depend on the table's blocks
// running before that; save checks it openly. They also need the open database from SetUp, since
// without one the blocks aren't called, as the last test of this namespace shows.
class CartRowsTest : public SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    openDatabase();
  }
  static bool save(const TZShoppingCartProduct::Rows& rows) {
    // Kept optional so that a block that didn't run is told apart from a reported false, the
    // answer an empty array gets.
    std::optional<bool> result;
    TZShoppingCartProduct::saveCartProductInArray(rows, [&](bool ok) { result = ok; });
    EXPECT_TRUE(result.has_value());
    return result.value_or(false);
  }
  static std::vector<std::string> storedIds() {
    std::vector<std::string> out;
    TZShoppingCartProduct::getAllShoppingCartInfo([&](auto rows) {
      if (rows)
        for (const auto& r : *rows) out.push_back(r->productId + ":" + r->number);
    });
    return out;
  }
  static int total() {
    int out = -1;
    TZShoppingCartProduct::getShoppingCartProductTotal([&](int t) { out = t; });
    return out;
  }
  // The operation texts of the cart table's broadcasts so far.
  std::vector<std::string> cartBroadcasts() {
    std::vector<std::string> out;
    // The cast throws if a broadcast carries something other than a std::string, so this table's
    // notes must keep the operation text as their object.
    for (const auto& n : notes().named("TZShoppingCartProduct")) out.push_back(std::any_cast<std::string>(n.object));
    return out;
  }
  // Writes the selection row straight through the data layer, so the removal test doesn't lean on
  // the selection table's own save.
  static void select(const std::string& productId) {
    auto status = std::make_shared<TZProductSelectStatus>();
    status->productId = productId;
    VTDAOBase::shardVTDAOBase().updateInsertToDB(status);
  }
  static std::size_t selections() {
    std::size_t n = 0;
    VTDAOBase::shardVTDAOBase().searchAll<TZProductSelectStatus>([&](auto rows) { n = rows ? rows->size() : 0; });
    return n;
  }
};

TEST_F(CartRowsTest, SavingReplacesEveryColumnKeepsOtherRowsAndBroadcastsAfterTheBlock) {
  ASSERT_TRUE(save({cartRow("11", "2", "501"), cartRow("12", "1", "502")}));
  // The same product id with an empty id and title: if a save skipped empty columns, "501" and the
  // old title would survive.
  auto replacement = cartRow("11", "5");
  replacement->productTitle = "";
  std::vector<std::string> order;
  auto observation = VTDAOBase::addTableChangedBroadCast<TZShoppingCartProduct>([&](const fnd::Notification& n) {
    order.push_back("broadcast " + std::to_string(VTDAOBase::broadcastRecords(n).size()));
  });
  TZShoppingCartProduct::saveCartProductInArray({replacement}, [&](bool ok) { order.push_back(ok ? "yes" : "no"); });
  // The caller's block comes first and the broadcast second, with one record for the one row
  // saved.
  EXPECT_EQ(order, (std::vector<std::string>{"yes", "broadcast 1"}));

  std::shared_ptr<TZShoppingCartProduct> stored;
  TZShoppingCartProduct::getShoppingCartInfo("11", [&](auto row) { stored = row; });
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->id, "");
  EXPECT_EQ(stored->productTitle, "");
  EXPECT_EQ(stored->number, "5");
  // Product 11 keeps its first place although it was written again after 12.
  EXPECT_EQ(storedIds(), (std::vector<std::string>{"11:5", "12:1"}));  // first insertion order
  bool asked = false;
  // A product without a row still gets its block called, with null.
  TZShoppingCartProduct::getShoppingCartInfo("99", [&](auto row) {
    asked = true;
    EXPECT_EQ(row, nullptr);
  });
  EXPECT_TRUE(asked);

  notes().clear();
  // An empty array is reported as false and posts nothing, whereas the selection table's save
  // reports true for the same input.
  EXPECT_FALSE(save({}));
  EXPECT_TRUE(cartBroadcasts().empty());
}

TEST_F(CartRowsTest, TotalsCountWholeNumbersOnly) {
  EXPECT_EQ(total(), 0);
  bool none = false;
  // An empty table hands over no list at all, not an empty one, so a caller has to check before
  // reading it.
  TZShoppingCartProduct::getAllShoppingCartInfo([&](auto rows) { none = !rows; });
  EXPECT_TRUE(none);
  ASSERT_TRUE(save({cartRow("1", "2"), cartRow("2", "3"), cartRow("3", "abc"), cartRow("4", "1.9")}));
  // The sum is 2 + 3 + 0 + 1: text that isn't a number counts as 0, and "1.9" counts by its whole
  // part.
  EXPECT_EQ(total(), 6);
}

TEST_F(CartRowsTest, QuantityUpdateWritesOnlyExistingRows) {
  ASSERT_TRUE(save({cartRow("21", "1")}));
  notes().clear();
  std::optional<bool> missing, present;
  // Despite its name this call doesn't insert: an unknown product gives false, no broadcast and no
  // new row, so 21 is still alone in the table afterwards.
  TZShoppingCartProduct::updateinsertUpdateNumber("22", "4", [&](bool ok) { missing = ok; });
  EXPECT_EQ(missing, false);
  EXPECT_TRUE(cartBroadcasts().empty());
  TZShoppingCartProduct::updateinsertUpdateNumber("21", "4", [&](bool ok) { present = ok; });
  EXPECT_EQ(present, true);
  EXPECT_EQ(storedIds(), std::vector<std::string>{"21:4"});
  EXPECT_EQ(cartBroadcasts(), std::vector<std::string>{kOperationTypeUpdateArray});
}

TEST_F(CartRowsTest, RemovingAnIdListTakesTheSelectionRowsAlongAndReportsOnce) {
  ASSERT_TRUE(save({cartRow("31", "1"), cartRow("32", "2"), cartRow("33", "3")}));
  select("31");
  select("33");
  notes().clear();
  int calls = 0;
  bool result = false;
  // The list mixes two stored products with 404, which has no row, to show that a missing one
  // neither stops the removal nor turns the result to false.
  TZShoppingCartProduct::removeProductIDArray({"31", "404", "33"}, [&](bool ok) {
    ++calls;
    result = ok;
  });
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(result);  // a product without a row counts as removed
  EXPECT_EQ(storedIds(), std::vector<std::string>{"32:2"});
  EXPECT_EQ(selections(), 0u);
  const auto broadcasts = cartBroadcasts();
  // There is one broadcast for each id asked for, 404 included, while the block runs once for the
  // whole list.
  ASSERT_EQ(broadcasts.size(), 3u);
  EXPECT_EQ(broadcasts[0], kOperationTypeDeleteArray);
  // Three here as well, although just 31 and 33 had selection rows.
  EXPECT_EQ(notes().named("TZProductSelectStatus").size(), 3u);
}

TEST_F(CartRowsTest, FailedDeleteIsReportedAsFailure) {
  ASSERT_TRUE(save({cartRow("41", "1")}));
  // A trigger stands in for a statement the database refuses.
  std::string sql = "create trigger refuse before delete on TZShoppingCartProduct begin select raise(abort, 'no'); end";
  // The statement is run through search, and its block is left empty because creating a trigger
  // yields no rows.
  VTDAOBase::shardVTDAOBase().search({}, sql, {}, "", true, 0, -1, [](auto) {});
  std::optional<bool> result;
  TZShoppingCartProduct::removeProductIDArray({"41"}, [&](bool ok) { result = ok; });
  // The abort undoes the delete, so the row must still be there along with the reported failure.
  EXPECT_EQ(result, false);
  EXPECT_EQ(storedIds(), std::vector<std::string>{"41:1"});
}

TEST_F(CartRowsTest, ClearingEmptiesTheTableWithoutBroadcast) {
  ASSERT_TRUE(save({cartRow("51", "2"), cartRow("52", "3")}));
  notes().clear();
  // Unlike the removal by id list, this posts nothing, so an observer of the table isn't told that
  // the cart is now empty.
  TZShoppingCartProduct::removeShoppingCartInfoFromDataBase();
  EXPECT_EQ(total(), 0);
  EXPECT_TRUE(cartBroadcasts().empty());
}

// A plain TEST without the fixture, so no database is opened for it. The calls return without
// running their blocks, not even with false, so code that waits for an answer must not start
// before the database is set.
TEST(CartRowsInert, NothingRunsBeforeTheDatabaseIsSet) {
  bool called = false;
  TZShoppingCartProduct::saveCartProductInArray({cartRow("1", "1")}, [&](bool) { called = true; });
  TZShoppingCartProduct::removeProductIDArray({"1"}, [&](bool) { called = true; });
  TZShoppingCartProduct::getAllShoppingCartInfo([&](auto) { called = true; });
  EXPECT_FALSE(called);
}

}  // namespace cart_rows_test

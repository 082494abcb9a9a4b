// The cart's selection table on a real database: writes by product id, the chosen count and id
// list, lookups, removals, and values that stay values (an id with quotes matches nothing).
#include "cart/TZProductSelectStatus.h"
#include "cart/TZShoppingCartProduct.h"
#include "client_support/session_fixture.h"

using namespace mall;

namespace selection_table_test {

// The selection table takes the product id and the quantity from a cart row, so the other columns
// are left at their defaults.
std::shared_ptr<TZShoppingCartProduct> product(const std::string& productId, const std::string& number = "1") {
  auto row = std::make_shared<TZShoppingCartProduct>();
  row->productId = productId;
  row->number = number;
  return row;
}

// Tells three outcomes apart: a list of ids, no list because nothing is chosen, and a block that
// wasn't called, which leaves the marker text in place. The flag "2" stands for chosen.
std::optional<std::vector<std::string>> chosenIds() {
  std::optional<std::vector<std::string>> out = std::vector<std::string>{"<block not called>"};
  TZProductSelectStatus::getProductFromProductSelectStatus("2", [&](auto ids) { out = std::move(ids); });
  return out;
}

// Reads the selection table, not the cart, whatever the called method's name suggests; null means
// that the product has no selection row.
std::shared_ptr<TZProductSelectStatus> rowOf(const std::string& productId) {
  std::shared_ptr<TZProductSelectStatus> out;
  TZProductSelectStatus::getShoppingCartInfo(productId, [&](auto row) { out = row; });
  return out;
}

class SelectionTableTest : public SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    openDatabase();
  }
  // Writes the same flag to each row passed in. The result starts as false, so a block that
  // doesn't run reads as a failed write.
  static bool save(const TZShoppingCartProduct::Rows& rows, const std::string& status) {
    bool reported = false;
    TZProductSelectStatus::saveCartProductStatusInArray(rows, status, [&](bool ok) { reported = ok; });
    return reported;
  }
};

TEST_F(SelectionTableTest, WritesAreOneRowPerProductAndTheChosenListKeepsStorageOrder) {
  EXPECT_TRUE(save({}, "2")) << "an empty array has nothing to fail";
  EXPECT_EQ(TZProductSelectStatus::getSelectedStatusTotal(), 0);
  EXPECT_EQ(chosenIds(), std::nullopt) << "no chosen row hands the block no list";

  EXPECT_TRUE(save({product("501", "2"), product("502"), product("503")}, "1"));
  // Written in the opposite order to the first save, yet the chosen list below gives 501 before
  // 503: a rewrite keeps the row's place. The quantity is replaced as well, so 501 goes from 2 to
  // 7.
  EXPECT_TRUE(save({product("503", "4"), product("501", "7")}, "2"));
  EXPECT_EQ(TZProductSelectStatus::getSelectedStatusTotal(), 2);
  EXPECT_EQ(chosenIds(), (std::vector<std::string>{"501", "503"}));
  auto row = rowOf("501");
  ASSERT_TRUE(row);
  EXPECT_EQ(row->isSelected, "2");
  EXPECT_EQ(row->number, "7");
  EXPECT_EQ(row->tempNumber, "");
  std::size_t rows = 0;
  // Five product writes have left three rows, since a repeated product id updates its row.
  VTDAOBase::shardVTDAOBase().getTotalRowsIn<TZProductSelectStatus>([&](int n) { rows = static_cast<std::size_t>(n); });
  EXPECT_EQ(rows, 3u);

  // A flag other than "2" is not chosen; a chosen row of a product no longer listed still counts.
  EXPECT_TRUE(save({product("502")}, "x"));
  EXPECT_EQ(TZProductSelectStatus::getSelectedStatusTotal(), 2);
  std::shared_ptr<TZProductSelectStatus> one;
  TZProductSelectStatus::queryProductIdFromDatabase("503", [&](auto found) { one = found; });
  ASSERT_TRUE(one);
  EXPECT_EQ(one->isSelected, "2");
}

// A row the database refuses is reported; in a list it leaves every flag as it was.
TEST_F(SelectionTableTest, ARefusedWriteIsReportedAndAListIsWrittenWholeOrNotAtAll) {
  // The rows must exist first, because the trigger below fires on updates and not on inserts.
  ASSERT_TRUE(save({product("501"), product("502")}, "1"));
  // A trigger stands in for a statement the database refuses.
  std::string sql =
      "create trigger refuse before update on TZProductSelectStatus when new.productId = '502' "
      "begin select raise(abort, 'no'); end";
  VTDAOBase::shardVTDAOBase().search({}, sql, {}, "", true, 0, -1, [](auto) {});
  // 501 comes first and would be accepted by itself; the refusal of 502 must take it back, so its
  // flag is still "1" afterwards.
  EXPECT_FALSE(save({product("501"), product("502")}, "2"));
  EXPECT_EQ(rowOf("501")->isSelected, "1") << "rolled back with the refused row";
  EXPECT_FALSE(save({product("502")}, "2"));
  // Shows that the trigger refuses 502 alone, so the earlier rollback of 501 came from sharing a
  // list with it.
  EXPECT_TRUE(save({product("501")}, "2"));
  EXPECT_EQ(chosenIds(), (std::vector<std::string>{"501"}));
}

TEST_F(SelectionTableTest, ValuesAreBoundNotPastedIntoTheCondition) {
  EXPECT_TRUE(save({product("501"), product("502")}, "2"));
  // If these texts became part of the condition, the first two would make it true for stored rows
  // and the third would cut off its end. Compared as plain values, they equal no product id.
  for (const char* id : {"501' OR '1'='1", "' OR ''='", "501'--"}) EXPECT_EQ(rowOf(id), nullptr) << id;
  bool called = false;
  // The block still runs when the flag matches nothing, and it gets no list.
  TZProductSelectStatus::getProductFromProductSelectStatus("2' OR '1'='1", [&](auto ids) {
    called = true;
    EXPECT_EQ(ids, std::nullopt);
  });
  EXPECT_TRUE(called);
  TZProductSelectStatus::removeProductFromProductSelectStatus("x' OR '1'='1");
  EXPECT_EQ(TZProductSelectStatus::getSelectedStatusTotal(), 2) << "nothing matched the quoted id";
}

TEST_F(SelectionTableTest, RemovalsByProductAndAtLogout) {
  EXPECT_TRUE(save({product("501"), product("502")}, "2"));
  TZProductSelectStatus::removeProductFromProductSelectStatus("999");
  EXPECT_EQ(TZProductSelectStatus::getSelectedStatusTotal(), 2) << "a product without a row changes nothing";
  // Cleared after the removal of 999, so the count below belongs to 501's removal alone.
  notes().clear();
  TZProductSelectStatus::removeProductFromProductSelectStatus("501");
  EXPECT_EQ(rowOf("501"), nullptr);
  EXPECT_EQ(chosenIds(), (std::vector<std::string>{"502"}));
  EXPECT_EQ(notes().named("TZProductSelectStatus").size(), 1u);

  TZProductSelectStatus::removeProductSelectedInfoFromDataBase();
  EXPECT_EQ(TZProductSelectStatus::getSelectedStatusTotal(), 0);
  EXPECT_EQ(rowOf("502"), nullptr);
  EXPECT_EQ(chosenIds(), std::nullopt);
  // The notes weren't cleared again, so a count still at 1 means that emptying added none.
  EXPECT_EQ(notes().named("TZProductSelectStatus").size(), 1u) << "emptying the table posts nothing";
}

TEST_F(SelectionTableTest, ARowFromADictionaryAndEquality) {
  auto row = TZProductSelectStatus::customClassWithPropertiesForProductSelected(
      {{"productId", "77"}, {"isSelected", "2"}, {"number", "3"}});
  ASSERT_TRUE(row);
  EXPECT_EQ(row->productId, "77");
  EXPECT_EQ(row->isSelected, "2");
  TZProductSelectStatus other;
  other.productId = "77";
  // The two differ in flag, "2" against the default "1", and in quantity, yet count as equal:
  // those fields take no part in the comparison.
  EXPECT_TRUE(row->isEqual(other));
  EXPECT_EQ(TZProductSelectStatus().isSelected, "1");
  // The product id is the table's key, which fits the one row per product seen in the writes
  // above.
  EXPECT_EQ(TZProductSelectStatus().primaryArray, std::vector<std::string>{"productId"});
}

}  // namespace selection_table_test

/*
 * Points the database facade at a path inside the sandbox and gives tests short ways to fill and
 * read its cart table. SetUp only works out the path; open() hands it to the facade, so it comes
 * before store() and cartIds(). Those two get their results through the facade's callbacks and
 * carry them out in local variables.
 */
#pragma once
// A fixture with the database facade opened on a fresh file in the test sandbox.
#include <string>
#include <vector>

#include <SQLiteCpp/SQLiteCpp.h>

#include "cart/TZProductSelectStatus.h"
#include "cart/TZShoppingCartProduct.h"
#include "foundation/sandbox.h"
#include "storage/VTDAOBase.h"
#include "support/app_test.h"

class DbTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    dbPath = (fnd::Sandbox::documents() / "T_Z_1_0_0" / "TarvoMall.db").string();
  }
  void TearDown() override {
    // The shared instance is dropped and the path emptied, so the next test does not inherit
    // either.
    mall::VTDAOBase::attemptDealloc();
    mall::VTDAOBase::setDatabasePath("");
    AppTest::TearDown();
  }
  mall::VTDAOBase& open() {
    mall::VTDAOBase::setDatabasePath(dbPath);
    return mall::VTDAOBase::shardVTDAOBase();
  }
  mall::VTDAOBase& db() { return mall::VTDAOBase::shardVTDAOBase(); }

  static std::shared_ptr<mall::TZShoppingCartProduct> cart(const std::string& productId,
                                                           const std::string& number = "1",
                                                           const std::string& name = "") {
    auto p = std::make_shared<mall::TZShoppingCartProduct>();
    p->productId = productId;
    p->number = number;
    p->productName = name.empty() ? "name " + productId : name;
    p->price = "19.90";
    return p;
  }
  // Stores rows through the facade and checks that it worked.
  void store(const mall::RecordArray& rows) {
    // Starts as false, so a callback that never ran fails the check just as a reported failure
    // does.
    bool ok = false;
    db().insertToDBFromArray(rows, [&](bool r) { ok = r; });
    ASSERT_TRUE(ok);
  }
  std::vector<std::string> productIds(
      const std::optional<std::vector<std::shared_ptr<mall::TZShoppingCartProduct>>>& rows) {
    // An absent result and an empty one both give an empty list.
    std::vector<std::string> ids;
    if (rows)
      for (const auto& r : *rows) ids.push_back(r->productId);
    return ids;
  }
  // Rows of the cart table with a where text (bound form).
  std::vector<std::string> cartIds(const mall::Where& where = mall::Where()) {
    std::vector<std::string> ids;
    db().searchAll<mall::TZShoppingCartProduct>(where, [&](auto rows) { ids = productIds(rows); });
    return ids;
  }

  std::string dbPath;
};

// A store owns what lives beside it: the stores over its database and its tables in memory are
// its own, not its folder's, and close with it; its routes are its own too.
#include <algorithm>
#include <filesystem>
#include <string>

#include "aftersale_store.h"
#include "attempt_guard.h"
#include "giftcard_store.h"
#include "handlers/captchas.h"
#include "invoice_store.h"
#include "order_store.h"
#include "sample_store.h"
#include "store_fixture.h"

namespace store_ownership_test {

namespace fs = std::filesystem;

// How many files below `folder` the process holds open.
int openFilesUnder(const fs::path& folder) {
  const std::string prefix = fs::canonical(folder).string() + "/";
  int open = 0;
  for (const auto& fd : fs::directory_iterator("/proc/self/fd")) {
    std::error_code ec;
    const fs::path target = fs::read_symlink(fd.path(), ec);
    if (!ec && target.string().starts_with(prefix)) ++open;
  }
  return open;
}

class StoreOwnershipTest : public StoreCopyTest {
 protected:
  // A second copy of the seeded data, for stores of the test's own.
  fs::path otherData() {
    const fs::path dir = home() / "other-store-data";
    std::error_code ec;
    fs::copy(seededStoreData(), dir, fs::copy_options::recursive, ec);
    EXPECT_FALSE(ec) << ec.message();
    return dir;
  }
};

// Every store over the database, those beside the store's own members included, closes its
// connection when the store goes: a folder deleted after it holds no file open.
TEST_F(StoreOwnershipTest, AStoreClosesEveryConnectionToItsDatabaseWithItself) {
  const fs::path dir = otherData();
  {
    sample::Store store(dir, {}, kTestHashCost);
    store.prepare();
    sample::OrderStore::of(store);
    sample::AftersaleStore::of(store);
    sample::InvoiceStore::of(store);
    sample::GiftCardStore::of(store);
    EXPECT_GT(openFilesUnder(dir), 0);
  }
  EXPECT_EQ(openFilesUnder(dir), 0);
}

// Two stores on one folder (one after the other, as a restart) keep tables of their own; within a
// store each kind has one.
TEST_F(StoreOwnershipTest, TablesInMemoryBelongToTheirStore) {
  using Kind = sample::AttemptGuard::Kind;
  sample::Store other(dataDir_, {}, kTestHashCost);
  EXPECT_NE(&sample::AttemptGuard::of(*store_, Kind::Login), &sample::AttemptGuard::of(other, Kind::Login));
  EXPECT_NE(&sample::Captchas::of(*store_), &sample::Captchas::of(other));
  EXPECT_EQ(&sample::AttemptGuard::of(*store_, Kind::Login), &sample::AttemptGuard::of(*store_, Kind::Login));
  EXPECT_NE(&sample::AttemptGuard::of(*store_, Kind::Login), &sample::AttemptGuard::of(*store_, Kind::PayPassword));
  EXPECT_EQ(&sample::OrderStore::of(*store_), &sample::OrderStore::of(*store_));
}

sample::Reply hello(sample::Store&, const sample::Request&) { return sample::Reply::json({{"success", 1}}); }

// A route added to one store is that store's; each has the interfaces of every handler file.
TEST_F(StoreOwnershipTest, RoutesBelongToTheirStore) {
  sample::Store other(otherData(), {}, kTestHashCost);
  other.routes().add("GET", "/test/ownership/hello", hello);
  sample::Request request;
  request.method = "GET";
  request.path = "/test/ownership/hello";
  EXPECT_EQ(other.handle(request).status, 200);
  EXPECT_EQ(store_->handle(request).status, 404);
  const auto routes = store_->routes().list();
  EXPECT_EQ(other.routes().list().size(), routes.size() + 1);
  for (const char* route : {"GET /api/app/100/auth/token.json", "GET /api/app/100/item/*",
                            "POST /community/story/saveComment.html", "GET /api/app/100/member/captcha.json"})
    EXPECT_NE(std::find(routes.begin(), routes.end(), route), routes.end()) << route;
}

}  // namespace store_ownership_test

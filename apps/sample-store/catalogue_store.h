#pragma once
// The sample store's catalogue and the state that goes with it, in the store's SQLite database
// (members.db in the data folder, beside the members): the products of the seven channel
// categories with their per-district stock, their reviews with replies, and each member's server
// cart. Created and seeded from catalogue/products.json on first use (see
// tools/make_catalogue.js). Safe to use from the server's threads.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "foundation/numbers.h"
#include "foundation/value.h"

namespace SQLite {
class Database;
}

namespace sample {

// The review kinds of the list: 0 all, 1 good (4 and 5 stars), 2 medium (3), 3 bad (1 and 2).
enum ReviewKind { ReviewAll = 0, ReviewGood = 1, ReviewMedium = 2, ReviewBad = 3 };

struct ReviewCounts {
  std::int64_t good = 0, medium = 0, bad = 0, stars = 0;
  std::int64_t total() const { return good + medium + bad; }
};

// A shopper's wish to hear when a product is back in stock in a region.
struct ArrivalNotice {
  std::int64_t productId = 0;
  std::string name, mobile, email, provinceName, cityName, regionName, regionId;
  std::int64_t createTime = 0;  // milliseconds since 1970
  std::string requester;        // who left it (PostQuota's key): one notice per product each
};

struct CartLine {
  std::int64_t id = 0, productId = 0, number = 0;
};

// What a product sells for now: the price of its flash sale (the sale runs in daily rounds that
// end at midnight, so it always has one), else its own price.
std::string salePrice(const fnd::Value& product);
// The full reduction of an order whose goods come to `goods` at the prices they sell for: 200 off
// 5000 or more.
fnd::Money fullReductionOf(fnd::Money goods);
// Whether an order whose goods come to `goods` at the prices they sell for may be paid on
// delivery: what the order is charged for them (less the full reduction) is under 5000 yuan. The
// member's own coupons, T码 and gift cards are not counted: the order page cannot know them.
bool cashOnDeliveryOffered(fnd::Money goods);

class CatalogueStore {
 public:
  static constexpr std::int64_t kMaxCartNumber = 999;

  // Opens (creating, mode 0600) the database file; an empty catalogue gets the seed products
  // (`seed` is asked only then). Throws when the file can't be opened.
  CatalogueStore(const std::filesystem::path& file, const std::function<fnd::Value()>& seed);
  ~CatalogueStore();

  // Every product in id order, each as seeded plus "commentCount" and "goodCount" (its reviews
  // are left out). Read from the database once, then kept: products do not change while the
  // store runs.
  const std::vector<fnd::Value>& products();
  // The products on sale as the community site's lists send them (productId, price as a number,
  // title, pictures as store paths, brand, filter "attributes", "sales", "onShelf", ...), in id order.
  const std::vector<fnd::Value>& listItems();
  // The product of an id, or none.
  const fnd::Value* product(std::int64_t productId);
  // The list item of a product on sale, or none.
  const fnd::Value* listItem(std::int64_t productId);

  // The ids of the products whose title or category holds every blank-separated word of the
  // keyword (letter case ignored), in id order, through the catalogue's full-text index (trigrams,
  // so a Chinese word is found inside a longer one; a word shorter than three characters, which
  // has no trigram, is looked for in the indexed texts themselves). A keyword of more than
  // kMaxKeywordLength characters finds nothing: no title is near so long, and the index would
  // take seconds over it.
  static constexpr std::size_t kMaxKeywordLength = 100;
  std::vector<std::int64_t> searchProducts(const std::string& keyword);

  // The quantity in stock in a district (the product's own figure for a district it lists, else
  // its general stock); none for an unknown product. What is due back in stock by now is put back
  // first (setStockDueBack).
  std::optional<std::int64_t> stock(std::int64_t productId, const std::string& regionId);
  // The quantities of several products in stock in a district, in their order, each as stock()
  // reads it; what is due back is put back once first, for all of them.
  std::vector<std::optional<std::int64_t>> stocks(const std::vector<std::int64_t>& productIds,
                                                  const std::string& regionId);
  // Puts back in stock what is due back by now (the goods of returns the store has decided since,
  // of orders left unpaid past their deadlines); run before a figure is read, without this store's
  // lock. Set once, before the store serves.
  void setStockDueBack(std::function<void()> dueBack) { stockDueBack_ = std::move(dueBack); }
  // Takes `number` of a product out of a district's stock, on the connection `db` inside its
  // transaction (the order's): false, and nothing taken, when the district has fewer. A district
  // without a figure of its own gets one, the general stock less what is taken.
  static bool takeStock(SQLite::Database& db, std::int64_t productId, const std::string& regionId,
                        std::int64_t number);
  // Puts back what takeStock took (an order cancelled), on `db` inside its transaction.
  static void giveBackStock(SQLite::Database& db, std::int64_t productId, const std::string& regionId,
                            std::int64_t number);

  ReviewCounts reviewCounts(std::int64_t productId);
  // One page of a product's reviews of a kind, newest first, each with its replies (oldest first).
  fnd::Value reviews(std::int64_t productId, int kind, std::int64_t offset, std::int64_t count);
  // Adds a member's review of a product (its photos as addresses); the new review's id, none for
  // an unknown product.
  std::optional<std::int64_t> addReview(std::int64_t productId, const std::string& memberName, int star,
                                        const std::string& content, const std::vector<std::string>& shareImages,
                                        std::int64_t timeMs);
  // Adds a reply to a review; false when there is no such review.
  bool addReply(std::int64_t commentId, const std::string& name, const std::string& content, std::int64_t timeMs);

  // Keeps an arrival notice; not for an unknown product, nor when its requester left one for the
  // product before.
  enum class NoticeAdded { Added, NoSuchProduct, AskedBefore };
  NoticeAdded addArrivalNotice(const ArrivalNotice& notice);
  // A product's arrival notices, oldest first.
  std::vector<ArrivalNotice> arrivalNotices(std::int64_t productId);

  // The member's cart lines, in the order the products were first added.
  std::vector<CartLine> cart(std::int64_t mid);
  // Sets the quantities of products in the member's cart (adding lines as needed), all or nothing.
  void setCartNumbers(std::int64_t mid, const std::vector<std::pair<std::int64_t, std::int64_t>>& numbers);
  void removeFromCart(std::int64_t mid, const std::vector<std::int64_t>& productIds);

 private:
  std::mutex mu_;
  std::unique_ptr<SQLite::Database> db_;
  std::function<void()> stockDueBack_;
  void loadLocked();
  std::vector<fnd::Value> products_;  // loaded on first use
  std::vector<fnd::Value> listItems_;
  bool loaded_ = false;
};

}  // namespace sample

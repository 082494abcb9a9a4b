#pragma once
// The sample store's invoices and T码 codes, in tables of their own in the store's database file
// (members.db): each member's VAT invoice details (the buyer company's tax details and the
// receipt address of the paper invoice), and the T码 discount codes, seeded from coupon/tcodes.json
// on first use, with the orders that used them (each code once per member, at most its total). Safe to use from the
// server's threads: one connection behind one lock.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "foundation/value.h"

namespace SQLite {
class Database;
}

namespace sample {

class Store;

// One T码 as the store keeps it: its value in cents, the one category it is limited to ("" for
// any goods), the least the goods it applies to must come to, whether it has run out, and how
// many orders it serves in all (each member's once); `used` of them are placed.
struct TCode {
  std::string code;
  std::int64_t valueCents = 0;
  std::string categoryId;
  std::int64_t minAmountCents = 0;
  bool expired = false;
  std::int64_t total = 0;
  std::int64_t used = 0;
};

// What a T码 takes off an order of the member `mid` of `lines` (product id, quantity): its value,
// or the refusal's text (unknown, expired, used by the member already, used up, for none of the
// goods, or the goods it applies to below its minimum). Unknown codes count against the member's
// T码 guard (AttemptGuard), which refuses every code while it locks.
struct TCodeCheck {
  std::optional<TCode> code;
  std::string refusal;
};
TCodeCheck checkTCode(Store& store, std::int64_t mid, const std::string& typed,
                      const std::vector<std::pair<std::int64_t, std::int64_t>>& lines);

class InvoiceStore {
 public:
  // The VAT details' keys, in the order the echo writes them.
  static const std::vector<std::string>& vatKeys();

  static InvoiceStore& of(Store& store);

  InvoiceStore(const std::filesystem::path& file, const fnd::Value& codeSeed);
  ~InvoiceStore();

  // The member's stored VAT details by key (every key, "" where nothing is stored).
  fnd::Value vatDetails(std::int64_t mid);
  // Stores the details given (keys of vatKeys(); others are ignored); keys not given keep their
  // stored values.
  void storeVatDetails(std::int64_t mid, const fnd::Value& details);

  // The code, matched without regard to case; none for an unknown code.
  std::optional<TCode> code(const std::string& typed);
  // Whether the member's placed orders used the code.
  bool usedBy(const std::string& code, std::int64_t mid);

  // Records the code's use by the member's order on `db` (the connection and transaction that
  // place the order); false, with nothing recorded, when the member used it already or its total
  // is used up.
  static bool use(SQLite::Database& db, const std::string& code, std::int64_t mid, const std::string& orderSn);
  // The order was cancelled: its use of a code goes, on `db` likewise.
  static void giveBack(SQLite::Database& db, const std::string& orderSn);

 private:
  std::mutex mu_;
  std::unique_ptr<SQLite::Database> db_;
};

}  // namespace sample

#pragma once
// The sample store's after-sales: the members' refund-and-return applications (table "repairs" in
// members.db, keyed by the order numbers of the orders table) and the items they are made for.
// Each sample order is one item, sub-order "<orderSn>01", open for after-sales once the order is
// paid, less the quantity of its applications that were not refused.
//
// The store plays the reviewer too: an application moves from "已申请" to "处理中"
// kHandleSeconds after it was made and is decided kFinishSeconds after it was made: refused
// ("已拒绝") when its description is shorter than kMinDescription characters, else finished
// ("已完成") with the refund of the item's price times the quantity. The steps are taken when the
// applications are next read. Safe to use from the server's threads: one connection behind a lock.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "foundation/value.h"
#include "payment_store.h"

namespace SQLite {
class Database;
}

namespace sample {

class Store;

class AftersaleStore {
 public:
  static constexpr std::int64_t kHandleSeconds = 20;
  static constexpr std::int64_t kFinishSeconds = 60;
  static constexpr std::size_t kMinDescription = 5;
  static constexpr std::size_t kMaxDescription = 200;  // UTF-16 code units, as the client counts

  // The store of the data folder, opened on first use.
  static AftersaleStore& of(Store& store);

  // `now` gives seconds since 1970 (the wall clock unless a test sets another).
  explicit AftersaleStore(const std::filesystem::path& file, std::function<std::int64_t()> now = {});
  ~AftersaleStore();

  // The after-sales list of the orders given (the member's), newest first, each with its item.
  fnd::Value orderList(const std::vector<Order>& orders);
  // The application page of the order's item: product, quantity, reasons; the address is the
  // caller's to add.
  fnd::Value applicationPage(const Order& order, const std::string& number);

  struct RepairForm {
    std::string cOrderSn, count, reason, description;
  };
  // Records the application; the refusal's message, or the service number.
  struct Outcome {
    std::optional<std::string> repairSn;
    std::string message;
  };
  Outcome apply(std::int64_t mid, const Order& order, const RepairForm& form);
  // The member's applications, newest first, after taking the steps that are due.
  fnd::Value progress(std::int64_t mid);

  static std::string itemOf(const std::string& orderSn) { return orderSn + "01"; }
  static const std::vector<std::string>& reasons();

 private:
  std::int64_t openQuantity(const Order& order);
  void advance(std::int64_t mid);
  std::function<std::int64_t()> now_;
  std::mutex mu_;
  std::unique_ptr<SQLite::Database> db_;
};

}  // namespace sample

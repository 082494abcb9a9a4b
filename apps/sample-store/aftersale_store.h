#pragma once
// The sample store's after-sales: the members' refund-and-return applications (table "repairs" in
// members.db, keyed by the order numbers of the orders table) and the items they are made for.
// Each goods line of an order is an item (its sub-order number, "<orderSn>NN"); an order kept
// without lines (a data folder from before lines were kept) is one item, "<orderSn>01". An item is
// open for after-sales once the order is paid, for its quantity less that of its applications
// that were not refused.
//
// The store plays the reviewer too: an application moves from "已申请" to "处理中"
// kHandleSeconds after it was made and is decided kFinishSeconds after it was made (with a step
// of S seconds, S and 2S after): refused
// ("已拒绝") when its description is shorter than kMinDescription characters, else finished
// ("已完成") with the refund of what the member paid for the quantity (refundFor), the quantity
// going back to the stock of the district the order took it from. The steps are taken when the
// member's applications or items are next read, or an application is made, and those of every
// member when a stock figure is read (advanceAll). Safe to use from the server's threads: one
// connection behind a lock.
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
  static constexpr std::size_t kMaxReason = 50;  // UTF-16 code units; the reasons offered are a few words

  // The store of the data folder, opened on first use.
  static AftersaleStore& of(Store& store);

  // `now` gives seconds since 1970 (the wall clock unless a test sets another); `stepSeconds` > 0
  // handles an application that long after it was made and decides it twice that long after.
  explicit AftersaleStore(const std::filesystem::path& file, std::function<std::int64_t()> now = {},
                          int stepSeconds = 0);
  ~AftersaleStore();

  // One item of an order: a goods line, or the whole order when it keeps no lines.
  struct Item {
    std::string cOrderSn, name, picture, price;  // price: a unit's, without the zeros of its fraction
    std::int64_t number = 1;
  };
  static std::vector<Item> itemsOf(const Order& order);
  // What the member paid for `count` of the item, in yuan with two decimals: the order's payment
  // (its goods and freight less the discounts; what gift cards paid counts as paid) shared out
  // over its goods by their worth, to the cent below. Never more than the order's payment, however
  // its items are returned.
  static std::string refundFor(const Order& order, const Item& item, std::int64_t count);
  static std::optional<Item> itemOf(const Order& order, const std::string& cOrderSn);

  // The after-sales list of the orders given (the member's), newest first, each with its items,
  // after taking the steps of the member's applications that are due.
  fnd::Value orderList(std::int64_t mid, const std::vector<Order>& orders);
  // The application page of the order's item: product, quantity, reasons; the address is the
  // caller's to add.
  fnd::Value applicationPage(const Order& order, const Item& item, const std::string& number);

  struct RepairForm {
    std::string cOrderSn, count, reason, description;
  };
  // Records the application (after taking the steps that are due); the refusal's message, or the
  // service number.
  struct Outcome {
    std::optional<std::string> repairSn;
    std::string message;
  };
  Outcome apply(std::int64_t mid, const Order& order, const RepairForm& form);
  // The member's applications, newest first, after taking the steps that are due.
  fnd::Value progress(std::int64_t mid);

  static const std::vector<std::string>& reasons();

  // Takes the steps that are due of every member's applications (a finished return puts its goods
  // back in stock, which every shopper sees); nothing is written when none is due.
  void advanceAll();

 private:
  std::int64_t openQuantity(const Order& order, const Item& item);
  // Takes the steps that are due of the member's applications, or of every member's.
  void advance(std::optional<std::int64_t> mid);
  std::function<std::int64_t()> now_;
  std::int64_t handleSeconds_ = kHandleSeconds;
  std::int64_t finishSeconds_ = kFinishSeconds;
  std::mutex mu_;
  std::unique_ptr<SQLite::Database> db_;
};

}  // namespace sample

#pragma once
// The sample store's orders: table "orders" (one row per order: state, amounts, address, payment
// method, invoice, times) and table "orderGoods" (one row per goods line, i.e. per sub-order, with
// its own state) in the store's database file (members.db), through a connection of its own.
// A member's first look at its orders gives it the sample orders of order/orders.json (unpaid
// ones, one awaiting confirmation of cash on delivery, paid, shipped, completed and cancelled
// ones). Orders placed later get numbers of their own. Safe to use from the server's threads: one
// connection behind one lock.
//
// A paid order's lines move on by themselves (taken when the orders are next read): shipped
// (state 2 -> 3) OrderTiming::shipSeconds after the payment and delivered (3 -> 4)
// deliverSeconds after it, which completes the order (orderStatus 203). A cash-on-delivery order
// (not a presale's) is confirmed by the store shipSeconds after it was placed (orderStatus 201,
// its lines awaiting shipment; until then the member may cancel it), its lines then move on from
// the confirmation as a paid order's do from the payment, and it is paid on delivery. The sample
// orders keep the states they were seeded with.
//
// Presale and flash-sale orders are to be paid by a deadline. A presale order starts as a deposit
// order (orderType 1: the amount to pay is the deposit); its payment makes it a balance order
// (orderType 2: the amount to pay is what is left after the deposit, its bonus and the discounts)
// due by the presale's balance deadline; paying that confirms it, and it is a presale order with
// both payments made again (orderType 1 with its final payment time; its amount both payments).
// A flash-sale order (orderType 3) is to be paid within its payment window (one paid on delivery
// has none). An unpaid order whose deadline has passed is cancelled when the orders are next read,
// or when any shopper's stock figure is read (cancelOverdue), and what it used (its goods' stock,
// a coupon, gift-card payments) goes back, as with a cancellation by the member; a deposit
// already paid is not returned.
//
// Codes as the client reads them: orderStatus 200 not confirmed, 201 confirmed, 202 cancelled,
// 203 completed; paymentStatus 100 unpaid, 101 paid; a line's orderProductStatus 0 (unpaid or
// cancelled order), 2 awaiting shipment, 3 awaiting receipt, 4 to be reviewed, 5 a follow-up
// review may be added, 6 reviewed.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "foundation/value.h"

namespace SQLite {
class Database;
class Statement;
}  // namespace SQLite

namespace sample {

class Store;

// One goods line of an order (a sub-order, numbered cOrderSn).
struct OrderLine {
  std::string cOrderSn;
  std::int64_t productId = 0;
  std::string productName, productActivityInfo, imageUrl;  // imageUrl: a store path ("/images/…") or an address
  std::string price;                                       // unit price in yuan ("2199", "1999.50")
  int number = 1;
  int orderProductStatus = 0;
};

// The amounts of an order, texts of yuan with two decimals once stored.
struct OrderAmounts {
  std::string productAmount;  // the goods (the lines' prices times quantities)
  std::string freight;
  std::string orderPromotionAmount, orderReductionAmount, flashSaleAmount;  // 下单立减, 满减, 限时抢购
  std::string couponAmount, giftCardAmount, couponCodeAmount;               // coupon, gift cards, T码
  std::string totalAmount;  // the discounts together
  std::string orderAmount;  // what the member pays
};

struct OrderAddress {
  std::string consignee, phone, regionName, address;
};

struct OrderInvoice {
  int invoiceType = 0;  // 0 none, 1 value-added tax, 2 electronic
  std::string invoiceTitle, taxPayerNumber, registerAddress, bankName, bankCardNumber, registerPhone;
};

struct Order {
  std::int64_t id = 0;  // the store's own number of the order ("orderId")
  std::string orderSn;
  std::int64_t mid = 0;
  std::string amount;  // orderAmount, the amount to pay
  std::string subject;  // what the payment services name the order by: the first line's name
  std::string paymentCode, paymentName, addTime;
  bool paid = false;
  // "alipay", "hb" (Alipay in Huabei instalments) or "wxpay" once paid online; "giftcard" or
  // "discount" when nothing was left to pay (at checkout, or once a balance coupon covered the balance)
  std::string paidBy;
  int orderType = 0;   // 0 normal, 1 deposit, 2 balance, 3 flash sale
  int orderStatus = 200;
  bool isCod = false;
  OrderAmounts amounts;
  OrderAddress address;
  OrderInvoice invoice;
  std::string remark;
  std::string payTime, cancelTime, finishTime;  // "yyyy-MM-dd HH:mm:ss", empty until it happens
  std::string couponSn;                         // the member's coupon the order used, "" for none
  std::int64_t paidAt = 0;                      // seconds since 1970 of a payment taken here; 0 for the sample orders
  std::int64_t confirmAt =
      0;  // when the store confirms a cash-on-delivery order placed here (seconds since 1970); 0: none
  // Deadlines, seconds since 1970 (0: none): the payment due now, and a presale's balance.
  std::int64_t payDeadline = 0, balanceDeadline = 0;
  // A presale's deposit, what the deposit is worth beyond itself against the balance (定金膨胀),
  // and when the deposit and the balance were paid ("" until then).
  std::string depositAmount, depositBonus, depositPayTime, finalPayTime;
  std::vector<OrderLine> lines;
};

// A payment an order asks for: the step of the order it pays (a presale's deposit or balance, or
// the whole order) and its amount (yuan). A payment request names it, so that the request pays
// that payment only: not the balance after the deposit it was made for, nor another amount.
struct PaymentDue {
  enum class Step { Whole, Deposit, Balance };
  Step step = Step::Whole;
  std::string amount;

  // The payment the unpaid order asks for now.
  static PaymentDue of(const Order& order);
  static Step stepOf(int orderType) {
    return orderType == 1 ? Step::Deposit : orderType == 2 ? Step::Balance : Step::Whole;
  }
  // "whole", "deposit", "balance"; and back (nothing for another text).
  static const char* nameOf(Step step);
  static std::optional<Step> stepNamed(const std::string& name);
};

// When the store ships and delivers a paid order, in seconds after the payment, and its clock.
struct OrderTiming {
  static constexpr std::int64_t kShipSeconds = 60;
  static constexpr std::int64_t kDeliverSeconds = 120;
  std::int64_t shipSeconds = kShipSeconds;
  std::int64_t deliverSeconds = kDeliverSeconds;
  std::function<std::int64_t()> now;  // seconds since 1970; the wall clock when empty
  // Every step `stepSeconds` apart (shipped after one, delivered after two); the defaults for 0.
  static OrderTiming ofStep(int stepSeconds);
};

// What a new order is made of. The store works out the goods amount from the lines and the
// amount to pay from it: goods + freight - every discount, never below 0.
struct NewOrder {
  std::vector<OrderLine> lines;  // productId, productName, imageUrl, price, number (the rest is set)
  OrderAmounts amounts;          // freight and discounts; the goods, total and to-pay amounts are worked out
  OrderAddress address;
  std::string paymentCode;  // "alipaymobile", "wxpay", "hb", "cod", ...; "cod" makes a cash-on-delivery order
  OrderInvoice invoice;
  std::string remark;
  int orderType = 0;     // 1 makes a presale order (depositAmount due first), 3 a flash-sale order
  std::string couponSn;  // the member's coupon the order uses, "" for none
  // The client's token of the submission that makes the order, "" for none: a member's token
  // makes one order only (place() refuses a second with kSubmittedBefore).
  std::string submitToken;
  // The delivery district whose stock the goods take (given back when the order is cancelled);
  // none for an order that takes none (a booking of goods out of stock).
  std::optional<std::string> stockRegionId;
  // Presale: the deposit (at least 0.01) and its bonus, counted with the discounts.
  std::string depositAmount, depositBonus;
  // How long after ordering the first payment is due (the deposit, or a flash-sale order's
  // amount), and a presale's balance; 0: no deadline.
  std::int64_t paySeconds = 0, balanceSeconds = 0;
};

class OrderStore {
 public:
  static constexpr int kPageSize = 10;

  // The store of the data folder, opened on first use (sample orders from order/orders.json, the
  // payment methods' names from order/payment.json).
  static OrderStore& of(Store& store);

  // Opens (creating, mode 0600) the database file; an older "orders" table gets the new columns.
  // `samples` is the sample orders file, `methods` the payment methods (for their names).
  OrderStore(const std::filesystem::path& file, fnd::Value samples, fnd::Value methods, OrderTiming timing = {});
  ~OrderStore();

  // Places an order for the member and returns its number; nothing when it has no lines or a line
  // has no valid price or quantity. The order starts unconfirmed and unpaid.
  std::optional<std::string> place(std::int64_t mid, const NewOrder& order);
  // Runs inside the transaction that records a new order, on this store's connection, with the
  // order's number: it records what the order uses up elsewhere (a coupon, a gift card's balance).
  // A text it returns refuses the order, and nothing is recorded.
  using PlaceStep = std::function<std::optional<std::string>(SQLite::Database&, const std::string& orderSn)>;
  struct Placed {
    std::optional<std::string> orderSn;
    std::string refusal;  // the step's, when it refused the order
  };
  Placed place(std::int64_t mid, const NewOrder& order, const PlaceStep& step);
  static constexpr const char* kSubmittedBefore = "订单已提交";
  // The member's order placed with the submission token; nothing for none.
  std::optional<std::string> submitted(std::int64_t mid, const std::string& token);

  // The member's orders, newest first; the sample orders on its first look. `tab` 0 every order
  // (page 1, 2, ... of kPageSize; page 0 all of them), 1 awaiting payment, 2 awaiting shipment,
  // 3 awaiting receipt, 4 awaiting review (tabs 2 to 4 hold only the lines in that state).
  std::vector<Order> list(std::int64_t mid, int tab, int page = 0);
  // The member's orders as the payment side sees them (only the unpaid ones when asked).
  std::vector<Order> orders(std::int64_t mid, bool unpaidOnly);
  std::optional<Order> order(const std::string& orderSn);

  enum class Cancel { Cancelled, NoOrder, NotCancellable };
  // Runs inside the transaction that cancels an order (by the member or past its deadline), on
  // this store's connection: it gives back what the order used up elsewhere (the member's coupon,
  // gift-card payments). Set once, before the store serves.
  using GiveBack = std::function<void(SQLite::Database&, std::int64_t mid, const std::string& orderSn,
                                      const std::string& couponSn)>;
  // What an order took from the stock, on `db` (for a GiveBack): each line's product and quantity
  // and the district. Nothing for an order that took none (a booking of goods out of stock, a
  // sample, one placed before orders took stock).
  struct StockTaken {
    std::int64_t productId = 0, number = 0;
    std::string regionId;
    std::string cOrderSn;  // the line's
  };
  static std::vector<StockTaken> stockTaken(SQLite::Database& db, const std::string& orderSn);
  void setGiveBack(GiveBack giveBack);
  // Cancels every member's unpaid orders past their deadlines (their goods go back in stock, which
  // every shopper sees); nothing is written when none is due.
  void cancelOverdue();
  // Cancels the member's unconfirmed order (a balance order cannot be cancelled).
  Cancel cancel(std::int64_t mid, const std::string& orderSn);
  // Takes a payment of the order: a deposit order's deposit makes it a balance order; any other
  // unpaid order becomes paid, confirmed and its lines await shipment. A payment `by` "alipay",
  // "hb" or "wxpay" makes that method the order's payment method. False when it was paid
  // already, was cancelled (or its deadline passed) or does not exist, and, given `due`, when the
  // order asks for another payment now (its deposit paid, its balance lowered).
  bool markPaid(const std::string& orderSn, const std::string& by, const std::optional<PaymentDue>& due = std::nullopt);

  enum class TailCoupon { Applied, NoOrder, NotBalanceOrder, CouponRefused };
  // Applies a coupon worth `value` to the unpaid balance of the member's balance order of id
  // `orderId` (one coupon per order): the coupon is taken off what is left to pay; a balance
  // brought to 0 is paid with it (paidBy "discount": the order is confirmed, a presale order with
  // both payments made). `useCoupon` marks the coupon used, on this store's connection inside the
  // same transaction; false refuses it and nothing changes.
  TailCoupon applyTailCoupon(std::int64_t mid, std::int64_t orderId, const std::string& couponSn, const std::string& value,
                             const std::function<bool(SQLite::Database&)>& useCoupon);
  // Moves one line (sub-order) of the member's to another state; false when there is no such line.
  bool setLineState(std::int64_t mid, const std::string& cOrderSn, int orderProductStatus);

  // A prepared WeChat payment: its order and the payment it was prepared for.
  struct Prepayment {
    std::string orderSn;
    PaymentDue due;
  };
  // Keeps the prepay id of a WeChat payment of the order, for the payment `due`.
  void setPrepayId(const std::string& orderSn, const std::string& prepayId, const PaymentDue& due);
  // Nothing for an unknown id, or one prepared before the store kept what it was for.
  std::optional<Prepayment> prepayment(const std::string& prepayId);

  // The order as the client's order record reads it at `now` (seconds since 1970; the seconds left
  // to pay count to it) with picture paths of this store prefixed with `imageBase`
  // ("http://host:port"); `balanceCoupons` is the coupon map a balance order offers for its
  // balance ({"available", "unavailable"}).
  static fnd::Value record(const Order& order, const std::string& imageBase, std::int64_t now,
                           const fnd::Value& balanceCoupons = fnd::Value::object());

  // Seconds since 1970 as the orders' time text, in Beijing time whatever the host's zone
  // ("2026-12-15 12:30:00"), and back (0 when the text is not such a time). The client shows these
  // texts as they come, beside times it gets as seconds and shows in the device's zone (Beijing
  // time for the store's shoppers).
  static std::string localTime(std::int64_t seconds);
  static std::int64_t secondsOf(const std::string& localTime);

  // Only the members with these mobile numbers (the store's sample members) get the sample
  // orders; a newcomer starts without orders. Every member gets them while none are named.
  void limitSamplesTo(std::set<std::string> mobiles);

  const OrderTiming& timing() const { return timing_; }
  std::int64_t now() const { return timing_.now(); }

 private:
  void seedSamples(std::int64_t mid);
  std::optional<Order> orderWhere(const char* column, const std::string& value);
  std::optional<std::string> submittedLocked(std::int64_t mid, const std::string& token);
  std::vector<Order> select(const std::string& where, const std::vector<std::string>& binds, std::int64_t mid,
                            int limit, int offset);
  void readLines(Order& order, int onlyState);
  // Ships and delivers the lines that are due, and cancels the unpaid orders past their
  // deadlines, of the orders `where` picks (one bound value).
  void advanceLines(const std::string& where, const std::string& value);
  // A deposit order's deposit paid at `at` (a local time text): it becomes a balance order.
  void takeDepositLocked(const std::string& orderSn, const std::string& at);
  // A balance order just paid: a presale order again, with both payments made (orderType 1 with
  // its final payment time), whose amount is all that was paid, deposit and balance.
  void presalePaidLocked(const std::string& orderSn);
  // Marks the unpaid order paid `by` at `now`: confirmed, its lines awaiting shipment (a balance
  // paid makes it a presale order with both payments made). False when it is not unpaid.
  bool settleLocked(const std::string& orderSn, const std::string& by, std::int64_t now);
  // The time texts of a data folder whose orders were written in the host's zone, rewritten in
  // Beijing time once (recorded in table "storeChanges").
  void rewriteHostTimesLocked();
  // Cancels the unpaid orders past their deadlines at `now`, as of their deadlines: those `where`
  // picks (one bound value), every member's when it is empty.
  void cancelOverdueLocked(std::int64_t now, const std::string& where = "", const std::string& value = "");
  void cancelLocked(std::int64_t mid, const std::string& orderSn, const std::string& couponSn, std::int64_t at);
  std::string insert(std::int64_t mid, const NewOrder& order, const std::string& orderSn, const std::string& addTime,
                     std::int64_t placedAt);

  fnd::Value samples_;
  std::set<std::string> sampleMobiles_;
  fnd::Value methods_;
  OrderTiming timing_;
  GiveBack giveBack_;
  std::mutex mu_;
  std::unique_ptr<SQLite::Database> db_;
};

}  // namespace sample

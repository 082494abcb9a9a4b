/*
 * Keeps members' orders and their lines in two SQLite tables and takes them from placing through
 * payment, delivery, completion or cancellation. Time moves them along on access: reading, paying
 * or cancelling first calls advanceLines, which applies whatever has fallen due by the store's
 * clock, so a stored state may lag until then. Public calls take mu_, while the private helpers,
 * such as insert, select, advanceLines and those with Locked in their names, rely on the caller
 * holding it. A presale order changes orderType as it is paid: 1 while its deposit is due, 2 while
 * its balance is due, and 1 again once settled. Order status 200 is open, 201 paid or confirmed,
 * 202 cancelled and 203 completed.
 */
#include "order_store.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <map>
#include <set>
#include <tuple>

#include <SQLiteCpp/SQLiteCpp.h>

#include "foundation/dates.h"
#include "foundation/numbers.h"
#include "foundation/text.h"
#include "catalogue_store.h"
#include "coupon_store.h"
#include "giftcard_store.h"
#include "invoice_store.h"
#include "member_store.h"
#include "sample_store.h"
#include "store_slot.h"

namespace sample {

namespace {

// The columns of "orders" beyond those the payment side made first, with their definitions: a
// table made before them gets them added.
constexpr ColumnDefinition kOrderExtraColumns[] = {
    {"orderType", "integer not null default 0"},
    {"orderStatus", "integer not null default 200"},
    {"isCod", "integer not null default 0"},
    {"productAmount", "text not null default ''"},
    {"freight", "text not null default ''"},
    {"orderPromotionAmount", "text not null default ''"},
    {"orderReductionAmount", "text not null default ''"},
    {"flashSaleAmount", "text not null default ''"},
    {"couponAmount", "text not null default ''"},
    {"giftCardAmount", "text not null default ''"},
    {"couponCodeAmount", "text not null default ''"},
    {"totalAmount", "text not null default ''"},
    {"consignee", "text not null default ''"},
    {"phone", "text not null default ''"},
    {"regionName", "text not null default ''"},
    {"address", "text not null default ''"},
    {"invoiceType", "integer not null default 0"},
    {"invoiceTitle", "text not null default ''"},
    {"taxPayerNumber", "text not null default ''"},
    {"registerAddress", "text not null default ''"},
    {"bankName", "text not null default ''"},
    {"bankCardNumber", "text not null default ''"},
    {"registerPhone", "text not null default ''"},
    {"remark", "text not null default ''"},
    {"payTime", "text not null default ''"},
    {"cancelTime", "text not null default ''"},
    {"finishTime", "text not null default ''"},
    {"paidAt", "integer not null default 0"},
    {"couponSn", "text not null default ''"},
    {"payDeadline", "integer not null default 0"},
    {"balanceDeadline", "integer not null default 0"},
    {"prepayStep", "text not null default ''"},
    {"prepayAmount", "text not null default ''"},
    {"depositAmount", "text not null default ''"},
    {"depositBonus", "text not null default ''"},
    {"depositPayTime", "text not null default ''"},
    {"finalPayTime", "text not null default ''"},
    {"stockRegionId", "text"},  // null: the order took no stock
    {"confirmAt", "integer not null default 0"},
    {"submitToken", "text not null default ''"},
};

// orderOfStoredRow reads these columns by position, so a column added, moved or removed here needs
// the same change there. The text stops after the table name because callers append their own
// where clause.
constexpr const char* kOrderSelect =
    "select rowid, orderSn, mid, amount, subject, paymentCode, paymentName, addTime, paid, paidBy, orderType, "
    "orderStatus, isCod, productAmount, freight, orderPromotionAmount, orderReductionAmount, flashSaleAmount, "
    "couponAmount, giftCardAmount, couponCodeAmount, totalAmount, consignee, phone, regionName, address, "
    "invoiceType, invoiceTitle, taxPayerNumber, registerAddress, bankName, bankCardNumber, registerPhone, remark, "
    "payTime, cancelTime, finishTime, paidAt, couponSn, payDeadline, balanceDeadline, depositAmount, depositBonus, "
    "depositPayTime, finalPayTime, confirmAt from orders";

// Turns the current row of a kOrderSelect query into an Order, with `c` stepping through the
// columns in the order of the select list. The rowid comes back through `id` for the caller to
// store in the order, and the lines stay empty until readLines fetches them.
Order orderOfStoredRow(SQLite::Statement& q, std::int64_t& id) {
  Order o;
  int c = 0;
  id = q.getColumn(c++).getInt64();
  o.orderSn = q.getColumn(c++).getString();
  o.mid = q.getColumn(c++).getInt64();
  o.amount = q.getColumn(c++).getString();
  o.subject = q.getColumn(c++).getString();
  o.paymentCode = q.getColumn(c++).getString();
  o.paymentName = q.getColumn(c++).getString();
  o.addTime = q.getColumn(c++).getString();
  o.paid = q.getColumn(c++).getInt() != 0;
  o.paidBy = q.getColumn(c++).getString();
  o.orderType = q.getColumn(c++).getInt();
  o.orderStatus = q.getColumn(c++).getInt();
  o.isCod = q.getColumn(c++).getInt() != 0;
  // The pointers stand in the order of the select list; swapping two of them would silently
  // exchange two amounts, since all of them are plain text.
  for (std::string* amount :
       {&o.amounts.productAmount, &o.amounts.freight, &o.amounts.orderPromotionAmount, &o.amounts.orderReductionAmount,
        &o.amounts.flashSaleAmount, &o.amounts.couponAmount, &o.amounts.giftCardAmount, &o.amounts.couponCodeAmount,
        &o.amounts.totalAmount})
    *amount = q.getColumn(c++).getString();
  // The amount column is what is to be paid at the present step, and the order carries it in both
  // places.
  o.amounts.orderAmount = o.amount;
  for (std::string* text : {&o.address.consignee, &o.address.phone, &o.address.regionName, &o.address.address})
    *text = q.getColumn(c++).getString();
  o.invoice.invoiceType = q.getColumn(c++).getInt();
  for (std::string* text : {&o.invoice.invoiceTitle, &o.invoice.taxPayerNumber, &o.invoice.registerAddress,
                            &o.invoice.bankName, &o.invoice.bankCardNumber, &o.invoice.registerPhone, &o.remark,
                            &o.payTime, &o.cancelTime, &o.finishTime})
    *text = q.getColumn(c++).getString();
  o.paidAt = q.getColumn(c++).getInt64();
  o.couponSn = q.getColumn(c++).getString();
  o.payDeadline = q.getColumn(c++).getInt64();
  o.balanceDeadline = q.getColumn(c++).getInt64();
  for (std::string* text : {&o.depositAmount, &o.depositBonus, &o.depositPayTime, &o.finalPayTime})
    *text = q.getColumn(c++).getString();
  o.confirmAt = q.getColumn(c++).getInt64();
  return o;
}

// Fixed width with the largest unit first, so comparing two such texts as strings also compares
// their times. The "order by addTime" in select depends on that.
constexpr const char* kTimePattern = "yyyy-MM-dd HH:mm:ss";
// Digits and separators as written, whatever the host's locale.
constexpr const char* kTimeLocale = "en_US_POSIX";

// Cuts the time point down to whole seconds before formatting; seedSamples uses it for its placing
// and later times.
std::string timeText(std::chrono::system_clock::time_point at) {
  return OrderStore::localTime(std::chrono::duration_cast<std::chrono::seconds>(at.time_since_epoch()).count());
}

// A time text as the host's local time once read it, for texts written before they were Beijing
// time; 0 when the text is no such time.
std::int64_t hostSecondsOf(const std::string& text) {
  std::tm local{};
  const char* end = strptime(text.c_str(), "%Y-%m-%d %H:%M:%S", &local);
  // strptime returns null when the text does not match and otherwise points behind the last
  // character it used, so trailing characters are refused as well.
  if (!end || *end) return 0;
  // A negative value lets mktime work out whether summer time applied at that moment; the zeroed
  // field would claim that it did not.
  local.tm_isdst = -1;
  const std::time_t t = std::mktime(&local);
  // mktime reports failure as -1. That and times before 1970 become 0, which
  // rewriteHostTimesLocked takes as "leave the text alone".
  return t < 0 ? 0 : static_cast<std::int64_t>(t);
}

// The system clock in whole seconds, used when the timing handed to the constructor brings no
// clock of its own.
std::int64_t orderClockNow() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// Reads unreadable or missing text as zero, which suits optional amounts. Where zero would be a
// wrong answer, as for line prices in place and the amount compared in markPaid, the code calls
// Money::parse itself and looks at the empty result.
fnd::Money moneyOf(const std::string& text) { return fnd::Money::parse(text).value_or(fnd::Money()); }

// Seconds left until `deadline` at `now`: 0 once it passed, or without a deadline.
std::int64_t secondsLeft(std::int64_t deadline, std::int64_t now) { return deadline > now ? deadline - now : 0; }

// When an order's goods start on their way: its payment online, else the store's confirmation of
// a cash-on-delivery order; 0 for neither.
constexpr const char* kDeliveryClock = "(case when paidAt > 0 then paidAt else confirmAt end)";

// Unpaid orders past their deadlines at the time bound first (an order paid on delivery has none
// to keep).
constexpr const char* kOverdue =
    "orderStatus = 200 and paid = 0 and isCod = 0 and payDeadline > 0 and payDeadline <= ?";

// The line state a list tab stands for (2 awaiting shipment, 3 receipt, 4 review); -1 for the others.
int lineStateOfTab(int tab) { return tab >= 2 && tab <= 4 ? tab : -1; }

}  // namespace

// Hands out the OrderStore kept in the store's slot, with a lambda that builds one from the
// store's data: payment methods, sample orders, timing and clock. Sample limits and the give-back
// function are set before the object is returned, so no order can be seeded or cancelled without
// them.
OrderStore& OrderStore::of(Store& store) {
  return storeSlot<OrderStore>(store, [&store] {
    const fnd::Value payment = store.data("order/payment.json");
    OrderTiming timing = OrderTiming::ofStep(store.development().stepSeconds);
    timing.now = store.calendarClock();
    auto slot = std::make_unique<OrderStore>(
        store.dataDir() / kStoreDatabaseName, store.readData("order/orders.json"),
        payment.is_object() ? payment.value("methods", fnd::Value::array()) : fnd::Value::array(), std::move(timing));
    // Mobiles of the members listed in the data, for seedSamples. If the list yields none the set
    // stays empty, and an empty set switches the restriction off rather than shutting everyone
    // out.
    std::set<std::string> mobiles;
    const fnd::Value members = store.readData("member/members.json");
    if (members.is_array())
      for (const fnd::Value& m : members)
        if (m.is_object() && m.value("mobile", fnd::Value()).is_string()) mobiles.insert(m.value("mobile", ""));
    slot->limitSamplesTo(std::move(mobiles));
    // A cancelled order's goods go back to the stock of its district, its coupon to the member, its
    // gift-card payments to the cards and its T码 use to the code.
    // (An order with a coupon was recorded with the coupon tables there; the gift-card tables may
    // not have been made yet.)
    slot->setGiveBack([](SQLite::Database& db, std::int64_t mid, const std::string& orderSn, const std::string& couponSn) {
      // These calls work on the connection cancelLocked passes in, within its open transaction, so
      // the cancellation and everything given back are committed or rolled back together.
      for (const StockTaken& line : stockTaken(db, orderSn))
        CatalogueStore::giveBackStock(db, line.productId, line.regionId, line.number);
      if (!couponSn.empty()) CouponStore::giveBack(db, mid, couponSn);
      if (db.tableExists("giftCardLogs")) GiftCardStore::refund(db, orderSn);
      if (db.tableExists("tCodeUses")) InvoiceStore::giveBack(db, orderSn);
    });
    return slot;
  });
}

// Lists what an order took from stock, in the order its lines were placed. An order whose
// stockRegionId is null yields no rows, so nothing is returned to a stock it never drew on. It
// uses the caller's connection and takes no lock, which lets the give-back function call it while
// mu_ is held.
std::vector<OrderStore::StockTaken> OrderStore::stockTaken(SQLite::Database& db, const std::string& orderSn) {
  SQLite::Statement q(db,
                      "select g.productId, g.number, o.stockRegionId, g.cOrderSn from orderGoods g join orders o on "
                      "o.orderSn = g.orderSn where g.orderSn = ? and o.stockRegionId is not null order by g.id");
  q.bind(1, orderSn);
  std::vector<StockTaken> taken;
  while (q.executeStep())
    taken.push_back(
        {q.getColumn(0).getInt64(), q.getColumn(1).getInt64(), q.getColumn(2).getString(), q.getColumn(3).getString()});
  return taken;
}

// Replaces the function that cancelLocked runs for each cancelled order. The lock keeps it from
// changing in the middle of a cancellation.
void OrderStore::setGiveBack(GiveBack giveBack) {
  std::lock_guard lock(mu_);
  giveBack_ = std::move(giveBack);
}

void OrderStore::limitSamplesTo(std::set<std::string> mobiles) {
  std::lock_guard lock(mu_);
  sampleMobiles_ = std::move(mobiles);
}

// Formats seconds since 1970 as Beijing time whatever zone the host is in, so texts written by
// different hosts on one data folder agree. 0 seconds gives eight in the morning, not midnight.
std::string OrderStore::localTime(std::int64_t seconds) {
  return fnd::formatDate(static_cast<double>(seconds), kTimePattern, fnd::kBeijingTimeZone, kTimeLocale);
}

// The way back from localTime, reading the text as Beijing time. Text that does not parse, or that
// lies before 1970, gives 0.
std::int64_t OrderStore::secondsOf(const std::string& text) {
  const auto seconds = fnd::parseDate(text, kTimePattern, fnd::kBeijingTimeZone, kTimeLocale);
  return seconds && *seconds >= 0 ? static_cast<std::int64_t>(*seconds) : 0;
}

// Pairs the step with the order's current amount. For a presale order that is the deposit until
// takeDepositLocked replaces it with the balance, so the result holds only for the moment the
// order was read.
PaymentDue PaymentDue::of(const Order& order) { return {stepOf(order.orderType), order.amount}; }

// setPrepayId stores these names in the database and stepNamed reads them back, so renaming one
// would orphan the prepayments already recorded under it.
const char* PaymentDue::nameOf(Step step) {
  switch (step) {
    case Step::Deposit:
      return "deposit";
    case Step::Balance:
      return "balance";
    case Step::Whole:
      break;
  }
  return "whole";
}

// Looks a name up by comparing it with nameOf for each step, which keeps the two directions in
// agreement. A name that matches none gives no value, and prepayment then reports no prepayment.
std::optional<PaymentDue::Step> PaymentDue::stepNamed(const std::string& name) {
  for (Step step : {Step::Whole, Step::Deposit, Step::Balance})
    if (name == nameOf(step)) return step;
  return std::nullopt;
}

// Both spans count from the same start, not one after the other. A step of 60 ships goods at 60
// seconds and delivers them at 120, so they spend 60 seconds on their way. Zero or a negative step
// keeps the default spans.
OrderTiming OrderTiming::ofStep(int stepSeconds) {
  OrderTiming timing;
  if (stepSeconds > 0) {
    timing.shipSeconds = stepSeconds;
    timing.deliverSeconds = 2 * std::int64_t(stepSeconds);
  }
  return timing;
}

// Opens the database and brings its tables up to date in one transaction, so a failure half way
// leaves the file as it was. The order matters: tables first, then the added columns, then the
// indexes and rewrites that use those columns.
OrderStore::OrderStore(const std::filesystem::path& file, fnd::Value samples, fnd::Value methods, OrderTiming timing)
    : samples_(std::move(samples)), methods_(std::move(methods)), timing_(std::move(timing)) {
  if (!timing_.now) timing_.now = orderClockNow;
  db_ = openStoreDatabase(file, kStoreBusyMs);
  // IMMEDIATE takes the write lock at the start, so two processes opening the same file change the
  // tables one after the other.
  SQLite::Transaction t(*db_, SQLite::TransactionBehavior::IMMEDIATE);
  db_->exec(
      "create table if not exists orders (orderSn text primary key, mid integer not null, amount text not null, "
      "subject text, paymentCode text, paymentName text, addTime text, paid integer not null default 0, "
      "paidBy text not null default '', prepayId text);"
      "create index if not exists ordersByMember on orders (mid);"
      "create table if not exists orderGoods (id integer primary key autoincrement, orderSn text not null, "
      "cOrderSn text not null unique, mid integer not null, productId integer not null, productName text not null, "
      "productActivityInfo text not null default '', imageUrl text not null default '', price text not null, "
      "number integer not null, orderProductStatus integer not null default 0);"
      "create index if not exists orderGoodsByOrder on orderGoods (orderSn);"
      "create index if not exists orderGoodsByMemberState on orderGoods (mid, orderProductStatus);");
  // An existing orders table is not touched by "create table if not exists", so its newer columns
  // arrive here. The indexes on payDeadline and submitToken below would fail without them.
  addMissingColumns(*db_, "orders", kOrderExtraColumns);
  db_->exec(
      "create index if not exists ordersByMemberTime on orders (mid, addTime);"
      "create index if not exists ordersByPayDeadline on orders (payDeadline) where payDeadline > 0;"
      "create unique index if not exists ordersBySubmitToken on orders (mid, submitToken) where submitToken <> ''");
  rewriteHostTimesLocked();
  // Presale orders whose balance was paid while such orders stayed balance orders.
  std::vector<std::string> paidBalances;
  // The order numbers are collected before any is changed, because presalePaidLocked alters
  // orderType, the very column this query filters on.
  SQLite::Statement balances(*db_, "select orderSn from orders where orderType = 2 and paid = 1");
  while (balances.executeStep()) paidBalances.push_back(balances.getColumn(0).getString());
  for (const std::string& orderSn : paidBalances) presalePaidLocked(orderSn);
  t.commit();
}

OrderStore::~OrderStore() = default;

// Rewrites the stored time texts from the host's zone to Beijing time, once per database. On a
// host running in UTC, 04:00:00 becomes 12:00:00 of the same day. It runs inside the constructor's
// transaction, so the marker row and the rewritten texts are saved together; a second run would
// shift the times again.
void OrderStore::rewriteHostTimesLocked() {
  db_->exec("create table if not exists storeChanges (name text primary key)");
  // The marker doubles as the test: inserting a name that is already there changes no row, and the
  // 0 returned below means the rewrite was done earlier.
  SQLite::Statement done(*db_, "insert or ignore into storeChanges (name) values ('orderTimesInBeijingTime')");
  if (done.exec() == 0) return;
  // The texts were written in the host's zone, as far as can be known the one it has now.
  std::vector<std::pair<std::string, std::vector<std::string>>> rows;
  SQLite::Statement q(
      *db_, "select orderSn, addTime, payTime, cancelTime, finishTime, depositPayTime, finalPayTime from orders");
  while (q.executeStep()) {
    std::vector<std::string> times;
    // Column 0 is the order number and 1 to 6 are the times. A text that is empty or unreadable
    // gives 0 seconds and is put back unchanged.
    for (int c = 1; c <= 6; ++c) {
      const std::string text = q.getColumn(c).getString();
      const std::int64_t seconds = hostSecondsOf(text);
      times.push_back(seconds > 0 ? localTime(seconds) : text);
    }
    rows.emplace_back(q.getColumn(0).getString(), std::move(times));
  }
  SQLite::Statement rewrite(*db_,
                            "update orders set addTime = ?, payTime = ?, cancelTime = ?, finishTime = ?, "
                            "depositPayTime = ?, finalPayTime = ? where orderSn = ?");
  for (const auto& [orderSn, times] : rows) {
    // SQLite numbers its parameters from 1 and the vector from 0, so times[0], the addTime, goes
    // to parameter 1. The update lists the columns in the same order as the select above.
    for (int c = 0; c < 6; ++c) rewrite.bind(c + 1, times[c]);
    rewrite.bind(7, orderSn);
    rewrite.exec();
    rewrite.reset();
  }
}

// Writes the order row and its lines and works out what is to be paid. It opens no transaction of
// its own, so the caller must have one, or a failure could leave an order without all its lines.
// It also needs at least one line, since the subject comes from the first. `addTime` is the text
// shown, `placedAt` the clock second from which deadlines count.
std::string OrderStore::insert(std::int64_t mid, const NewOrder& order, const std::string& orderSn,
                               const std::string& addTime, std::int64_t placedAt) {
  fnd::Money goods;
  for (const OrderLine& line : order.lines) goods += moneyOf(line.price) * line.number;
  const OrderAmounts& a = order.amounts;
  const bool presale = order.orderType == 1;
  const fnd::Money bonus = presale ? moneyOf(order.depositBonus) : fnd::Money();
  const fnd::Money discounts = moneyOf(a.orderPromotionAmount) + moneyOf(a.orderReductionAmount) +
                               moneyOf(a.flashSaleAmount) + moneyOf(a.couponAmount) + moneyOf(a.giftCardAmount) +
                               moneyOf(a.couponCodeAmount) + bonus;
  // Two pieces at 50.00 with 10.00 freight and a 20.00 coupon come to 100.00 + 10.00 - 20.00 =
  // 90.00.
  fnd::Money toPay = goods + moneyOf(a.freight) - discounts;
  // Discounts larger than goods and freight together leave zero to pay, not a negative amount.
  if (toPay.cents() < 0) toPay = fnd::Money();
  // A presale order asks for its deposit first (never more than the whole).
  if (presale) toPay = std::min(toPay, moneyOf(order.depositAmount));
  // Stays empty when no configured method has the order's code; if several have it, the last one
  // gives the name.
  std::string paymentName;
  for (const fnd::Value& m : methods_)
    if (m.is_object() && m.value("paymentCode", "") == order.paymentCode) paymentName = m.value("paymentName", "");
  // One line gives just the product's name. With more, the text adds the number of lines, not of
  // pieces: three lines of five pieces each say 3.
  std::string subject = order.lines.front().productName;
  if (order.lines.size() > 1) subject += " 等" + std::to_string(order.lines.size()) + "件商品";
  auto two = [](const std::string& text) { return text.empty() ? std::string("0.00") : moneyOf(text).twoDecimals(); };

  SQLite::Statement q(
      *db_,
      "insert into orders (orderSn, mid, amount, subject, paymentCode, paymentName, addTime, orderType, "
      "isCod, productAmount, freight, orderPromotionAmount, orderReductionAmount, flashSaleAmount, "
      "couponAmount, giftCardAmount, couponCodeAmount, totalAmount, consignee, phone, regionName, "
      "address, invoiceType, invoiceTitle, taxPayerNumber, registerAddress, bankName, bankCardNumber, "
      "registerPhone, remark, couponSn, submitToken, payDeadline, balanceDeadline, depositAmount, depositBonus, "
      "stockRegionId) values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
  int c = 1;
  q.bind(c++, orderSn);
  q.bind(c++, mid);
  q.bind(c++, toPay.twoDecimals());
  q.bind(c++, subject);
  q.bind(c++, order.paymentCode);
  q.bind(c++, paymentName);
  q.bind(c++, addTime);
  q.bind(c++, order.orderType);
  // This flag exempts the order from the payment deadline in kOverdue. It follows the method
  // chosen at checkout, and markPaid does not change it when it records another method.
  q.bind(c++, order.paymentCode == "cod" ? 1 : 0);
  q.bind(c++, goods.twoDecimals());
  for (const std::string* amount : {&a.freight, &a.orderPromotionAmount, &a.orderReductionAmount, &a.flashSaleAmount,
                                    &a.couponAmount, &a.giftCardAmount, &a.couponCodeAmount})
    q.bind(c++, two(*amount));
  // Despite its name, totalAmount holds the sum of the discounts, a presale's deposit bonus
  // included, and not what the order costs. takeDepositLocked subtracts it, and applyTailCoupon
  // adds to it.
  q.bind(c++, discounts.twoDecimals());
  for (const std::string* text :
       {&order.address.consignee, &order.address.phone, &order.address.regionName, &order.address.address})
    q.bind(c++, *text);
  q.bind(c++, order.invoice.invoiceType);
  for (const std::string* text :
       {&order.invoice.invoiceTitle, &order.invoice.taxPayerNumber, &order.invoice.registerAddress,
        &order.invoice.bankName, &order.invoice.bankCardNumber, &order.invoice.registerPhone, &order.remark,
        &order.couponSn, &order.submitToken})
    q.bind(c++, *text);
  // Deadlines are stored as absolute seconds, with 0 for none: placed at 1000 with 1800 seconds to
  // pay gives 2800. A presale's balance deadline also counts from the placing, not from the
  // payment of the deposit.
  q.bind(c++, order.paySeconds > 0 ? placedAt + order.paySeconds : 0);
  q.bind(c++, presale && order.balanceSeconds > 0 ? placedAt + order.balanceSeconds : 0);
  // Stores the deposit after it was capped above. A 50.00 deposit on an order worth 40.00 is kept
  // as 40.00, so deposit and balance never add up to more than the whole.
  q.bind(c++, presale ? toPay.twoDecimals() : std::string());
  q.bind(c++, presale ? bonus.twoDecimals() : std::string());
  // Binding without a value stores null, which stockTaken reads as "took no stock". An empty
  // region text would not mean the same.
  if (order.stockRegionId) q.bind(c++, *order.stockRegionId);
  else q.bind(c++);
  q.exec();

  SQLite::Statement line(*db_,
                         "insert into orderGoods (orderSn, cOrderSn, mid, productId, productName, productActivityInfo, "
                         "imageUrl, price, number, orderProductStatus) values (?,?,?,?,?,?,?,?,?,0)");
  int index = 0;
  for (const OrderLine& l : order.lines) {
    ++index;
    line.bind(1, orderSn);
    // A line's number is the order number plus its place in two digits: 01, 02, up to 10 and on.
    // seedSamples builds the same text to find its lines again, so the two must change together.
    line.bind(2, orderSn + (index < 10 ? "0" : "") + std::to_string(index));
    line.bind(3, mid);
    line.bind(4, l.productId);
    line.bind(5, l.productName);
    line.bind(6, l.productActivityInfo);
    line.bind(7, l.imageUrl);
    line.bind(8, l.price);
    line.bind(9, l.number);
    line.exec();
    // A statement that has run must be reset before it can be bound and run for the next line.
    line.reset();
  }
  return orderSn;
}

// The member's sample orders, when it has none yet: numbers made of the member id and the order's
// place, states as the sample says.
void OrderStore::seedSamples(std::int64_t mid) {
  // This transaction is its own, and SQLite does not nest them, so callers seed before they begin
  // theirs. The early returns below leave it uncommitted, and it is rolled back with nothing
  // written.
  SQLite::Transaction t(*db_, SQLite::TransactionBehavior::IMMEDIATE);
  // The queries end before the commit (openStoreDatabase).
  {
    SQLite::Statement count(*db_, "select count(*) from orders where mid = ?");
    count.bind(1, mid);
    // A single order of the member, sample or placed, stops the seeding. That is why place seeds
    // first: after its insert the member would no longer get samples.
    if (!count.executeStep() || count.getColumn(0).getInt64() != 0 || !samples_.is_object()) return;
  }
  if (!sampleMobiles_.empty()) {
    SQLite::Statement mobile(*db_, "select mobile from members where mid = ?");
    mobile.bind(1, mid);
    if (!mobile.executeStep() || !sampleMobiles_.contains(mobile.getColumn(0).getString())) return;
  }
  const fnd::Value address = samples_.value("address", fnd::Value::object());
  const auto now = std::chrono::system_clock::now();
  int index = 0;
  for (const fnd::Value& s : samples_.value("orders", fnd::Value::array())) {
    NewOrder order;
    order.paymentCode = s.value("paymentCode", "");
    for (const fnd::Value& l : s.value("lines", fnd::Value::array()))
      order.lines.push_back(OrderLine{"", l.value("productId", std::int64_t(0)), l.value("productName", ""),
                                      l.value("productActivityInfo", ""), l.value("imageUrl", ""),
                                      l.value("price", "0"), l.value("number", 1), 0});
    // Skipped before the index advances, so the sample numbers stay without gaps; insert could not
    // build a subject for an order without lines either.
    if (order.lines.empty()) continue;
    const fnd::Value amounts = s.value("amounts", fnd::Value::object());
    order.amounts.freight = amounts.value("freight", "");
    order.amounts.orderPromotionAmount = amounts.value("orderPromotionAmount", "");
    order.amounts.orderReductionAmount = amounts.value("orderReductionAmount", "");
    order.amounts.couponAmount = amounts.value("couponAmount", "");
    order.amounts.giftCardAmount = amounts.value("giftCardAmount", "");
    order.amounts.couponCodeAmount = amounts.value("couponCodeAmount", "");
    order.amounts.flashSaleAmount = amounts.value("flashSaleAmount", "");
    // A presale sample (its deposit and terms), or a flash-sale one (its payment window).
    if (const fnd::Value presale = s.value("presale", fnd::Value()); presale.is_object()) {
      order.orderType = 1;
      order.depositAmount = presale.value("deposit", "");
      order.depositBonus = presale.value("depositBonus", "");
      order.paySeconds = presale.value("depositSeconds", std::int64_t(0));
      order.balanceSeconds = presale.value("balanceSeconds", std::int64_t(0));
    } else if (const fnd::Value flash = s.value("flashSale", fnd::Value()); flash.is_object()) {
      // Reached only when the sample has no presale part, so a sample that carries both is treated
      // as a presale.
      order.orderType = 3;
      order.paySeconds = flash.value("paySeconds", std::int64_t(0));
    }
    order.address = {address.value("consignee", ""), address.value("phone", ""), address.value("regionName", ""),
                     address.value("address", "")};
    const fnd::Value invoice = s.value("invoice", fnd::Value::object());
    order.invoice = {invoice.value("invoiceType", 0),      invoice.value("invoiceTitle", ""),
                     invoice.value("taxPayerNumber", ""),  invoice.value("registerAddress", ""),
                     invoice.value("bankName", ""),        invoice.value("bankCardNumber", ""),
                     invoice.value("registerPhone", "")};
    char number[40];
    // The member id in eight digits and the sample's place in two: member 42's first sample is
    // TM0000004201. Numbers given by place end in six digits, so the usual lengths keep the two
    // kinds apart.
    std::snprintf(number, sizeof number, "TM%08lld%02d", static_cast<long long>(mid), ++index);
    // One day and 30 minutes ago is 86400 + 1800 = 88200 seconds. A sample still unpaid whose
    // payment window is shorter than its age is already overdue, and the next advanceLines cancels
    // it.
    const std::int64_t ago = 24 * 3600 * s.value("daysAgo", std::int64_t(0)) + 60 * s.value("minutesAgo", std::int64_t(0));
    const auto placed = now - std::chrono::seconds(ago);
    // Deadlines count from the order clock, from the time the sample was placed on it.
    insert(mid, order, number, timeText(placed), timing_.now() - ago);

    // The later life of the sample: a deposit paid; paid, completed or cancelled, its lines in
    // their states.
    const std::string state = s.value("state", "");
    // One moment, an hour after the placing, serves as the time of deposit, payment, completion or
    // cancellation alike.
    const std::string later = timeText(placed + std::chrono::hours(1));
    // The deposit has to come before the payment below. It turns the order into type 2, which
    // makes the update record finalPayTime and lets presalePaidLocked restore the full amount.
    if (order.orderType == 1 && (state == "depositPaid" || state == "paid" || state == "completed"))
      takeDepositLocked(number, later);
    if (state == "paid" || state == "completed") {
      // paidAt is left at 0 here, and with confirmAt also 0 the delivery clock never starts.
      // advanceLines therefore leaves these lines in the states the sample gives them.
      SQLite::Statement paid(*db_,
                             "update orders set paid = 1, paidBy = ?, payTime = ?, orderStatus = ?, finishTime = ?, "
                             "payDeadline = 0, finalPayTime = case when orderType = 2 then ? else '' end "
                             "where orderSn = ?");
      paid.bind(1, order.paymentCode == "wxpay" ? "wxpay" : "alipay");
      paid.bind(2, later);
      paid.bind(3, state == "completed" ? 203 : 201);
      paid.bind(4, state == "completed" ? later : std::string());
      paid.bind(5, later);
      paid.bind(6, std::string(number));
      paid.exec();
      presalePaidLocked(number);
      const fnd::Value states = s.value("lineStates", fnd::Value::array());
      for (std::size_t i = 0; i < order.lines.size(); ++i) {
        SQLite::Statement line(*db_, "update orderGoods set orderProductStatus = ? where cOrderSn = ?");
        // A line without a whole-number state in the sample counts as awaiting shipment.
        line.bind(1, i < states.size() && states[i].is_number_integer() ? states[i].get<int>() : 2);
        line.bind(2, std::string(number) + (i + 1 < 10 ? "0" : "") + std::to_string(i + 1));
        line.exec();
      }
    } else if (state == "cancelled") {
      // Written directly and not through cancelLocked, since a sample took no stock and used no
      // coupon that could be given back.
      SQLite::Statement cancelled(*db_, "update orders set orderStatus = 202, cancelTime = ? where orderSn = ?");
      cancelled.bind(1, later);
      cancelled.bind(2, std::string(number));
      cancelled.exec();
    }
  }
  t.commit();
}

// Places an order with no extra step and drops the reason for a refusal: bad lines and a repeated
// token both come back as no value.
std::optional<std::string> OrderStore::place(std::int64_t mid, const NewOrder& order) {
  return place(mid, order, nullptr).orderSn;
}

// Checks the lines, seeds the samples, then does the rest in one transaction: token check, order
// number, insert and the caller's step. Each return before the commit lets `t` roll everything
// back, so a refused order leaves no trace. A result without an order number means nothing was
// placed.
OrderStore::Placed OrderStore::place(std::int64_t mid, const NewOrder& order, const PlaceStep& step) {
  if (order.lines.empty()) return {};
  // Prices are parsed here because insert would read an unreadable one as zero and give the goods
  // away.
  for (const OrderLine& l : order.lines)
    if (l.number < 1 || !fnd::Money::parse(l.price) || moneyOf(l.price).cents() < 0) return {};
  std::lock_guard lock(mu_);
  seedSamples(mid);
  SQLite::Transaction t(*db_, SQLite::TransactionBehavior::IMMEDIATE);
  // Checked inside the transaction that records the order: of two submissions with one token, in
  // this store or another on the same data folder, the second finds the first's order.
  if (!order.submitToken.empty() && submittedLocked(mid, order.submitToken)) return {std::nullopt, kSubmittedBefore};
  // A number of the member and its count of orders, made longer than the samples' numbers.
  SQLite::Statement count(*db_, "select count(*) from orders where mid = ?");
  count.bind(1, mid);
  count.executeStep();
  // The count is only a starting point, and the loop moves on while a number is taken. Member 42
  // with two orders first tries TM00000042000003. The write lock already held keeps another
  // process from claiming the number before the insert.
  std::int64_t next = count.getColumn(0).getInt64() + 1;
  count.reset();  // no query open at the commit (openStoreDatabase)
  std::string orderSn;
  for (;; ++next) {
    char number[48];
    std::snprintf(number, sizeof number, "TM%08lld%06lld", static_cast<long long>(mid), static_cast<long long>(next));
    SQLite::Statement taken(*db_, "select 1 from orders where orderSn = ?");
    taken.bind(1, std::string(number));
    if (!taken.executeStep()) {
      orderSn = number;
      break;
    }
  }
  // The clock is read once, so the time shown, the deadlines and the confirmation time all start
  // from the same second.
  const std::int64_t now = timing_.now();
  insert(mid, order, orderSn, localTime(now), now);
  // The store confirms a cash-on-delivery order (not a presale's, whose deposit is paid online) a
  // step after it is placed.
  if (order.paymentCode == "cod" && order.orderType != 1) {
    SQLite::Statement confirm(*db_, "update orders set confirmAt = ? where orderSn = ?");
    confirm.bind(1, now + timing_.shipSeconds);
    confirm.bind(2, orderSn);
    confirm.exec();
  }
  // The step runs after the rows exist, so it can refer to the order number, and its writes on
  // this connection belong to the same transaction. A returned text is the reason to refuse.
  if (step)
    if (auto refused = step(*db_, orderSn)) return {std::nullopt, *refused};  // rolled back with `t`
  t.commit();
  return {orderSn, ""};
}

// Reads the member's orders, newest first, without their lines. `where` is pasted in after the
// member condition, so it must be empty or begin with " and", and its placeholders are filled from
// `binds` in order, before the limit and offset. The rowid settles the order of orders placed
// within the same second.
std::vector<Order> OrderStore::select(const std::string& where, const std::vector<std::string>& binds,
                                      std::int64_t mid, int limit, int offset) {
  SQLite::Statement q(*db_, std::string(kOrderSelect) + " where mid = ?" + where +
                                " order by addTime desc, rowid desc limit ? offset ?");
  int c = 1;
  q.bind(c++, mid);
  for (const std::string& b : binds) q.bind(c++, b);
  // SQLite takes a negative limit as no limit, which list uses for its unpaged tabs.
  q.bind(c++, limit);
  q.bind(c++, offset);
  std::vector<Order> out;
  while (q.executeStep()) {
    std::int64_t id = 0;
    out.push_back(orderOfStoredRow(q, id));
    out.back().id = id;
  }
  return out;
}

// Replaces the order's lines with the stored ones, in the order they were placed. A negative
// `onlyState` reads them all, while any other value keeps just the lines in that state, so the
// order may then hold fewer lines than were bought.
void OrderStore::readLines(Order& order, int onlyState) {
  SQLite::Statement q(*db_,
                      std::string("select cOrderSn, productId, productName, productActivityInfo, imageUrl, price, "
                                  "number, orderProductStatus from orderGoods where orderSn = ?") +
                          (onlyState >= 0 ? " and orderProductStatus = ?" : "") + " order by id");
  q.bind(1, order.orderSn);
  if (onlyState >= 0) q.bind(2, onlyState);
  order.lines.clear();
  while (q.executeStep())
    order.lines.push_back(OrderLine{q.getColumn(0).getString(), q.getColumn(1).getInt64(), q.getColumn(2).getString(),
                                    q.getColumn(3).getString(), q.getColumn(4).getString(), q.getColumn(5).getString(),
                                    q.getColumn(6).getInt(), q.getColumn(7).getInt()});
}

// Brings the orders chosen by `where` up to the present. `where` is a condition on orders with
// exactly one placeholder, filled by `value`; text works for integer columns too, because SQLite
// converts it for the comparison. Call it with mu_ held and no transaction open, since it begins
// its own.
void OrderStore::advanceLines(const std::string& where, const std::string& value) {
  const std::int64_t now = timing_.now();
  SQLite::Transaction t(*db_, SQLite::TransactionBehavior::IMMEDIATE);
  // Cash-on-delivery orders due for confirmation: their goods await shipment, and they are confirmed.
  const std::string dueForConfirmation =
      "isCod = 1 and paid = 0 and orderStatus = 200 and confirmAt > 0 and confirmAt <= ? and " + where;
  // The lines go first because both updates use the same condition, and the second one sets
  // orderStatus to 201, after which no order would match it any more.
  for (const std::string& confirm :
       {"update orderGoods set orderProductStatus = 2 where orderSn in (select orderSn from orders where " +
            dueForConfirmation + ")",
        "update orders set orderStatus = 201, payDeadline = 0 where " + dueForConfirmation}) {
    SQLite::Statement q(*db_, confirm);
    q.bind(1, now);
    q.bind(2, value);
    q.exec();
  }
  // Shipment is tried before delivery so that a late look catches up in one call. With spans of 60
  // and 120, an order paid at 1000 goes to state 3 at 1060 and to 4 at 1120; if first looked at by
  // 1500, it passes through both here. A cash-on-delivery order counts from confirmAt in the same
  // way.
  for (const auto& [from, after] : {std::pair{2, timing_.shipSeconds}, std::pair{3, timing_.deliverSeconds}}) {
    SQLite::Statement step(*db_,
                           std::string("update orderGoods set orderProductStatus = ? where orderProductStatus = ? and "
                                       "orderSn in (select orderSn from orders where ") +
                               kDeliveryClock + " > 0 and " + kDeliveryClock + " + ? <= ? and " + where + ")");
    step.bind(1, from + 1);
    step.bind(2, from);
    step.bind(3, after);
    step.bind(4, now);
    step.bind(5, value);
    step.exec();
  }
  // A confirmed order whose goods are delivered is completed, as of the delivery; a cash-on-delivery
  // order is paid then.
  SQLite::Statement delivered(*db_, std::string("select orderSn, ") + kDeliveryClock +
                                        " from orders where orderStatus = 201 and " + kDeliveryClock + " > 0 and " +
                                        kDeliveryClock + " + ? <= ? and " + where);
  delivered.bind(1, timing_.deliverSeconds);
  delivered.bind(2, now);
  delivered.bind(3, value);
  // Gathered before the updates, which change the orderStatus the query is reading by.
  std::vector<std::pair<std::string, std::int64_t>> completed;
  while (delivered.executeStep())
    completed.emplace_back(delivered.getColumn(0).getString(), delivered.getColumn(1).getInt64());
  for (const auto& [orderSn, from] : completed) {
    // The finish time is when delivery fell due, not when someone looked: paid at 1000 with 120
    // seconds to deliver gives 1120, even if this runs at 1500.
    const std::string at = localTime(from + timing_.deliverSeconds);
    // An order in status 201 that is still unpaid here was confirmed for cash on delivery, so it
    // gets its payment time and payer now. SQL evaluates each case on the row as it was, so
    // setting paid to 1 in the same statement does not disturb them.
    SQLite::Statement complete(*db_,
                               "update orders set orderStatus = 203, finishTime = ?, "
                               "payTime = case when paid = 0 then ? else payTime end, "
                               "paidBy = case when paid = 0 then 'cod' else paidBy end, paid = 1 where orderSn = ?");
    complete.bind(1, at);
    complete.bind(2, at);
    complete.bind(3, orderSn);
    complete.exec();
  }
  cancelOverdueLocked(now, where, value);
  t.commit();
}

// Cancels overdue orders of all members, for use apart from any single order's access. The first
// query only looks for one; cancelOverdueLocked selects again under the write lock, so an order
// paid through another connection in between is left alone.
void OrderStore::cancelOverdue() {
  std::lock_guard lock(mu_);
  const std::int64_t now = timing_.now();
  // Most calls find nothing due: they take no write lock.
  {
    SQLite::Statement pending(*db_, std::string("select 1 from orders where ") + kOverdue + " limit 1");
    pending.bind(1, now);
    if (!pending.executeStep()) return;
  }
  SQLite::Transaction t(*db_, SQLite::TransactionBehavior::IMMEDIATE);
  cancelOverdueLocked(now);
  t.commit();
}

// Cancels the unpaid orders whose deadline has passed, limited by `where` and its one `value`
// unless `where` is empty. Needs an open transaction. Each order is cancelled as of its deadline:
// one due at 2800 and noticed at 5000 shows 2800 as its cancel time.
void OrderStore::cancelOverdueLocked(std::int64_t now, const std::string& where, const std::string& value) {
  SQLite::Statement overdue(*db_, std::string("select mid, orderSn, couponSn, payDeadline from orders where ") +
                                      kOverdue + (where.empty() ? "" : " and " + where));
  overdue.bind(1, now);
  if (!where.empty()) overdue.bind(2, value);
  // The rows are copied out first, since cancelling changes the status and deadline that the query
  // selects by.
  std::vector<std::tuple<std::int64_t, std::string, std::string, std::int64_t>> due;
  while (overdue.executeStep())
    due.emplace_back(overdue.getColumn(0).getInt64(), overdue.getColumn(1).getString(), overdue.getColumn(2).getString(),
                     overdue.getColumn(3).getInt64());
  for (const auto& [mid, orderSn, couponSn, deadline] : due) cancelLocked(mid, orderSn, couponSn, deadline);
}

// Marks the order cancelled, takes its lines out of the delivery states and gives back what it
// used. It does not check the order's state, so callers must have made sure, within the same
// transaction, that the order is open; a second call would give the goods back twice.
void OrderStore::cancelLocked(std::int64_t mid, const std::string& orderSn, const std::string& couponSn,
                              std::int64_t at) {
  SQLite::Statement cancelled(*db_, "update orders set orderStatus = 202, cancelTime = ?, payDeadline = 0 where orderSn = ?");
  cancelled.bind(1, localTime(at));
  cancelled.bind(2, orderSn);
  cancelled.exec();
  SQLite::Statement lines(*db_, "update orderGoods set orderProductStatus = 0 where orderSn = ?");
  lines.bind(1, orderSn);
  lines.exec();
  if (giveBack_) giveBack_(*db_, mid, orderSn, couponSn);
}

// Moves a presale order from its deposit to its balance: type 2, the remaining amount and the
// balance deadline, where 0 means none. Clearing prepayId means the deposit's prepayment is no
// longer found by its id.
void OrderStore::takeDepositLocked(const std::string& orderSn, const std::string& at) {
  SQLite::Statement q(*db_, "select productAmount, freight, totalAmount, depositAmount from orders where orderSn = ?");
  q.bind(1, orderSn);
  if (!q.executeStep()) return;
  // totalAmount is the sum of discounts. Goods of 300.00 without freight, a 30.00 bonus and a
  // 50.00 deposit leave 300.00 - 30.00 - 50.00 = 220.00.
  fnd::Money balance = moneyOf(q.getColumn(0).getString()) + moneyOf(q.getColumn(1).getString()) -
                       moneyOf(q.getColumn(2).getString()) - moneyOf(q.getColumn(3).getString());
  if (balance.cents() < 0) balance = fnd::Money();
  // The deposit's payment is done with: a later payment pays the balance afresh.
  SQLite::Statement balanceDue(*db_,
                               "update orders set orderType = 2, depositPayTime = ?, amount = ?, "
                               "payDeadline = balanceDeadline, prepayId = null where orderSn = ?");
  balanceDue.bind(1, at);
  balanceDue.bind(2, balance.twoDecimals());
  balanceDue.bind(3, orderSn);
  balanceDue.exec();
}

// Once the balance is paid, puts the order back to type 1 with the whole price as its amount: a
// 220.00 balance and a 50.00 deposit give 270.00. The query matches only paid orders of type 2, so
// it does nothing for other orders or on a second call. It must run after the payment is recorded.
void OrderStore::presalePaidLocked(const std::string& orderSn) {
  SQLite::Statement q(*db_, "select amount, depositAmount from orders where orderSn = ? and orderType = 2 and paid = 1");
  q.bind(1, orderSn);
  if (!q.executeStep()) return;
  const fnd::Money whole = moneyOf(q.getColumn(0).getString()) + moneyOf(q.getColumn(1).getString());
  q.reset();
  SQLite::Statement settled(*db_, "update orders set orderType = 1, amount = ? where orderSn = ?");
  settled.bind(1, whole.twoDecimals());
  settled.bind(2, orderSn);
  settled.exec();
}

// Tab 1 shows orders awaiting online payment, tabs 2 to 4 those with a line in that state, and
// other tabs show all. Orders are seeded and advanced first so that the filter sees current
// states.
std::vector<Order> OrderStore::list(std::int64_t mid, int tab, int page) {
  std::lock_guard lock(mu_);
  seedSamples(mid);
  advanceLines("mid = ?", std::to_string(mid));
  std::string where;
  std::vector<std::string> binds;
  const int lineState = lineStateOfTab(tab);
  if (tab == 1) where = " and orderStatus = 200 and isCod = 0 and paid = 0";
  if (lineState >= 0) {
    where = " and exists (select 1 from orderGoods g where g.orderSn = orders.orderSn and g.orderProductStatus = ?)";
    binds.push_back(std::to_string(lineState));
  }
  // Paging applies to tab 0 alone and pages count from 1, so page 3 skips two pages. Page 0 or
  // less returns everything.
  const bool paged = tab == 0 && page > 0;
  auto orders = select(where, binds, mid, paged ? kPageSize : -1, paged ? (page - 1) * kPageSize : 0);
  // On tabs 2 to 4 each order carries only its lines in that state, so an order with goods in two
  // states appears on both tabs with different lines.
  for (Order& o : orders) readLines(o, lineState);
  return orders;
}

std::vector<Order> OrderStore::orders(std::int64_t mid, bool unpaidOnly) { return list(mid, unpaidOnly ? 1 : 0); }

// Finds one order by a column that must identify it. The column name goes into the SQL as it is,
// so it has to be a fixed name from code and never input; the value is bound. The lookup is not
// limited to a member, so the caller has to compare `mid` where that matters.
std::optional<Order> OrderStore::orderWhere(const char* column, const std::string& value) {
  std::lock_guard lock(mu_);
  advanceLines(std::string(column) + " = ?", value);
  SQLite::Statement q(*db_, std::string(kOrderSelect) + " where " + column + " = ?");
  q.bind(1, value);
  if (!q.executeStep()) return std::nullopt;
  std::int64_t id = 0;
  Order o = orderOfStoredRow(q, id);
  o.id = id;
  readLines(o, -1);
  return o;
}

std::optional<Order> OrderStore::order(const std::string& orderSn) { return orderWhere("orderSn", orderSn); }

std::optional<std::string> OrderStore::submitted(std::int64_t mid, const std::string& token) {
  std::lock_guard lock(mu_);
  return submittedLocked(mid, token);
}

// An empty token never matches, since orders placed without one all share it. The last condition
// also repeats that of the index ordersBySubmitToken, without which SQLite could not use that
// partial index.
std::optional<std::string> OrderStore::submittedLocked(std::int64_t mid, const std::string& token) {
  SQLite::Statement q(*db_, "select orderSn from orders where mid = ? and submitToken = ? and submitToken <> ''");
  q.bind(1, mid);
  q.bind(2, token);
  if (!q.executeStep()) return std::nullopt;
  return q.getColumn(0).getString();
}

// Returns the step and amount as they were when the prepayment was made, not as the order stands
// now. Passed on to markPaid, they let it notice that the order has changed since.
std::optional<OrderStore::Prepayment> OrderStore::prepayment(const std::string& prepayId) {
  std::lock_guard lock(mu_);
  SQLite::Statement q(*db_, "select orderSn, prepayStep, prepayAmount from orders where prepayId = ?");
  q.bind(1, prepayId);
  if (!q.executeStep()) return std::nullopt;
  const auto step = PaymentDue::stepNamed(q.getColumn(1).getString());
  if (!step) return std::nullopt;
  return Prepayment{q.getColumn(0).getString(), {*step, q.getColumn(2).getString()}};
}

// An order holds one prepayment at a time: a new id overwrites the earlier one, which prepayment
// then no longer finds.
void OrderStore::setPrepayId(const std::string& orderSn, const std::string& prepayId, const PaymentDue& due) {
  std::lock_guard lock(mu_);
  SQLite::Statement q(*db_, "update orders set prepayId = ?, prepayStep = ?, prepayAmount = ? where orderSn = ?");
  q.bind(1, prepayId);
  q.bind(2, PaymentDue::nameOf(due.step));
  q.bind(3, due.amount);
  q.bind(4, orderSn);
  q.exec();
}

// Overdue orders are cancelled by advanceLines first, so one past its deadline answers
// NotCancellable here and nothing is given back twice. Another member's order answers NoOrder, the
// same as one that does not exist.
OrderStore::Cancel OrderStore::cancel(std::int64_t mid, const std::string& orderSn) {
  std::lock_guard lock(mu_);
  advanceLines("orderSn = ?", orderSn);
  SQLite::Transaction t(*db_, SQLite::TransactionBehavior::IMMEDIATE);
  SQLite::Statement q(*db_, "select orderStatus, paid, orderType, couponSn from orders where orderSn = ? and mid = ?");
  q.bind(1, orderSn);
  q.bind(2, mid);
  if (!q.executeStep()) return Cancel::NoOrder;
  // Only an open, unpaid order can be cancelled. Type 2 is excluded although unpaid, because its
  // deposit has already been taken.
  if (q.getColumn(0).getInt() != 200 || q.getColumn(1).getInt() != 0 || q.getColumn(2).getInt() == 2)
    return Cancel::NotCancellable;
  const std::string couponSn = q.getColumn(3).getString();
  q.reset();  // no query open at the commit (openStoreDatabase)
  cancelLocked(mid, orderSn, couponSn, timing_.now());
  t.commit();
  return Cancel::Cancelled;
}

// Records a payment by `by` and returns whether it was accepted. An order already paid, cancelled
// or unknown returns false, so a payment reported twice counts once. A presale deposit only moves
// the order on to its balance; other payments settle it. Returning false before the commit undoes
// all changes made here.
bool OrderStore::markPaid(const std::string& orderSn, const std::string& by, const std::optional<PaymentDue>& due) {
  std::lock_guard lock(mu_);
  advanceLines("orderSn = ?", orderSn);  // an order past its deadline is cancelled first
  SQLite::Transaction t(*db_, SQLite::TransactionBehavior::IMMEDIATE);
  const std::int64_t now = timing_.now();
  SQLite::Statement kind(*db_,
                         "select orderType, amount from orders where orderSn = ? and paid = 0 and orderStatus = 200");
  kind.bind(1, orderSn);
  if (!kind.executeStep()) return false;
  const int orderType = kind.getColumn(0).getInt();
  const auto amount = fnd::Money::parse(kind.getColumn(1).getString());
  kind.reset();
  // A payment must be for the step and amount now due: 50.00 paid for a deposit is refused once
  // the order waits for its balance. Amounts are compared as money, not as text, and an unreadable
  // stored amount is refused. Without `due` nothing is compared.
  if (due && (PaymentDue::stepOf(orderType) != due->step || !amount || amount != fnd::Money::parse(due->amount)))
    return false;
  // A payment taken online (the deposit, the balance or the whole) makes the method it was made
  // with the order's payment method, whichever the member chose at checkout.
  const std::string method = by == "alipay" ? "alipaymobile" : by == "wxpay" || by == "hb" ? by : std::string();
  // Payers other than the online ones above give an empty method, and the order keeps the one it
  // was placed with.
  if (!method.empty()) {
    std::string name;
    for (const fnd::Value& m : methods_)
      if (m.is_object() && m.value("paymentCode", "") == method) name = m.value("paymentName", "");
    SQLite::Statement paidWith(*db_, "update orders set paymentCode = ?, paymentName = ? where orderSn = ?");
    paidWith.bind(1, method);
    paidWith.bind(2, name);
    paidWith.bind(3, orderSn);
    paidWith.exec();
  }
  // The deposit step always runs first, even if the deposit pays for everything. With 40.00 due
  // and a 40.00 deposit the balance is 0.00, so control falls through to settleLocked, which finds
  // type 2, records the final payment and restores 40.00 as the amount.
  if (orderType == 1) {
    takeDepositLocked(orderSn, localTime(now));
    SQLite::Statement left(*db_, "select amount from orders where orderSn = ?");
    left.bind(1, orderSn);
    // A deposit that covers everything leaves no balance to pay: the order is paid with it.
    const bool balanceLeft = !left.executeStep() || moneyOf(left.getColumn(0).getString()) != fnd::Money();
    left.reset();  // no query open at the commit (openStoreDatabase)
    if (balanceLeft) {
      t.commit();
      return true;
    }
  }
  if (!settleLocked(orderSn, by, now)) return false;
  t.commit();
  return true;
}

// Marks an open order paid and sets its lines to await shipment. paidAt starts the delivery clock
// that advanceLines measures from. The caller supplies the transaction and must not commit on
// false.
bool OrderStore::settleLocked(const std::string& orderSn, const std::string& by, std::int64_t now) {
  SQLite::Statement q(*db_,
                      "update orders set paid = 1, paidBy = ?, payTime = ?, paidAt = ?, orderStatus = 201, "
                      "payDeadline = 0, finalPayTime = case when orderType = 2 then ? else '' end "
                      "where orderSn = ? and paid = 0 and orderStatus = 200");
  q.bind(1, by);
  q.bind(2, localTime(now));
  q.bind(3, now);
  q.bind(4, localTime(now));
  q.bind(5, orderSn);
  // The update repeats the conditions for an open order, so a count other than 1 means there was
  // none to settle. presalePaidLocked comes only afterwards, because the update needs orderType
  // still at 2 to fill finalPayTime.
  if (q.exec() != 1) return false;
  presalePaidLocked(orderSn);
  SQLite::Statement lines(*db_, "update orderGoods set orderProductStatus = 2 where orderSn = ?");
  lines.bind(1, orderSn);
  lines.exec();
  return true;
}

// Takes one coupon off the balance of a presale order. `orderId` is the rowid, so all the member's
// orders are advanced first, as the order number is not known yet. An order that is no unpaid
// balance order, or that already has a coupon, is turned down before the coupon is touched.
OrderStore::TailCoupon OrderStore::applyTailCoupon(std::int64_t mid, std::int64_t orderId, const std::string& couponSn,
                                                    const std::string& value,
                                                    const std::function<bool(SQLite::Database&)>& useCoupon) {
  std::lock_guard lock(mu_);
  advanceLines("mid = ?", std::to_string(mid));
  SQLite::Transaction t(*db_, SQLite::TransactionBehavior::IMMEDIATE);
  SQLite::Statement q(*db_,
                      "select orderSn, orderType, orderStatus, paid, couponSn, couponAmount, totalAmount, amount "
                      "from orders where rowid = ? and mid = ?");
  q.bind(1, orderId);
  q.bind(2, mid);
  if (!q.executeStep()) return TailCoupon::NoOrder;
  if (q.getColumn(1).getInt() != 2 || q.getColumn(2).getInt() != 200 || q.getColumn(3).getInt() != 0 ||
      !q.getColumn(4).getString().empty())
    return TailCoupon::NotBalanceOrder;
  const std::string orderSn = q.getColumn(0).getString();
  const fnd::Money coupon = moneyOf(value);
  // A 20.00 coupon on a 220.00 balance leaves 200.00, and a 50.00 coupon on a 30.00 balance leaves
  // zero. The coupon and discount totals grow by the coupon's full value in both cases.
  const fnd::Money left = std::max(fnd::Money(), moneyOf(q.getColumn(7).getString()) - coupon);
  const std::string couponAmount = (moneyOf(q.getColumn(5).getString()) + coupon).twoDecimals();
  const std::string totalAmount = (moneyOf(q.getColumn(6).getString()) + coupon).twoDecimals();
  q.reset();
  // Uses up the coupon on this connection, inside the transaction, so coupon and order change
  // together. If it returns false the order stays as it was.
  if (!useCoupon(*db_)) return TailCoupon::CouponRefused;
  SQLite::Statement apply(*db_,
                          "update orders set couponSn = ?, couponAmount = ?, totalAmount = ?, amount = ? where orderSn = ?");
  apply.bind(1, couponSn);
  apply.bind(2, couponAmount);
  apply.bind(3, totalAmount);
  apply.bind(4, left.twoDecimals());
  apply.bind(5, orderSn);
  apply.exec();
  // Nothing left to pay: the coupon pays the balance, and the order is paid now.
  if (left == fnd::Money()) settleLocked(orderSn, "discount", timing_.now());
  t.commit();
  return TailCoupon::Applied;
}

// Sets the state of one line if it belongs to the member, and returns false if no such line
// exists. Neither the value nor the step from the old state is checked, and the order's own status
// stays as it is. advanceLines can still move a line set to 2 or 3 once its time has come.
bool OrderStore::setLineState(std::int64_t mid, const std::string& cOrderSn, int orderProductStatus) {
  std::lock_guard lock(mu_);
  SQLite::Statement q(*db_, "update orderGoods set orderProductStatus = ? where cOrderSn = ? and mid = ?");
  q.bind(1, orderProductStatus);
  q.bind(2, cOrderSn);
  q.bind(3, mid);
  return q.exec() == 1;
}

// Builds the record of one order from the Order alone, without touching the database. `now` must
// come from the same clock as the deadlines, or the seconds left will be wrong.
fnd::Value OrderStore::record(const Order& o, const std::string& imageBase, std::int64_t now,
                              const fnd::Value& balanceCoupons) {
  fnd::Value products = fnd::Value::array();
  int delivery = 0;
  for (const OrderLine& l : o.lines) {
    const bool storePath = !l.imageUrl.empty() && l.imageUrl.front() == '/';
    products.push_back({{"productId", std::to_string(l.productId)},
                        {"productName", l.productName},
                        {"productActivityInfo", l.productActivityInfo},
                        {"price", l.price},
                        {"number", std::to_string(l.number)},
                        {"imageUrl", storePath ? imageBase + l.imageUrl : l.imageUrl},
                        {"orderProductStatus", l.orderProductStatus},
                        {"cOrderSn", l.cOrderSn}});
    // State 2 wins over 3, and 3 over the others: lines in states 3, 4 and 2 give 3, 3 and then 2.
    // With neither present the result stays 0.
    if (l.orderProductStatus == 2 || (delivery == 0 && l.orderProductStatus == 3)) delivery = l.orderProductStatus;
  }
  const OrderAmounts& a = o.amounts;
  // An order paid on delivery has nothing to pay online by a deadline (an older data folder may
  // hold one placed with a flash sale's payment window).
  const bool due = !o.paid && o.orderStatus == 200 && !o.isCod;
  // A deadline of 2800 seen at 1000 gives "1800". Orders that are paid, cancelled or paid on
  // delivery always show "0".
  const std::string left = std::to_string(due ? secondsLeft(o.payDeadline, now) : 0);
  // A presale order's deposit and balance; a balance may take one coupon until it is paid.
  fnd::Value presale = fnd::Value::object();
  // Type 2 lasts only while the balance is due; a settled presale order is back at type 1 and so
  // still shows its deposit and payment times.
  if (o.orderType == 1 || o.orderType == 2) {
    const bool tailCoupon = o.orderType == 2 && due && o.couponSn.empty();
    presale = {{"distancePaymentTime", left},
               {"depositAmount", o.depositAmount},
               {"depositPayTime", o.depositPayTime},
               {"finalPayTime", o.finalPayTime},
               {"activityFinishTime", o.balanceDeadline > 0 ? localTime(o.balanceDeadline) : std::string()},
               {"tailIsCoupon", tailCoupon ? "1" : "0"},
               {"detailAmount", o.depositBonus},
               {"couponsMap", tailCoupon ? balanceCoupons : fnd::Value::object()}};
  }
  fnd::Value invoice = fnd::Value::object();
  if (o.invoice.invoiceType != 0)
    invoice = {{"invoiceType", std::to_string(o.invoice.invoiceType)},
               {"invoiceTitle", o.invoice.invoiceTitle},
               {"taxPayerNumber", o.invoice.taxPayerNumber},
               {"registerAddress", o.invoice.registerAddress},
               {"bankName", o.invoice.bankName},
               {"bankCardNumber", o.invoice.bankCardNumber},
               {"registerPhone", o.invoice.registerPhone}};
  // Readers depend on the kind of each value as well as its key: orderType is a number, while
  // orderStatus, orderId and most codes are text. totalAmount is again the sum of discounts, and
  // orderAmount is what the present step asks for, or the whole price once a presale is settled.
  return {{"orderType", o.orderType},
          {"productAmount", a.productAmount},
          {"totalAmount", a.totalAmount},
          {"orderAmount", o.amount},
          {"flashSaleAmount", a.flashSaleAmount},
          {"flashPaymentTime", o.orderType == 3 ? left : std::string("0")},
          {"orderPromotionAmount", a.orderPromotionAmount},
          {"orderReductionAmount", a.orderReductionAmount},
          {"couponAmount", a.couponAmount},
          {"giftCardAmount", a.giftCardAmount},
          {"couponCodeAmount", a.couponCodeAmount},
          {"freight", a.freight},
          {"remark", o.remark},
          {"slowOrderProductStatu", std::to_string(delivery)},
          {"orderSn", o.orderSn},
          {"orderId", std::to_string(o.id)},
          {"orderStatus", std::to_string(o.orderStatus)},
          {"paymentStatus", o.paid ? "101" : "100"},
          {"codConfirmTime", ""},
          {"addTimeStr", o.addTime},
          {"shippingDate", ""},
          {"shippingTime", ""},
          {"papaymentName", o.paymentName},
          {"paymentCode", o.paymentCode},
          {"invoiceTitle", o.invoice.invoiceTitle},
          {"invoiceType", std::to_string(o.invoice.invoiceType)},
          {"consignee", o.address.consignee},
          {"phone", o.address.phone},
          {"regionName", o.address.regionName},
          {"address", o.address.address},
          {"isCod", o.isCod ? "1" : "0"},
          {"distancePaymentTime", left},
          {"orderProductStatus", std::to_string(o.lines.empty() ? 0 : o.lines.front().orderProductStatus)},
          {"productList", std::move(products)},
          {"groupOrderInfoA", std::move(presale)},
          {"invoice", std::move(invoice)},
          {"subject", o.subject}};
}

}  // namespace sample

/*
 * Keeps refund applications in a SQLite table and moves them through their states by elapsed time,
 * without a background job. orderList, apply and progress lock mu_ and call advance for the member
 * before they read the table, and advanceAll does it for everybody, so the steps already due are
 * written first. apply stores the refund in the row with a copy of the item's name, picture and
 * price; advance later writes the decision and, for an accepted return, gives the goods back to
 * stock in the same transaction. openQuantity and advance count on the caller holding mu_.
 */
#include "aftersale_store.h"

#include <array>
#include <algorithm>
#include <chrono>
#include <ctime>
#include <map>

#include <SQLiteCpp/SQLiteCpp.h>

#include "catalogue_store.h"
#include "foundation/numbers.h"
#include "foundation/text.h"
#include "member_store.h"
#include "sample_store.h"
#include "store_slot.h"

namespace sample {

namespace {

std::int64_t wallSeconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// A price without the zeros of its fraction: "3299.00" -> "3299", "1999.50" -> "1999.5".
std::string itemPrice(std::string amount) {
  // Without a point the zeros belong to the number itself: "100" must not become "1".
  if (amount.find('.') == std::string::npos) return amount;
  while (!amount.empty() && amount.back() == '0') amount.pop_back();
  // A fraction of zeros alone leaves a bare point: "3299.00" -> "3299." -> "3299".
  if (!amount.empty() && amount.back() == '.') amount.pop_back();
  return amount;
}

// The whole yuan of an amount text ("1999.50" -> 1999).
std::int64_t wholeYuan(const std::string& amount) { return fnd::longLongValue(fnd::Value(amount)); }

std::string itemPicture(const Order& order) {
  // One of the five sample pictures, the same for an order every time.
  const auto n = std::hash<std::string>{}(order.orderSn) % 5 + 1;
  return "/images/photo-" + std::to_string(n) + ".png";
}

// Puts `count` of the item back in the stock its order took it from; nothing for an order that
// took none.
void returnToStock(SQLite::Database& db, const std::string& orderSn, const std::string& cOrderSn, std::int64_t count) {
  // The minimum keeps a stock line from getting back more than it gave: with 3 returned and 2
  // taken, 2 go back.
  for (const OrderStore::StockTaken& line : OrderStore::stockTaken(db, orderSn))
    if (line.cOrderSn == cOrderSn)
      CatalogueStore::giveBackStock(db, line.productId, line.regionId, std::min(count, line.number));
}

}  // namespace

const std::vector<std::string>& AftersaleStore::reasons() {
  static const std::vector<std::string> list = {"商品质量问题", "商品与描述不符", "收到商品破损", "七天无理由退货",
                                                "发错货", "其他原因"};
  return list;
}

AftersaleStore& AftersaleStore::of(Store& store) {
  // The order store opens first: a return put back in stock reads the orders' columns, which an
  // older data folder gets when the order store opens.
  OrderStore::of(store);
  // The step comes from the development settings; 0 leaves the default times in force.
  return storeSlot<AftersaleStore>(store, [&store] {
    return std::make_unique<AftersaleStore>(store.dataDir() / kStoreDatabaseName, store.calendarClock(),
                                            store.development().stepSeconds);
  });
}

AftersaleStore::AftersaleStore(const std::filesystem::path& file, std::function<std::int64_t()> now, int stepSeconds)
    : now_(now ? std::move(now) : std::function<std::int64_t()>(wallSeconds)) {
  // A step of 10 handles an application 10 seconds after its making and decides it after 20. The
  // factor is widened first, so that doubling a large int cannot overflow.
  if (stepSeconds > 0) {
    handleSeconds_ = stepSeconds;
    finishSeconds_ = 2 * std::int64_t(stepSeconds);
  }
  db_ = openStoreDatabase(file, kStoreBusyMs);
  // Runs at every opening, so each statement leaves an existing table or index alone. The defaults
  // cover what a new application does not have yet (times, refund, remark); repairSn has none and
  // is unique, so apply must insert a distinct value at once.
  db_->exec(
      "create table if not exists repairs (id integer primary key autoincrement, repairSn text not null unique, "
      "mid integer not null, orderSn text not null, cOrderSn text not null, count integer not null, "
      "reason text not null, description text not null, status text not null, addTime integer not null, "
      "handleTime integer not null default 0, finishTime integer not null default 0, "
      "refundAmount text not null default '0', paymentTime integer not null default 0, "
      "handleRemark text not null default '', productFullName text not null, imgUrl text not null, "
      "price text not null, refundDue text not null default '');"
      "create index if not exists repairsByMember on repairs (mid);"
      "create index if not exists repairsByItem on repairs (cOrderSn);"
      // The steps that are due, looked for on every stock figure read: by state and age.
      "create index if not exists repairsByStep on repairs (status, addTime);");
  // A table made before applications kept their refund gets the column (empty: the price is refunded).
  addMissingColumns(*db_, "repairs", std::array{ColumnDefinition{"refundDue", "text not null default ''"}});
}

// Defined here because the header only declares SQLite::Database, and the unique_ptr needs the
// whole type to delete it.
AftersaleStore::~AftersaleStore() = default;

std::vector<AftersaleStore::Item> AftersaleStore::itemsOf(const Order& order) {
  std::vector<Item> items;
  for (const OrderLine& line : order.lines)
    items.push_back({line.cOrderSn, line.productName, line.imageUrl.empty() ? itemPicture(order) : line.imageUrl,
                     itemPrice(line.price), line.number});
  // The fallback is a single piece priced at the order's whole amount, so the list returned is
  // never empty.
  if (items.empty())
    items.push_back({order.orderSn + "01", order.subject, itemPicture(order), itemPrice(order.amount), 1});
  return items;
}

// Shares the order's payment out in proportion. Goods 300.00, freight 10.00, totalAmount 60.00 and
// gift card 20.00 make 270.00 paid; an item worth 100.00 then gets 27000 * 10000 / 30000 = 9000
// cents.
std::string AftersaleStore::refundFor(const Order& order, const Item& item, std::int64_t count) {
  // A text that does not parse counts as zero, so an order with an empty productAmount takes the
  // branch for missing amounts below.
  const auto money = [](const std::string& text) { return fnd::Money::parse(text).value_or(fnd::Money()); };
  const fnd::Money worth = money(item.price) * count;
  const fnd::Money goods = money(order.amounts.productAmount);
  // An order kept without its amounts: the item's price is what it cost.
  if (goods <= fnd::Money()) return worth.wholeOrTwoDecimals();
  const OrderAmounts& a = order.amounts;
  // totalAmount is taken off in full, then the gift card's part is added back, since the member
  // paid with it.
  const fnd::Money paid = goods + money(a.freight) - money(a.totalAmount) + money(a.giftCardAmount);
  if (paid <= fnd::Money()) return "0";
  // Multiplying before dividing keeps the precision, and the division drops the rest: 100.00 paid
  // on goods of 300.00 gives 33.33 for a worth of 100.00. Capping the worth at the goods keeps one
  // refund within the payment.
  return fnd::Money::fromCents(paid.cents() * std::min(worth, goods).cents() / goods.cents()).wholeOrTwoDecimals();
}

// A sub-order number from another order finds nothing, which ties an application to the order
// passed in. The list is a temporary of this loop, so the match can be moved out.
std::optional<AftersaleStore::Item> AftersaleStore::itemOf(const Order& order, const std::string& cOrderSn) {
  for (Item& item : itemsOf(order))
    if (item.cOrderSn == cOrderSn) return std::move(item);
  return std::nullopt;
}

// Pieces applied for are held from the application on, and only a refusal frees them: of 3 pieces
// with 1 refunded and 1 refused, 2 are open. The caller holds mu_.
std::int64_t AftersaleStore::openQuantity(const Order& order, const Item& item) {
  if (!order.paid) return 0;
  // The sum over no rows is null; coalesce makes it 0 for an item without applications.
  SQLite::Statement taken(*db_, "select coalesce(sum(count), 0) from repairs where cOrderSn = ? and status != '已拒绝'");
  taken.bind(1, item.cOrderSn);
  taken.executeStep();
  const std::int64_t open = item.number - taken.getColumn(0).getInt64();
  return open > 0 ? open : 0;
}

fnd::Value AftersaleStore::orderList(std::int64_t mid, const std::vector<Order>& orders) {
  std::lock_guard lock(mu_);
  // Comes before the quantities are read, because a refusal that is due now opens its pieces
  // again.
  advance(mid);
  fnd::Value list = fnd::Value::array();
  for (const Order& order : orders) {
    // An order never paid (waiting for payment, or cancelled unpaid) has nothing to take back.
    if (!order.paid) continue;
    const std::string added = std::to_string(OrderStore::secondsOf(order.addTime));
    fnd::Value items = fnd::Value::array();
    for (const Item& item : itemsOf(order))
      items.push_back({{"orderSn", order.orderSn},
                       {"cOrderSn", item.cOrderSn},
                       {"effectiveNumber", std::to_string(openQuantity(order, item))},
                       {"price", item.price},
                       {"productFullName", item.name},
                       {"productName", item.name},
                       {"imgUrl", item.picture},
                       {"count", std::to_string(item.number)},
                       {"number", std::to_string(item.number)},
                       {"addTimeNum", added},
                       {"memberId", std::to_string(order.mid)}});
    list.push_back({{"orderSn", order.orderSn}, {"addTimeNum", added}, {"cOrderList", std::move(items)}});
  }
  return list;
}

// Touches neither the database nor mu_. `number` goes out as the caller gives it; it is not
// checked against the open quantity here.
fnd::Value AftersaleStore::applicationPage(const Order& order, const Item& item, const std::string& number) {
  fnd::Value reasons = fnd::Value::array();
  for (const auto& r : AftersaleStore::reasons()) reasons.push_back(r);
  return {{"cOrderSn", item.cOrderSn},
          {"imgUrl", item.picture},
          {"productFullName", item.name},
          {"orderTime", std::to_string(OrderStore::secondsOf(order.addTime))},
          {"count", number},
          {"reason", std::move(reasons)},
          {"memberId", std::to_string(order.mid)},
          {"typeActual", "1"}};
}

// The first rule broken decides the message. The form's own fields are checked before the lock is
// taken; the quantity comes last, since it depends on the other applications in the table.
AftersaleStore::Outcome AftersaleStore::apply(std::int64_t mid, const Order& order, const RepairForm& a) {
  const auto item = itemOf(order, a.cOrderSn);
  if (!item) return {std::nullopt, "商品不存在"};
  if (!order.paid) return {std::nullopt, "订单未支付，不能申请售后"};
  const std::string reason = fnd::trimWhitespaceAndNewlines(a.reason);
  if (reason.empty() || fnd::utf16Length(reason) > kMaxReason) return {std::nullopt, "请选择退款原因"};
  const std::string description = fnd::trimWhitespaceAndNewlines(a.description);
  // Only an empty description stops here. One shorter than kMinDescription is recorded and then
  // refused by advance.
  if (description.empty()) return {std::nullopt, "请填写问题描述信息"};
  // Measures the untrimmed text, because that is what the insert stores.
  if (fnd::utf16Length(a.description) > kMaxDescription) return {std::nullopt, "文字长度不能超过200字"};
  // Whole digits only: "1e18" or "1.5" is no quantity (read the lenient way they would be 1).
  const bool digits =
      !a.count.empty() && a.count.size() <= 6 && a.count.find_first_not_of("0123456789") == std::string::npos;
  // At most six digits, so stoll cannot overflow. Anything malformed becomes 0 and fails the
  // quantity check below.
  const std::int64_t count = digits ? std::stoll(a.count) : 0;
  std::lock_guard lock(mu_);
  // Must stay before the transaction: advance opens its own, and SQLite does not nest them.
  advance(mid);
  // Takes the write lock before the open quantity is read, so no other connection can claim the
  // same pieces between the check and the insert. Returning early rolls it back.
  SQLite::Transaction t(*db_, SQLite::TransactionBehavior::IMMEDIATE);
  if (count < 1 || count > openQuantity(order, *item)) return {std::nullopt, "该商品没有可申请售后的数量"};
  const std::int64_t now = now_();
  SQLite::Statement insert(*db_,
                           "insert into repairs (repairSn, mid, orderSn, cOrderSn, count, reason, description, status, "
                           "addTime, productFullName, imgUrl, price, refundDue) values (?,?,?,?,?,?,?,'已申请',?,?,?,?,?)");
  // A unique placeholder first; the service number is made from the row's id.
  insert.bind(1, "pending-" + a.cOrderSn + "-" + std::to_string(now));
  insert.bind(2, mid);
  insert.bind(3, order.orderSn);
  insert.bind(4, a.cOrderSn);
  insert.bind(5, count);
  insert.bind(6, reason);
  insert.bind(7, a.description);
  insert.bind(8, now);
  // Copies of the item, so progress can show the application without the order at hand.
  insert.bind(9, item->name);
  insert.bind(10, item->picture);
  insert.bind(11, item->price);
  // The refund is fixed now; advance pays out this text and does not work it out again.
  insert.bind(12, refundFor(order, *item, count));
  insert.exec();
  // Reads the connection's last insert, which is this one because mu_ keeps other threads off the
  // connection.
  const std::int64_t id = db_->getLastInsertRowid();
  // Row 1 becomes RS1000001.
  const std::string repairSn = fnd::stringWithFormat("RS%@", std::to_string(1000000 + id));
  SQLite::Statement number(*db_, "update repairs set repairSn = ? where id = ?");
  number.bind(1, repairSn);
  number.bind(2, id);
  number.exec();
  // Insert and renumbering are committed together, so other connections do not see the
  // placeholder.
  t.commit();
  return {repairSn, ""};
}

void AftersaleStore::advanceAll() {
  std::lock_guard lock(mu_);
  advance(std::nullopt);
}

// Call with mu_ held and no transaction open. Handling comes before deciding, so a long unread
// application passes both steps in one call: made at 1000 and first read at 1100 with the default
// times, it gets handleTime 1020 and finishTime 1060.
void AftersaleStore::advance(std::optional<std::int64_t> mid) {
  const std::int64_t now = now_();
  // -1 switches the member condition off, so a real member id must not be negative.
  const std::int64_t who = mid.value_or(-1);
  // The applications of the member (of every member for -1) in a state whose next step, `after`
  // seconds from their making, is due (found through repairsByStep).
  const std::string dueWhere = " where status = ? and addTime <= ? and (? < 0 or mid = ?)";
  // Fills the four placeholders of dueWhere from `first` on, which is why the second half of the
  // union starts at 5. Subtracting from `now` leaves addTime bare in the condition, where the
  // index can serve it.
  const auto bindDue = [&](SQLite::Statement& q, int first, const char* status, std::int64_t after) {
    q.bind(first, status);
    q.bind(first + 1, now - after);
    q.bind(first + 2, who);
    q.bind(first + 3, who);
  };
  // Most calls find nothing due: they take no write lock.
  SQLite::Statement pending(*db_, "select 1 from repairs" + dueWhere + " union all select 1 from repairs" + dueWhere);
  bindDue(pending, 1, "已申请", handleSeconds_);
  bindDue(pending, 5, "处理中", finishSeconds_);
  if (!pending.executeStep()) return;
  // Ends the read, so the write transaction does not begin on top of an open snapshot.
  pending.reset();
  // The statements below repeat the due condition under the write lock, so rows that another
  // connection moved on since the look above no longer match.
  SQLite::Transaction t(*db_, SQLite::TransactionBehavior::IMMEDIATE);
  SQLite::Statement handle(*db_,
                           "update repairs set status = '处理中', handleTime = addTime + ?, "
                           "handleRemark = '已收到您的申请，正在审核'" +
                               dueWhere);
  // The time recorded is when the step fell due, not when somebody happened to read.
  handle.bind(1, handleSeconds_);
  bindDue(handle, 2, "已申请", handleSeconds_);
  handle.exec();
  // Runs after the update above, so it also finds applications that entered "处理中" just now.
  SQLite::Statement due(
      *db_, "select id, addTime, description, count, price, refundDue, orderSn, cOrderSn from repairs" + dueWhere);
  bindDue(due, 1, "处理中", finishSeconds_);
  SQLite::Statement decide(*db_,
                           "update repairs set status = ?, finishTime = ?, refundAmount = ?, paymentTime = ?, "
                           "handleRemark = ? where id = ?");
  while (due.executeStep()) {
    const std::int64_t finish = due.getColumn(1).getInt64() + finishSeconds_;
    // Blanks at the ends do not count: four characters between spaces are refused, five are
    // enough.
    const bool refused = fnd::utf16Length(fnd::trimWhitespaceAndNewlines(due.getColumn(2).getString())) < kMinDescription;
    decide.bind(1, refused ? "已拒绝" : "已完成");
    decide.bind(2, finish);
    const std::string refundDue = due.getColumn(5).getString();
    // A refusal refunds "0", and a stored refund is used as it is. A row without one gets whole
    // yuan times quantity: "1999.50" for 2 pieces gives 3998.
    decide.bind(3, refused              ? std::string("0")
                   : !refundDue.empty() ? refundDue
                                        : std::to_string(wholeYuan(due.getColumn(4).getString()) * due.getColumn(3).getInt64()));
    // 0 stands for no payment made.
    decide.bind(4, refused ? std::int64_t(0) : finish);
    decide.bind(5, refused ? "问题描述过于简单，请补充后重新申请" : "同意退款，款项将原路退回");
    decide.bind(6, due.getColumn(0).getInt64());
    decide.exec();
    // SQLite refuses new bindings on a statement that has run and was not reset.
    decide.reset();
    // The goods returned go back to the stock of the district the order took them from, with the
    // decision (which is taken once).
    if (!refused)
      returnToStock(*db_, due.getColumn(6).getString(), due.getColumn(7).getString(), due.getColumn(3).getInt64());
  }
  // If anything above throws, decisions and stock are rolled back together, and the rows stay due
  // for the next call.
  t.commit();
}

fnd::Value AftersaleStore::progress(std::int64_t mid) {
  std::lock_guard lock(mu_);
  advance(mid);
  // Ids grow with each insert, so descending order puts the newest first.
  SQLite::Statement row(*db_, "select * from repairs where mid = ? order by id desc");
  row.bind(1, mid);
  fnd::Value list = fnd::Value::array();
  while (row.executeStep()) {
    // Columns are read by name, so it does not matter that an older table has refundDue added at
    // its end.
    auto text = [&](const char* column) { return row.getColumn(column).getString(); };
    // Numbers go out as decimal text; a step not yet taken shows "0".
    auto seconds = [&](const char* column) { return std::to_string(row.getColumn(column).getInt64()); };
    const std::string count = seconds("count");
    list.push_back({{"repairSn", text("repairSn")},
                    {"repairsStatus", text("status")},
                    {"addTime", seconds("addTime")},
                    {"imgUrl", text("imgUrl")},
                    {"productFullName", text("productFullName")},
                    {"count", count},
                    {"repairsInfo",
                     {{"repairSn", text("repairSn")},
                      {"cOrderSn", text("cOrderSn")},
                      {"reason", text("reason")},
                      {"descriptions", text("description")},
                      {"handleRemark", text("handleRemark")},
                      {"addTime", seconds("addTime")},
                      {"handleTime", seconds("handleTime")},
                      {"finishTime", seconds("finishTime")},
                      {"refundAmount", text("refundAmount")},
                      {"paymentTime", seconds("paymentTime")},
                      {"count", count},
                      {"typeActual", "1"}}}});
  }
  return list;
}

}  // namespace sample

/*
 * Keeps gift cards, the payments made from them and the members' pay password hashes in SQLite,
 * with balances and amounts stored as text and worked out through fnd::Money. The instance methods
 * use the store's own connection under mu_, while charge and refund run on a connection the caller
 * passes, so that their writes stand or fall with the order's transaction. At checkout useCard
 * reads a card and its balance, and charge later pays only if that balance text is still the
 * stored one. charge writes a history row under the order's number, which refund reads to undo the
 * payment. In these methods status 0 means usable and 2 used up, and a null mid means the card is
 * unbound.
 */
#include "giftcard_store.h"

#include <map>
#include <string>

#include <SQLiteCpp/SQLiteCpp.h>

#include "foundation/digest.h"
#include "foundation/numbers.h"
#include "foundation/text.h"
#include "member_store.h"
#include "sample_store.h"
#include "store_slot.h"

namespace sample {

namespace {

// Gives the unbound card to the member; false when it is bound already. The caller's reads of the
// card end before it: a read left open could not become this write once another connection has
// committed meanwhile (SQLite refuses that as busy at once, without waiting).
bool bindCard(SQLite::Database& db, std::int64_t mid, std::int64_t id) {
  // The "mid is null" condition settles a race inside the one statement: of two members binding
  // the same card, the first changes one row and the second changes none, so exec returns 0 and
  // the answer is false.
  SQLite::Statement bind(db, "update giftCards set mid = ? where id = ? and mid is null");
  bind.bind(1, mid);
  bind.bind(2, id);
  return bind.exec() == 1;
}

// A card password is matched in upper case and without its dashes, however it was typed.
std::string cardPasswordDigest(const std::string& password) {
  // Seeding and both lookups by password go through this one form, so "ab12-cd34" and "AB12CD34"
  // give the same digest. Changing the form would leave the digests already stored impossible to
  // match.
  std::string plain = fnd::uppercase(password);
  std::erase(plain, '-');
  return fnd::sha256Hex(plain);
}

// Seeds empty gift-card tables; another program may open the same database at the same time, so
// the write lock is taken first and the cards counted again under it.
void seedGiftCards(SQLite::Database& db, const fnd::Value& seed) {
  SQLite::Transaction t(db, SQLite::TransactionBehavior::IMMEDIATE);
  SQLite::Statement count(db, "select count(*) from giftCards");
  count.executeStep();
  // Returning before the commit rolls the transaction back, which frees the write lock with
  // nothing written. One existing card is enough to keep the whole seed out.
  if (count.getColumn(0).getInt64() != 0 || !seed.is_array()) return;
  SQLite::Statement owner(db, "select mid from members where mobile = ?");
  SQLite::Statement card(db,
                         "insert into giftCards (cardNumber, passwordDigest, amount, balance, status, giftCardType, "
                         "addTime, mid) values (?,?,?,?,?,?,?,?)");
  SQLite::Statement log(db, "insert into giftCardLogs (cardNumber, amount, orderSn, addTime) values (?,?,?,?)");
  for (const auto& c : seed) {
    const std::string number = c.value("cardNumber", "");
    card.bind(1, number);
    card.bind(2, cardPasswordDigest(c.value("cardPassword", "")));
    card.bind(3, fnd::textForm(c.value("amount", fnd::Value(0))));
    card.bind(4, fnd::textForm(c.value("balance", fnd::Value(0))));
    card.bind(5, c.value("status", 0));
    card.bind(6, c.value("giftCardType", 1));
    card.bind(7, c.value("addTime", std::int64_t(0)));
    // Bindings outlast reset(), so without this null a card with no owner would take the owner
    // bound for the card before it.
    card.bind(8);  // unbound unless the seed names its owner
    if (const std::string mobile = c.value("ownerMobile", ""); !mobile.empty()) {
      owner.bind(1, mobile);
      // A mobile number that no member has leaves the card unbound.
      if (owner.executeStep()) card.bind(8, owner.getColumn(0).getInt64());
      // A statement that has been stepped must be reset before it can be bound again for the next
      // card.
      owner.reset();
    }
    card.exec();
    card.reset();
    for (const auto& l : c.value("logs", fnd::Value::array())) {
      log.bind(1, number);
      log.bind(2, fnd::textForm(l.value("amount", fnd::Value(0))));
      log.bind(3, l.value("orderSn", ""));
      log.bind(4, l.value("addTime", std::int64_t(0)));
      log.exec();
      log.reset();
    }
  }
  // The cards and their histories arrive together: an exception on the way, such as a repeated
  // card number, undoes them all, and the next opening finds the tables empty and seeds again.
  t.commit();
}

// Reads the columns by name from the row the statement stands on, so the caller must have stepped
// it and its select must return all seven.
fnd::Value cardItem(SQLite::Statement& row) {
  return {{"amount", row.getColumn("amount").getString()},
          {"id", row.getColumn("id").getInt64()},
          {"balance", row.getColumn("balance").getString()},
          {"status", row.getColumn("status").getInt()},
          {"memberId", row.getColumn("mid").getInt64()},
          {"addTime", row.getColumn("addTime").getInt64()},
          {"cardNumber", row.getColumn("cardNumber").getString()}};
}

}  // namespace

GiftCardStore& GiftCardStore::of(Store& store) {
  store.members();  // the seed names members by their numbers
  return storeSlot<GiftCardStore>(store, [&store] {
    auto made = std::make_unique<GiftCardStore>(store.dataDir() / kStoreDatabaseName,
                                                store.readData("member/giftcards.json"));
    // Runs after the constructor, which makes the payPasswords table this fills.
    made->seedPayPasswords(store.readData("member/pay_passwords.json"), store.members());
    return made;
  });
}

GiftCardStore::GiftCardStore(const std::filesystem::path& file, const fnd::Value& seed) {
  db_ = openStoreDatabase(file, kStoreBusyMs);
  // Runs at each opening and leaves existing tables as they are, so a column added here would not
  // reach a database made earlier. The unique passwordDigest is what lets a password name at most
  // one card.
  db_->exec(
      "create table if not exists giftCards (id integer primary key autoincrement, cardNumber text not null unique, "
      "passwordDigest text not null unique, amount text not null, balance text not null, status integer not null, "
      "giftCardType integer not null, addTime integer not null, mid integer);"
      "create index if not exists giftCardsByMember on giftCards (mid);"
      "create table if not exists giftCardLogs (id integer primary key autoincrement, cardNumber text not null, "
      "amount text not null, orderSn text not null, addTime integer not null);"
      "create index if not exists giftCardLogsByCard on giftCardLogs (cardNumber);"
      "create table if not exists payPasswords (mid integer primary key, salt blob not null, hash blob not null, "
      "cost integer not null);");
  seedGiftCards(*db_, seed);
}

GiftCardStore::~GiftCardStore() = default;

fnd::Value GiftCardStore::cards(std::int64_t mid) {
  std::lock_guard lock(mu_);
  SQLite::Statement row(*db_, "select * from giftCards where mid = ? order by id");
  row.bind(1, mid);
  fnd::Value out = fnd::Value::array();
  while (row.executeStep()) out.push_back(cardItem(row));
  return out;
}

std::optional<fnd::Value> GiftCardStore::details(std::int64_t mid, const std::string& cardNumber) {
  std::lock_guard lock(mu_);
  // Asking for the number and the owner together gives another member's card the same answer as a
  // number that does not exist.
  SQLite::Statement row(*db_, "select * from giftCards where mid = ? and cardNumber = ?");
  row.bind(1, mid);
  row.bind(2, cardNumber);
  if (!row.executeStep()) return std::nullopt;
  fnd::Value card = cardItem(row);
  card["giftCardType"] = row.getColumn("giftCardType").getInt();
  fnd::Value logs = fnd::Value::array();
  // The history rows carry no member; the ownership check above is what keeps them private.
  SQLite::Statement log(*db_, "select amount, orderSn, addTime from giftCardLogs where cardNumber = ? order by id");
  log.bind(1, cardNumber);
  while (log.executeStep())
    logs.push_back({{"amount", log.getColumn(0).getString()},
                    {"orderSn", log.getColumn(1).getString()},
                    {"addTime", log.getColumn(2).getInt64()}});
  card["giftCardLogs"] = std::move(logs);
  return card;
}

GiftCardStore::Binding GiftCardStore::bind(std::int64_t mid, const std::string& cardPassword) {
  std::lock_guard lock(mu_);
  SQLite::Statement find(*db_, "select id, mid from giftCards where passwordDigest = ?");
  find.bind(1, cardPasswordDigest(cardPassword));
  if (!find.executeStep()) return Binding::NoSuchCard;
  if (!find.getColumn(1).isNull()) return find.getColumn(1).getInt64() == mid ? Binding::Taken : Binding::NoSuchCard;
  // The id is copied out first because the reset below ends the read and the columns go with it.
  const std::int64_t id = find.getColumn(0).getInt64();
  find.reset();
  return bindCard(*db_, mid, id) ? Binding::Bound : Binding::NoSuchCard;  // another member's meanwhile
}

fnd::Value GiftCardStore::payCards(std::int64_t mid) {
  std::lock_guard lock(mu_);
  SQLite::Statement row(*db_,
                        "select id, balance, mid, cardNumber, addTime from giftCards where mid = ? and status = 0 "
                        "order by id");
  row.bind(1, mid);
  fnd::Value out = fnd::Value::array();
  while (row.executeStep()) {
    const std::string balance = row.getColumn(1).getString();
    // Parsed only to test it; the list carries the stored text unchanged.
    const auto money = fnd::Money::parse(balance);
    // Status 0 alone is not enough: a card whose balance is zero or cannot be read as money is
    // left out.
    if (!money || money->cents() <= 0) continue;
    out.push_back({{"id", row.getColumn(0).getInt64()},
                   {"balance", balance},
                   {"memberId", row.getColumn(2).getInt64()},
                   {"cardPassword", row.getColumn(3).getString()},
                   {"addTime", row.getColumn(4).getInt64()}});
  }
  return out;
}

GiftCardStore::CardUse GiftCardStore::useCard(std::int64_t mid, const std::string& cardPasswordOrNumber, bool bind) {
  std::lock_guard lock(mu_);
  // A password finds a card whoever holds it, but a card number finds only the member's own, so
  // knowing a number is not enough to use an unbound card.
  SQLite::Statement find(*db_,
                         "select id, mid, cardNumber, balance, status from giftCards where passwordDigest = ? or "
                         "(cardNumber = ? and mid = ?)");
  find.bind(1, cardPasswordDigest(cardPasswordOrNumber));
  find.bind(2, cardPasswordOrNumber);
  find.bind(3, mid);
  // Starts as NoSuchCard, which is what both early returns below answer.
  CardUse use;
  if (!find.executeStep()) return use;
  const bool unbound = find.getColumn(1).isNull();
  if (!unbound && find.getColumn(1).getInt64() != mid) return use;  // another member's card
  const std::string balance = find.getColumn(3).getString();
  const auto money = fnd::Money::parse(balance);
  // Tested after ownership, so the state of another member's card does not show through as
  // NotUsable.
  if (find.getColumn(4).getInt() != 0 || !money || money->cents() <= 0) {
    use.outcome = Use::NotUsable;
    return use;
  }
  // True when the card is the member's already or is about to be bound below.
  const bool owned = !unbound || bind;
  const std::int64_t id = find.getColumn(0).getInt64();
  use.outcome = Use::Accepted;
  // Either text finds the card again if it is passed back here: the number once the card has its
  // member, or the password, whose dashes may stay because the digest drops them.
  use.cardPassword = owned ? find.getColumn(2).getString() : fnd::uppercase(cardPasswordOrNumber);
  use.balance = balance;
  use.cardNumber = find.getColumn(2).getString();
  find.reset();
  if (unbound && bind) bindCard(*db_, mid, id);
  return use;
}

// Undoes each payment recorded under the order. A card at "20" that paid 30 goes back to 50, and
// if the payment had used it up its status returns from 2 to 0.
void GiftCardStore::refund(SQLite::Database& db, const std::string& orderSn) {
  SQLite::Statement paid(db, "select id, cardNumber, amount from giftCardLogs where orderSn = ?");
  paid.bind(1, orderSn);
  SQLite::Statement card(db, "select balance, status from giftCards where cardNumber = ?");
  SQLite::Statement back(db, "update giftCards set balance = ?, status = ? where cardNumber = ?");
  SQLite::Statement drop(db, "delete from giftCardLogs where id = ?");
  while (paid.executeStep()) {
    const std::string number = paid.getColumn(1).getString();
    // The balance is read afresh for each payment, so two payments from one card in the same order
    // add up.
    card.bind(1, number);
    if (card.executeStep()) {
      // A text that cannot be read as money counts as zero.
      const fnd::Money balance = fnd::Money::parse(card.getColumn(0).getString()).value_or(fnd::Money()) +
                                 fnd::Money::parse(paid.getColumn(2).getString()).value_or(fnd::Money());
      const int status = card.getColumn(1).getInt();
      back.bind(1, balance.wholeOrTwoDecimals());
      // A status other than 2 is kept, so a card that has expired meanwhile gets its money back
      // but stays expired.
      back.bind(2, status == 2 ? 0 : status);  // used up by this order: usable again
      back.bind(3, number);
      back.exec();
      back.reset();
    }
    card.reset();
    // With its rows gone, a second refund of the same order finds nothing and adds nothing.
    drop.bind(1, paid.getColumn(0).getInt64());
    drop.exec();
    drop.reset();
  }
}

std::string GiftCardStore::refusalOf(Use outcome) {
  // NoSuchCard takes the wrong-password text after the switch. Accepted is listed only so that the
  // switch names each value; callers ask for a text only after a refusal.
  switch (outcome) {
    case Use::Locked:
      return "卡密码错误次数过多，请稍后再试";
    case Use::NotUsable:
      return "该礼品卡不可用";
    case Use::NoSuchCard:
    case Use::Accepted:
      break;
  }
  return "卡密码错误";
}

std::optional<std::string> GiftCardStore::payPasswordRefusal(std::int64_t mid, const std::string& typed,
                                                             const std::string& client) {
  // payPassword takes and frees mu_ itself and returns a copy, so the lock is not held during the
  // hash check that follows.
  const auto stored = payPassword(mid);
  if (!stored) return "请先设置支付密码";
  // Pay passwords are kept in upper case; the slow check runs outside every lock.
  if (!MemberStore::matches(*stored, fnd::uppercase(typed), memberKey(mid), client)) return "支付密码错误";
  // No text means the password matched.
  return std::nullopt;
}

bool GiftCardStore::charge(SQLite::Database& db, const std::string& cardNumber, const std::string& balance,
                           fnd::Money amount, const std::string& orderSn, std::int64_t at) {
  const auto before = fnd::Money::parse(balance);
  // Refuses, before anything is written, an unreadable balance, an amount of zero or less, and an
  // amount above the balance.
  if (!before || amount <= fnd::Money() || amount > *before) return false;
  const fnd::Money left = *before - amount;
  // The balance is compared as text, so it must be passed exactly as it was read. If two orders
  // both read "50" and the first pays 30, the stored balance has changed and the second order's
  // update matches no row.
  SQLite::Statement pay(db,
                        "update giftCards set balance = ?, status = ? where cardNumber = ? and balance = ? and "
                        "status = 0");
  pay.bind(1, left.wholeOrTwoDecimals());
  // From a balance of 50, paying 30 leaves 20 and status 0, while paying 50 leaves nothing and
  // sets status 2.
  pay.bind(2, left > fnd::Money() ? 0 : 2);  // used up: 2 "已使用" (1 is "已过期")
  pay.bind(3, cardNumber);
  pay.bind(4, balance);
  // No history row has been written at this point, so false leaves both the card and its history
  // untouched.
  if (pay.exec() != 1) return false;
  // refund finds what to give back through this row alone, so it must be written in the same
  // transaction as the new balance.
  SQLite::Statement log(db, "insert into giftCardLogs (cardNumber, amount, orderSn, addTime) values (?,?,?,?)");
  log.bind(1, cardNumber);
  log.bind(2, amount.wholeOrTwoDecimals());
  log.bind(3, orderSn);
  log.bind(4, at);
  log.exec();
  return true;
}

std::optional<MemberStore::PasswordHash> GiftCardStore::payPassword(std::int64_t mid) {
  std::lock_guard lock(mu_);
  SQLite::Statement row(*db_, "select salt, hash, cost from payPasswords where mid = ?");
  row.bind(1, mid);
  if (!row.executeStep()) return std::nullopt;
  return MemberStore::PasswordHash{row.getColumn(0).getString(), row.getColumn(1).getString(), row.getColumn(2).getInt()};
}

// Stores the hash as given. The caller must have hashed the upper-case text, because
// payPasswordRefusal turns what was typed into upper case before comparing.
void GiftCardStore::setPayPassword(std::int64_t mid, const MemberStore::PasswordHash& hash) {
  std::lock_guard lock(mu_);
  // mid is the primary key, so a new password replaces the old row and a member has one at most.
  SQLite::Statement put(*db_, "insert or replace into payPasswords (mid, salt, hash, cost) values (?,?,?,?)");
  put.bind(1, mid);
  // Bound with pointer and length as blobs, so zero bytes in the salt or hash are kept.
  put.bind(2, hash.salt.data(), static_cast<int>(hash.salt.size()));
  put.bind(3, hash.hash.data(), static_cast<int>(hash.hash.size()));
  put.bind(4, hash.cost);
  put.exec();
}

void GiftCardStore::seedPayPasswords(const fnd::Value& seed, MemberStore& members) {
  if (!seed.is_array()) return;
  {
    // The lock ends with this block because setPayPassword below takes mu_ again, and a std::mutex
    // locked twice by one thread would hang.
    std::lock_guard lock(mu_);
    SQLite::Statement count(*db_, "select count(*) from payPasswords");
    if (count.executeStep() && count.getColumn(0).getInt64() != 0) return;
  }
  for (const auto& entry : seed) {
    std::optional<std::int64_t> mid;
    {
      // Held for the lookup only, so the slow hashing below does not keep other threads waiting
      // for the connection.
      std::lock_guard lock(mu_);
      SQLite::Statement owner(*db_, "select mid from members where mobile = ?");
      owner.bind(1, entry.value("mobile", ""));
      if (owner.executeStep()) mid = owner.getColumn(0).getInt64();
    }
    // An entry whose mobile number belongs to no member is skipped.
    if (mid) setPayPassword(*mid, members.hashPassword(fnd::uppercase(entry.value("payPassword", "")), {}));
  }
}

}  // namespace sample

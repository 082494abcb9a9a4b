#pragma once
// The sample store's gift cards: tables of their own in the store's database file (members.db),
// seeded from member/giftcards.json on first use. A card password is kept only as the SHA-256 of
// its upper-case text without dashes (a card is found by its password when it is bound); the
// seed's cards with an "ownerMobile" start bound to the member of that number, the others wait to
// be bound. At checkout a usable card pays once the member's pay password matches; pay passwords
// are kept as salted slow hashes of their upper-case text (the reset sends them upper-cased).
// Safe to use from the server's threads: one connection behind one lock.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "foundation/numbers.h"
#include "foundation/value.h"
#include "member_store.h"

namespace SQLite {
class Database;
}

namespace sample {

class Store;

class GiftCardStore {
 public:
  // The store of the data folder, opened (after the members, whose numbers the seed names) on
  // first use.
  static GiftCardStore& of(Store& store);

  GiftCardStore(const std::filesystem::path& file, const fnd::Value& seed);
  ~GiftCardStore();

  // The member's cards as the list interface writes them, oldest binding first.
  fnd::Value cards(std::int64_t mid);
  // The member's card of that number with its history ("giftCardLogs", oldest first); none when
  // the member has no such card.
  std::optional<fnd::Value> details(std::int64_t mid, const std::string& cardNumber);

  // Taken: the member's own card already; a card of another member's is answered as NoSuchCard,
  // so that an answer never tells a right password of someone else's card. Locked: the member's
  // wrong tries are refused for a while (guardedCardBinding).
  enum class Binding { Bound, NoSuchCard, Taken, Locked };
  // Binds the unbound card of that password (compared in upper case, dashes left out) to the member.
  Binding bind(std::int64_t mid, const std::string& cardPassword);

  // The member's cards usable for paying (usable, with a balance left), oldest binding first. A
  // bound card's "cardPassword" in this list is its card number: only its owner can pay with it.
  fnd::Value payCards(std::int64_t mid);
  // NoSuchCard also for a card of another member's (as Binding); Locked as Binding.
  enum class Use { Accepted, NoSuchCard, NotUsable, Locked };
  struct CardUse {
    Use outcome = Use::NoSuchCard;
    std::string cardPassword;  // what the order sends back: the card number of a member's card, else the password
    std::string balance;       // what the card can pay
    std::string cardNumber;
  };
  // The card a checkout names: a card password, or the number of a card of the member. An unbound
  // card is bound to the member when `bind` is set.
  CardUse useCard(std::int64_t mid, const std::string& cardPasswordOrNumber, bool bind);
  // The refusal's text of a use that was not accepted.
  static std::string refusalOf(Use outcome);
  // Whether `typed` is the member's pay password, checked as the request of `client` (its address)
  // asks: the refusal's text when it is not (or none is set).
  std::optional<std::string> payPasswordRefusal(std::int64_t mid, const std::string& typed, const std::string& client);

  // Pays `amount` of an order from the card, on `db` (the connection and transaction that record
  // the order): its balance goes down from `balance` (as read when the card was accepted; a card
  // whose balance changed since is not charged), the payment joins its history, and a card paid
  // down to nothing is used up. False when the card was not charged.
  static bool charge(SQLite::Database& db, const std::string& cardNumber, const std::string& balance, fnd::Money amount,
                     const std::string& orderSn, std::int64_t at);
  // Gives the cards back what the order took (it was cancelled), on `db` likewise: the payments
  // leave the cards' histories and a card used up by them is usable again.
  static void refund(SQLite::Database& db, const std::string& orderSn);

  // The member's pay password hash, none before one was set.
  std::optional<MemberStore::PasswordHash> payPassword(std::int64_t mid);
  void setPayPassword(std::int64_t mid, const MemberStore::PasswordHash& hash);
  // Gives the members of pay_passwords.json ({"mobile", "payPassword"}) their pay passwords when
  // no member has one yet.
  void seedPayPasswords(const fnd::Value& seed, MemberStore& members);

 private:
  std::mutex mu_;
  std::unique_ptr<SQLite::Database> db_;
};

}  // namespace sample

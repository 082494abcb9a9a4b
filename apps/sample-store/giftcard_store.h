#pragma once
// The sample store's gift cards: tables of their own in the store's database file (members.db),
// seeded from member/giftcards.json on first use. A card password is kept only as the SHA-256 of
// its upper-case text without dashes (a card is found by its password when it is bound); the
// seed's cards with an "ownerMobile" start bound to the member of that number, the others wait to
// be bound. Safe to use from the server's threads: one connection behind one lock.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "foundation/value.h"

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

  enum class Binding { Bound, NoSuchCard, Taken };
  // Binds the unbound card of that password (compared in upper case, dashes left out) to the member.
  Binding bind(std::int64_t mid, const std::string& cardPassword);

 private:
  std::mutex mu_;
  std::unique_ptr<SQLite::Database> db_;
};

}  // namespace sample

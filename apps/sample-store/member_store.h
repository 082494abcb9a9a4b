#pragma once
// The sample store's members: its own SQLite database (members.db in the data folder), created
// and seeded from member/members.json on first use. Passwords are kept only as salted PBKDF2
// hashes, each with its cost; member tokens are random (the system's generator), kept only as
// their SHA-256, and expire. Safe to use from the server's threads: one connection behind one
// lock, held for statements only. A password hash (tenths of a second at the default cost) is
// computed outside the lock, so logins run side by side and other requests never wait for them.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "foundation/value.h"
#include "hourly_counts.h"

namespace SQLite {
class Database;
}

namespace sample {

// The store's database file in its data folder (members.db): the members with their favourites,
// and the catalogue with the members' carts (CatalogueStore), each through its own connection.
inline constexpr const char* kStoreDatabaseName = "members.db";
// How long a connection waits for another writer: the catalogue's first seeding holds the write
// lock for seconds on a slow or busy machine, and a request arriving then waits rather than fails.
inline constexpr int kStoreBusyMs = 30000;
// What the write-ahead log is cut back to once it has been checkpointed (SQLite checkpoints it
// when it passes about 4 MB): a burst that made it larger does not keep the disk.
inline constexpr std::int64_t kStoreLogLimitBytes = 8 * 1024 * 1024;
// Opens the database file (creating it, mode 0600) on a write-ahead log, waiting up to `busyMs`
// for other writers. Throws when the file can't be opened.
// A commit checkpoints the log only when no statement of its connection is still open: a query
// that stepped without reaching its end is reset (or ends) before the transaction commits, or
// the log grows without bound.
std::unique_ptr<SQLite::Database> openStoreDatabase(const std::filesystem::path& file, int busyMs);
// Gives `table` of a database made by an older store the columns it lacks: each name with its
// definition ("integer not null default 0"); the columns it has are left as they are.
using ColumnDefinition = std::pair<std::string_view, std::string_view>;
void addMissingColumns(SQLite::Database& db, std::string_view table, std::span<const ColumnDefinition> columns);

struct Member {
  std::int64_t mid = 0;
  std::string email, userName, gender, birthday, mobile, rankName, nickName, avatarImageFileId, cartNumber;
};

// The name the store answers reviews as; no member goes by it.
inline constexpr std::string_view kStoreReplyName = "塔沃客服";
// Whether a nickname is or contains the store's reply name, blanks inside it left out.
bool namesTheStore(std::string_view nickName);
// The name a member shows under its reviews and replies: its nickname, else its mobile number
// masked ("138****8000"), else "会员"; never its whole number, nor the store's reply name.
std::string publicName(const Member& member);

// One delivery address of a member.
struct Address {
  std::int64_t id = 0;
  std::string consignee, mobile, provinceId, cityId, regionId, regionName, address;
  bool isDefault = false;
};

// Who a password hash is made for and whose wrong tries are counted: a member, or a login name
// that is no member's (also a number being registered).
inline std::string memberKey(std::int64_t mid) { return "member:" + std::to_string(mid); }
inline constexpr std::string_view kNameKeyPrefix = "account:";
inline std::string nameKey(const std::string& name) { return std::string(kNameKeyPrefix) + name; }

// Password hashes run on threads of their own, at a lower scheduling priority (nice 10): a burst
// of them takes the cores only while nothing else wants them. A caller waits for its hash without
// using a core, but holds its own thread (a server's handler) meanwhile: hashes beyond the threads
// wait in line among themselves, at most `waitingLimit` of them, so that the jobs in flight (run
// or waiting) hold at most threads + waitingLimit of the callers' threads. A request's hash is
// refused at once (StoreBusy: the store answers 503) when its owner (a member, memberKey) has one
// in flight already, when its client address has a quarter of the jobs in flight already, and
// when the line is full, unless a job waits there whose client address stands worse than its own
// (more hashes begun in the last minute): the last such job of the worst-standing address is
// refused in its place. So no flood holds the server's threads or its cores, no member takes more
// than one place in the line nor an address more than a quarter of it, and an address that has
// hashed little lately gets its place in a line full of a flood's.
class HashingThreads {
 public:
  static constexpr std::chrono::minutes kStandingWindow{1};

  HashingThreads(unsigned threads, std::size_t waitingLimit);
  ~HashingThreads();
  // The store's: its jobs in flight are at most half of a server's handler threads (ServerLimits),
  // so that the other half are left to requests that hash nothing; of them, one thread a core less
  // one (at least two, at most half of them), the others waiting.
  static HashingThreads& shared();

  // Runs `job` on a hashing thread for `owner`, asked by the request of `client` (its address),
  // and returns its result (or throws what it threw); throws StoreBusy instead when it is refused
  // (above), also while it waits in line, when a job of a better-standing address takes its place.
  // An empty owner is a seed's hash (the sample members' passwords as a store opens): it waits
  // its turn whatever the line holds, and is never refused. An empty client is no request's (a
  // seed, a test's own call): it has no quarter, and stands best.
  std::string run(std::function<std::string()> job, const std::string& owner, const std::string& client = {});
  // Jobs given and not yet started.
  std::size_t waiting();
  unsigned threads() const { return static_cast<unsigned>(threads_.size()); }
  std::size_t waitingLimit() const { return waitingLimit_; }
  // The most jobs in flight of one client address: a quarter of threads + waitingLimit, at least one.
  std::size_t perClient() const { return perClient_; }

 private:
  struct Job {
    std::function<std::string()> run;
    std::promise<std::string> result;
    std::string client;
    bool request = false;  // a request's (an owner's), which may be refused
  };
  void work();
  const std::size_t waitingLimit_;
  std::size_t perClient_ = 1;
  std::mutex mu_;
  std::condition_variable cv_;
  std::deque<std::shared_ptr<Job>> jobs_;
  std::set<std::string, std::less<>> owners_;    // of the jobs given and not ended
  std::map<std::string, std::size_t> inFlight_;  // jobs given and not ended, by client address
  HourlyCounts begun_{kStandingWindow};          // jobs let into the line, by client address
  std::vector<std::thread> threads_;
  bool stopping_ = false;
};

class MemberStore {
 public:
  static constexpr std::chrono::seconds kTokenLifetime = std::chrono::hours(24 * 30);

  // Opens (creating, mode 0600) the database file; a database without members gets the seed
  // members (an array of member dictionaries, each with its "password"), and a database without
  // favourites gives the first member every product that `products` lists (the catalogue's products
  // on sale, each with its "productId"; asked for only then). New password hashes cost `hashCost`
  // PBKDF2 iterations. Throws when the file can't be opened.
  MemberStore(const std::filesystem::path& file, const fnd::Value& seed, const std::function<fnd::Value()>& products,
              int hashCost);
  ~MemberStore();

  // The member whose account name, mobile number or e-mail address is `account`, when the password
  // matches. Throws StoreBusy when HashingThreads refuses the hash (its line full, another hash of
  // that member or name in flight, or a quarter of the line the client address's). `client` is
  // the address of the request that asks (empty when none does); so with each of these below.
  std::optional<Member> authenticate(const std::string& account, const std::string& password,
                                     const std::string& client = {});
  // The member of a social account ("4" QQ, "6" Weibo, "7" WeChat), registered on its first login
  // with the account's nickname and picture and no mobile number.
  Member socialMember(const std::string& loginType, const std::string& userId, const std::string& nickName,
                      const std::string& icon);
  // A new member whose account name and mobile number are `mobile`; none when a member already
  // has that number or account name. Throws StoreBusy as authenticate (the hash is the number's).
  std::optional<Member> registerMember(const std::string& mobile, const std::string& password,
                                       const std::string& client = {});
  // Whether a member has that mobile number or account name.
  bool isMobileTaken(const std::string& mobile);
  // Gives the member the mobile number; false when another member has it (or no such member).
  bool bindMobile(std::int64_t mid, const std::string& mobile);
  // A new password for the member of the mobile number; that member, none when there is none.
  // Throws StoreBusy as authenticate.
  std::optional<std::int64_t> resetPassword(const std::string& mobile, const std::string& password,
                                            const std::string& client = {});
  // The member whose account name, mobile number or e-mail address is `account` (as authenticate
  // finds it, without a password).
  std::optional<std::int64_t> memberIdOf(const std::string& account);

  // A fresh member token (64 hexadecimal digits), valid for kTokenLifetime.
  std::string issueToken(std::int64_t mid);
  // The member of a token that was issued and has not expired or been revoked.
  std::optional<std::int64_t> memberForToken(const std::string& token);
  void revokeToken(const std::string& token);
  // Ends every session of the member but the one of `keep` (when given).
  void revokeMemberTokens(std::int64_t mid, const std::string& keep = {});

  // --- The members' delivery addresses (table "addresses"), oldest first ---
  std::vector<Address> addresses(std::int64_t mid);
  // Adds an address (a member's first becomes the default); returns its id.
  // A member keeps at most this many delivery addresses.
  static constexpr std::int64_t kMaxAddresses = 20;
  // Adds the address (the member's default when it is the first); none when the member has
  // kMaxAddresses already.
  std::optional<std::int64_t> addAddress(std::int64_t mid, const Address& address);
  // Each is false when the member has no address with that id.
  bool updateAddress(std::int64_t mid, const Address& address);
  bool setDefaultAddress(std::int64_t mid, std::int64_t id);
  // A deleted default passes the flag to the member's oldest remaining address.
  bool deleteAddress(std::int64_t mid, std::int64_t id);
  static fnd::Value addressData(std::int64_t mid, const Address& address);

  // --- The member's own data ---
  std::optional<Member> member(std::int64_t mid);
  // Replaces the password when `oldPassword` matches the stored hash; false when it does not.
  // Throws StoreBusy as authenticate.
  bool changePassword(std::int64_t mid, const std::string& oldPassword, const std::string& newPassword,
                      const std::string& client = {});
  // Sets nickname, gender, birthday and avatar address; the member as stored afterwards.
  std::optional<Member> updateProfile(std::int64_t mid, const Member& values);
  // Keeps the member's avatar picture (PNG bytes, replacing the previous one) and returns its
  // version, a random number the picture's address carries: a new picture gets a new address,
  // and nobody finds a member's picture by the member's id alone.
  std::int64_t saveAvatar(std::int64_t mid, const std::string& png);
  // The picture of that member and version; none for any other version.
  std::optional<std::string> avatar(std::int64_t mid, std::int64_t version);
  // --- The members' favourite products (table "favourites"), newest first ---
  struct FavouritePage {
    std::vector<std::string> productIds;
    std::int64_t total = 0;
  };
  FavouritePage favourites(std::int64_t mid, std::int64_t offset, std::int64_t count);
  // Adds (a product already there stays where it is) or removes a favourite.
  void setFavourite(std::int64_t mid, const std::string& productId, bool favourite);
  bool isFavourite(std::int64_t mid, const std::string& productId);

  // Keeps one feedback message.
  void addFeedback(std::int64_t mid, const std::string& contact, const std::string& content);
  std::int64_t feedbackCount();

  // The member as the login interfaces answer it, with its token.
  static fnd::Value loginData(const Member& member, const std::string& token);

  // A salted slow hash of a password, with its cost; other stores keep their secrets this way too.
  struct PasswordHash {
    std::string salt, hash;
    int cost = 0;
  };
  // A new salt and the password's hash at this store's cost, made for `owner` (memberKey, nameKey;
  // empty for a seed) as the request of `client` asks: HashingThreads::run (slow: never call with
  // mu_ held; may throw StoreBusy).
  PasswordHash hashPassword(const std::string& password, const std::string& owner,
                            const std::string& client = {}) const;
  // Whether the password gives the stored hash, checked for `owner` likewise.
  static bool matches(const PasswordHash& stored, const std::string& password, const std::string& owner,
                      const std::string& client = {});

 private:
  // Inserts a member from a seed dictionary with its password's hash; returns its id. Call with
  // mu_ held (or before the store is shared).
  std::int64_t addMember(const fnd::Value& seed, const PasswordHash& password);
  bool isMobileTakenLocked(const std::string& mobile, std::int64_t exceptMid);
  const int hashCost_;
  std::mutex mu_;
  std::unique_ptr<SQLite::Database> db_;
};

}  // namespace sample

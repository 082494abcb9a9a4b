/*
 * Keeps members, their password hashes, login tokens, addresses, avatars, favourites and feedback
 * in one SQLite connection, and runs the PBKDF2 hashing on a small pool of low-priority threads. A
 * login, registration or password change reads or checks its row under the store's lock, drops the
 * lock while HashingThreads::run() makes the hash, then takes the lock again if there is something
 * to write. Because the row may have changed in that gap, each such write repeats its condition,
 * either in a transaction or in its where clause. The pool bounds its request hashes by owner, by
 * client address and by queue length, and refuses the excess with StoreBusy, which reaches the
 * caller as an exception. Tokens are stored as digests, with an expiry that is compared on lookup.
 */
#include "member_store.h"

#include <algorithm>
#include <array>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <exception>
#include <future>
#include <set>
#include <stdexcept>
#include <thread>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <SQLiteCpp/SQLiteCpp.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include "foundation/log.h"
#include "foundation/text.h"
#include "request_log.h"
#include "sample_store.h"

namespace sample {

namespace {

// kHashBytes is the length asked of PBKDF2 and the length matches() demands of a stored hash, so
// changing it makes the hashes already stored match nothing. A token of 32 bytes becomes 64 hex
// characters.
constexpr std::size_t kSaltBytes = 16;
constexpr std::size_t kHashBytes = 32;
constexpr std::size_t kTokenBytes = 32;

std::string randomBytes(std::size_t n) {
  std::string out(n, '\0');
  // RAND_bytes returns 1 only on success. Throwing on anything else keeps a salt or token from
  // being made out of the zeros the string was filled with.
  if (RAND_bytes(reinterpret_cast<unsigned char*>(out.data()), static_cast<int>(n)) != 1)
    throw std::runtime_error("no random bytes from the system");
  return out;
}

std::string hex(const std::string& bytes) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  // The loop variable is unsigned so that a byte of 0x80 or more shifts to an index from 8 to 15
  // and not to a negative one: 0xAF gives "a", then "f".
  for (unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 0xF];
  }
  return out;
}

// Hashes on the shared pool and blocks until the result is there, which is why the lambda may
// capture its arguments by reference. An empty owner marks work that is no request and escapes the
// pool's limits; otherwise StoreBusy can come out of here.
std::string passwordHash(const std::string& password, const std::string& salt, int iterations, const std::string& owner,
                         const std::string& client) {
  return HashingThreads::shared().run(
      [&] {
        std::string out(kHashBytes, '\0');
        if (PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()),
                              reinterpret_cast<const unsigned char*>(salt.data()), static_cast<int>(salt.size()),
                              iterations, EVP_sha256(), static_cast<int>(out.size()),
                              reinterpret_cast<unsigned char*>(out.data())) != 1)
          throw std::runtime_error("PBKDF2 failed");
        return out;
      },
      owner, client);
}

// Tokens are looked up by their digest, so the database never holds one.
std::string tokenDigest(const std::string& token) {
  // The buffer has room for any digest; n receives the length really written, 32 bytes for
  // SHA-256, so the stored text is 64 hex characters.
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned int n = 0;
  EVP_Digest(token.data(), token.size(), md, &n, EVP_sha256(), nullptr);
  return hex(std::string(reinterpret_cast<const char*>(md), n));
}

// Wall-clock time, since token expiries are stored in the database and must keep their meaning
// after a restart, which a steady clock would not give.
std::int64_t nowSeconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// A missing key and a value that is not a string both read as "", so a seed entry may leave fields
// out.
std::string text(const fnd::Value& member, const char* key) {
  auto it = member.find(key);
  return it != member.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// The order is a contract with readMember(), which reads by position. authenticate() appends its
// own columns after these ten, so a column added here also moves its indexes.
constexpr const char* kMemberColumns =
    "mid, email, userName, gender, birthday, mobile, rankName, nickName, avatarImageFileId, cartNumber";

Member readMember(SQLite::Statement& q) {
  Member m;
  m.mid = q.getColumn(0).getInt64();
  // In the order of kMemberColumns after mid: fields[0] is column 1 (email) and fields[8] is
  // column 9 (cartNumber).
  std::string* fields[] = {&m.email,    &m.userName,          &m.gender,    &m.birthday, &m.mobile, &m.rankName,
                           &m.nickName, &m.avatarImageFileId, &m.cartNumber};
  for (int i = 0; i < 9; ++i) *fields[i] = q.getColumn(i + 1).getString();
  return m;
}

// Takes no lock itself; the methods that call it hold mu_ already, and the mutex must not be taken
// twice by one thread.
std::optional<Member> memberById(SQLite::Database& db, std::int64_t mid) {
  SQLite::Statement q(db, std::string("select ") + kMemberColumns + " from members where mid = ?");
  q.bind(1, mid);
  if (!q.executeStep()) return std::nullopt;
  return readMember(q);
}

// A function of its own, so that the statement (and the read it holds open) ends before any write:
// a connection still reading its snapshot cannot write once another connection (the catalogue's
// seeding) has committed since.
std::int64_t memberCount(SQLite::Database& db) {
  SQLite::Statement q(db, "select count(*) from members");
  q.executeStep();
  return q.getColumn(0).getInt64();
}

// A function of its own for the same reason as memberCount(): the query ends on return, before the
// inserts that follow it.
bool hasFavourites(SQLite::Database& db) {
  SQLite::Statement q(db, "select 1 from favourites limit 1");
  return q.executeStep();
}

}  // namespace

// One client may have a quarter of all places, running and waiting together, and at least one.
// With 4 threads and 4 waiting places that is 8 / 4 = 2.
HashingThreads::HashingThreads(unsigned threads, std::size_t waitingLimit)
    : waitingLimit_(waitingLimit), perClient_(std::max<std::size_t>(1, (threads + waitingLimit) / 4)) {
  // On Linux a thread id given to setpriority lowers that thread alone, so hashing yields the
  // processor to the threads that answer requests.
  for (unsigned i = 0; i < threads; ++i)
    threads_.emplace_back([this] {
      ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), 10);  // lowering one's own priority needs no right
      work();
    });
}

// The flag is set under the lock so that a thread about to wait cannot miss it. Jobs still in line
// are run before the threads end, because work() returns only on an empty queue, so their callers
// get an answer.
HashingThreads::~HashingThreads() {
  {
    std::lock_guard lock(mu_);
    stopping_ = true;
  }
  cv_.notify_all();
  for (auto& t : threads_) t.join();
}

HashingThreads& HashingThreads::shared() {
  // Each run() holds its calling thread until the hash is done, so hashes in flight are tied to
  // half the handlers, and to 4 at the least.
  static const std::size_t inFlight = std::max<std::size_t>(4, ServerLimits().handlers / 2);
  static const unsigned cores = std::thread::hardware_concurrency();
  // One core is left free where there are more than two; an unknown core count is reported as 0
  // and gives 2. The threads take at most half of inFlight, so a waiting line remains. With 16
  // handlers and 8 cores: inFlight 8, threads min(7, 4) = 4, and 4 waiting places.
  static const unsigned threads = std::min(cores > 2 ? cores - 1 : 2, static_cast<unsigned>(inFlight / 2));
  static HashingThreads shared(threads, inFlight - threads);
  return shared;
}

// Puts the job in line and blocks until it has run, failed or been displaced. A job with an owner
// must pass three checks first: no other hash of that owner in flight, the client below its share,
// and room in the line. Every refusal is thrown before owners_ or inFlight_ is touched, so it
// leaves nothing to undo.
std::string HashingThreads::run(std::function<std::string()> job, const std::string& owner, const std::string& client) {
  // Shared between this call, the queue and the worker: the worker may still be inside set_value()
  // when the caller wakes and returns, and the promise must outlive both.
  auto given = std::make_shared<Job>();
  given->run = std::move(job);
  given->client = client;
  given->request = !owner.empty();
  auto result = given->result.get_future();
  std::shared_ptr<Job> displaced;
  {
    std::lock_guard lock(mu_);
    if (given->request) {
      // A second hash for the same owner is refused at once and not queued, so parallel logins to
      // one account take one place in the pool.
      if (owners_.contains(owner)) throw StoreBusy("a password hash of " + owner + " in flight");
      // A request without a client address is not counted by address, and end() makes it skip the
      // share check.
      const auto mine = client.empty() ? inFlight_.end() : inFlight_.find(client);
      if (mine != inFlight_.end() && mine->second >= perClient_)
        throw StoreBusy(std::to_string(mine->second) + " password hashes of " + client + " in flight");
      const auto now = std::chrono::steady_clock::now();
      // jobs_ holds waiting jobs only, as work() takes a job out before running it; the running
      // ones do not count towards this limit.
      if (jobs_.size() >= waitingLimit_) {
        // The line is full: the last waiting job of the address that stands worst gives way, when
        // that address stands worse than this one's.
        const std::size_t own = client.empty() ? 0 : begun_.count(client, now);
        auto last = jobs_.end();
        std::size_t worst = 0;
        for (auto it = jobs_.begin(); it != jobs_.end(); ++it) {
          // Jobs that are no request, or have no client address, are never displaced.
          if (!(*it)->request || (*it)->client.empty()) continue;
          const std::size_t standing = begun_.count((*it)->client, now);
          // The strict comparison with own keeps clients of equal standing from pushing each other
          // out. The >= against worst moves on to the later job on a tie, so the one nearest the
          // end gives way: with own 1 and standings 3, 5, 3, 5 in line, the fourth job is chosen.
          if (standing > own && standing >= worst) last = it, worst = standing;
        }
        if (last == jobs_.end()) throw StoreBusy(std::to_string(jobs_.size()) + " password hashes waiting");
        // The job is moved out before its slot is erased, so that its promise can still be failed
        // once the lock is released.
        displaced = std::move(*last);
        jobs_.erase(last);
      }
      // From here on nothing refuses the job. The owner and the client's count stay registered
      // until the caller's own cleanup below, which also runs for a displaced job, in the thread
      // that waits for it.
      owners_.insert(owner);
      if (!client.empty()) {
        ++inFlight_[client];
        begun_.add(client, now);
      }
    }
    jobs_.push_back(given);
  }
  // Done outside the lock: the displaced caller wakes and needs mu_ at once to take its owner and
  // count back out.
  if (displaced)
    displaced->result.set_exception(
        std::make_exception_ptr(StoreBusy("a password hash of " + displaced->client + " gave its place in line")));
  cv_.notify_one();
  // wait() and not get(): get() would throw for a failed or displaced job and skip the cleanup,
  // leaving the owner refused from then on.
  result.wait();
  if (given->request) {
    std::lock_guard lock(mu_);
    owners_.erase(owner);
    // An entry goes when its count reaches 0, so the map holds only clients with a hash in flight.
    // An empty client was never entered and is not found.
    if (auto it = inFlight_.find(client); it != inFlight_.end() && --it->second == 0) inFlight_.erase(it);
  }
  // Gives the hash, or rethrows what the job threw, or the StoreBusy of a displacement.
  return result.get();
}

std::size_t HashingThreads::waiting() {
  std::lock_guard lock(mu_);
  return jobs_.size();
}

// Each pool thread loops here, holding the lock except while a job runs and its promise is
// answered.
void HashingThreads::work() {
  std::unique_lock lock(mu_);
  for (;;) {
    cv_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
    // The wait ends on stopping or on a job; an empty queue here therefore means stopping, and a
    // stop with jobs left goes on to run them.
    if (jobs_.empty()) return;
    const auto job = std::move(jobs_.front());
    jobs_.pop_front();
    lock.unlock();
    std::string out;
    std::exception_ptr failed;
    // An exception leaving a thread's function would end the whole program, so it is carried to
    // the caller through the promise.
    try {
      out = job->run();
    } catch (...) {
      failed = std::current_exception();
    }
    if (failed) job->result.set_exception(failed);
    else job->result.set_value(std::move(out));
    lock.lock();
  }
}

// Looks for the store's reply name anywhere in the nickname after dropping ASCII spaces, control
// characters and ideographic spaces, so a name spaced out between its characters is still
// recognised.
bool namesTheStore(std::string_view nickName) {
  std::string packed;
  for (std::size_t i = 0; i < nickName.size(); ++i) {
    // The ideographic space is three bytes in UTF-8: i += 2 here and the loop's own step pass over
    // all of them.
    if (nickName.substr(i, 3) == "\u3000") {  // an ideographic space
      i += 2;
      continue;
    }
    // Unsigned, because the bytes of Chinese text are 0x80 and above; as a signed char they would
    // compare below a space and be dropped.
    const unsigned char c = static_cast<unsigned char>(nickName[i]);
    if (c > ' ' && c != 0x7f) packed += nickName[i];
  }
  return packed.find(kStoreReplyName) != std::string::npos;
}

// Picks the name others may see: the trimmed nickname unless it is empty or names the store, then
// the masked mobile number, then a general word for a member who has neither.
std::string publicName(const Member& member) {
  const std::string nickName = fnd::trimWhitespaceAndNewlines(member.nickName);
  if (!nickName.empty() && !namesTheStore(nickName)) return nickName;
  if (!member.mobile.empty()) return maskedMobile(member.mobile);
  return "会员";
}

// The mode is narrowed to the owner before write-ahead logging is switched on, because SQLite
// gives the log file beside the database the same permissions. busyMs is how long a statement
// waits for another connection's lock before it fails.
std::unique_ptr<SQLite::Database> openStoreDatabase(const std::filesystem::path& file, int busyMs) {
  auto db = std::make_unique<SQLite::Database>(file.string(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
  ::chmod(file.c_str(), 0600);
  db->setBusyTimeout(busyMs);
  // Write-ahead log, synced at checkpoints: a commit (a token at every login) does not wait for the
  // disk while it holds the lock, and readers do not wait for writers; a crash of the machine may
  // lose the last commits, not the file.
  db->exec("pragma journal_mode = wal; pragma synchronous = normal; pragma journal_size_limit = " +
           std::to_string(kStoreLogLimitBytes));
  return db;
}

// Brings a table made with fewer columns up to date, and changes nothing when every column is
// there, so it can run at each start. Table and column names cannot be bound as parameters and are
// pasted into the SQL, so they must be constants of the program and never input.
void addMissingColumns(SQLite::Database& db, std::string_view table, std::span<const ColumnDefinition> columns) {
  std::set<std::string, std::less<>> have;
  SQLite::Statement names(db, "select name from pragma_table_info(?)");
  names.bind(1, std::string(table));
  while (names.executeStep()) have.insert(names.getColumn(0).getString());
  for (const auto& [name, definition] : columns)
    if (!have.count(name))
      db.exec("alter table " + std::string(table) + " add column " + std::string(name) + " " + std::string(definition));
}

MemberStore::MemberStore(const std::filesystem::path& file, const fnd::Value& seed,
                         const std::function<fnd::Value()>& products, int hashCost)
    : hashCost_(hashCost) {
  db_ = openStoreDatabase(file, kStoreBusyMs);
  // "if not exists" leaves a table that is already there as it is: a column added to this text
  // does not reach existing databases, which need addMissingColumns() for it. An autoincrement id
  // is not given out again after its row is deleted.
  db_->exec(
      "create table if not exists members (mid integer primary key, email text, userName text unique, gender text, "
      "birthday text, mobile text, rankName text, nickName text, avatarImageFileId text, cartNumber text, "
      "salt blob, hash blob, iterations integer);"
      "create table if not exists socialAccounts (loginType text, userId text, mid integer, "
      "primary key (loginType, userId));"
      "create table if not exists memberTokens (digest text primary key, mid integer, expiresAt integer);"
      "create table if not exists addresses (id integer primary key autoincrement, mid integer not null, "
      "consignee text, mobile text, provinceId text, cityId text, regionId text, regionName text, address text, "
      "isDefault integer not null default 0);"
      "create table if not exists avatars (mid integer primary key, version integer not null, png blob not null);"
      "create table if not exists feedback (id integer primary key autoincrement, mid integer, contact text, "
      "content text, createdAt integer);");
  // Nothing else uses the database while it is seeded, so the seed passwords are hashed here.
  if (memberCount(*db_) == 0 && seed.is_array()) {
    // All seed members go in together. A half-filled table would have a count above 0 at the next
    // start and never be completed.
    SQLite::Transaction t(*db_);
    // The empty owner keeps the seed hashes out of the pool's request limits, so none of them is
    // refused as busy.
    for (const fnd::Value& member : seed) addMember(member, hashPassword(text(member, "password"), {}));
    t.commit();
  }
  // The favourites table is seeded once, when it is made: the first member starts with every
  // sample product (the catalogue's first product newest), so that the list has several pages.
  if (!db_->tableExists("favourites")) {
    // The products are asked for before the transaction: the catalogue may seed itself through
    // its own connection to this file.
    const fnd::Value seedProducts = products ? products() : fnd::Value();
    // Another program on the same folder may make the table at the same time: the write lock is
    // taken first and the table looked for again under it.
    SQLite::Transaction t(*db_, SQLite::TransactionBehavior::IMMEDIATE);
    db_->exec(
        "create table if not exists favourites (id integer primary key autoincrement, mid integer not null, "
        "productId text not null, unique (mid, productId))");
    // The emptiness test matters when another program made and filled the table first: its rows
    // are left alone. Without a member 1 there is nobody to give the products to.
    if (seedProducts.is_array() && memberById(*db_, 1) && !hasFavourites(*db_)) {
      SQLite::Statement add(*db_, "insert or ignore into favourites (mid, productId) values (1, ?)");
      // Goes backwards because favourites() lists the highest id first. Products A, B, C are
      // inserted as C, B, A with ids 1, 2, 3 and are listed as A, B, C.
      for (auto it = seedProducts.rbegin(); it != seedProducts.rend(); ++it) {
        add.bind(1, fnd::textForm((*it)["productId"]));
        add.exec();
        // SQLite refuses new bindings on a statement that has been stepped and not reset.
        add.reset();
      }
    }
    // Commits even when no product was added: the table's existence marks the seeding as done, so
    // a later start does not try again.
    t.commit();
  }
}

MemberStore::~MemberStore() = default;

MemberStore::PasswordHash MemberStore::hashPassword(const std::string& password, const std::string& owner,
                                                    const std::string& client) const {
  // A fresh salt for each hash, so equal passwords are stored differently. The cost is kept beside
  // it, so a later change of hashCost_ leaves older hashes checkable.
  PasswordHash h{randomBytes(kSaltBytes), {}, hashCost_};
  h.hash = passwordHash(password, h.salt, h.cost, owner, client);
  return h;
}

bool MemberStore::matches(const PasswordHash& stored, const std::string& password, const std::string& owner,
                          const std::string& client) {
  // A social member has no password: no cost and no hash, which nothing matches.
  if (stored.cost <= 0 || stored.hash.size() != kHashBytes) return false;
  // Uses the salt and cost stored with the hash, not the present hashCost_.
  const std::string given = passwordHash(password, stored.salt, stored.cost, owner, client);
  // The lengths are equal here: the stored one was checked above and passwordHash() gives
  // kHashBytes. CRYPTO_memcmp takes the same time wherever the first difference lies.
  return CRYPTO_memcmp(stored.hash.data(), given.data(), given.size()) == 0;
}

// Takes no lock and opens no transaction; the callers see to both. A userName already in the table
// makes the insert throw, as the column is unique.
std::int64_t MemberStore::addMember(const fnd::Value& seed, const PasswordHash& password) {
  SQLite::Statement q(*db_,
                      "insert into members (email, userName, gender, birthday, mobile, rankName, nickName, "
                      "avatarImageFileId, cartNumber, salt, hash, iterations) values (?,?,?,?,?,?,?,?,?,?,?,?)");
  int i = 1;
  // The same order as the insert's column list, since the values are bound by position; salt, hash
  // and iterations take places 10 to 12.
  for (const char* key :
       {"email", "userName", "gender", "birthday", "mobile", "rankName", "nickName", "avatarImageFileId", "cartNumber"})
    q.bind(i++, text(seed, key));
  q.bind(i++, password.salt.data(), static_cast<int>(password.salt.size()));
  q.bind(i++, password.hash.data(), static_cast<int>(password.hash.size()));
  q.bind(i, password.cost);
  q.exec();
  return db_->getLastInsertRowid();
}

// Call with mu_ held. User names are searched too, because registerMember() makes the number the
// userName: a member who later binds another number still occupies the first. An exceptMid of 0
// excludes nobody, as SQLite numbers the rows from 1.
bool MemberStore::isMobileTakenLocked(const std::string& mobile, std::int64_t exceptMid) {
  SQLite::Statement q(*db_, "select 1 from members where (mobile = ?1 or userName = ?1) and mid <> ?2 limit 1");
  q.bind(1, mobile);
  q.bind(2, exceptMid);
  return q.executeStep();
}

bool MemberStore::isMobileTaken(const std::string& mobile) {
  std::lock_guard lock(mu_);
  return isMobileTakenLocked(mobile, 0);
}

std::optional<Member> MemberStore::registerMember(const std::string& mobile, const std::string& password,
                                                  const std::string& client) {
  // The last four digits tell default nicknames apart: a number ending in 1234 gives 塔沃会员1234. A
  // shorter text is used whole.
  const std::string tail = mobile.size() > 4 ? mobile.substr(mobile.size() - 4) : mobile;
  const fnd::Value seed = {{"userName", mobile},     {"mobile", mobile},
                           {"password", password},   {"nickName", "塔沃会员" + tail},
                           {"rankName", "普通会员"}, {"cartNumber", "0"}};
  if (isMobileTaken(mobile)) return std::nullopt;  // no hash for a number already taken
  // There is no member id yet, so the number itself is the owner: of two registrations of one
  // number at the same time, the second is refused as busy while the first is hashing.
  const PasswordHash hash = hashPassword(password, nameKey(mobile), client);
  std::lock_guard lock(mu_);
  // IMMEDIATE takes the database's write lock before the second look, so no other connection can
  // add the number between that look and the insert.
  SQLite::Transaction t(*db_, SQLite::TransactionBehavior::IMMEDIATE);
  if (isMobileTakenLocked(mobile, 0)) return std::nullopt;  // taken while the hash was made
  const std::int64_t mid = addMember(seed, hash);
  t.commit();
  return memberById(*db_, mid);
}

// Binding the number the member already has succeeds, as its own row is left out of the search.
// The userName stays as it was.
bool MemberStore::bindMobile(std::int64_t mid, const std::string& mobile) {
  std::lock_guard lock(mu_);
  SQLite::Transaction t(*db_, SQLite::TransactionBehavior::IMMEDIATE);
  if (isMobileTakenLocked(mobile, mid)) return false;
  SQLite::Statement q(*db_, "update members set mobile = ? where mid = ?");
  q.bind(1, mobile);
  q.bind(2, mid);
  // No row means no such member; returning without a commit rolls the transaction back.
  if (q.exec() != 1) return false;
  t.commit();
  return true;
}

// The member is found first: its hash is made as that member's, without the lock.
std::optional<std::int64_t> MemberStore::resetPassword(const std::string& mobile, const std::string& password,
                                                       const std::string& client) {
  // Searches by mobile alone, so a number that is merely someone's userName resets nothing. Tokens
  // already issued stay valid here; revokeMemberTokens() is the call that ends them.
  std::optional<std::int64_t> mid;
  {
    std::lock_guard lock(mu_);
    SQLite::Statement find(*db_, "select mid from members where mobile = ? order by mid limit 1");
    find.bind(1, mobile);
    if (find.executeStep()) mid = find.getColumn(0).getInt64();
  }
  if (!mid) return std::nullopt;
  const PasswordHash h = hashPassword(password, memberKey(*mid), client);
  std::lock_guard lock(mu_);
  SQLite::Statement q(*db_, "update members set salt = ?, hash = ?, iterations = ? where mid = ? and mobile = ?");
  q.bind(1, h.salt.data(), static_cast<int>(h.salt.size()));
  q.bind(2, h.hash.data(), static_cast<int>(h.hash.size()));
  q.bind(3, h.cost);
  q.bind(4, *mid);
  q.bind(5, mobile);
  if (q.exec() != 1) return std::nullopt;  // the number moved to another member meanwhile
  return mid;
}

// Uses the same condition and order as authenticate(), so both name the same member for one
// account text; keep them alike. Where several rows match, the lowest mid wins.
std::optional<std::int64_t> MemberStore::memberIdOf(const std::string& account) {
  std::lock_guard lock(mu_);
  SQLite::Statement q(*db_,
                      "select mid from members where userName = ?1 or mobile = ?1 or email = ?1 order by mid limit 1");
  q.bind(1, account);
  if (!q.executeStep()) return std::nullopt;
  return q.getColumn(0).getInt64();
}

// The member and its stored hash are read under the lock; the hash of the given password is made
// without it.
std::optional<Member> MemberStore::authenticate(const std::string& account, const std::string& password,
                                                const std::string& client) {
  std::optional<Member> member;
  PasswordHash stored;
  {
    std::lock_guard lock(mu_);
    SQLite::Statement q(*db_,
                        std::string("select ") + kMemberColumns +
                            ", salt, hash, iterations from members where userName = ?1 or mobile = ?1 or email = ?1 "
                            "order by mid limit 1");
    q.bind(1, account);
    if (q.executeStep()) {
      member = readMember(q);
      // Columns 0 to 9 are those of kMemberColumns; the three appended ones follow at 10, 11 and
      // 12.
      stored = {q.getColumn(10).getString(), q.getColumn(11).getString(), q.getColumn(12).getInt()};
    }
  }
  if (!member) {
    // The time of a wrong password.
    passwordHash(password, std::string(kSaltBytes, '\0'), hashCost_, nameKey(account), client);
    return std::nullopt;
  }
  // The owner is the member and not the text typed, so logins by user name, mobile and email share
  // one place in the pool.
  if (!matches(stored, password, memberKey(member->mid), client)) return std::nullopt;
  return member;
}

// Returns the member linked to this outside account, or makes one with its link on the first
// login. For a known account the nickname and icon passed in are ignored, so what the member has
// edited since is kept.
Member MemberStore::socialMember(const std::string& loginType, const std::string& userId, const std::string& nickName,
                                 const std::string& icon) {
  std::lock_guard lock(mu_);
  SQLite::Statement find(*db_, "select mid from socialAccounts where loginType = ? and userId = ?");
  find.bind(1, loginType);
  find.bind(2, userId);
  if (find.executeStep())
    if (auto member = memberById(*db_, find.getColumn(0).getInt64())) return *member;
  // The member and its link are written together, so a failure between them leaves no member that
  // the account cannot reach.
  SQLite::Transaction t(*db_);
  // A social member has no password: its hash is empty and matches none.
  SQLite::Statement add(*db_,
                        "insert into members (userName, nickName, avatarImageFileId, mobile, email, gender, birthday, "
                        "rankName, cartNumber, iterations) values (?, ?, ?, '', '', '', '', '普通会员', '0', 0)");
  // userName is unique, so 6 random bytes, 12 hex characters, are added to tell these names apart.
  add.bind(1, "social_" + loginType + "_" + hex(randomBytes(6)));
  add.bind(2, nickName);
  add.bind(3, icon);
  add.exec();
  const std::int64_t mid = db_->getLastInsertRowid();
  SQLite::Statement link(*db_, "insert into socialAccounts (loginType, userId, mid) values (?, ?, ?)");
  link.bind(1, loginType);
  link.bind(2, userId);
  link.bind(3, mid);
  link.exec();
  t.commit();
  return *memberById(*db_, mid);
}

// The returned text is the one copy of the token itself; the table receives its digest.
std::string MemberStore::issueToken(std::int64_t mid) {
  const std::string token = hex(randomBytes(kTokenBytes));
  const std::int64_t now = nowSeconds();
  const std::string digest = tokenDigest(token);
  std::lock_guard lock(mu_);
  SQLite::Transaction t(*db_);
  // Expired rows are cleared at each login, which keeps the table from growing without a timer.
  // The <= is the exact opposite of the > in memberForToken(): a token is dead in the second it
  // expires.
  SQLite::Statement purge(*db_, "delete from memberTokens where expiresAt <= ?");
  purge.bind(1, now);
  purge.exec();
  SQLite::Statement add(*db_, "insert into memberTokens (digest, mid, expiresAt) values (?, ?, ?)");
  add.bind(1, digest);
  add.bind(2, mid);
  add.bind(3, now + static_cast<std::int64_t>(kTokenLifetime.count()));
  add.exec();
  t.commit();
  return token;
}

std::optional<std::int64_t> MemberStore::memberForToken(const std::string& token) {
  if (token.empty()) return std::nullopt;
  std::lock_guard lock(mu_);
  SQLite::Statement q(*db_, "select mid from memberTokens where digest = ? and expiresAt > ?");
  q.bind(1, tokenDigest(token));
  q.bind(2, nowSeconds());
  if (!q.executeStep()) return std::nullopt;
  return q.getColumn(0).getInt64();
}

void MemberStore::revokeToken(const std::string& token) {
  std::lock_guard lock(mu_);
  SQLite::Statement q(*db_, "delete from memberTokens where digest = ?");
  q.bind(1, tokenDigest(token));
  q.exec();
}

void MemberStore::revokeMemberTokens(std::int64_t mid, const std::string& keep) {
  std::lock_guard lock(mu_);
  SQLite::Statement q(*db_, "delete from memberTokens where mid = ? and digest <> ?");
  q.bind(1, mid);
  // With nothing to keep, the digest is compared with "", which no stored digest equals, so every
  // token of the member goes. Otherwise the session that asked stays logged in.
  q.bind(2, keep.empty() ? std::string() : tokenDigest(keep));
  q.exec();
}

namespace {
// readAddress() reads these by position; change both together.
constexpr const char* kAddressColumns =
    "id, consignee, mobile, provinceId, cityId, regionId, regionName, address, isDefault";

Address readAddress(SQLite::Statement& q) {
  Address a;
  a.id = q.getColumn(0).getInt64();
  a.consignee = q.getColumn(1).getString();
  a.mobile = q.getColumn(2).getString();
  a.provinceId = q.getColumn(3).getString();
  a.cityId = q.getColumn(4).getString();
  a.regionId = q.getColumn(5).getString();
  a.regionName = q.getColumn(6).getString();
  a.address = q.getColumn(7).getString();
  a.isDefault = q.getColumn(8).getInt() != 0;
  return a;
}
}  // namespace

std::vector<Address> MemberStore::addresses(std::int64_t mid) {
  std::lock_guard lock(mu_);
  SQLite::Statement q(*db_, std::string("select ") + kAddressColumns + " from addresses where mid = ? order by id");
  q.bind(1, mid);
  std::vector<Address> out;
  while (q.executeStep()) out.push_back(readAddress(q));
  return out;
}

std::optional<std::int64_t> MemberStore::addAddress(std::int64_t mid, const Address& a) {
  std::lock_guard lock(mu_);
  // The write lock comes before the count, so another connection cannot add an address between the
  // count and the insert and pass kMaxAddresses.
  SQLite::Transaction t(*db_, SQLite::TransactionBehavior::IMMEDIATE);
  SQLite::Statement count(*db_, "select count(*) from addresses where mid = ?");
  count.bind(1, mid);
  count.executeStep();
  const std::int64_t kept = count.getColumn(0).getInt64();
  count.reset();  // no query open at the commit (openStoreDatabase)
  if (kept >= kMaxAddresses) return std::nullopt;
  const bool first = kept == 0;
  SQLite::Statement q(*db_,
                      "insert into addresses (mid, consignee, mobile, provinceId, cityId, regionId, regionName, "
                      "address, isDefault) values (?,?,?,?,?,?,?,?,?)");
  int i = 1;
  q.bind(i++, mid);
  for (const std::string* v :
       {&a.consignee, &a.mobile, &a.provinceId, &a.cityId, &a.regionId, &a.regionName, &a.address})
    q.bind(i++, *v);
  // The first address becomes the default whatever a.isDefault says; later ones do not, and
  // setDefaultAddress() changes it.
  q.bind(i, first ? 1 : 0);
  q.exec();
  const std::int64_t id = db_->getLastInsertRowid();
  t.commit();
  return id;
}

bool MemberStore::updateAddress(std::int64_t mid, const Address& a) {
  std::lock_guard lock(mu_);
  SQLite::Statement q(*db_,
                      "update addresses set consignee = ?, mobile = ?, provinceId = ?, cityId = ?, regionId = ?, "
                      "regionName = ?, address = ? where id = ? and mid = ?");
  int i = 1;
  for (const std::string* v :
       {&a.consignee, &a.mobile, &a.provinceId, &a.cityId, &a.regionId, &a.regionName, &a.address})
    q.bind(i++, *v);
  q.bind(i++, a.id);
  q.bind(i, mid);
  // False both for an unknown id and for another member's address, as the row must match both.
  // SQLite counts matched rows, so saving unchanged values is still true. The default mark is left
  // alone.
  return q.exec() == 1;
}

bool MemberStore::setDefaultAddress(std::int64_t mid, std::int64_t id) {
  std::lock_guard lock(mu_);
  SQLite::Transaction t(*db_);
  // One statement sets the chosen address to 1 and all the member's others to 0, so two defaults
  // cannot remain. It runs before the id is checked: for addresses 4 and 7 and an id of 9 both
  // become 0, and the rollback below restores them.
  SQLite::Statement mark(*db_, "update addresses set isDefault = (id = ?) where mid = ?");
  mark.bind(1, id);
  mark.bind(2, mid);
  mark.exec();
  SQLite::Statement check(*db_, "select count(*) from addresses where id = ? and mid = ?");
  check.bind(1, id);
  check.bind(2, mid);
  check.executeStep();
  const bool found = check.getColumn(0).getInt64() != 0;
  check.reset();             // no query open at the commit (openStoreDatabase)
  if (!found) return false;  // rolled back
  t.commit();
  return true;
}

bool MemberStore::deleteAddress(std::int64_t mid, std::int64_t id) {
  std::lock_guard lock(mu_);
  SQLite::Transaction t(*db_);
  SQLite::Statement q(*db_, "delete from addresses where id = ? and mid = ?");
  q.bind(1, id);
  q.bind(2, mid);
  if (q.exec() != 1) return false;
  // Passes the default on when the deleted address had it: of 3 (default), 5 and 8, deleting 3
  // marks 5. If another default remains, or no address is left, it matches no row.
  SQLite::Statement pass(*db_,
                         "update addresses set isDefault = 1 where id = (select min(id) from addresses where mid = ?) "
                         "and not exists (select 1 from addresses where mid = ? and isDefault = 1)");
  pass.bind(1, mid);
  pass.bind(2, mid);
  pass.exec();
  t.commit();
  return true;
}

fnd::Value MemberStore::addressData(std::int64_t mid, const Address& a) {
  // The id goes out as a number, but memberId and isDefault as text ("1" or "0"); streetId is
  // always empty, as no street is stored.
  return {{"id", a.id},
          {"memberId", std::to_string(mid)},
          {"consignee", a.consignee},
          {"provinceId", a.provinceId},
          {"cityId", a.cityId},
          {"regionId", a.regionId},
          {"streetId", ""},
          {"regionName", a.regionName},
          {"address", a.address},
          {"mobile", a.mobile},
          {"isDefault", a.isDefault ? "1" : "0"}};
}

std::optional<Member> MemberStore::member(std::int64_t mid) {
  std::lock_guard lock(mu_);
  return memberById(*db_, mid);
}

// Both hashes are made without the lock; the new one is stored only while the hash that the old
// password was checked against is still the stored one (a change or reset in between wins).
bool MemberStore::changePassword(std::int64_t mid, const std::string& oldPassword, const std::string& newPassword,
                                 const std::string& client) {
  PasswordHash stored;
  {
    std::lock_guard lock(mu_);
    SQLite::Statement q(*db_, "select salt, hash, iterations from members where mid = ?");
    q.bind(1, mid);
    if (!q.executeStep()) return false;
    stored = {q.getColumn(0).getString(), q.getColumn(1).getString(), q.getColumn(2).getInt()};
  }
  // A social member always ends here with false, since an empty stored hash matches no password.
  if (!matches(stored, oldPassword, memberKey(mid), client)) return false;
  // The first hash has left the pool's owner list by now, as run() clears it before returning, so
  // the member's own second hash is not refused because of it.
  const PasswordHash h = hashPassword(newPassword, memberKey(mid), client);
  std::lock_guard lock(mu_);
  SQLite::Statement set(*db_, "update members set salt = ?, hash = ?, iterations = ? where mid = ? and hash = ?");
  set.bind(1, h.salt.data(), static_cast<int>(h.salt.size()));
  set.bind(2, h.hash.data(), static_cast<int>(h.hash.size()));
  set.bind(3, h.cost);
  set.bind(4, mid);
  set.bind(5, stored.hash.data(), static_cast<int>(stored.hash.size()));
  return set.exec() == 1;
}

// Replaces all four fields, so the caller must pass the present value of any it means to keep.
// Other fields of v are ignored.
std::optional<Member> MemberStore::updateProfile(std::int64_t mid, const Member& v) {
  std::lock_guard lock(mu_);
  SQLite::Statement q(*db_,
                      "update members set nickName = ?, gender = ?, birthday = ?, avatarImageFileId = ? where mid = ?");
  q.bind(1, v.nickName);
  q.bind(2, v.gender);
  q.bind(3, v.birthday);
  q.bind(4, v.avatarImageFileId);
  q.bind(5, mid);
  if (q.exec() != 1) return std::nullopt;
  return memberById(*db_, mid);
}

std::int64_t MemberStore::saveAvatar(std::int64_t mid, const std::string& png) {
  // A random version (56 bits): the picture's address cannot be guessed from the member's id.
  std::int64_t version = 0;
  // Draws again on 0, so a saved picture never has version 0.
  while (version == 0) {
    const std::string bytes = randomBytes(sizeof version);
    std::memcpy(&version, bytes.data(), sizeof version);
    // Clears the top byte, which keeps the version non-negative and below 2 to the power of 56.
    version &= 0x00ffffffffffffff;
  }
  std::lock_guard lock(mu_);
  // One picture per member: a new one replaces the old row and its version, after which avatar()
  // finds nothing under the former version.
  SQLite::Statement q(*db_,
                      "insert into avatars (mid, version, png) values (?1, ?3, ?2) on conflict(mid) do update set "
                      "version = ?3, png = ?2");
  q.bind(1, mid);
  q.bind(2, png.data(), static_cast<int>(png.size()));
  q.bind(3, version);
  q.exec();
  return version;
}

std::optional<std::string> MemberStore::avatar(std::int64_t mid, std::int64_t version) {
  std::lock_guard lock(mu_);
  SQLite::Statement q(*db_, "select png from avatars where mid = ? and version = ?");
  q.bind(1, mid);
  q.bind(2, version);
  if (!q.executeStep()) return std::nullopt;
  return q.getColumn(0).getString();
}

// total counts all the member's favourites and not just this page, so a caller can work out the
// number of pages; an offset past the end gives no ids but still the total. Both queries run under
// one lock, so no other call on this store changes the list between them.
MemberStore::FavouritePage MemberStore::favourites(std::int64_t mid, std::int64_t offset, std::int64_t count) {
  FavouritePage page;
  std::lock_guard lock(mu_);
  SQLite::Statement total(*db_, "select count(*) from favourites where mid = ?");
  total.bind(1, mid);
  total.executeStep();
  page.total = total.getColumn(0).getInt64();
  SQLite::Statement q(*db_, "select productId from favourites where mid = ? order by id desc limit ? offset ?");
  q.bind(1, mid);
  q.bind(2, count);
  q.bind(3, offset);
  while (q.executeStep()) page.productIds.push_back(q.getColumn(0).getString());
  return page;
}

void MemberStore::setFavourite(std::int64_t mid, const std::string& productId, bool favourite) {
  std::lock_guard lock(mu_);
  // Both statements take mid and productId in the same order and share the bindings below. Adding
  // a product again keeps its old place in the list; removing and adding it moves it to the front.
  // Repeating either call is harmless.
  SQLite::Statement q(*db_, favourite ? "insert or ignore into favourites (mid, productId) values (?, ?)"
                                      : "delete from favourites where mid = ? and productId = ?");
  q.bind(1, mid);
  q.bind(2, productId);
  q.exec();
}

bool MemberStore::isFavourite(std::int64_t mid, const std::string& productId) {
  std::lock_guard lock(mu_);
  SQLite::Statement q(*db_, "select 1 from favourites where mid = ? and productId = ?");
  q.bind(1, mid);
  q.bind(2, productId);
  return q.executeStep();
}

void MemberStore::addFeedback(std::int64_t mid, const std::string& contact, const std::string& content) {
  std::lock_guard lock(mu_);
  SQLite::Statement q(*db_, "insert into feedback (mid, contact, content, createdAt) values (?, ?, ?, ?)");
  q.bind(1, mid);
  q.bind(2, contact);
  q.bind(3, content);
  q.bind(4, nowSeconds());
  q.exec();
}

std::int64_t MemberStore::feedbackCount() {
  std::lock_guard lock(mu_);
  SQLite::Statement q(*db_, "select count(*) from feedback");
  q.executeStep();
  return q.getColumn(0).getInt64();
}

fnd::Value MemberStore::loginData(const Member& m, const std::string& token) {
  // The mid is sent as text, and the token is the one passed in, since the store itself holds only
  // its digest.
  return {{"mid", std::to_string(m.mid)},
          {"email", m.email},
          {"userName", m.userName},
          {"gender", m.gender},
          {"birthday", m.birthday},
          {"mobile", m.mobile},
          {"rankName", m.rankName},
          {"nickName", m.nickName},
          {"token", token},
          {"avatarImageFileId", m.avatarImageFileId},
          {"cartNumber", m.cartNumber}};
}

}  // namespace sample

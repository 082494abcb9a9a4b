// The sample store under load: its database's write-ahead log is checkpointed and cut back while
// members write, and password hashes wait in a short line, a login beyond it answered busy.
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include <SQLiteCpp/SQLiteCpp.h>

#include "apps/sample_store/store_fixture.h"
#include "attempt_guard.h"
#include "member_store.h"

namespace store_load_test {

namespace fs = std::filesystem;

class StoreLogTest : public OrderingMemberTest {
 protected:
  // Writes `bytes` to the log through a connection of the test's own that never checkpoints: the
  // next commit of the store's that checkpoints copies them into the database file.
  void padLog(std::int64_t bytes) {
    SQLite::Database pad(file().string(), SQLite::OPEN_READWRITE);
    pad.setBusyTimeout(sample::kStoreBusyMs);
    pad.exec("pragma wal_autocheckpoint = 0; create table if not exists padding (bytes blob)");
    pad.exec("insert into padding values (zeroblob(" + std::to_string(bytes) + "))");
  }
  fs::path file() const { return dataDir_ / sample::kStoreDatabaseName; }
  std::int64_t size(const fs::path& path) const { return static_cast<std::int64_t>(fs::file_size(path)); }
  fnd::Value addAddress() {
    return call("POST", "/api/app/100/memberAddress/addAddr.json", token_,
                {{"consignee", "塔沃会员"},
                 {"mobileNum", "13800138000"},
                 {"provinceId", "2"},
                 {"cityId", "2445"},
                 {"regionId", "2446"},
                 {"regionName", "北京 北京 东城区"},
                 {"address", "东直门南大街2号"}});
  }
};

// Each of these writes ends with the store's own checkpoint of the log (a statement still open at
// its commit would keep the log from ever being copied back), and a log that grew past the bound
// is cut back to it once checkpointed.
TEST_F(StoreLogTest, TheStoresWritesCheckpointTheLogAndCutItBack) {
  std::string orderSn;
  std::int64_t addressId = 0;
  const auto place = [&] {
    const fnd::Value placed = call("POST", "/api/app/100/order/submitOrder.json", token_,
                                   {{"paymentCode", "alipaymobile"}, {"productIds", "5001"}, {"numbers", "1"}});
    ASSERT_EQ(placed["success"], 1) << placed.dump();
    orderSn = placed["data"].value("orderSn", "");
  };
  place();  // the member's first order (its sample orders given) is not the one looked at
  const struct {
    const char* write;
    std::function<void()> run;
  } cases[] = {
      {"an order placed", place},
      {"the order cancelled",
       [&] { ASSERT_EQ(get("/api/app/100/order/cancelOrder.json?orderSn=" + orderSn, token_)["success"], 1); }},
      {"an address added",
       [&] {
         const fnd::Value added = addAddress();
         ASSERT_EQ(added["success"], 1) << added.dump();
         addressId = added["data"].get<std::int64_t>();
       }},
      {"a default address set",
       [&] {
         ASSERT_EQ(call("POST", "/api/app/100/memberAddress/setDefaultAddr.json", token_,
                        {{"addrId", std::to_string(addressId)}})["success"],
                   1);
       }},
  };
  const std::int64_t padding = sample::kStoreLogLimitBytes + 1024 * 1024;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.write);
    padLog(padding);
    const std::int64_t before = size(file());
    c.run();
    EXPECT_GE(size(file()), before + padding);
  }
  // The next write starts the log again from its beginning, the file cut back to the bound.
  ASSERT_GT(size(fs::path(file().string() + "-wal")), sample::kStoreLogLimitBytes);
  ASSERT_EQ(addAddress()["success"], 1);
  EXPECT_LE(size(fs::path(file().string() + "-wal")), sample::kStoreLogLimitBytes);
}

// Jobs that hold their hashing threads until the test lets them go, each given from a thread of
// its own.
class HeldJobs {
 public:
  explicit HeldJobs(sample::HashingThreads& threads) : threads_(threads) {}
  ~HeldJobs() { release(); }
  // Gives `count` jobs and returns once `running` of them run and the others wait in line (false
  // when that does not come to pass within kPatience).
  [[nodiscard]] bool give(std::size_t count, std::size_t running) {
    for (std::size_t i = 0; i < count; ++i)
      callers_.emplace_back([this] {
        threads_.run([this] {
          ++started_;
          gate_.wait();
          return std::string("held");
        });
      });
    // Both at once: a line seen full before a job was taken from it may still lack a caller.
    return within([&] { return started_ == running && threads_.waiting() == count - running; });
  }
  // Returns once `count` jobs wait in line (false when they do not within kPatience).
  [[nodiscard]] bool waitForLine(std::size_t count) {
    return within([&] { return threads_.waiting() == count; });
  }
  void release() {
    if (!released_) open_.set_value();
    released_ = true;
    for (auto& t : callers_)
      if (t.joinable()) t.join();
  }

 private:
  static constexpr auto kPatience = std::chrono::seconds(30);
  static bool within(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (!done())
      if (std::chrono::steady_clock::now() > deadline) return false;
      else std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return true;
  }
  sample::HashingThreads& threads_;
  std::promise<void> open_;
  std::shared_future<void> gate_ = open_.get_future().share();
  std::atomic<std::size_t> started_{0};
  bool released_ = false;
  std::vector<std::thread> callers_;
};

// At most `threads` jobs run; a job that may wait joins a full line, one that may not is refused
// at once; once the line moves, a refusable job is taken again.
TEST(HashingThreadsTest, AFullLineRefusesOnlyTheJobsThatMayBeRefused) {
  using WhenFull = sample::HashingThreads::WhenFull;
  sample::HashingThreads threads(1, 2);
  HeldJobs held(threads);
  ASSERT_TRUE(held.give(3, 1));
  EXPECT_THROW(threads.run([] { return std::string("refused"); }, WhenFull::Refuse), sample::StoreBusy);
  auto waits = std::async(std::launch::async, [&] { return threads.run([] { return std::string("waited"); }); });
  const bool queued = held.waitForLine(3);
  held.release();  // before any return: the waiting job ends only then
  ASSERT_TRUE(queued);
  EXPECT_EQ(waits.get(), "waited");
  EXPECT_EQ(threads.run([] { return std::string("taken"); }, WhenFull::Refuse), "taken");
}

// While the store's hashing threads and their line are full, a login (of a member or of a name
// that is none) is answered busy at once and counts as no wrong try, and the other interfaces
// answer; once the line moves, the member logs in as before.
class BusyLoginTest : public StoreCopyTest {};

TEST_F(BusyLoginTest, ALoginBehindAFullHashingLineIsAnsweredBusyAndCountsAsNoTry) {
  store_->members();  // seeded (its members' passwords hashed) before the line fills
  auto& threads = sample::HashingThreads::shared();
  HeldJobs held(threads);
  ASSERT_TRUE(held.give(threads.threads() + threads.waitingLimit(), threads.threads()));
  const auto login = [&](const std::string& name, const std::string& password) {
    fnd::HttpRequest r("GET", storeUrl_ + "/api/app/100/member/login.json");
    r.addQuery("userName", name).addQuery("password", password);
    return fnd::HttpClient::shared().sendSync(std::move(r));
  };
  // As many wrong tries as lock the member, were they counted; and a name that is no member's.
  std::vector<std::string> names(sample::AttemptGuard::kFreeTries, "13800138000");
  names.push_back("nobody-here");
  for (const std::string& name : names) {
    const auto res = login(name, "wrong_1");
    ASSERT_EQ(res.status, 503) << res.text();
    EXPECT_NE(res.text().find("服务器繁忙，请稍后再试"), std::string::npos) << res.text();
  }
  EXPECT_EQ(get("/api/app/100/auth/token.json")["success"], 1);
  held.release();
  const auto res = login("13800138000", "abc_123");
  EXPECT_EQ(fnd::parseJson(res.text()).value_or(fnd::Value())["success"], 1) << res.text();
}

}  // namespace store_load_test

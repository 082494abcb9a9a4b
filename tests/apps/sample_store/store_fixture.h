#pragma once
// A sample store on a copy of the sample data (so that its member database is the test's own),
// on a clock the test moves (elapsed_), served on a loopback port. Its password hashes are cheap
// (hashCost(), kTestHashCost unless a test asks for more).
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <regex>
#include <string>
#include <thread>

#include <SQLiteCpp/SQLiteCpp.h>

#include "catalogue_store.h"
#include "coupon_store.h"
#include "foundation/http_client.h"
#include "member_store.h"
#include "sample_store.h"
#include "store_program.h"
#include "support/app_test.h"

// The sample store program beside the test program.
inline std::filesystem::path sampleStoreProgram() {
  return std::filesystem::read_symlink("/proc/self/exe").parent_path() / "sample-store";
}

// The sample data with the store's database holding the catalogue (products, stock, reviews and
// their search index) and the coupon events, made once per test program: each test copies it
// instead of seeding the catalogue again. The members are left to each test's store, whose
// password hash cost they take. The folder goes when the program ends.
inline const std::filesystem::path& seededStoreData() {
  struct Template {
    std::filesystem::path dir;
    Template() {
      char pattern[] = "/tmp/sample-store-seeded-XXXXXX";
      if (!::mkdtemp(pattern)) return;
      dir = pattern;
      std::error_code ec;
      sample::copyStoreData(sample::Store::defaultDataDir(), dir, ec);
      if (ec) {
        dir.clear();
        return;
      }
      // Its connections close with it, which leaves the database whole in its one file.
      sample::Store seeding(dir);
      seeding.catalogue().products();
      seeding.coupons();
    }
    ~Template() {
      std::error_code ec;
      if (!dir.empty()) std::filesystem::remove_all(dir, ec);
    }
  };
  static const Template made;
  return made.dir;
}

// A database file holding the "orders" table as the store first made it, then `more` (SQL) run on it:
// the data folder of an older store.
inline void makeOlderOrdersDatabase(const std::filesystem::path& file, const std::string& more) {
  auto db = sample::openStoreDatabase(file, 1000);
  db->exec(
      "create table orders (orderSn text primary key, mid integer not null, amount text not null, subject text, "
      "paymentCode text, paymentName text, addTime text, paid integer not null default 0, "
      "paidBy text not null default '', prepayId text);" +
      more);
}

class StoreCopyTest : public AppTest {
 public:
  static constexpr int kTestHashCost = 1000;

 protected:
  virtual int hashCost() const { return kTestHashCost; }
  // Changes the test's copy of the data (dataDir_) before its store opens it.
  virtual void prepareStoreData() {}
  // Sets up the test's store (store_) before it serves.
  virtual void prepareStore() {}
  void SetUp() override {
    AppTest::SetUp();
    dataDir_ = home() / "store-data";
    ASSERT_FALSE(seededStoreData().empty()) << "the seeded sample data could not be made";
    std::error_code ec;
    std::filesystem::copy(seededStoreData(), dataDir_, std::filesystem::copy_options::recursive, ec);
    ASSERT_FALSE(ec) << ec.message();
    prepareStoreData();
    sample::TokenLimits limits;
    limits.now = [this] { return start_ + elapsed_; };
    store_ = std::make_unique<sample::Store>(dataDir_, limits, hashCost());
    prepareStore();
    server_ = std::make_unique<sample::Server>(*store_);
    port_ = server_->bind("127.0.0.1", 0);
    ASSERT_GT(port_, 0);
    server_->start();
    storeUrl_ = "http://127.0.0.1:" + std::to_string(port_);
  }
  void TearDown() override {
    fnd::HttpClient::shared().cancelAll();
    server_->stop();
    AppTest::TearDown();
  }
  // Sends the request to the store at storeUrl_ (its URL a path) and parses the reply.
  fnd::Value send(fnd::HttpRequest request) {
    request.url = storeUrl_ + request.url;
    auto res = fnd::HttpClient::shared().sendSync(std::move(request));
    auto v = fnd::parseJson(res.text());
    EXPECT_TRUE(v) << res.text();
    return v ? *v : fnd::Value();
  }

  // The sample member's token (13800138000 logged in).
  std::string memberToken() {
    fnd::HttpRequest r("GET", "/api/app/100/member/login.json");
    r.addQuery("userName", "13800138000").addQuery("password", "abc_123");
    return send(r)["data"]["token"].get<std::string>();
  }
  // Gives the member a new default address in district `regionId`.
  void addDefaultAddress(std::int64_t mid, const std::string& regionId = "2446") {
    sample::Address home;
    home.consignee = "塔沃会员";
    home.mobile = "13800138000";
    home.provinceId = "2";
    home.cityId = "2445";
    home.regionId = regionId;
    home.regionName = "北京 北京 东城区";
    home.address = "东直门南大街1号";
    home.isDefault = true;
    EXPECT_TRUE(store_->members().setDefaultAddress(mid, store_->members().addAddress(mid, home).value_or(0)));
  }
  // The sample member's token, the member given a default address first.
  std::string memberWithAddress() {
    const std::string token = memberToken();
    const auto mid = store_->members().memberForToken(token);
    EXPECT_TRUE(mid);
    if (mid) addDefaultAddress(*mid);
    return token;
  }
  fnd::Value get(const std::string& path, const std::string& token = "") { return call("GET", path, token); }
  // A request with the member's token in the bearer header (when given) and the form fields.
  fnd::Value call(const std::string& method, const std::string& target, const std::string& token,
                  const fnd::HttpPairs& form = {}) {
    fnd::HttpRequest r(method, target);
    if (!token.empty()) r.addHeader("Authorization", "Bearer api-token " + token);
    for (const auto& [k, v] : form) r.addForm(k, v);
    return send(r);
  }
  // Runs `work` while another connection to the store's database keeps committing writes of its
  // own, as the store's other requests do.
  void whileAnotherConnectionWrites(const std::function<void()>& work) {
    std::atomic<bool> done = false;
    std::thread writer([&] {
      auto other = sample::openStoreDatabase(dataDir_ / sample::kStoreDatabaseName, 5000);
      other->exec("create table if not exists otherWrites (n integer)");
      while (!done) other->exec("insert into otherWrites (n) values (1)");
    });
    work();
    done = true;
    writer.join();
  }
  // The SMS code the store's log shows as sent to `mobile` (the last one), as a person reads it
  // (the number with its middle digits masked).
  std::string loggedSmsCode(const std::string& mobile) {
    const std::string log = console().text();
    std::string code;
    const std::regex sent("短信发往 " + mobile.substr(0, 3) + "\\*{4}" +
                          mobile.substr(std::min<std::size_t>(7, mobile.size())) +
                          "，您的塔沃商城验证码是 ([0-9]{4,8})，");
    for (auto it = std::sregex_iterator(log.begin(), log.end(), sent); it != std::sregex_iterator(); ++it)
      code = (*it)[1].str();
    EXPECT_FALSE(code.empty()) << log;
    return code;
  }

  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
  std::chrono::steady_clock::duration elapsed_{};
  std::filesystem::path dataDir_;
  std::unique_ptr<sample::Store> store_;
  std::unique_ptr<sample::Server> server_;
  int port_ = 0;
  std::string storeUrl_;  // the in-process store's address unless a test points elsewhere
};

// A member with a delivery address ordering on a store whose calendar clock the test moves
// (seconds_, now unless the test sets another time).
class OrderingMemberTest : public StoreCopyTest {
 protected:
  void SetUp() override {
    StoreCopyTest::SetUp();
    store_->setCalendarClock([this] { return seconds_; });
    token_ = memberWithAddress();
  }
  std::int64_t seconds_ =
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
  std::string token_;
};

// A shopper's whole journey, scripts/journey.txt, run as a person runs it: the terminal client
// with --script against a sample store of its own, started with the options the script's first
// line names ("# sample-store: ARGS"), the client from a fresh data folder and the store from a copy
// of the seeded sample data (seeded_store.h). Once in one go, once with the
// client and the store stopped and started again where the script marks its second half. The
// presale journey beside it (scripts/journey-presale.txt) runs the same way, in one go.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "seeded_store.h"
#include "store_program.h"
#include "support/app_test.h"
#include "support/build_paths.h"
#include "support/program.h"

namespace journey_test {

std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The end of a run's output, where a failed step shows its screen.
std::string ending(const ProgramRun& run) {
  constexpr std::size_t kShown = 60000;
  return run.output.size() > kShown ? run.output.substr(run.output.size() - kShown) : run.output;
}

class JourneyTest : public AppTest {
 protected:
  static constexpr const char* kHeader = "# sample-store: ";
  static constexpr const char* kSecondHalf = "# ---- the second half";

  void SetUp() override {
    AppTest::SetUp();
    script_ = readFile(scriptPath());
    ASSERT_EQ(script_.rfind(kHeader, 0), 0u) << "the script names its store options on its first line";
    std::istringstream words(script_.substr(std::string(kHeader).size(), script_.find('\n') - std::string(kHeader).size()));
    for (std::string word; words >> word;) storeOptions_.push_back(word);
    if (seedsItsOwnStore()) {
      std::error_code ec;
      sample::copyStoreData(seeded_store::binFolder() / "sample-store-data", storeData(), ec);
      ASSERT_FALSE(ec) << ec.message();
    } else {
      std::string error;
      ASSERT_TRUE(seeded_store::copyTo(storeData(), error)) << error;
    }
  }

  virtual std::filesystem::path scriptPath() const { return build_paths::kJourneyScript; }
  // A journey whose script reads the countdowns of the sample orders (placed minutes before the
  // store's seeding) starts from data its own store seeds, not from the copy the program made
  // earlier.
  virtual bool seedsItsOwnStore() const { return false; }
  std::filesystem::path storeData() const { return home() / "store-data"; }

  // Runs `script` in the client against a sample store started for it (its password hashes cheap,
  // so that logins are quick on a busy machine) on the one data folder; the store's log is added
  // to storeLog_.
  ProgramRun run(const std::string& script, const std::string& name) {
    const std::filesystem::path bin = std::filesystem::path(build_paths::kClientProgram).parent_path();
    std::vector<std::string> arguments{"--data", storeData().string(), "--hash-cost", "1000"};
    arguments.insert(arguments.end(), storeOptions_.begin(), storeOptions_.end());
    const std::filesystem::path log = home() / (name + "-store.log");
    ProgramRun result;
    {
      sample::StoreProgram store(bin / "sample-store", arguments, log);
      if (store.url().empty()) {
        result.output = "the sample store did not start:\n" + readFile(log);
        return result;
      }
      const std::filesystem::path file = home() / (name + ".txt");
      std::ofstream(file) << script;
      result = runProgram("TARVOMALL_PAYMENT_SERVICE_KEY=" + shellQuoted(readFile(storeData() / "payment-service-key.pub")) +
                          " " + shellQuoted(build_paths::kClientProgram) + " --home " + shellQuoted((home() / "client").string()) +
                          " --store " + store.url() + " --script " + shellQuoted(file.string()));
    }
    storeLog_ += readFile(log);
    return result;
  }

  // What the store was asked and did, for the checks after a run.
  void expectTheStoreSaw(const std::vector<std::string>& lines) {
    for (const std::string& line : lines) EXPECT_NE(storeLog_.find(line), std::string::npos) << line;
  }

  std::string script_;
  std::vector<std::string> storeOptions_;
  std::string storeLog_;
};

const std::vector<std::string> kStoreSteps = {"短信发往 139****5678",
                                              "POST /api/app/100/member/register.json",
                                              "POST /api/app/100/memberAddress/addAddr.json",
                                              "GET /api/app/100/memberCoupon/getCoupons.json",
                                              "POST /api/app/100/order/submitOrder.json",
                                              "POST /payment-service/alipay/pay",
                                              "POST /api/app/100/order/submitOrderRepairs.json"};

using WholeJourney = JourneyTest;

TEST_F(WholeJourney, ANewcomerGoesFromTheFirstLaunchToASecondLogin) {
  ProgramRun result = run(script_, "journey");
  ASSERT_EQ(result.exitCode, 0) << ending(result);
  expectTheStoreSaw(kStoreSteps);
}

using JourneyAcrossARestart = JourneyTest;

// The client and the store stop after the payment and start again: the second half finds the
// member, the order, the cart and the favourites where the first half left them.
TEST_F(JourneyAcrossARestart, NothingTheShopperDidIsLost) {
  const auto cut = script_.find(kSecondHalf);
  ASSERT_NE(cut, std::string::npos) << "the script marks its second half";
  ProgramRun first = run(script_.substr(0, cut) + "quit\n", "first-half");
  ASSERT_EQ(first.exitCode, 0) << ending(first);
  ProgramRun second = run(script_.substr(cut), "second-half");
  ASSERT_EQ(second.exitCode, 0) << ending(second);
  expectTheStoreSaw(kStoreSteps);
}

// The sample member pays a presale order's deposit, then its balance with a coupon taken off it,
// and sees the flash-sale, deposit and balance countdowns on the way.
class PresaleJourney : public JourneyTest {
 protected:
  std::filesystem::path scriptPath() const override {
    return std::filesystem::path(build_paths::kJourneyScript).parent_path() / "journey-presale.txt";
  }
  bool seedsItsOwnStore() const override { return true; }
};

TEST_F(PresaleJourney, APresaleOrderIsPaidInTwoStepsAndTheCountdownsRun) {
  ProgramRun result = run(script_, "presale");
  ASSERT_EQ(result.exitCode, 0) << ending(result);
  expectTheStoreSaw({"POST /payment-service/alipay/pay", "POST /api/app/100/order/submitTailCoupon.json"});
}

}  // namespace journey_test

// The store's log stays bounded: a refusal repeated by one address is logged once a second with
// its count, and the log file is rotated at its size.
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>

#include <sys/resource.h>

#include "log_limits.h"
#include "loopback_client.h"
#include "sample_store.h"
#include "store_fixture.h"
#include "store_program.h"

namespace log_bound_test {

namespace fs = std::filesystem;
using sample_test::Clock;
using sample_test::LoopbackClient;
using sample_test::secondsSince;

std::string fileText(const fs::path& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class LogBoundTest : public StoreCopyTest {
 protected:
  // Sends the request from `from` and waits for its answer.
  void requestFrom(const std::string& from, const std::string& target, const std::string& method = "GET") {
    LoopbackClient c(port_, from);
    c.send(method + " " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    EXPECT_NE(c.receive(5, "}").find("}"), std::string::npos) << method << " " << target;
  }
};

// Sixty refusals from one address are logged as a few lines a second and the counts of the others,
// whether the address repeats one request or varies its path or method each time; the same
// refusal to another address has its own line.
TEST_F(LogBoundTest, TheRefusalsOfOneAddressAreLoggedAFewLinesASecondWithTheirCount) {
  struct Case {
    const char* what;
    std::function<std::string(int)> method, target;
    std::string path;  // as the lines start it
  };
  const auto get = [](int) { return std::string("GET"); };
  const Case cases[] = {
      {"unknown interface (404)", get, [](int i) { return "/api/app/100/nothing.json?guess=" + std::to_string(i); },
       "/api/app/100/nothing.json"},
      {"wrong code (200, success 0)", get,
       [](int i) {
         return "/api/app/100/member/verifyCaptcha.json?mobileNum=13800138000&captcha=" + std::to_string(1000 + i);
       },
       "/api/app/100/member/verifyCaptcha.json"},
      {"a new path each time (404)", get, [](int i) { return "/api/app/100/nothing" + std::to_string(i) + ".json"; },
       "/api/app/100/nothing"},
      {"another method each time (404)",
       [](int i) {
         const char* methods[] = {"GET", "POST", "PUT", "DELETE", "PATCH", "OPTIONS"};
         return std::string(methods[i % 6]);
       },
       [](int) { return std::string("/api/app/100/nothing.json"); }, "/api/app/100/nothing.json"},
  };
  constexpr int kLines = int(sample::RefusalSummary::kLinesPerAddress);
  for (const Case& c : cases) {
    console().clear();
    constexpr int kTries = 60;
    const auto start = Clock::now();
    for (int i = 0; i < kTries; ++i) requestFrom("127.0.0.2", c.target(i), c.method(i));
    const double seconds = secondsSince(start);
    requestFrom("127.0.0.3", c.target(0), c.method(0));
    // Every try is in the log, as a line of its own or counted in a summary: of its kind, or of
    // the address's other kinds.
    const std::regex summary("^sample-store: 127\\.0\\.0\\.2(?: [A-Z]+ " + c.path +
                             "[^\n]* -> [^\n]*)?: ([0-9]+) more (?:refusals of other kinds )?in the last second");
    const std::regex written("^[A-Z]+ " + c.path + "[^ ]* -> ");
    int lines = 0, summaries = 0, counted = 0;
    const bool whole = [&] {
      for (const auto wait = Clock::now(); secondsSince(wait) < 10;
           std::this_thread::sleep_for(std::chrono::milliseconds(20))) {
        const std::string log = console().text();
        lines = summaries = counted = 0;
        std::istringstream text(log);
        for (std::string line; std::getline(text, line);) {
          std::smatch m;
          if (std::regex_search(line, m, summary)) ++summaries, counted += std::stoi(m[1].str());
          else if (std::regex_search(line, written)) ++lines;
        }
        if (lines + counted >= kTries + 1) return true;
      }
      return false;
    }();
    EXPECT_TRUE(whole) << c.what << ": " << lines << " lines and " << counted << " counted\n" << console().text();
    EXPECT_EQ(lines + counted, kTries + 1) << c.what;
    // For each second the tries took (a second begun by the address), a few lines at most and as
    // many summaries and one more; the other address's line besides.
    const int windows = int(seconds) + 2;
    EXPECT_LE(lines, kLines * windows + 1) << c.what << ", in " << seconds << " s\n" << console().text();
    EXPECT_LE(summaries, (kLines + 1) * windows) << c.what << ", in " << seconds << " s\n" << console().text();
  }
}

// With the table of addresses full, the refusals to further addresses are counted together, none
// written, until the second of the listed ones is over.
TEST(RefusalSummaryTest, RefusalsToAddressesPastTheTableAreCountedTogether) {
  sample::RefusalSummary summary;
  auto now = sample::RefusalSummary::Clock::now();
  for (std::size_t i = 0; i < sample::RefusalSummary::kMaxAddresses; ++i) {
    const std::string address = "10.0." + std::to_string(i / 256) + "." + std::to_string(i % 256);
    ASSERT_TRUE(summary.admit(address, address + " GET /a -> 404", now));
  }
  for (int i = 0; i < 100; ++i) {
    const std::string address = "10.1.0." + std::to_string(i % 3);
    EXPECT_FALSE(summary.admit(address, address + " GET /" + std::to_string(i) + " -> 404", now)) << i;
  }
  EXPECT_TRUE(summary.due(now).empty());
  now += std::chrono::seconds(1);
  EXPECT_EQ(summary.due(now),
            std::vector<std::string>{"sample-store: 100 more refusals to further addresses in the last second"});
  EXPECT_FALSE(summary.counting());
  EXPECT_TRUE(summary.admit("10.1.0.1", "10.1.0.1 GET /a -> 404", now));
  // Addresses refused once each, whose second is long over, make room for a new one even when
  // nothing asked for the summaries meanwhile.
  sample::RefusalSummary idle;
  for (std::size_t i = 0; i < sample::RefusalSummary::kMaxAddresses; ++i)
    ASSERT_TRUE(idle.admit("10.0.0." + std::to_string(i), "GET /a -> 404", now));
  now += std::chrono::hours(1);
  EXPECT_TRUE(idle.admit("10.2.0.1", "10.2.0.1 GET /a -> 404", now));
}

// Past its size, the file becomes FILE.1 (FILE.1 becomes FILE.2, ...), the oldest going; what is
// kept is the newest lines, the newest last.
TEST(RotatingLogFileTest, TheFileIsRotatedAtItsSizeKeepingTheNewest) {
  char pattern[] = "/tmp/sample-store-log-XXXXXX";
  ASSERT_NE(::mkdtemp(pattern), nullptr);
  const fs::path dir = pattern;
  const fs::path file = dir / "store.log";
  // A file an earlier run left readable by others is kept, and made the owner's only.
  {
    std::ofstream(file) << "earlier\n";
    fs::permissions(file,
                    fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
    sample::RotatingLogFile log(file, 100, 3);
    EXPECT_EQ(fs::status(file).permissions(), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(fileText(file), "earlier\n");
  }
  fs::remove(file);
  {
    sample::RotatingLogFile log(file, 100, 3);
    ASSERT_TRUE(log.isOpen());
    for (int i = 0; i < 50; ++i) log.write("line " + std::to_string(100 + i) + " .........");  // 19 bytes a line
  }
  EXPECT_TRUE(fs::exists(file));
  EXPECT_TRUE(fs::exists(dir / "store.log.1"));
  EXPECT_TRUE(fs::exists(dir / "store.log.2"));
  EXPECT_FALSE(fs::exists(dir / "store.log.3"));
  for (const char* name : {"store.log", "store.log.1", "store.log.2"})
    EXPECT_LE(fs::file_size(dir / name), 100u) << name;
  const std::string newest = fileText(file);
  EXPECT_NE(newest.find("line 149 "), std::string::npos) << newest;
  EXPECT_EQ(newest.substr(newest.size() - 10), ".........\n");
  EXPECT_NE(fileText(dir / "store.log.1").find("line 144 "), std::string::npos);
  // Opened again, the file goes on where it was: it has no room left for the next line.
  {
    sample::RotatingLogFile log(file, 100, 3);
    log.write("again");
  }
  EXPECT_EQ(fileText(file), "again\n");
  EXPECT_NE(fileText(dir / "store.log.1").find("line 149 "), std::string::npos);
  // The files hold the SMS codes: readable by their owner only, the rotated ones too.
  for (const char* name : {"store.log", "store.log.1", "store.log.2"})
    EXPECT_EQ(fs::status(dir / name).permissions(), fs::perms::owner_read | fs::perms::owner_write) << name;
  // A rotation whose new file cannot be opened (the process has no file descriptor left) rotates
  // nothing more: the kept files stay, the lines are lost with one notice on standard error, and
  // once the file opens again the lines go there.
  {
    const std::string kept = fileText(dir / "store.log.1");
    sample::RotatingLogFile log(file, 20, 3);
    rlimit files{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &files), 0);
    testing::internal::CaptureStderr();
    rlimit none = files;
    none.rlim_cur = 0;
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &none), 0);
    for (int i = 0; i < 5; ++i) log.write("lost " + std::to_string(i) + " ..........");
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &files), 0);
    const std::string notices = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(log.isOpen());
    log.write("found");
    EXPECT_EQ(fileText(file), "found\n");
    EXPECT_EQ(fileText(dir / "store.log.1"), "again\n");
    EXPECT_EQ(fileText(dir / "store.log.2"), kept);
    EXPECT_EQ(notices, "sample-store: cannot open the log file " + file.string() +
                           ": its lines are lost until it opens again\n");
    EXPECT_EQ(fs::status(file).permissions(), fs::perms::owner_read | fs::perms::owner_write);
  }
  std::error_code ec;
  fs::remove_all(dir, ec);
}

// The program writes its log to the file --log names.
TEST_F(LogBoundTest, TheProgramWritesItsLogToTheFileNamed) {
  const fs::path logFile = home() / "store.log";
  sample::StoreProgram program(sampleStoreProgram(),
                               {"--data", dataDir_.string(), "--hash-cost", "1000", "--log", logFile.string()});
  ASSERT_FALSE(program.url().empty());
  fnd::HttpRequest r("GET", program.url() + "/api/app/100/nothing.json");
  r.timeoutSeconds = 10;
  fnd::HttpClient::shared().sendSync(r);
  EXPECT_EQ(program.stop(), 0);
  EXPECT_NE(fileText(logFile).find("GET /api/app/100/nothing.json -> 404"), std::string::npos) << fileText(logFile);
}

}  // namespace log_bound_test

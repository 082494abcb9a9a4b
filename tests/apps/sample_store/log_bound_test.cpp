// The store's log stays bounded: a refusal repeated by one address is logged once a second with
// its count, and the log file is rotated at its size.
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>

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
  void requestFrom(const std::string& from, const std::string& target) {
    LoopbackClient c(port_, from);
    c.send("GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
    EXPECT_NE(c.receive(5, "}").find("}"), std::string::npos) << target;
  }
};

// Sixty tries from one address are logged as the first line of each second and the counts of the
// others; the same refusal to another address has its own line.
TEST_F(LogBoundTest, ARefusalRepeatedByOneAddressIsLoggedOnceASecondWithItsCount) {
  struct Case {
    const char* what;
    std::string target;
    std::string path;  // as the lines name it
  };
  const Case cases[] = {
      {"unknown interface (404)", "/api/app/100/nothing.json?guess=", "/api/app/100/nothing.json"},
      {"wrong code (200, success 0)", "/api/app/100/member/verifyCaptcha.json?mobileNum=13800138000&captcha=",
       "/api/app/100/member/verifyCaptcha.json"},
  };
  for (const Case& c : cases) {
    console().clear();
    constexpr int kTries = 60;
    const auto start = Clock::now();
    for (int i = 0; i < kTries; ++i) requestFrom("127.0.0.2", c.target + std::to_string(1000 + i));
    const double seconds = secondsSince(start);
    requestFrom("127.0.0.3", c.target + "1000");
    // Every try is in the log, as a line of its own or counted in a summary.
    const std::regex summary("sample-store: 127\\.0\\.0\\.2 GET " + c.path +
                             " -> [^\n]*: ([0-9]+) more in the last second");
    int written = 0, counted = 0;
    const bool whole = [&] {
      for (const auto wait = Clock::now(); secondsSince(wait) < 10;
           std::this_thread::sleep_for(std::chrono::milliseconds(20))) {
        const std::string log = console().text();
        written = counted = 0;
        std::istringstream lines(log);
        for (std::string line; std::getline(lines, line);) {
          std::smatch m;
          if (std::regex_search(line, m, summary)) counted += std::stoi(m[1].str());
          else if (line.starts_with("GET " + c.path)) ++written;
        }
        if (written + counted >= kTries + 1) return true;
      }
      return false;
    }();
    EXPECT_TRUE(whole) << c.what << ": " << written << " lines and " << counted << " counted\n" << console().text();
    EXPECT_EQ(written + counted, kTries + 1) << c.what;
    // A line for each second the tries took (a second begun by each address), at most.
    EXPECT_LE(written, 2 * (int(seconds) + 2)) << c.what << ", in " << seconds << " s\n" << console().text();
  }
}

// Past its size, the file becomes FILE.1 (FILE.1 becomes FILE.2, ...), the oldest going; what is
// kept is the newest lines, the newest last.
TEST(RotatingLogFileTest, TheFileIsRotatedAtItsSizeKeepingTheNewest) {
  char pattern[] = "/tmp/sample-store-log-XXXXXX";
  ASSERT_NE(::mkdtemp(pattern), nullptr);
  const fs::path dir = pattern;
  const fs::path file = dir / "store.log";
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

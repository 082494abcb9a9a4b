// The terminal client as a user starts it: its command line, scripts against its demo pages, and
// the app started against the sample store.
#include <algorithm>
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include "foundation/http_client.h"
#include "foundation/value.h"
#include "pty_client.h"
#include "seeded_store.h"
#include "services/payment_client.h"
#include "store_program.h"
#include "support/app_test.h"
#include "support/build_paths.h"
#include "support/program.h"
#include "terminal_screen.h"

namespace {

// The columns a line of the help takes on a terminal: a CJK character two, a carriage return none.
std::size_t terminalColumns(std::string_view line) {
  std::size_t columns = 0;
  for (char c : line)
    if ((c & 0xC0) != 0x80 && c != '\r') columns += static_cast<unsigned char>(c) >= 0xE0 ? 2 : 1;
  return columns;
}

}  // namespace

class Terminal : public AppTest {
 protected:
  // The client with `arguments` (already quoted for the shell), `environment` set before it.
  ProgramRun client(const std::string& arguments, const std::string& environment = "") {
    return runProgram(environment + " " + shellQuoted(build_paths::kClientProgram) + " " + arguments);
  }
  // The script run against the demo pages.
  ProgramRun runScript(const std::string& script) {
    return client("--demo --home " + shellQuoted(home().string()) + " --script " + shellQuoted(writeScript(script)));
  }
  // The client (with `arguments`; the app, not the demo, without them; `environment` set before
  // it) against a sample store of its own on a free port, running `script`; the store is stopped
  // afterwards. Its data folder is copied from the seeded sample data on the first run and kept for
  // the next; its log is storeLog(), that of the last run. The store's password hash is cheap, and
  // the scripts wait up to kReplySeconds for what a reply shows (a wait ends as soon as the text is
  // there), which holds on a busy machine.
  ProgramRun withStore(const std::string& script, const std::string& arguments = "",
                       const std::string& environment = "") {
    const std::filesystem::path data = storeData();
    if (!std::filesystem::exists(data)) {
      if (std::string error; !seeded_store::copyTo(data, error)) return ProgramRun{-1, error};
    }
    std::ofstream(storeLogPath(), std::ios::trunc).close();
    sample::StoreProgram store(seeded_store::binFolder() / "sample-store",
                               {"--hash-cost", "1000", "--data", data.string()}, storeLogPath());
    if (store.url().empty()) return ProgramRun{-1, "the sample store did not start:\n" + storeLog()};
    return clientOf(store, script, arguments, environment);
  }
  // The client as withStore runs it, against a store already running on storeData().
  ProgramRun clientOf(const sample::StoreProgram& store, const std::string& script, const std::string& arguments = "",
                      const std::string& environment = "") {
    // The store's payment service key, as scripts/run passes it.
    std::ifstream key(storeData() / "payment-service-key.pub");
    const std::string publicKey((std::istreambuf_iterator<char>(key)), std::istreambuf_iterator<char>());
    return runProgram("TARVOMALL_PAYMENT_SERVICE_KEY=" + shellQuoted(publicKey) + " " + environment + " " +
                      shellQuoted(build_paths::kClientProgram) + " " + arguments + " --home " + shellQuoted(home().string()) +
                      " --store " + store.url() + " --script " + shellQuoted(writeScript(script)));
  }
  // The reply's "data" of a request to the running store; null when no JSON came.
  fnd::Value storeReplyData(fnd::HttpRequest request) {
    std::optional<fnd::HttpResponse> response;
    fnd::HttpClient::shared().send(std::move(request), [&](fnd::HttpResponse r) { response = std::move(r); });
    if (!waitFor([&] { return response.has_value(); }, 60)) return {};
    const auto reply = fnd::parseJson(response->text());
    return reply && reply->is_object() ? reply->value("data", fnd::Value()) : fnd::Value();
  }
  // The payment app paying the sample member's order `orderSn` outside the client, as it does
  // with the order string the store signs for it: the return URL it then opens with its result.
  std::string paidOutside(const sample::StoreProgram& store, const std::string& orderSn) {
    fnd::HttpRequest login("GET", store.url() + "/api/app/100/member/login.json");
    login.addQuery("userName", "13800138000").addQuery("password", "abc_123");
    const std::string token = fnd::textForm(storeReplyData(login), "token");
    // The member's sample orders are made on the first look at them.
    fnd::HttpRequest orders("GET", store.url() + "/api/app/100/order/orderList.json");
    orders.addQuery("pageIndex", "0")
        .addQuery("orderListType", "1")
        .addHeader("Authorization", "Bearer api-token " + token);
    storeReplyData(orders);
    fnd::HttpRequest info("GET", store.url() + "/api/app/100/alipay/request.json");
    info.addQuery("orderSn", orderSn).addHeader("Authorization", "Bearer api-token " + token);
    fnd::HttpRequest pay("POST", store.url() + "/payment-service/alipay/pay");
    pay.addForm("orderString", fnd::textForm(storeReplyData(info), "orderInfo"));
    return sdk::PaymentClient::returnURL("alipay2088101568358171", "safepay", storeReplyData(pay));
  }
  // A sample store of its own on a copy of the seeded data, for a client at a pseudo-terminal;
  // none when it did not start (the reason added to the test's failures).
  std::unique_ptr<sample::StoreProgram> storeForTerminal(std::vector<std::string> arguments = {}) {
    std::string error;
    if (!seeded_store::copyTo(storeData(), error)) {
      ADD_FAILURE() << error;
      return nullptr;
    }
    arguments.insert(arguments.end(), {"--data", storeData().string(), "--hash-cost", "1000"});
    auto store = std::make_unique<sample::StoreProgram>(seeded_store::binFolder() / "sample-store", arguments,
                                                        storeLogPath());
    if (!store->url().empty()) return store;
    ADD_FAILURE() << "the sample store did not start:\n" << storeLog();
    return nullptr;
  }
  std::filesystem::path storeData() const { return home() / "store-data"; }
  std::filesystem::path storeLogPath() const { return home() / "store.log"; }
  // Each of `lines` stands in the store's log of requests.
  void expectTheStoreSaw(std::initializer_list<std::string_view> lines) const {
    const std::string requests = storeLog();
    for (std::string_view line : lines) EXPECT_NE(requests.find(line), std::string::npos) << line << "\n" << requests;
  }
  std::string storeLog() const {
    std::ifstream in(storeLogPath());
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }

  std::string writeScript(const std::string& script) {
    std::filesystem::create_directories(home());
    auto path = home() / "script.txt";
    std::ofstream(path) << script;
    return path.string();
  }
};

TEST_F(Terminal, ScriptDrivesTheDemoScreen) {
  ProgramRun run = runScript(R"(# greet (a wrong name corrected), browse the list, switch tabs
expect 欢迎使用 TarvoMall
type 1 小红
clear 1
expect [1] TextField placeholder
type 1 小明
tap 2
expect Alert "你好，小明"
alert 好的
clear 1
)"  // what is typed keeps its blanks
                             "type 1  小 明 \n"
                             R"(expect [1] TextField " 小 明 "
clear 1
)"
                             "type 1    \n"
                             R"(expect [1] TextField "   "
clear 1
type 1 小明
tap 3
expect == 商品列表 ==
scroll 0 300
expect 商品 20
back
tab 2
expect 版本 1.0.0
expect 问卷调查
screen
quit
expect never reached
)");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_NE(run.output.find("[1] TextField \"小明\""), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("[4] Tab \"我的\" (selected)"), std::string::npos) << run.output;  // after the member rows
}

TEST_F(Terminal, FailedExpectationOrBadCommandStopsTheScriptWithExitCodeOne) {
  ProgramRun run = runScript("expect 不存在的文字\ntap 1\n");
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.output.find("error: expected \"不存在的文字\" on the screen"), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("> tap 1"), std::string::npos) << run.output;

  run = runScript("tap 99\n");
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.output.find("error: no element [99] on the screen"), std::string::npos) << run.output;

  run = runScript("wait 0.2 不存在的文字\n");
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.output.find("error: \"不存在的文字\" was not on the screen within 0.2 s"), std::string::npos)
      << run.output;

  run = runScript("tap 3\ntab 9\n");
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.output.find("error: no tab 9"), std::string::npos) << run.output;
}

// `tab N` and `back` act only where a finger reaches the button: not under an alert, nor under a
// screen presented over the tabs (the login page of a member's page); the screen stays as it was.
TEST_F(Terminal, ATabOrBackUnderAnAlertOrAPresentedScreenIsRefused) {
  ProgramRun run = runScript("tap 2\nexpect Alert\ntab 2\n");
  EXPECT_EQ(run.exitCode, 1) << run.output;
  EXPECT_NE(run.output.find("error: tab 2 cannot be tapped: something lies over the tab bar"), std::string::npos)
      << run.output;
  EXPECT_EQ(run.output.find("版本 1.0.0"), std::string::npos) << run.output;

  run = runScript("tap 2\nalert 好的\ntab 2\ntap 1\nwait 10 == 登录 ==\ntab 1\n");
  EXPECT_EQ(run.exitCode, 1) << run.output;
  EXPECT_NE(run.output.find("error: tab 1 cannot be tapped: the tab bar is not shown"), std::string::npos)
      << run.output;
  EXPECT_EQ(run.output.find("欢迎使用 TarvoMall", run.output.find("== 登录 ==")), std::string::npos) << run.output;

  run = runScript("tap 3\nexpect == 商品列表 ==\ntap 1\nexpect Alert \"已选择\"\nback\n");
  EXPECT_EQ(run.exitCode, 1) << run.output;
  EXPECT_NE(run.output.find("error: the back button cannot be tapped: something lies over it"), std::string::npos)
      << run.output;
}

// What a person types reaches the terminal with its control characters escaped: in the field it
// went into, in the echo of a script's line and in an error that quotes it. The field holds it
// as typed (the expectation of its escaped form finds it).
TEST_F(Terminal, TypedControlCharactersPrintEscaped) {
  ProgramRun run = runScript(
      "type 1 小\x1B]0;PWNED\x07\x1B[2J明\n"
      "expect [1] TextField \"小\\x1B]0;PWNED\\x07\\x1B[2J明\"\n"
      "expect \x1B[5m闪\xC2\x9B\n");
  EXPECT_EQ(run.exitCode, 1) << run.output;
  EXPECT_NE(run.output.find("> type 1 小\\x1B]0;PWNED\\x07\\x1B[2J明\n"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("[1] TextField \"小\\x1B]0;PWNED\\x07\\x1B[2J明\"\n"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("error: expected \"\\x1B[5m闪\\u009B\" on the screen"), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find_first_of("\x1B\x07"), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("\xC2\x9B"), std::string::npos) << run.output;
}

// Numbers are whole or finite as the command needs; a bad one is an error with the usage, and the
// command does nothing (a script stops there).
TEST_F(Terminal, BadNumbersAreRefusedWithTheCommandsUsage) {
  struct Case {
    const char* line;
    const char* usage;
  };
  const Case cases[] = {{"wait nan", "usage: wait S"},
                        {"wait inf", "usage: wait S"},
                        {"wait -1", "usage: wait S"},
                        {"wait 1e9", "usage: wait S"},
                        {"wait", "usage: wait S"},
                        {"waitfile 1", "usage: waitfile S PATH"},
                        {"waitfile -1 script.txt", "usage: waitfile S PATH"},
                        {"waitfile 0.1 none.txt", "none.txt was not there within 0.1 s"},
                        {"tap 3\nscroll 0 nan", "usage: scroll N DY"},
                        {"scroll 0", "usage: scroll N DY"},
                        {"tap 1.9", "usage: tap N"},
                        {"tap -1", "usage: tap N"},
                        {"tap 1 when ↑", "usage: tap N [until TEXT]"},
                        {"tap 1 until", "usage: tap N [until TEXT]"},
                        {"tap 1 until ZZZ", "element [1] did not show \"ZZZ\" after 10 taps"},
                        {"tab 1.5", "usage: tab N"},
                        {"type 1x 小明", "usage: type N TEXT"},
                        {"back now", "usage: back"},
                        {"clear x", "usage: clear N"},
                        {"clear 2", "element [2] takes no text"},
                        {"type 99 小明", "no element [99] on the screen"},
                        {"clear 99", "no element [99] on the screen"},
                        {"enter 99", "no element [99] on the screen"},
                        {"tap 4\ntap 1\ntype 4 一二三四五六七八九十一二三四五六七八九十一",
                         "element [4] took none of the text (too long, or characters it does not take)"},
                        {"wait 0.1  \t不存在", "\"不存在\" was not on the screen within 0.1 s"},
                        {"swipe 1 up", "usage: swipe N left|right"},
                        {"swipe 99 left", "no element [99] on the screen"},
                        {"doubletap 1.5", "usage: doubletap N"},
                        {"pull", "usage: pull N"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    ProgramRun run = runScript(std::string(c.line) + "\nscreen\n");
    EXPECT_EQ(run.exitCode, 1) << run.output;
    EXPECT_NE(run.output.find(c.usage), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("> screen"), std::string::npos) << run.output;
  }
}

TEST_F(Terminal, HelpListsEveryCommandWithItsArguments) {
  ProgramRun run = runScript("help\n");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  for (const char* line :
       {"  help ", "  tap N ", "  type N TEXT ", "  clear N ", "  enter N ", "  back ", "  tab N ", "  scroll N DY ",
        "  drag DY ", "  swipe N left|right ", "  doubletap N ", "  pull N ", "  alert N|TITLE ", "  wait S ",
        "  waitfile S PATH ", "  open URL ", "  screen ", "  expect TEXT ", "  quit "})
    EXPECT_NE(run.output.find(line), std::string::npos) << line << "\n" << run.output;
  // Each line fits a terminal of 80 columns (a CJK character takes two), the descriptions wrapped
  // between words.
  const auto from = run.output.find("  help ");
  ASSERT_NE(from, std::string::npos) << run.output;
  std::istringstream lines(run.output.substr(from, run.output.find("Lines starting with #") - from));
  for (std::string line; std::getline(lines, line);) EXPECT_LE(terminalColumns(line), 80u) << line;
  EXPECT_NE(run.output.find("taps element [N] of the screen shown; with until TEXT,\n                      taps it"),
            std::string::npos)
      << run.output;
  run = runScript("hlep\n");
  EXPECT_NE(run.output.find("error: unknown command: hlep (\"help\" lists the commands)"), std::string::npos)
      << run.output;
}

TEST_F(Terminal, CommandLineMistakesGiveOneErrorLineAndTheUsage) {
  struct Case {
    std::string arguments, environment, error;
  };
  const std::string folder = shellQuoted(home().string());
  std::filesystem::create_directories(home());
  // A data folder that a mistaken start leaves unmade.
  const std::string unmade = shellQuoted((home() / "unmade").string());
  const Case cases[] = {
      {"--bogus", "", "tarvomall: unknown option --bogus"},
      {"-h", "", "tarvomall: unknown option -h"},
      {"extra", "", "tarvomall: unexpected argument extra"},
      {"--home ''", "", "tarvomall: --home needs a folder"},
      {"--home", "", "tarvomall: --home needs a value"},
      {"--home " + folder + " --script", "", "tarvomall: --script needs a value"},
      {"--home " + folder + " --script " + folder, "",
       "tarvomall: --script " + home().string() + " is a folder, not a file"},
      {"--home " + folder + " --script " + folder + "/none.txt", "", "tarvomall: cannot read"},
      {"--home " + unmade + " --store ftp://127.0.0.1:1", "",
       "tarvomall: --store: bad store address ftp://127.0.0.1:1"},
      {"--home " + unmade, "TARVOMALL_STORE_URL=http://127.0.0.1:1/api",
       "tarvomall: TARVOMALL_STORE_URL: bad store address"},
      {"--home " + folder, "TARVOMALL_INSTALLED_APPS='alipay, wechat'",
       "tarvomall: TARVOMALL_INSTALLED_APPS: unknown app in alipay, wechat"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    ProgramRun run = client(c.arguments, c.environment);
    EXPECT_EQ(run.exitCode, 2) << run.output;
    EXPECT_EQ(run.output.find(c.error), 0u) << run.output;
    EXPECT_NE(run.output.find("\nusage: tarvomall [--home DIR] [--script FILE] [--store URL]"), std::string::npos)
        << run.output;
    EXPECT_FALSE(std::filesystem::exists(home() / "unmade"));
  }
}

TEST_F(Terminal, HelpAndVersion) {
  ProgramRun run = client("--version");
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.output, std::string("tarvomall ") + TARVOMALL_VERSION + "\n");

  run = client("--help", "TARVOMALL_HOME= XDG_DATA_HOME=/srv/data");
  EXPECT_EQ(run.exitCode, 0);
  for (const char* text :
       {"--home DIR", "--script FILE", "--store URL", "--help", "--version", "TARVOMALL_HOME", "XDG_DATA_HOME",
        "TARVOMALL_STORE_URL", "TARVOMALL_INSTALLED_APPS", "here that is /srv/data/tarvomall"})
    EXPECT_NE(run.output.find(text), std::string::npos) << text << "\n" << run.output;
}

// The store address follows --store, else TARVOMALL_STORE_URL, and is logged once.
TEST_F(Terminal, StoreAddressFromTheCommandLineOrEnvironmentIsLoggedOnce) {
  std::filesystem::create_directories(home());
  auto script = home() / "quit.txt";
  std::ofstream(script) << "quit\n";
  const std::string start =
      "--demo --home " + shellQuoted(home().string()) + " --script " + shellQuoted(script.string());
  ProgramRun run = client(start, "TARVOMALL_STORE_URL=http://127.0.0.1:18081");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  const std::string line = "store address http://127.0.0.1:18081 in place of Info.plist's lanServer";
  EXPECT_NE(run.output.find(line), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find(line), run.output.rfind(line)) << run.output;

  run = client(start + " --store http://127.0.0.1:18082", "TARVOMALL_STORE_URL=http://127.0.0.1:18081");
  EXPECT_NE(run.output.find("store address http://127.0.0.1:18082 "), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("18081"), std::string::npos) << run.output;
}

// Without --home the data goes to $TARVOMALL_HOME (an empty one counts as unset), else $XDG_DATA_HOME/tarvomall.
TEST_F(Terminal, DataFolderComesFromTheEnvironmentWithoutHome) {
  std::filesystem::create_directories(home());
  auto script = home() / "quit.txt";
  std::ofstream(script) << "quit\n";
  ProgramRun run = client("--demo --script " + shellQuoted(script.string()),
                          "TARVOMALL_HOME= XDG_DATA_HOME=" + shellQuoted(home().string()));
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_TRUE(std::filesystem::is_directory(home() / "tarvomall" / "Documents"));
  run = client("--demo --script " + shellQuoted(script.string()),
               "TARVOMALL_HOME=" + shellQuoted((home() / "h").string()));
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_TRUE(std::filesystem::is_directory(home() / "h" / "Library" / "Preferences"));
}

// A data folder the client cannot have ends the start with one line saying what is wrong (the
// store address's log line not before it) and exit code 1: a plain file where the folder, one of
// its folders or the database's folder should be, a folder on a read-only file system (where the
// client had run on, its logins lost unsaid).
TEST_F(Terminal, ADataFolderThatCannotBeUsedEndsTheStartWithItsReason) {
  namespace fs = std::filesystem;
  const fs::path file = home() / "file", holder = home() / "holder", readOnly = home() / "read-only",
                 noDatabase = home() / "no-database";
  fs::create_directories(holder);
  for (const char* sub : {"Documents", "Library/Caches", "Library/Preferences", "tmp"})
    fs::create_directories(readOnly / sub);
  fs::create_directories(noDatabase / "Documents");
  std::ofstream(file) << "x";
  std::ofstream(holder / "Documents") << "x";
  std::ofstream(noDatabase / "Documents" / "T_Z_1_0_0");
  const std::string script = writeScript("quit\n");
  struct Case {
    std::string command, error;
  };
  const std::string start = shellQuoted(build_paths::kClientProgram) + " --demo --store http://127.0.0.1:1 --script " +
                            shellQuoted(script) + " --home ";
  // The read-only folder is mounted so in a namespace of the client's own, which an unprivileged
  // user may make where the system allows it.
  const bool canMountReadOnly = runProgram("unshare -rm true").exitCode == 0;
  std::vector<Case> cases = {
      {start + shellQuoted(file.string()),
       "cannot create the data folder " + file.string() + ": " + file.string() + " is not a folder"},
      {start + shellQuoted((file / "sub").string()),
       "cannot create the data folder " + (file / "sub").string() + ": " + file.string() + " is not a folder"},
      {start + shellQuoted(holder.string()), "cannot create the data folder " + holder.string() + ": " +
                                                 (holder / "Documents").string() + " is not a folder"},
      {start + shellQuoted(noDatabase.string()), "cannot create the data folder " + noDatabase.string() + ": " +
                                                     (noDatabase / "Documents" / "T_Z_1_0_0").string() +
                                                     " is not a folder"},
  };
  if (canMountReadOnly) {
    const std::string folder = shellQuoted(readOnly.string());
    cases.push_back(
        {"unshare -rm sh -c " + shellQuoted("mount --bind " + folder + " " + folder + " && mount -o remount,bind,ro " +
                                            folder + " && exec " + start + folder),
         "the data folder " + readOnly.string() + " is not writable: Read-only file system"});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    const ProgramRun run = runProgram(c.command);
    EXPECT_EQ(run.exitCode, 1) << run.output;
    EXPECT_EQ(run.output, "tarvomall: " + c.error + "\n");
  }
  EXPECT_TRUE(fs::is_regular_file(holder / "Documents"));
  EXPECT_TRUE(fs::is_regular_file(noDatabase / "Documents" / "T_Z_1_0_0"));
  if (!canMountReadOnly) GTEST_SKIP() << "no read-only mount here (unshare -rm fails): that case was not run";
}

TEST_F(Terminal, TheSegmentBarsOpenFromTheStartScreen) {
  ProgramRun run = runScript(R"(tap 5
expect == 分段栏 ==
tap 3
expect 已选择：洗衣机
back
expect == 首页 ==
quit
)");
  EXPECT_EQ(run.exitCode, 0) << run.output;
}

// The intro's pictures take no tap and so have no number: "swipe 0" swipes across them as a finger
// would, turning them (none left of the first); the last one shows no "跳过", and a leftward swipe
// there ends the intro.
TEST_F(Terminal, SwipesAcrossTheIntroTurnItsPicturesAndEndItAfterTheLast) {
  ProgramRun run = withStore(R"(wait 60 Button "跳过"
swipe 0 right
expect PageControl ●○○○
swipe 0 left
expect PageControl ○●○○
swipe 0 left
swipe 0 left
expect Image introduction_4.png
expect PageControl ○○○●
swipe 0 left
wait 60 Tab "首页" (selected)
quit
)");
  ASSERT_EQ(run.exitCode, 0) << run.output;
  const std::size_t last = run.output.find("> expect PageControl ○○○●");
  ASSERT_NE(last, std::string::npos);
  const std::string lastPicture = run.output.substr(last, run.output.find("\n> ", last) - last);
  EXPECT_EQ(lastPicture.find("跳过"), std::string::npos) << lastPicture;
}

// A review photo on the product page opens the photo browser, which shows the picture once it has
// arrived (a double tap zooms it and back, a swipe turns to the next, a tap closes it); the
// pictures it fetches go to the app's picture cache, whose size the Mine tab's settings show and
// clear.
TEST_F(Terminal, AReviewPhotoOpensThePhotoBrowserAndTheSettingsClearTheCache) {
  ProgramRun run = withStore(R"(wait 60 Button "跳过"
tap 2
wait 60 Tab "首页" (selected)
wait 60 对开门冰箱 BCD-470
tap 11
wait 60 Button "到货通知"
scroll 2 400
expect Label "15人评价"
tap 12
expect PageControl ●○
wait 60 photo-1.png
doubletap 2
expect [1] Scroll zoom 2×
doubletap 2
expect [1] Scroll
swipe 2 left
expect PageControl ○●
tap 1
expect == 商品详情 ==
back
tab 5
tap 12
expect == 设置 ==
wait 60 M"
tap 4
expect Alert "提示" "缓存数据大小为
back
)");
  // The page's "返回" lies under the alert: `back` is refused.
  EXPECT_EQ(run.exitCode, 1) << run.output;
  EXPECT_NE(run.output.find("error: the back button cannot be tapped: something lies over it"), std::string::npos)
      << run.output;
  EXPECT_NE(storeLog().find("GET /images/photo-"), std::string::npos) << storeLog();

  run = withStore(R"(tab 5
tap 12
expect == 设置 ==
wait 60 M"
tap 4
expect Alert "提示" "缓存数据大小为
alert 确定
wait 60 缓存数据已清空
quit
)");
  EXPECT_EQ(run.exitCode, 0) << run.output;
}

// From the intro to the product page of the Home tab's first "每日小荐" (5003, without stock).
const char* const kProductFromHomeScript = R"(wait 60 Button "跳过"
tap 2
wait 60 Tab "首页" (selected)
wait 60 [12] Button image nav_position.png
tap 11
wait 60 Button "到货通知"
)";

// A product's page shows its picture once it has arrived: the picture view names the picture's
// file and size, and the store was asked for it. The Home tab's "每日小荐" opens the product first:
// the store prepares its catalogue on that first request, which on a busy machine outlasts the
// ten seconds the Category tab's web page waits; the Category tab then opens the product again.
TEST_F(Terminal, AProductPageShowsItsPictureFromTheStore) {
  ProgramRun run = withStore(std::string(kProductFromHomeScript) + R"(wait 60 [1] Image photo-3.png 700×700
back
tab 2
wait 60 冰箱 BCD-470
tap 4
wait 60 Button "到货通知"
wait 60 [1] Image photo-3.png 700×700
quit
)");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  expectTheStoreSaw({"GET /images/photo-3.png", "GET /community/mobile/productItem"});
}

// A person shares a product with WeChat and QQ installed: the sharing client's sheet offers the
// targets, the chosen one's app shows what is shared, and its "发送" and "取消" come back to the
// product page as "分享成功" and "分享失败".
TEST_F(Terminal, AProductIsSharedOnTheTargetAppsScreen) {
  ProgramRun run =
      withStore(std::string(kProductFromHomeScript) + R"(wait 60 [14] Button image singleGoods_goodsDetail_share
tap 14
expect Sheet "分享到"
expect Button "QQ好友"
alert 微信好友
expect == 微信 ==
expect Label "分享到微信好友"
expect /mobile/item/5003.html
expect [1] Button "发送"
tap 1
expect == 商品详情 ==
expect Toast "分享成功"
tap 14
alert QQ好友
expect == QQ ==
expect [2] Button "取消"
tap 2
expect == 商品详情 ==
expect Toast "分享失败"
quit
)",
                "", "TARVOMALL_INSTALLED_APPS=weixin,mqq");
  EXPECT_EQ(run.exitCode, 0) << run.output;
}

// The app as a newcomer starts it against the sample store: the intro pages, then the tab root
// with its five tabs, and the store's region tree kept in the region file (written behind, which
// the script waits for); the next start goes straight to the tab root.
TEST_F(Terminal, TheAppStartsAgainstTheSampleStoreAndReachesTheTabRoot) {
  ProgramRun run = withStore(R"(wait 60 Button "跳过"
tap 2
expect Tab "首页" (selected)
expect Tab "我的"
tab 4
expect Tab "购物车" (selected)
expect == 登录 ==
open alipay2088101568358171://safepay/?%7B%7D
expect Alert "提示" "交易失败"
alert 确定
waitfile 60 Documents/T_Z_1_0_0/regions.plist
quit
)");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  const std::filesystem::path folder = home() / "Documents" / "T_Z_1_0_0";
  EXPECT_TRUE(std::filesystem::exists(folder / "TarvoMall.db"));
  EXPECT_TRUE(std::filesystem::exists(folder / "regions.plist"));
  // The first launch made the tables: their pages went through the log, which the close emptied.
  EXPECT_EQ(std::filesystem::file_size(folder / "TarvoMall.db-wal"), 0u) << "the database was not closed at the quit";
  expectTheStoreSaw({"GET /api/app/100/auth/token.json", "GET /api/app/systools/upgradeParams",
                    "GET /api/app/100/region/list.json", "POST /api/app/promotion/activate.json"});

  run = withStore("wait 60 Tab \"首页\" (selected)\nquit\n");
  EXPECT_EQ(run.exitCode, 0) << run.output;
}

// The Mine tab of the app: logged out it offers "登录" and "注册"; the sample member logs in and
// is shown, reaches the address book, the profile, the password change and the favourites, and
// logs out from the settings, after which the tab is back to its logged-out header.
TEST_F(Terminal, TheMineTabShowsTheMemberOpensTheirPagesAndLogsOut) {
  ProgramRun run = withStore(R"(tap 2
tab 5
expect == 我的 ==
expect [1] Button "登录"
expect [2] Button "注册"
tap 1
expect == 登录 ==
type 2 13800138000
type 4 abc_123
tap 5
wait 60 Label "塔沃会员"
expect == 我的 ==
expect [10] Button image ic-settings
tap 7
wait 60 您还没有收货地址
back
expect == 我的 ==
tap 6
expect Label "个人资料"
expect member@tarvomall.example
tap 8
tap 8
expect Label "确认新密码:"
tap 8
tap 5
expect == 我的收藏 ==
wait 60 澜川 冰箱 BCD-216
tap 8
tap 10
expect == 设置 ==
expect Label "清理缓存"
tap 2
expect Opened https://itunes.apple.com/cn/app/tarvomall/id1234567890
tap 5
wait 60 退出成功
wait 60 == 我的 ==
expect Button "注册"
quit
)");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  expectTheStoreSaw({"GET /api/app/100/member/login.json", "GET /api/app/100/memberAddress/", "GET /api/app/100/member/logout.json"});
  // The tab root refuses the selected Mine tab's tab while logged out; the terminal says so.
  run = withStore("tab 5\ntab 5\n");
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.output.find("error: the app did not switch to tab 5"), std::string::npos) << run.output;
  // A page that hides the tab bar (the home's 专享专区) leaves no tab to tap.
  run = withStore("wait 60 Label \"专享专区\"\ntap 2\nwait 60 == 专享专区 ==\ntab 5\n");
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.output.find("error: tab 5 cannot be tapped: the tab bar is not shown"), std::string::npos)
      << run.output;
}

// The sample member logs in from the Mine tab (the tab root shown, nobody logged in).
const char* const kMineTabLoginScript = R"(tab 5
tap 1
type 2 13800138000
type 4 abc_123
tap 5
wait 60 Label "塔沃会员"
)";

// A finger's gestures in the terminal against the sample store: a favourite's row swiped to the left
// shows "删除", which removes it; the list pulled down loads again; an address's row swiped shows
// its own "删除", which deletes the address. The address list's first answer is awaited before an
// address is added, and the end of its refresh half a second later on the app's clock: a late
// answer or the end of the refresh reloads the list, which closes a row swiped open meanwhile.
TEST_F(Terminal, SwipedRowsDeleteAFavouriteAndAnAddressAndAPulledListReloads) {
  ProgramRun run = withStore(std::string("tap 2\n") + kMineTabLoginScript + R"(tap 5
wait 60 Label "澜川 冰箱 BCD-216 三门 冰箱"
swipe 1 left
expect [2] Button "删除"
tap 2
wait 60 Label "北辰 波轮洗衣机 8公斤 洗衣机"
pull 1
back
tap 7
wait 60 您还没有收货地址
wait 1
tap 1
type 3 林晓
type 5 13912345678
type 8 鹤山路88号3单元501
tap 6
tap 11
tap 9
wait 60 Label "鹤山路88号3单元501"
swipe 1 left
expect [2] Button "删除"
tap 2
wait 60 您还没有收货地址
quit
)");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  expectTheStoreSaw({"POST /community/mobileApp/item/cancelProductCollection.html",
                     "DELETE /api/app/100/memberAddress/deleteAddr.json"});
  const std::string log = storeLog();
  const std::string list = "POST /community/mobileApp/item/productCollectionList.html";
  EXPECT_NE(log.find(list, log.find(list) + 1), std::string::npos) << "the pull reloads the favourites\n" << log;
}

// The Home tab's menu opens the store's page for it, whose products open the product page; the
// after-sales policy, a plain web page, shows its text once the store has answered.
TEST_F(Terminal, TheHomeTabsLinksAndThePolicyPageShowTheStoresPages) {
  ProgramRun run = withStore(R"(tap 2
wait 60 Label "专享专区"
tap 2
wait 60 会员专享
expect [1] Button
tap 1
wait 60 == 商品详情 ==
wait 60 加入购物车
back
back
)" + std::string(kMineTabLoginScript) +
                             R"(tap 2
wait 60 单号:TM
expect [9] Button "售后规则"
tap 9
wait 60 签收后7天内无理由退货
quit
)");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(storeLog().find("-> 404"), std::string::npos) << storeLog();
}

// The Mine tab's "登录" opens the login page, whose "注册" starts the registration.
TEST_F(Terminal, TheLoginPageAndTheRegistrationOpenFromTheMineTab) {
  ProgramRun run = withStore(R"(tap 2
tab 5
tap 1
expect == 登录 ==
expect [6] Button "忘记密码"
tap 9
expect 主人，请把我们转到正确方向~
expect 《塔沃商城用户协议》
quit
)");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  // The rotation tiles say which way each picture's top points.
  EXPECT_NE(run.output.find("Button image qev_rotateView_image"), std::string::npos) << run.output;
}

// Without a store the region tree comes from the bundle and the current region is the default.
TEST_F(Terminal, TheAddressPagesAndTheRegionTreeOpenFromTheStartScreen) {
  ProgramRun run = runScript(R"(tap 6
expect == 地址与区域 ==
tap 2
expect 我的地址
expect [1] Button "返回"
back
expect == 地址与区域 ==
tap 3
expect == 区域树 ==
expect 已选：山东 青岛 即墨
tap 2
expect 已选：天津 天津 和平
expect 报告：无
tap 15
expect 报告：天津 天津 河东
quit
)");
  EXPECT_EQ(run.exitCode, 0) << run.output;
}

// A category channel page from the demo's list, with the sample store's goods two a row.
TEST_F(Terminal, AChannelPageShowsTheSampleStoresGoodsOfItsCategory) {
  ProgramRun run = withStore(R"(tap 7
expect == 频道商品 ==
tap 3
wait 60 人评价
expect == 空调 ==
expect %好评
expect 有货
quit
)",
                             "--demo");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  expectTheStoreSaw({"GET /api/app/100/item/list/2729.json"});
}

// The camera page among the widget demos: the device's rear camera takes a picture; with the
// front camera switched on, "拍照" opens that one.
TEST_F(Terminal, TheCameraDemoTakesAPictureWithTheRearCameraOrTheFrontOneSwitchedOn) {
  ProgramRun run = runScript(R"(tap 4
tap 5
expect == 拍照与裁剪 ==
expect [1] Switch off
tap 3
tap 2
expect Label "相机"
tap 1
expect Label "已选图片
tap 1
expect [1] Switch on
tap 3
tap 2
expect Label "相机（前置）"
tap 2
expect Label "正在显示：无"
quit
)");
  EXPECT_EQ(run.exitCode, 0) << run.output;
}

// The review photo strip among the widget demos shows the store's pictures, and the placeholder
// for an entry without one.
TEST_F(Terminal, TheReviewPhotoStripShowsTheStoresPictures) {
  ProgramRun run = withStore(R"(tap 4
tap 2
expect == 星级与图片条 ==
wait 60 Image photo-1.png
wait 60 Image photo-3.png
expect Image NoImage_horizontal_zaruro
quit
)",
                             "--demo");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  expectTheStoreSaw({"GET /images/photo-1.png", "GET /images/photo-3.png"});
}

// The home views' picture strip among the widget demos: a tapped picture reports its tag.
TEST_F(Terminal, ThePictureStripReportsTheTappedPicturesTag) {
  ProgramRun run = runScript(R"(tap 4
tap 6
expect == 滑动图片条 ==
expect Label "猜你喜欢"
expect Label "空调"
tap 3
expect Label "点了图片 102"
quit
)");
  EXPECT_EQ(run.exitCode, 0) << run.output;
}

// The channel home from the demo: the mall home's rows, dragging its list past the end to uncover
// the background picture and back (the list takes the drag back only once it has slid away, which
// the drag waits for), then a category channel and its filter panel with the category's price
// ranges.
TEST_F(Terminal, TheChannelHomeShowsTheMallHomeAndFiltersACategoryChannel) {
  ProgramRun run = withStore(R"(tap 8
wait 60 Label "新品首发"
expect Button "即墨"
scroll 8 5000
expect Label "继续拖动-"
drag 60
expect Image home_backgroundImg
drag -60
wait 60 Label "-给您惊喜!"
tap 2
wait 60 人评价
expect Button "筛选"
tap 16
wait 60 Label "价格区间"
expect Button "6000以上"
expect Button "确定"
quit
)",
                             "--demo");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  expectTheStoreSaw({"GET /api/app/100/item/homePage.json", "GET /api/app/100/item/list/2723.json"});
}

// From the Home tab to the product page of 5001 in district 东城区, logged in, added to the cart
// once and bought ("立即购买" adds it again), up to the order page.
const char* const kBuyNowScript = R"(wait 60 Button "跳过"
tap 2
wait 60 Tab "首页" (selected)
wait 60 [12] Button image nav_position.png
tap 12
wait 60 鞍山市
tap 4
wait 60 每日小荐
tap 9
wait 60 Label "北京>北京>东城区"
wait 60 预计
scroll 2 5000
drag 60
wait 10 Button "规格参数"
wait 60 [1] Cell
drag -100
wait 10 Label "商品评价"
expect [17] Button "加入购物车"
tap 17
wait 10 == 登录 ==
type 2 13800138000
type 4 abc_123
tap 5
wait 60 Button image ic-collection2
expect [17] Button "加入购物车"
tap 17
wait 60 恭喜，成功添加到购物车
expect Label "1"
expect [18] Button "立即购买"
tap 18
)";

// The product page from the Home tab: a district chosen with the city chooser is the one whose
// stock the page shows; past the end the picture part shows and pulling down returns; adding asks
// for the login first, then sets the server cart and the count on the bar; buying adds again and
// reaches the order page, and the tab badge counts both. (Element numbers are taken only on
// screens whose content has settled: the picture part's rows change height as pictures arrive.)
TEST_F(Terminal, AProductOpensFromHomeAddsToTheCartAndIsBought) {
  ProgramRun run = withStore(std::string(kBuyNowScript) + R"(wait 60 == 确认订单 ==
wait 60 Label "x1"
back
wait 60 Label "2"
back
expect Badge 2
quit
)");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  expectTheStoreSaw({"GET /api/app/100/item/5001.json", "GET /api/app/100/item/checkStock/5001.json?regionId=110101",
                    "PUT /api/app/100/cart/update.json?productIds=5001&numbers=1",
                    "PUT /api/app/100/cart/update.json?productIds=5001&numbers=2"});
}

// On the order page after buying at once: the member's first address added from the address row
// (the order page loads again with it, with its delivery slots).
const char* const kFirstAddressScript = R"(wait 60 == 确认订单 ==
wait 60 Label "x1"
wait 10 [2] Cell
tap 2
wait 10 Label "编辑收货地址"
type 3 张三
type 5 13800138000
type 8 东直门南大街1号
tap 6
wait 10 Button "取消"
tap 11
tap 9
wait 60 Label "收货人:张三"
wait 60 Label "09:00-12:00"
)";

// Buying leads through the order page: the member's first address is added from the address row
// (the order page loads again with it), the first delivery day and slot are chosen, and "提交订单"
// places the order in the sample store and opens the pay page with its amount (2199 less the
// member's store-wide coupon of 50, which the order page chose).
TEST_F(Terminal, AnOrderIsConfirmedWithANewAddressAndReachesThePayPage) {
  ProgramRun run = withStore(std::string(kBuyNowScript) + kFirstAddressScript + R"(wait 10 [13] Button "提交订单"
tap 13
wait 60 应支付金额￥2149.00
expect Label "订单支付"
quit
)");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  expectTheStoreSaw({"POST /api/app/100/memberAddress/addAddr.json", "POST /api/app/100/order/submitOrder.json"});
}

// A new default address chosen in the address book and the book left at once, before the store
// has answered: the choice still reaches the store and the order page, which shows the new
// receiver (the order goes where the page says).
TEST_F(Terminal, ADefaultChosenAndTheBookLeftAtOnceReachesTheOrderPage) {
  ProgramRun run = withStore(std::string(kBuyNowScript) + kFirstAddressScript + R"(tap 2
wait 10 [2] Button "新建地址"
tap 2
wait 10 Label "编辑收货地址"
type 3 李四
type 5 13900139000
type 8 西单北大街2号
tap 6
wait 10 Button "取消"
tap 11
tap 9
wait 60 Label "李四"
wait 10 [2] Cell
tap 2
back
wait 60 Label "收货人:李四"
expect == 确认订单 ==
quit
)");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  expectTheStoreSaw({"POST /api/app/100/memberAddress/setDefaultAddr.json form: addrId=2"});
}

// A shopper searches from the Home tab's box, sorts by price both ways, filters by a brand and
// opens a product, against the sample store. The product is tapped as soon as the filtered list
// shows, while the filter panel may still be sliding away: the tap reaches the list.
TEST_F(Terminal, ASearchIsSortedFilteredAndOpensAProduct) {
  ProgramRun run = withStore(R"(wait 60 Button "跳过"
tap 2
wait 60 Tab "首页" (selected)
wait 60 [14] TextField placeholder "搜索家电产品"
tap 14
expect == 搜索页面 ==
type 12 冰
wait 60 约47条
tap 1
wait 60 Button "筛选"
wait 60 ¥
tap 2
wait 60 ¥8909.00
tap 2
wait 60 ¥1009.90
tap 5
wait 60 Label "品牌"
tap 3
wait 60 Label "沐风"
tap 8
wait 60 Label "沐风"
tap 6
wait 60 ¥1389.00
tap 6
wait 60 == 商品详情 ==
quit
)");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  expectTheStoreSaw({"sortColumn=saleDesc", "sortColumn=priceDesc", "sortColumn=priceAsc", "brandId=108", "GET /api/app/100/item/"});
}

// `enter` presses a field's return key: the search page (from the Home tab's box) searches the
// typed keyword; an element that is no text field is refused. The Home tab's box takes no typing:
// a tap on it opens the search page.
TEST_F(Terminal, EnterSearchesTheTypedKeyword) {
  ProgramRun run = runScript("enter 2\nscreen\n");
  EXPECT_EQ(run.exitCode, 1) << run.output;
  EXPECT_NE(run.output.find("element [2] is no text field"), std::string::npos) << run.output;
  run = withStore(R"(wait 60 Button "跳过"
tap 2
wait 60 [14] TextField placeholder "搜索家电产品"
tap 14
expect == 搜索页面 ==
type 12 燃气热水器
enter 12
wait 60 Button "筛选"
expect TextField "燃气热水器"
quit
)");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  // The next start opens on the Home tab.
  run = withStore(R"(wait 60 [14] TextField placeholder "搜索家电产品"
type 14 燃气热水器
)");
  EXPECT_EQ(run.exitCode, 1) << run.output;
  EXPECT_NE(run.output.find("error: element [14] did not start editing when tapped; nothing was typed"),
            std::string::npos)
      << run.output;
}

// The app's first start against the sample store: past the intro, the sample member logs in from
// the Mine tab, which then shows the member.
const std::string kLoginFromMineTabScript = std::string("tap 2\n") + kMineTabLoginScript;

// The sample member logs in from the Mine tab and opens "我的订单", then its "待付款" tab, which
// lists the orders awaiting payment (first ￥899.00, ￥3299.00, ￥1999.50, then a flash-sale order and
// two presale ones) once loaded: the tab shows the former tab's rows until its reply comes.
const std::string kOrdersAwaitingPaymentScript = std::string(kLoginFromMineTabScript) + R"(tap 1
wait 60 订单号:TM0000000103
expect Button "全部" (selected)
tap 11
wait 60 [9] Button "去支付"
expect Button "待付款" (selected)
)";

// The first order awaiting payment paid with Alipay through the payment app's stand-in.
const char* const kFirstOrderPaidScript = R"(tap 3
wait 60 花呗分期
expect 应支付金额￥899.00
tap 1
wait 60 == 支付宝 ==
expect ￥899.00
tap 1
wait 60 付款成功
)";

// Paying the sample member's orders from the order list's "去支付", with the payment apps
// installed: Alipay (the result returns through the app's URL), WeChat Pay for the order placed
// with it, and a cancelled payment. The sample store signs the results and the paid orders leave
// the orders awaiting payment.
TEST_F(Terminal, OrdersArePaidEndToEndAgainstTheSampleStore) {
  ProgramRun run = withStore(kOrdersAwaitingPaymentScript + kFirstOrderPaidScript + R"(back
tab 5
tap 1
wait 60 订单号:TM0000000103
tap 11
wait 60 订单号:TM0000000110
tap 3
wait 60 立即支付
expect 应支付金额￥3299.00
expect Label "微信支付"
tap 1
wait 60 == 微信支付 ==
tap 1
wait 60 付款成功
back
tab 5
tap 1
wait 60 订单号:TM0000000103
tap 11
wait 60 订单号:TM0000000111
expect 订单号:TM0000000101
tap 3
wait 60 立即支付
expect 应支付金额￥1999.50
tap 1
wait 60 == 支付宝 ==
tap 2
wait 60 用户中途取消
alert 确定
expect 立即支付
quit
)",
                             "", "TARVOMALL_INSTALLED_APPS=alipay,weixin");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  expectTheStoreSaw({"POST /payment-service/alipay/pay", "POST /payment-service/wxpay/pay"});
}

// A presale deposit (￥100.00) paid with WeChat Pay from the order list ends on the result page:
// the store's detail shows the deposit paid, which is what the payment was for, though the order
// now awaits its balance. One payment only is taken.
TEST_F(Terminal, AWeChatDepositEndsOnTheResultPage) {
  ProgramRun run = withStore(kOrdersAwaitingPaymentScript + R"(scroll 0 700
wait 60 订单号:TM0000000110
expect Label "￥100.00"
tap 6
wait 60 应支付金额￥100.00
expect Label "微信支付"
tap 2
wait 60 == 微信支付 ==
tap 1
wait 60 付款成功
quit
)",
                             "", "TARVOMALL_INSTALLED_APPS=weixin");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(run.output.find("暂未确认到付款"), std::string::npos) << run.output;
  const std::string log = storeLog(), paid = "POST /payment-service/wxpay/pay";
  EXPECT_NE(log.find(paid), std::string::npos) << log;
  EXPECT_EQ(log.find(paid), log.rfind(paid)) << log;
}

// A WeChat return that nobody signed, opened while a WeChat payment is pending, shows no success:
// the store's order detail says unpaid, so the page says so and the payment stays pending; the
// WeChat app's real payment then ends on the result page.
TEST_F(Terminal, AForgedWeChatReturnShowsNoSuccess) {
  ProgramRun run = withStore(kOrdersAwaitingPaymentScript + R"(tap 6
wait 60 立即支付
expect 应支付金额￥3299.00
expect Label "微信支付"
tap 1
wait 60 == 微信支付 ==
open wxd5012cddef3f95a3://pay/?returnKey=&ret=0
wait 60 暂未确认到付款
expect == 微信支付 ==
tap 1
wait 60 付款成功
quit
)",
                             "", "TARVOMALL_INSTALLED_APPS=alipay,weixin");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  const std::string beforeThePayment = run.output.substr(0, run.output.find("> tap 1\n", run.output.find("> open ")));
  EXPECT_EQ(beforeThePayment.find("付款成功"), std::string::npos) << run.output;
  expectTheStoreSaw(
      {"GET /api/app/100/order/orderDetail.json?orderSn=TM0000000102", "POST /payment-service/wxpay/pay"});
}

// A paid Alipay result handed back to a client that did not start the payment (restarted after the
// payment app paid) ends on the result page once the store's order detail says it is paid: a whole
// order by the order paid, a presale deposit by its payment time, though the order then awaits its
// balance. The same result handed back again is asked about again.
TEST_F(Terminal, APaidAlipayResultThisRunDidNotStartEndsOnTheResultPageOnceTheStoreSaysPaid) {
  auto store = storeForTerminal();
  ASSERT_TRUE(store);
  const std::string whole = paidOutside(*store, "TM0000000101"), deposit = paidOutside(*store, "TM0000000110");
  ASSERT_NE(whole.find("%22resultStatus%22%3A%229000%22"), std::string::npos) << whole;
  ASSERT_NE(deposit.find("pay_step%3D%5C%22deposit"), std::string::npos) << deposit;
  const std::string script = kLoginFromMineTabScript + "open " + whole + "\nwait 60 付款成功\nback\nopen " + whole +
                             "\nwait 60 付款成功\nback\nopen " + deposit + "\nwait 60 付款成功\nquit\n";
  ProgramRun run = clientOf(*store, script, "", "TARVOMALL_INSTALLED_APPS=alipay");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(run.output.find("交易失败"), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("暂未确认到付款"), std::string::npos) << run.output;
  expectTheStoreSaw({"GET /api/app/100/order/orderDetail.json?orderSn=TM0000000101",
                     "GET /api/app/100/order/orderDetail.json?orderSn=TM0000000110"});
}

// A social login against the sample store, on the social app's own screen: "取消" ends it with
// "登录失败"; "授权" has the store, playing Weibo, give a token that the store's social login then
// proves, and the new member, who has no number, may skip the binding.
TEST_F(Terminal, ASocialLoginIsAuthorisedOnTheSocialAppsScreen) {
  ProgramRun run = withStore(R"(tap 2
tab 5
tap 1
tap 9
expect == 微博 ==
expect [1] Button "授权"
tap 2
wait 10 登录失败
tap 9
tap 1
wait 60 == 绑定手机号 ==
tap 6
wait 60 Label "微博用户小商"
quit
)",
                             "", "TARVOMALL_INSTALLED_APPS=weixin,mqq");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  expectTheStoreSaw({"POST /social-service/authorize form: platform=sina -> 200",
                     "POST /social-service/userinfo form: platform=sina access_token=*** -> 200",
                     "POST /api/app/100/member/thirdLogin.json form: userId=*** userName=*** loginType=6 token=***"});
}

// The sample member's password changed on another phone while the client was not running: the
// store ends the member's other sessions. At the next start the client still shows the member,
// and its first member request ("我的订单") ends the session here too, without a logout: the
// person is told once and the Mine tab offers "登录" again.
TEST_F(Terminal, APasswordChangedElsewhereEndsTheSessionAtTheNextMemberRequest) {
  auto store = storeForTerminal();
  ASSERT_TRUE(store);
  ProgramRun run = clientOf(*store, kLoginFromMineTabScript + "quit\n");
  ASSERT_EQ(run.exitCode, 0) << run.output;
  fnd::HttpRequest login("GET", store->url() + "/api/app/100/member/login.json");
  login.addQuery("userName", "13800138000").addQuery("password", "abc_123");
  const std::string token = fnd::textForm(storeReplyData(login), "token");
  ASSERT_FALSE(token.empty());
  fnd::HttpRequest change("POST", store->url() + "/api/app/100/member/updatePassword.json");
  change.addHeader("Authorization", "Bearer api-token " + token)
      .addForm("oldPassword", "abc_123")
      .addForm("password", "abc_456");
  storeReplyData(change);
  run = clientOf(*store, R"(tab 5
wait 60 Label "塔沃会员"
tap 1
wait 60 登录已失效，请重新登录
back
wait 60 [1] Button "登录"
expect [2] Button "注册"
quit
)");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  const std::string requests = storeLog();
  EXPECT_EQ(requests.find("logout.json"), std::string::npos) << requests;
}

// Huabei instalments from the pay page: the sample store's terms for the order, a marked term paid
// through the payment app's stand-in, and the pay-result page once the signed result verifies.
TEST_F(Terminal, AnOrderIsPaidInHuabeiInstalments) {
  ProgramRun run = withStore(kOrdersAwaitingPaymentScript + R"(tap 9
wait 60 立即支付
expect 应支付金额￥1999.50
tap 3
wait 60 3期免息
expect 2089.48
tap 5
expect [5] Button image danxuanH.png
tap 8
wait 60 == 支付宝 ==
expect ￥1999.50
tap 1
wait 60 付款成功
quit
)");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  expectTheStoreSaw({"GET /api/app/100/order/hbCost.json", "number=6"});
}

// A refund of a paid sample order: the order is paid from the order list, then the Mine tab opens
// "售后服务", the form sends the application and the progress shows it with its detail (in
// whichever step the store has taken it to by then, on a busy machine).
TEST_F(Terminal, ARefundIsAskedForAPaidOrderAndItsProgressFollowed) {
  ProgramRun run = withStore(kOrdersAwaitingPaymentScript + kFirstOrderPaidScript + R"(back
tab 5
wait 60 Label "塔沃会员"
tap 2
wait 60 共1件商品
expect [5] Cell
tap 2
wait 60 退款退货
expect 塔沃工业园自提点
tap 3
wait 60 请选择退款原因
tap 1
expect Picker "七天无理由退货"
expect [5] Row "商品与描述不符"
tap 5
expect Picker "商品与描述不符"
tap 4
expect Label "商品与描述不符"
type 2 热水器点不着火，打不开
tap 3
wait 60 申请成功
tap 1
wait 60 服务号:RS1000001
tap 1
wait 60 Label "退货原因"
expect Label "商品与描述不符"
quit
)");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  expectTheStoreSaw({"GET /api/app/100/order/orderRepairsList.json", "GET /api/app/100/order/getOrderProductsByCOrderSn.json",
                    "POST /api/app/100/order/submitOrderRepairs.json", "GET /api/app/100/order/getRefundInfo.json"});
}

// The member's orders against the sample store: by state, one cancelled and bought again, another
// paid, after which it awaits shipment.
TEST_F(Terminal, TheOrderListCancelsPaysAndBuysAgainAgainstTheSampleStore) {
  ProgramRun run = withStore(std::string(kLoginFromMineTabScript) + R"(tap 1
wait 60 订单号:TM0000000103
expect == 我的订单 ==
tap 13
wait 60 订单号:TM0000000106
expect 物流追踪
tap 3
wait 60 订单号:TM0000000103
tap 5
alert 确定
wait 60 取消订单成功
alert 确定
expect [5] Button "再次购买"
tap 5
wait 60 总共2件商品
back
expect == 我的订单 ==
tap 8
wait 60 立即支付
expect 应支付金额￥1999.50
tap 1
wait 60 == 支付宝 ==
tap 1
wait 60 付款成功
back
tab 5
tap 1
wait 60 订单号:TM0000000103
expect 待发货
expect 已确认
quit
)");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  expectTheStoreSaw({"GET /api/app/100/order/orderList.json", "GET /api/app/100/order/cancelOrder.json",
                    "PUT /api/app/100/cart/update.json", "POST /payment-service/alipay/pay"});
}

// An order's detail from its row in the order list: state, number, goods, sums and the bar of an
// unpaid order.
TEST_F(Terminal, TheOrderDetailOpensFromTheOrderList) {
  ProgramRun run = withStore(std::string(kLoginFromMineTabScript) + R"(tap 1
wait 60 订单号:TM0000000103
tap 1
wait 60 商品详情
expect == 订单详情 ==
expect 订单编号: TM0000000103
expect Label "北辰 电热水器 50升"
expect Label "T码"
expect Button "去支付"
back
expect == 我的订单 ==
quit
)");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_NE(storeLog().find("GET /api/app/100/order/orderDetail.json"), std::string::npos) << storeLog();
}

// A product's reviews by tab from the product page's review row, a reply by the logged-in member
// (kept by the store and shown when the page opens again), and an arrival notice from the page's
// "到货通知" for a product out of stock in the default district (即墨).
TEST_F(Terminal, ReviewsByTabAReplyAndAnArrivalNotice) {
  ProgramRun run = withStore(std::string(kLoginFromMineTabScript) + R"(tab 1
wait 60 对开门冰箱 BCD-470
tap 11
wait 60 Button "到货通知"
scroll 2 400
expect Label "15人评价"
tap 9
wait 60 Button "回复"
expect == 评价晒单 ==
expect Label "15"
expect 好评率
tap 3
wait 60 Star 0
expect Label "整体还行，就是说明书写得不太清楚。"
tap 6
expect [2] TextField placeholder "评论..."
enter 2
expect 回复不能为空。
type 2 同款很好用
enter 2
wait 60 回复成功
back
expect == 商品详情 ==
tap 9
wait 60 Button "回复"
tap 3
wait 60 同款很好用
back
tap 19
expect == 到货通知 ==
type 3 张三
tap 8
wait 60 请输入手机/邮箱
type 7 zhang@example.com
tap 8
wait 60 信息提交成功
expect == 商品详情 ==
quit
)");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  expectTheStoreSaw({"GET /api/app/100/item/comments/5003.json", "GET /api/app/100/item/comments/list/5003.json",
                    "POST /api/app/100/item/comments/commentReply/", "POST /api/app/100/item/inform/5003.json"});
}

// The Cart tab against the sample store: the member logs in from it, puts a product in the cart
// from the product page, and in the cart chooses it, steps its quantity (sent on "完成"), settles
// to the order page and deletes it.
TEST_F(Terminal, TheCartTabListsChoosesEditsSettlesAndDeletes) {
  ProgramRun run = withStore(R"(wait 60 Button "跳过"
tap 2
wait 60 Tab "首页" (selected)
tab 4
wait 10 == 登录 ==
type 2 13800138000
type 4 abc_123
tap 5
wait 60 Button "去逛逛"
tap 1
wait 60 [12] Button image nav_position.png
tap 12
wait 60 鞍山市
tap 4
wait 60 每日小荐
tap 9
wait 60 预计
wait 60 [11] Button "加入购物车"
tap 11
wait 60 恭喜，成功添加到购物车
back
tab 4
wait 60 总共1件商品
expect Label "¥ 2,199"
tap 3
expect Label "总计：¥2,199"
expect Button "全选" (selected)
tap 6
tap 7
expect Label "总共2件商品"
tap 9
wait 60 Badge 2
tap 2
wait 60 == 确认订单 ==
wait 60 Label "x2"
back
wait 60 [6] Button "编辑"
tap 6
tap 8
expect Alert "确认将这个宝贝删除？"
alert 确定
wait 60 您的购物车暂无商品
quit
)");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  expectTheStoreSaw({"GET /api/app/100/cart/list.json", "PUT /api/app/100/cart/update.json?productIds=5001&numbers=2",
                    "POST /api/app/100/cart/onsale.json?productIds=5001",
                    "DELETE /api/app/100/cart/delete.json?productIds=5001"});
}

// A tap on a row of the address editor's region wheel turns it as a finger's spin would: the
// cities and districts follow the province, "完成" fills the region in, and the store keeps the
// address with the district's ids. The product page's district chooser turns the same way, and
// the page asks the stock of the district chosen.
TEST_F(Terminal, RegionWheelRowsAreTappedInTheAddressEditorAndTheProductsDistrictChooser) {
  ProgramRun run = withStore(std::string(kLoginFromMineTabScript) + R"(tap 7
wait 60 您还没有收货地址
tap 1
wait 10 Label "编辑收货地址"
type 3 张三
type 5 13800138000
type 8 人民路1号
tap 6
wait 10 Row "即墨" ✓
expect [14] Row "河南"
tap 14
expect Picker "河南" | "郑州" | "中原"
expect [16] Row "开封"
tap 16
expect Picker "河南" | "开封" | "龙亭"
tap 11
expect TextField "河南 开封 龙亭"
tap 9
wait 60 Label "选择收货地址"
wait 60 Label "人民路1号"
back
wait 60 == 我的 ==
tab 1
wait 60 [9] Item
tap 9
wait 60 预计
tap 5
wait 10 Row "即墨" ✓
expect [5] Row "河南"
tap 5
expect Picker "河南" | "郑州" | "中原"
expect [11] Button "确定"
tap 11
wait 60 Label "河南>郑州>中原"
quit
)");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  expectTheStoreSaw({"cityId=4102", "provinceId=41", "regionId=410202", "regionName=河南 开封 龙亭",
                    "checkStock/5001.json?regionId=410102"});
}

// The circle's story form: the navigation bar's "添加商品" runs the page's "$('#addGood').click()",
// which shows the product panel in the form's place; "返回" there shows the form again, a product
// tapped attaches it, and the story goes to the store with it.
TEST_F(Terminal, TheStoryFormsAddProductButtonOpensTheProductPanelOfThePage) {
  ProgramRun run = withStore(R"(wait 60 Button "跳过"
tap 2
wait 60 Tab "首页" (selected)
tab 3
wait 60 [8] Button image qianbi
tap 8
wait 60 == 发表帖子 ==
wait 60 [4] Button "发表"
expect [6] Button "添加商品"
tap 6
wait 60 Label "选择商品"
back
wait 60 [4] Button "发表"
tap 6
wait 60 [2] Button "北辰 冰箱 BCD-160 双门 ￥1299"
tap 2
wait 60 Label "已添加商品：北辰 冰箱 BCD-160 双门"
type 1 小户型冰箱
tap 4
wait 60 发表成功
quit
)");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  expectTheStoreSaw({"GET /community/story/quan_fabiao.html?panel=goods",
                     "POST /community/story/saveStory.html form: title=小户型冰箱 content= productId=5002"});

  // "返回" on the form asks first; under that question the page's "返回" cannot be tapped.
  run = withStore(R"(wait 60 Tab "首页" (selected)
tab 3
wait 60 [8] Button image qianbi
tap 8
wait 60 [4] Button "发表"
back
wait 60 Alert "提示" "放弃发表帖子吗?"
back
)");
  EXPECT_EQ(run.exitCode, 1) << run.output;
  EXPECT_NE(run.output.find("error: the back button cannot be tapped: something lies over it"), std::string::npos)
      << run.output;
}

// A page's prompt and confirm show as alerts the commands answer; the page's script waits for
// each answer while the app goes on, and goes on with it.
TEST_F(Terminal, APagesPromptAndConfirmAreAnsweredFromTheCommands) {
  ProgramRun run = withStore(R"(wait 60 Button "跳过"
tap 2
wait 60 Tab "首页" (selected)
tab 3
wait 60 [6] Button "商城助手"
tap 6
wait 60 [6] Button "起名"
tap 6
wait 10 Alert "给助手起个名字"
expect [1] TextField "小塔"
type 1 阿塔
tap 2
wait 10 Alert "确认提示" "就叫它小塔阿塔吗?"
tap 2
wait 10 WebPage "小塔阿塔助手"
quit
)");
  EXPECT_EQ(run.exitCode, 0) << run.output;
}

// The camera and the album show screens of their own: the camera's "拍照" and two album pictures
// go into a review, an album picture cropped becomes the avatar, and two more go with a story
// comment; each reaches the store.
TEST_F(Terminal, PhotosFromTheCameraAndAlbumScreensReachAReviewTheAvatarAndAStoryComment) {
  ProgramRun run = withStore(std::string(kLoginFromMineTabScript) + R"(tap 1
wait 60 订单号:TM0000000103
tap 13
wait 60 订单号:TM0000000106
tap 7
wait 60 [2] Button "评价"
tap 2
wait 60 [2] Button image add
type 1 很好用，洗得干净
tap 2
alert 拍照
expect Label "相机"
tap 1
wait 10 Image sample_photo_1
tap 2
alert 相册
tap 2
tap 4
expect [4] Button "照片4 ✓"
tap 6
wait 10 Image sample_photo_4
expect Image sample_photo_2
tap 14
wait 60 == 我的订单 ==
back
expect == 我的 ==
tap 6
wait 10 Label "个人资料"
tap 1
alert 相册
expect [2] Button "照片2"
tap 2
expect Label "裁剪"
expect [1] Button "选取"
tap 1
wait 60 /memberFile/avatar.png
back
tab 3
wait 60 [2] Button "帖子：三门冰箱用了一年"
tap 2
wait 60 TextView placeholder "评论也是一种激励..."
type 3 冰箱很安静
tap 4
wait 10 [6] Item
tap 6
expect Label "相册"
tap 3
tap 5
expect [5] Button "照片5 ✓"
tap 6
wait 10 Image sample_photo_5
expect Image sample_photo_3
expect [5] Button "发送"
tap 5
wait 60 冰箱很安静 [图片2张]
quit
)");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  expectTheStoreSaw({"POST /api/app/100/member/comments/insertEltItemComment.json",
                     "POST /api/app/100/memberFile/uploadIcon.json", "POST /community/story/saveComment.html"});
}

namespace {

constexpr double kTerminalReplySeconds = 60;

// Types `line` and Enter at the terminal (`enter`: "\n" for a pipe), then waits for `shows` in
// what the client writes after.
bool typeLine(PtyClient& terminal, const std::string& line, std::string_view shows, std::string_view enter = "\r") {
  const auto from = terminal.output().size();
  terminal.type(line + std::string(enter));
  return terminal.waitFor(shows, kTerminalReplySeconds, from) != std::string::npos;
}

// The client at a pseudo-terminal `columns` wide against `store`, its data in `home`, once the
// intro shows; none when it does not (the reason added to the test's failures).
std::unique_ptr<PtyClient> startAtTheIntro(const std::filesystem::path& home, const sample::StoreProgram& store,
                                           int columns = 120) {
  auto terminal = std::make_unique<PtyClient>(
      std::vector<std::string>{build_paths::kClientProgram, "--home", home.string(), "--store", store.url()},
      std::vector<std::string>{}, PtyClient::Input::Terminal, columns);
  if (terminal->started() && terminal->waitFor("Button \"跳过\"", kTerminalReplySeconds) != std::string::npos)
    return terminal;
  ADD_FAILURE() << "the intro did not show:\n" << terminal->output();
  return nullptr;
}

// From the first start to the settings page of the sample member, logged in: the lines for the
// client, at a terminal or from a pipe (where the app runs only while a command does: the waits
// let the store's answers come), each with what it shows.
constexpr std::pair<const char*, const char*> kToTheMembersSettings[] = {
    {"wait 60 Button \"跳过\"", "Button \"跳过\""},
    {"tap 2", "Tab \"首页\" (selected)"},
    {"tab 5", "[1] Button \"登录\""},
    {"tap 1", "== 登录 =="},
    {"type 2 13800138000", "[2] TextField \"13800138000\""},
    {"type 4 abc_123", "[4] TextField \"•••••••\""},
    {"tap 5", "tap 5"},
    {"wait 60 Label \"塔沃会员", "== 我的 =="},
    {"tap 10", "[5] Button \"退出登录\""}};

// A quit that a signal ended at once ends within this: the store held, its bound of 10 s runs out
// no sooner than 9.5 s after the client says it waits.
constexpr double kEndsAtOnce = 6;

// Whether every thread of the process is stopped.
bool allThreadsStopped(pid_t pid) {
  const std::filesystem::path tasks = "/proc/" + std::to_string(pid) + "/task";
  std::error_code error;
  bool any = false;
  for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
    std::ifstream in(task.path() / "stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The state follows the command's name, which stands in parentheses and may hold any character.
    const auto close = stat.rfind(')');
    if (close == std::string::npos || close + 2 >= stat.size() || stat[close + 2] != 'T') return false;
    any = true;
  }
  return any && !error;
}

// A process held stopped (SIGSTOP) until it is resumed or the holder goes. The hold begins once
// every thread has stopped: a signal stops the threads one after another, and on a busy machine a
// thread already running may otherwise answer a request sent after the kill.
struct Held {
  pid_t pid;
  explicit Held(pid_t p) : pid(::kill(p, SIGSTOP) == 0 ? p : -1) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (pid > 0 && !allThreadsStopped(pid))
      if (std::chrono::steady_clock::now() > deadline) resume();
      else std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~Held() { resume(); }
  bool resume() { return pid > 0 && ::kill(std::exchange(pid, -1), SIGCONT) == 0; }
};

// The refusal of a line naming [1] "返回" of a product page its reply has renumbered since.
constexpr const char* kBackRenumbered = "(it was Button \"返回\"); nothing was done (type the line again)";

// From any tab: the store held, then the Home tab's first product opened; its page shows "返回" as
// [1] until the held reply comes. None when it does not (the reason added to the test's failures).
std::unique_ptr<Held> productPageHeld(PtyClient& terminal, const sample::StoreProgram& store) {
  if (!typeLine(terminal, "tab 1", "[9] Item")) {
    ADD_FAILURE() << "no Home tab:\n" << terminal.output();
    return nullptr;
  }
  auto held = std::make_unique<Held>(store.pid());
  if (held->pid > 0 && typeLine(terminal, "tap 9", "[1] Button \"返回\"")) return held;
  ADD_FAILURE() << "no product page with the store held:\n" << terminal.output();
  return nullptr;
}

}  // namespace

// The client at a person's terminal (a pseudo-terminal) against a sample store: the screen is
// printed again by itself when a reply changes it, above a line half typed, which stays as it was;
// `clear` empties a field; the lines typed outlive the client (a password's line excepted) and
// come back with the up arrow and Ctrl-R at the next start.
TEST_F(Terminal, AtATerminalTheScreenFollowsRepliesAndTheLinesTypedAreKept) {
  const auto store = storeForTerminal();
  ASSERT_TRUE(store);
  const std::vector<std::string> client{build_paths::kClientProgram, "--home", (home() / "client").string(), "--store", store->url()};
  constexpr double kReply = kTerminalReplySeconds;
  constexpr auto npos = std::string::npos;
  constexpr const char* kFirstPrompt = "Type \"help\" for the commands";
  {
    PtyClient terminal(client, {});
    ASSERT_TRUE(terminal.started());
    auto command = [&](const std::string& line, const std::string& shows) { return typeLine(terminal, line, shows); };
    ASSERT_NE(terminal.waitFor(kFirstPrompt, kReply), npos) << terminal.output();
    ASSERT_NE(terminal.waitFor("Button \"跳过\"", kReply), npos) << terminal.output();
    ASSERT_TRUE(command("tap 2", "Tab \"首页\" (selected)")) << terminal.output();
    ASSERT_TRUE(command("tab 5", "[1] Button \"登录\"")) << terminal.output();
    ASSERT_TRUE(command("tap 1", "== 登录 ==")) << terminal.output();
    ASSERT_TRUE(command("type 2 13800138000", "[2] TextField \"13800138000\"")) << terminal.output();
    ASSERT_TRUE(command("type 4 wrong", "[4] TextField \"•••••\"")) << terminal.output();
    ASSERT_TRUE(command("clear 4", "[4] TextField placeholder")) << terminal.output();
    ASSERT_TRUE(command("type 4 abc_123", "[4] TextField \"•••••••\"")) << terminal.output();
    // The login is tapped and "scr" typed at once while the store is held: the screen printed
    // after the tap still shows the login page; the member shows when the store's answer comes,
    // with no command typed, and the half-typed line is still there to finish.
    const auto tapped = terminal.output().size();
    Held held(store->pid());
    ASSERT_GT(held.pid, 0);
    terminal.type("tap 5\rscr");
    const auto loginPage = terminal.waitFor("== 登录 ==", kReply, tapped);
    ASSERT_NE(loginPage, npos) << terminal.output().substr(tapped);
    ASSERT_TRUE(held.resume());
    const auto member = terminal.waitFor("Label \"塔沃会员", kReply, tapped);
    ASSERT_NE(member, npos) << terminal.output().substr(tapped);
    EXPECT_LT(loginPage, member) << terminal.output().substr(tapped);
    ASSERT_TRUE(command("een", "== 我的 ==")) << terminal.output().substr(tapped);
    // Tab completes a command's name.
    ASSERT_TRUE(command("hel\t", "  doubletap N")) << terminal.output();
    // Looked at once the help typed after it has printed: the Mine tab awaited above may be one
    // that a reply printed before the finished line was run.
    EXPECT_EQ(terminal.output().find("unknown command", tapped), npos) << terminal.output().substr(tapped);
    terminal.type("quit\r");
    EXPECT_EQ(terminal.waitForExit(kReply), 0) << terminal.output();
  }
  const std::filesystem::path history = home() / "client" / "terminal_history";
  ASSERT_TRUE(std::filesystem::exists(history));
  EXPECT_EQ(std::filesystem::status(history).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  std::ifstream in(history);
  const std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  for (const char* line : {"clear", "13800138000", "screen"}) EXPECT_NE(kept.find(line), npos) << line << "\n" << kept;
  for (const char* secret : {"abc_123", "wrong"}) EXPECT_EQ(kept.find(secret), npos) << secret << "\n" << kept;

  PtyClient again(client, {});
  ASSERT_NE(again.waitFor(kFirstPrompt, kReply), npos) << again.output();
  // Ctrl-R finds "tab 5" among the lines of the last start; the member is still logged in.
  auto from = again.output().size();
  again.type("\x12tab 5");
  again.waitFor("tab 5", kReply, from);
  again.type("\r");
  ASSERT_NE(again.waitFor("Label \"塔沃会员", kReply, from), npos) << again.output().substr(from);
  // Up twice: "tab 5", then the last start's "quit", which ends the client.
  again.type("\x1b[A\x1b[A\r");
  EXPECT_EQ(again.waitForExit(kReply), 0) << again.output().substr(from);
}

// At a terminal the screen printed last is what a person types against, though the client looks
// at the screen again between keys: a wheel's rows keep their numbers; a field that opens a page
// in place of taking the keyboard (the Home tab's search box) types nothing and opens that page
// once; what replies changed during a wait that failed is printed after its error.
TEST_F(Terminal, AtATerminalTheNumbersShownAreTheOnesTapped) {
  const auto store = storeForTerminal();
  ASSERT_TRUE(store);
  PtyClient terminal({build_paths::kClientProgram, "--home", (home() / "client").string(), "--store", store->url()}, {});
  ASSERT_TRUE(terminal.started());
  constexpr double kReply = kTerminalReplySeconds;
  constexpr auto npos = std::string::npos;
  // Where the screen holding the text the test waited for last begins: at the prompt's line above
  // it (the command's own line, or the prompt a screen printed by itself clears; no line of a
  // screen starts with the prompt).
  std::size_t screen = 0;
  auto shown = [&](std::string::size_type at) {
    if (at == npos) return at;
    const auto prompt = terminal.output().rfind("\n> ", at);
    screen = prompt == npos ? 0 : prompt;
    return at;
  };
  auto command = [&](const std::string& line, const std::string& shows) {
    const auto from = terminal.output().size();
    terminal.type(line + "\r");
    return shown(terminal.waitFor(shows, kReply, from)) != npos;
  };
  // The number printed last beside the element whose line holds `text`, on the screen that showed
  // what the test waited for last or on one printed since. A screen arrives line by line, and the
  // numbers change as a page fills: the element's line of an older screen, with another number,
  // may still be the last one read while the screen awaited is being printed.
  auto numberOf = [&](std::string_view text) {
    if (terminal.waitFor(text, kReply, screen) == npos) return std::string("?");
    const std::string& out = terminal.output();
    const auto at = out.rfind(text);
    const auto open = out.rfind('[', at);
    if (open == npos) return std::string("?");
    return out.substr(open + 1, out.find(']', open) - open - 1);
  };
  ASSERT_NE(terminal.waitFor("Button \"跳过\"", kReply), npos) << terminal.output();
  ASSERT_TRUE(command("tap 2", "Label \"对开门冰箱 BCD-470\"")) << terminal.output();

  auto from = terminal.output().size();
  ASSERT_TRUE(command("type " + numberOf("TextField placeholder \"搜索家电产品\"") + " 冰箱", "did not start editing"))
      << terminal.output().substr(from);
  const auto searchPage = shown(terminal.waitFor("== 搜索页面 ==", kReply, from));
  ASSERT_NE(searchPage, npos) << terminal.output().substr(from);

  // A keyword typed while the store is held: its suggestions arrive during a wait that then fails.
  Held held(store->pid());
  ASSERT_GT(held.pid, 0);
  ASSERT_TRUE(command("type " + numberOf("TextField placeholder \"搜索家电产品\"") + " 冰", "TextField \"冰\""))
      << terminal.output().substr(from);
  from = terminal.output().size();
  ASSERT_TRUE(command("wait 5 NOPE", "wait 5 NOPE")) << terminal.output().substr(from);
  ASSERT_TRUE(held.resume());
  const auto failed = terminal.waitFor("\"NOPE\" was not on the screen within 5 s", kReply, from);
  ASSERT_NE(failed, npos) << terminal.output().substr(from);
  ASSERT_NE(shown(terminal.waitFor("约47条", kReply, failed)), npos) << terminal.output().substr(from);
  // One tap on "取消" leaves the one search page.
  ASSERT_TRUE(command("tap " + numberOf("Button \"取消\""), "== 首页 ==")) << terminal.output().substr(from);
  ASSERT_TRUE(command("tap " + numberOf("Label \"三门冰箱 BCD-216\""), "Label \"有货\"")) << terminal.output().substr(from);

  // The district chooser's wheels: a row tapped by the number printed turns its wheel.
  from = terminal.output().size();
  ASSERT_TRUE(command("tap " + numberOf("Label \"山东>青岛>即墨\""), "Row \"城阳\"")) << terminal.output().substr(from);
  ASSERT_TRUE(command("screen", "Row \"城阳\"")) << terminal.output().substr(from);
  ASSERT_TRUE(command("tap " + numberOf("Row \"城阳\""), "Row \"城阳\" ✓")) << terminal.output().substr(from);
  EXPECT_EQ(terminal.output().find("error:", from), npos) << terminal.output().substr(from);
  terminal.type("quit\r");
  EXPECT_EQ(terminal.waitForExit(kReply), 0) << terminal.output();
}

// A line typing a secret is not kept: a password field stays one when the person reveals what was
// typed ("显示密码" on the last step of the password recovery), and the fields that hold a one-time
// code (the recovery's SMS code, the gift-card binding's) or a gift card's password are secrets
// though they show what is typed. (Those lines were kept in the history file in the clear.)
TEST_F(Terminal, AtATerminalPasswordsAndCodesAreNotKept) {
  const auto store = storeForTerminal({"--sms-code", "246810"});
  ASSERT_TRUE(store);
  const std::filesystem::path client = home() / "client";
  PtyClient terminal({build_paths::kClientProgram, "--home", client.string(), "--store", store->url()}, {});
  ASSERT_TRUE(terminal.started());
  ASSERT_NE(terminal.waitFor("Button \"跳过\"", kTerminalReplySeconds), std::string::npos) << terminal.output();
  struct Step {
    const char* line;
    const char* shows;
  };
  for (const Step& step : {Step{"tap 2", "Tab \"首页\" (selected)"}, Step{"tab 5", "[1] Button \"登录\""},
                           Step{"tap 1", "== 登录 =="}, Step{"tap 6", "== 找回密码 =="},
                           Step{"tap 3 until ↑", "[7] Button \"下一步\""}, Step{"tap 4 until ↑", "[7] Button \"下一步\""},
                           Step{"tap 5 until ↑", "[7] Button \"下一步\""}, Step{"tap 6 until ↑", "[7] Button \"下一步\""},
                           Step{"type 1 13800138000", "[1] TextField \"13800138000\""},
                           Step{"tap 7", "输入短信验证码"}, Step{"type 1 246810", "[1] TextField \"246810\""},
                           Step{"tap 2", "[1] Button \"显示密码\""}, Step{"type 2 hidden_1", "[2] TextField \"••••••••\""},
                           Step{"tap 1", "[2] TextField \"hidden_1\""},
                           Step{"type 2 shown_2", "[2] TextField \"hidden_1shown_2\""},
                           // The new password logs in; the gift-card binding takes a card password and a code.
                           Step{"tap 3", "== 登录 =="}, Step{"type 2 13800138000", "[2] TextField \"13800138000\""},
                           Step{"type 4 hidden_1shown_2", "[4] TextField \"•••••"},
                           Step{"tap 5", "Label \"塔沃会员"}, Step{"tap 4", "Button \"绑定新卡\""},
                           Step{"tap 5", "Label \"绑定礼品卡\""},
                           Step{"type 2 ABCD-EFGH-JKMN-PQRS", "[2] TextField \"ABCD-EFGH-JKMN-PQRS\""},
                           Step{"type 3 135790", "[3] TextField \"135790\""}})
    ASSERT_TRUE(typeLine(terminal, step.line, step.shows)) << step.line << "\n" << terminal.output();
  terminal.type("quit\r");
  EXPECT_EQ(terminal.waitForExit(kTerminalReplySeconds), 0) << terminal.output();
  std::ifstream in(client / "terminal_history");
  const std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(kept.find("13800138000"), std::string::npos) << kept;
  for (const char* secret : {"246810", "hidden_1", "shown_2", "ABCD-EFGH", "135790"})
    EXPECT_EQ(kept.find(secret), std::string::npos) << secret << "\n" << kept;
}

// At a terminal a Ctrl-C ends the quit's wait for the store at once (it was taken only once the
// wait's 10 s were over), and the client ends as `quit` does.
TEST_F(Terminal, AtATerminalCtrlCEndsTheQuitsWaitForTheStore) {
  const auto store = storeForTerminal();
  ASSERT_TRUE(store);
  PtyClient terminal({build_paths::kClientProgram, "--home", home().string(), "--store", store->url()}, {});
  ASSERT_TRUE(terminal.started());
  for (const auto& [line, shows] : kToTheMembersSettings)
    ASSERT_TRUE(typeLine(terminal, line, shows)) << line << "\n" << terminal.output();
  const auto from = terminal.output().size();
  Held held(store->pid());
  ASSERT_GT(held.pid, 0);
  terminal.type("tap 5\rquit\r");  // the logout, which the store does not answer
  ASSERT_NE(terminal.waitFor("quit: waiting up to 10 s for the store's answer to 1 request", kTerminalReplySeconds, from),
            std::string::npos)
      << terminal.output().substr(from);
  terminal.type("\x03");
  EXPECT_EQ(terminal.waitForExit(kEndsAtOnce), 0) << terminal.output().substr(from);
}

// At a terminal the keys typed while a command runs are not echoed into its output: they wait for
// the next prompt, which shows the line as typed, an arrow's move included, and runs it at the
// Enter typed with it. Ctrl-\ leaves as `quit` does and gives the terminal its settings back.
// (The keys showed raw among the output, "tap2^[[D"; Ctrl-\ ended the client at once, with a
// core dump, and left the terminal without echo.)
TEST_F(Terminal, AtATerminalKeysTypedDuringACommandWaitForThePromptAndCtrlBackslashQuits) {
  const auto store = storeForTerminal();
  ASSERT_TRUE(store);
  const auto started = startAtTheIntro(home(), *store);
  ASSERT_TRUE(started);
  PtyClient& terminal = *started;
  // Echo and lines gathered, as a new terminal has them and the client is to leave it.
  constexpr tcflag_t echoing = ECHO | ICANON;
  const auto from = terminal.output().size();
  terminal.type("wait 4\r");
  // Typed once the editor has handed the line over (its own settings while editing leave IEXTEN
  // off, the terminal's have it on).
  ASSERT_TRUE(terminal.waitUntil([&](const std::string&) { return (terminal.settings().c_lflag & IEXTEN) != 0; },
                                 kTerminalReplySeconds));
  terminal.type("tap2\x1b[D \r");
  const auto typed = terminal.waitFor("Tab \"首页\" (selected)", kTerminalReplySeconds, from);
  ASSERT_NE(typed, std::string::npos) << terminal.output().substr(from);
  // The screen the wait printed comes first; the keys show only at the prompt after it.
  const std::string& out = terminal.output();
  EXPECT_LT(out.find("Button \"跳过\"", from), out.find("tap2", from)) << out.substr(from);
  EXPECT_EQ(out.find("\x1b[D", from), std::string::npos) << out.substr(from);

  terminal.type("tab 4\x1c");
  EXPECT_EQ(terminal.waitForExit(kTerminalReplySeconds), 0) << terminal.output().substr(typed);
  EXPECT_EQ(terminal.endingSignal(), 0);
  EXPECT_EQ(terminal.settings().c_lflag & echoing, echoing);
}

// No key puts a control character into the line typed: the quoted inserts (Ctrl-V, Ctrl-@) are
// off, so the bell and the tab after them go in as nothing. (The editor echoed them as ^G and ^I,
// a line feed as a line break, and the field took them.)
TEST_F(Terminal, AtATerminalNoKeyPutsAControlCharacterIntoTheLine) {
  PtyClient terminal({build_paths::kClientProgram, "--demo", "--home", home().string()}, {});
  ASSERT_TRUE(terminal.started());
  ASSERT_NE(terminal.waitFor("Type \"help\"", kTerminalReplySeconds), std::string::npos) << terminal.output();
  const auto from = terminal.output().size();
  using namespace std::string_literals;
  const std::string keys = "type 1 a\x16\ab\x16\tc\0\ad"s;  // Ctrl-@ is a NUL
  ASSERT_TRUE(typeLine(terminal, keys, "[2] Button")) << terminal.output();
  EXPECT_NE(terminal.output().find("[1] TextField \"abcd\"", from), std::string::npos)
      << terminal.output().substr(from);
  EXPECT_EQ(terminal.output().find('^', from), std::string::npos) << terminal.output().substr(from);
  terminal.type("quit\r");
  EXPECT_EQ(terminal.waitForExit(kTerminalReplySeconds), 0) << terminal.output();
}

// At a terminal `help` lays its descriptions out for the window, as wide as it is when typed: in
// 40 columns every line fits (the layout for 80 columns was wrapped by the terminal mid-word),
// and a window made wider gets longer lines, up to its width.
TEST_F(Terminal, AtATerminalHelpFitsTheWindow) {
  PtyClient terminal({build_paths::kClientProgram, "--demo", "--home", home().string()}, {}, PtyClient::Input::Terminal,
                     40);
  ASSERT_TRUE(terminal.started());
  ASSERT_NE(terminal.waitFor("Type \"help\"", kTerminalReplySeconds), std::string::npos) << terminal.output();
  // The columns of each line `help` prints, from its first command to its last.
  auto help = [&] {
    std::vector<std::size_t> widths;
    const auto from = terminal.output().size();
    terminal.type("help\r");
    const auto end = terminal.waitFor("Lines starting with #", kTerminalReplySeconds, from);
    const auto start = terminal.output().find("  help", from);
    if (end == std::string::npos || start > end) return widths;
    std::istringstream lines(terminal.output().substr(start, end - start));
    for (std::string line; std::getline(lines, line);) widths.push_back(terminalColumns(line));
    return widths;
  };
  auto widths = help();
  ASSERT_GT(widths.size(), 19u) << terminal.output();
  EXPECT_LE(*std::max_element(widths.begin(), widths.end()), 40u) << terminal.output();
  terminal.resize(100);
  widths = help();
  ASSERT_GT(widths.size(), 19u) << terminal.output();
  EXPECT_GT(*std::max_element(widths.begin(), widths.end()), 80u) << terminal.output();
  EXPECT_LE(*std::max_element(widths.begin(), widths.end()), 100u) << terminal.output();
  // Its closing sentence wraps too, in a window narrower than it.
  terminal.resize(30);
  const auto from = terminal.output().size();
  terminal.type("help\r");
  const auto end = terminal.waitFor("skipped.", kTerminalReplySeconds, from);
  const auto start = terminal.output().find("Lines starting with #", from);
  ASSERT_LT(start, end) << terminal.output();
  EXPECT_EQ(terminal.output().substr(start, end - start), "Lines starting with # are\r\n") << terminal.output();
  terminal.type("quit\r");
  EXPECT_EQ(terminal.waitForExit(kTerminalReplySeconds), 0) << terminal.output();
}

// A long line pasted at the prompt costs each key about the same whatever the length of the line
// so far: the session looked at the line through the editor's el_line(), which encodes all of it,
// at every key (40,000 characters took a minute and more).
TEST_F(Terminal, AtATerminalALongPastedLineTakesTimeInProportionToItsLength) {
  PtyClient terminal({build_paths::kClientProgram, "--demo", "--home", home().string()}, {});
  ASSERT_TRUE(terminal.started());
  ASSERT_NE(terminal.waitFor("Type \"help\"", kTerminalReplySeconds), std::string::npos) << terminal.output();
  const auto from = terminal.output().size();
  constexpr std::size_t kLength = 40000;
  const std::string piece(1000, 'x');
  const auto start = std::chrono::steady_clock::now();
  terminal.type("type 1 ");
  // In pieces, each echoed before the next goes: the terminal holds only so many keys unread.
  for (std::size_t typed = piece.size(); typed <= kLength; typed += piece.size()) {
    terminal.type(piece);
    ASSERT_TRUE(terminal.waitUntil(
        [&](const std::string& out) { return std::count(out.begin() + from, out.end(), 'x') >= std::ptrdiff_t(typed); },
        kTerminalReplySeconds))
        << typed;
  }
  EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 30);
  ASSERT_TRUE(typeLine(terminal, "", "[1] TextField \"" + std::string(kLength, 'x') + "\""));
  terminal.type("quit\r");
  EXPECT_EQ(terminal.waitForExit(kTerminalReplySeconds), 0);
}

// A terminal whose locale names a character set other than UTF-8 is told once, before the first
// prompt, that the client takes UTF-8 only; UTF-8 and the C and POSIX locales are not. The
// locales need not be installed.
TEST_F(Terminal, AtATerminalALocaleOfAnotherCharacterSetIsToldToUseUtf8) {
  const std::string notice = "The terminal's locale uses ";
  for (const auto& [locale, charset] :
       std::initializer_list<std::pair<std::string, std::string>>{{"zh_CN.GB18030", "GB18030"},
                                                                  {"de_DE.ISO-8859-15@euro", "ISO-8859-15"},
                                                                  {"C", ""},
                                                                  {"POSIX", ""},
                                                                  {"C.UTF-8", ""},
                                                                  {"zh_CN.utf8", ""}}) {
    PtyClient terminal({build_paths::kClientProgram, "--demo", "--home", home().string()}, {"LC_ALL=" + locale});
    ASSERT_TRUE(terminal.started());
    ASSERT_NE(terminal.waitFor("> ", kTerminalReplySeconds, terminal.waitFor("Type \"help\"", kTerminalReplySeconds)),
              std::string::npos)
        << terminal.output();
    const auto told = terminal.output().find(notice);
    if (charset.empty()) {
      EXPECT_EQ(told, std::string::npos) << locale << "\n" << terminal.output();
    } else {
      ASSERT_NE(told, std::string::npos) << locale << "\n" << terminal.output();
      EXPECT_EQ(terminal.output().substr(told, notice.size() + charset.size() + 1), notice + charset + ":") << locale;
      EXPECT_EQ(terminal.output().find(notice, told + 1), std::string::npos) << "once";
    }
    terminal.type("quit\r");
    EXPECT_EQ(terminal.waitForExit(kTerminalReplySeconds), 0) << locale;
  }
}

// Started with standard input or output closed (by a service, cron), the client ends by itself as
// with its input from /dev/null: a closed input is an ended one, closed output is discarded. (The
// run loop's eventfd took descriptor 0 and was read as the input: the client waited for good.)
TEST_F(Terminal, WithItsInputOrOutputClosedTheClientEndsAsWithAnEmptyInput) {
  const auto store = storeForTerminal();
  ASSERT_TRUE(store);
  const std::string client = "timeout 60 " + shellQuoted(build_paths::kClientProgram) + " --home " +
                             shellQuoted(home().string()) + " --store " + store->url();
  const ProgramRun empty = runProgram(client + " </dev/null");
  ASSERT_EQ(empty.exitCode, 0) << empty.output;
  for (const char* closed : {"<&-", ">&-", "2>&-"}) {
    const ProgramRun run = runProgram(client + " " + closed);
    EXPECT_EQ(run.exitCode, empty.exitCode) << closed << "\n" << run.output;
  }
}

// One client at a time on a data folder (as the phone runs one copy of an app): a second one
// started on it ends at once with one line naming the first's process and exit code 1, before it
// has read or written anything there (two on one folder each replaced the other's settings and
// history, and one's cart writes failed as the database was locked); the folder is free again as
// soon as the first has ended, even killed.
TEST_F(Terminal, ASecondClientOnTheSameDataFolderEndsAtOnce) {
  PtyClient first({build_paths::kClientProgram, "--demo", "--home", home().string()}, {});
  ASSERT_TRUE(first.started());
  ASSERT_NE(first.waitFor("Type \"help\"", kTerminalReplySeconds), std::string::npos) << first.output();
  ProgramRun second = runScript("quit\n");
  EXPECT_EQ(second.exitCode, 1) << second.output;
  EXPECT_EQ(second.output, "tarvomall: the data folder " + home().string() + " is in use by another tarvomall (pid " +
                               std::to_string(first.pid()) + ")\n");
  ASSERT_EQ(::kill(first.pid(), SIGKILL), 0);
  first.waitForExit(kEndsAtOnce);
  ASSERT_EQ(first.endingSignal(), SIGKILL);
  second = runScript("quit\n");
  EXPECT_EQ(second.exitCode, 0) << second.output;
}

// Keys typed while the app starts (the store slow to give its token) are not echoed by the
// terminal among the start's lines, where a pasted control character would reach it as itself:
// the first prompt shows them, and their Enter runs the line.
TEST_F(Terminal, AtATerminalKeysTypedWhileTheAppStartsWaitForTheFirstPrompt) {
  const auto store = storeForTerminal();
  ASSERT_TRUE(store);
  Held held(store->pid());
  ASSERT_GT(held.pid, 0);
  PtyClient terminal({build_paths::kClientProgram, "--home", home().string(), "--store", store->url()}, {});
  ASSERT_TRUE(terminal.started());
  ASSERT_NE(terminal.waitFor("start: waiting up to 15 s", kTerminalReplySeconds), std::string::npos)
      << terminal.output();
  terminal.type("tap 2\xC2\x9B\r");
  ASSERT_TRUE(held.resume());
  const auto intro = terminal.waitFor("Button \"跳过\"", kTerminalReplySeconds);
  ASSERT_NE(intro, std::string::npos) << terminal.output();
  EXPECT_EQ(terminal.output().rfind("tap 2", intro), std::string::npos) << terminal.output();
  EXPECT_NE(terminal.waitFor("Tab \"首页\" (selected)", kTerminalReplySeconds, intro), std::string::npos)
      << terminal.output();
  EXPECT_EQ(terminal.output().find("\xC2\x9B"), std::string::npos) << terminal.output();
  terminal.type("quit\r");
  EXPECT_EQ(terminal.waitForExit(kTerminalReplySeconds), 0) << terminal.output();
}

// A line typed that wraps over several rows stays whole in the window, the rows above it cleared
// and the line drawn again below: when the window is made narrower, which lays its rows out
// afresh; and when the screen is printed above it, the line's rows ending a column short where
// the next CJK character did not fit. (A narrower window kept the old rows of the line under the
// new ones, and the line's first row was left behind above the screen.)
TEST_F(Terminal, AtATerminalAWrappedLineStaysWholeWhenTheWindowNarrowsOrAScreenIsPrintedAboveIt) {
  const auto store = storeForTerminal();
  ASSERT_TRUE(store);
  constexpr int kColumns = 80;
  const auto started = startAtTheIntro(home(), *store, kColumns);
  ASSERT_TRUE(started);
  PtyClient& terminal = *started;
  TerminalScreen window(kColumns);
  std::size_t shown = 0;
  // The window's rows that start with `text`, once it has taken the output so far.
  auto rowsStartingWith = [&](std::string_view text) {
    window.write(std::string_view(terminal.output()).substr(shown));
    shown = terminal.output().size();
    int n = 0;
    for (const std::string& row : window.rows()) n += row.starts_with(text) ? 1 : 0;
    return n;
  };
  ASSERT_TRUE(typeLine(terminal, "tap 2", "[9] Item")) << terminal.output();
  // The store held, nothing the app does meanwhile writes to the window while it changes size.
  Held held(store->pid());
  ASSERT_GT(held.pid, 0);

  // A line of one row at 80 columns takes two at 40.
  const auto typed = terminal.output().size();
  const std::string digits = "0123456789012345678901234567890123456789012345678901234567890123456789";
  terminal.type("expect " + digits);
  ASSERT_TRUE(terminal.waitUntil([&](const std::string&) { return rowsStartingWith("> expect " + digits) == 1; },
                                 kTerminalReplySeconds))
      << terminal.output().substr(typed);
  window.resize(40);
  const auto narrowed = terminal.output().size();
  terminal.resize(40);
  // Emptied at once, the line leaves nothing of itself in the window.
  terminal.type("\x15");
  auto rows = [&] {
    std::string text;
    for (const std::string& row : window.rows()) text += row + "\n";
    return text;
  };
  // The prompt alone on the cursor's row.
  auto prompt = [&] {
    const auto all = window.rows();
    return static_cast<std::size_t>(window.cursorRow()) < all.size() && all[window.cursorRow()] == ">";
  };
  EXPECT_TRUE(terminal.waitUntil([&](const std::string&) { return rowsStartingWith("> expect") == 0 && prompt(); },
                                 kTerminalReplySeconds))
      << rows() << terminal.output().substr(narrowed);
  EXPECT_EQ(rows().find("56789"), std::string::npos) << rows();

  // Back at 80 columns, the product page opens while the store is held; a line of 75 CJK
  // characters is typed (three rows), and the page's reply prints the screen above it.
  window.resize(kColumns);
  terminal.resize(kColumns);
  ASSERT_TRUE(typeLine(terminal, "tap 9", "== 商品详情 ==")) << terminal.output();
  constexpr int kWide = 75;
  std::string wide;
  for (int i = 0; i < kWide; ++i) wide += "好";
  // Whether the line's characters have all been drawn since `from` (the editor draws its rows apart).
  auto drawn = [&](std::size_t from) {
    return terminal.waitUntil(
        [&](const std::string& out) {
          int n = 0;
          for (auto at = out.find("好", from); at != std::string::npos; at = out.find("好", at + 1)) ++n;
          return n >= kWide;
        },
        kTerminalReplySeconds);
  };
  const auto wideTyped = terminal.output().size();
  terminal.type("type 3 " + wide);
  ASSERT_TRUE(drawn(wideTyped)) << terminal.output().substr(wideTyped);
  const auto before = terminal.output().size();
  ASSERT_TRUE(held.resume());
  const auto reprinted = terminal.waitFor("== 商品详情 ==", kTerminalReplySeconds, before);
  ASSERT_NE(reprinted, std::string::npos) << terminal.output().substr(before);
  ASSERT_TRUE(drawn(reprinted)) << terminal.output().substr(before);
  EXPECT_EQ(rowsStartingWith("> type 3 "), 1) << terminal.output().substr(wideTyped);
  terminal.type("\x15quit\r");
  EXPECT_EQ(terminal.waitForExit(kTerminalReplySeconds), 0) << terminal.output();
}

// A line begun before the screen was printed again names elements of the screen the person read:
// it runs when its element [N] is still the one shown under that number (the login page printed
// again as its toast goes, "tap 8" its back button), and is refused with the reason when [N] now
// shows another (the product page's reply turns its [1] from "返回" into its picture). (The tap
// hit whatever the new screen numbered [1]: the photo browser opened.)
TEST_F(Terminal, AtATerminalALineBegunBeforeAReprintActsOnlyOnTheElementItsNumberShowed) {
  const auto store = storeForTerminal();
  ASSERT_TRUE(store);
  const auto started = startAtTheIntro(home(), *store);
  ASSERT_TRUE(started);
  PtyClient& terminal = *started;
  for (const auto& [line, shows] :
       {std::pair{"tap 2", "Tab \"首页\" (selected)"}, std::pair{"tab 5", "[1] Button \"登录\""},
        std::pair{"tap 1", "[8] Button image Back Chevron"}, std::pair{"tap 5", "请输入账号"}})
    ASSERT_TRUE(typeLine(terminal, line, shows)) << line << "\n" << terminal.output();
  // Typed while the toast shows; the screen is printed again when it goes, [8] the same button.
  auto from = terminal.output().size();
  terminal.type("tap 8");
  const auto reprinted = terminal.waitFor("== 登录 ==", kTerminalReplySeconds, from);
  ASSERT_NE(reprinted, std::string::npos) << terminal.output().substr(from);
  ASSERT_NE(terminal.waitFor("> tap 8", kTerminalReplySeconds, reprinted), std::string::npos);
  ASSERT_TRUE(typeLine(terminal, "", "[1] Button \"登录\"")) << terminal.output().substr(from);
  EXPECT_EQ(terminal.output().find("error:", from), std::string::npos) << terminal.output().substr(from);

  const auto held = productPageHeld(terminal, *store);
  ASSERT_TRUE(held);
  from = terminal.output().size();
  terminal.type("tap 1");
  ASSERT_NE(terminal.waitFor("tap 1", kTerminalReplySeconds, from), std::string::npos);
  ASSERT_TRUE(held->resume());
  const auto loaded = terminal.waitFor("Button \"加入购物车\"", kTerminalReplySeconds, from);
  ASSERT_NE(loaded, std::string::npos) << terminal.output().substr(from);
  ASSERT_NE(terminal.waitFor("> tap 1", kTerminalReplySeconds, loaded), std::string::npos);
  ASSERT_TRUE(typeLine(terminal, "", kBackRenumbered)) << terminal.output().substr(from);
  EXPECT_NE(terminal.output().find("error: the screen was printed again while the line was typed: [1] is now", from),
            std::string::npos)
      << terminal.output().substr(from);
  ASSERT_TRUE(typeLine(terminal, "screen", "Button \"加入购物车\"")) << terminal.output().substr(from);
  terminal.type("quit\r");
  EXPECT_EQ(terminal.waitForExit(kTerminalReplySeconds), 0) << terminal.output();
}

// A line typed while a command runs waits for the next prompt; its numbers are those of the screen
// shown when the command began: "tap 1" typed during a wait for the product page's reply names
// "返回", and is refused once the reply has made [1] its picture. (It was read against the screen
// printed after the wait and opened the photo browser.) Lines pasted at once were all typed
// against the screen shown then: the first "tap 2" skips the intro, and the second, meant for the
// intro's "跳过" too, is refused on the Home tab. (The lines after the first were read at the next
// prompt, against the screen the first had printed.)
TEST_F(Terminal, AtATerminalALineTypedAheadActsOnlyOnTheElementItsNumberShowed) {
  const auto store = storeForTerminal();
  ASSERT_TRUE(store);
  const auto started = startAtTheIntro(home(), *store);
  ASSERT_TRUE(started);
  PtyClient& terminal = *started;
  const auto pasted = terminal.output().size();
  terminal.type("tap 2\rtap 2\r");
  ASSERT_NE(terminal.waitFor("(it was Button \"跳过\"); nothing was done (type the line again)", kTerminalReplySeconds,
                             pasted),
            std::string::npos)
      << terminal.output().substr(pasted);
  ASSERT_TRUE(typeLine(terminal, "screen", "Tab \"首页\" (selected)")) << terminal.output().substr(pasted);
  const auto held = productPageHeld(terminal, *store);
  ASSERT_TRUE(held);
  const auto from = terminal.output().size();
  terminal.type("wait 60 加入购物车\r");
  ASSERT_NE(terminal.waitFor("wait 60 加入购物车", kTerminalReplySeconds, from), std::string::npos);
  terminal.type("tap 1\r");
  ASSERT_TRUE(held->resume());
  ASSERT_NE(terminal.waitFor(kBackRenumbered, kTerminalReplySeconds, from), std::string::npos)
      << terminal.output().substr(from);
  ASSERT_TRUE(typeLine(terminal, "screen", "Button \"加入购物车\"")) << terminal.output().substr(from);
  terminal.type("quit\r");
  EXPECT_EQ(terminal.waitForExit(kTerminalReplySeconds), 0) << terminal.output();
}

// A store that takes the connection and never answers holds the start in its token fetch (for at
// most 15 s): the client says once that it waits for the store, and Ctrl-C at a terminal (SIGTERM
// without one) ends it at once, by that signal, as it ends a program. (Nothing was shown, and the
// signals were taken only once the start was over.)
TEST_F(Terminal, ASignalDuringTheStartEndsTheClient) {
  // A socket that listens and accepts nothing: a connection is made, and no answer ever comes.
  const int silent = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_GE(silent, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  ASSERT_EQ(::bind(silent, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(::listen(silent, 16), 0);
  ASSERT_EQ(::getsockname(silent, reinterpret_cast<sockaddr*>(&address), &length), 0);
  const std::string url = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port));
  for (const bool atTerminal : {true, false}) {
    SCOPED_TRACE(atTerminal ? "at a terminal" : "from a pipe");
    PtyClient client(
        {build_paths::kClientProgram, "--home", (home() / (atTerminal ? "live" : "piped")).string(), "--store", url},
        {}, atTerminal ? PtyClient::Input::Terminal : PtyClient::Input::Pipe);
    ASSERT_TRUE(client.started());
    ASSERT_NE(client.waitFor("start: waiting up to 15 s for the store's answer (Ctrl-C leaves)", kTerminalReplySeconds),
              std::string::npos)
        << client.output();
    if (atTerminal) client.type("\x03");
    else ASSERT_EQ(::kill(client.pid(), SIGTERM), 0);
    client.waitForExit(kEndsAtOnce);
    EXPECT_EQ(client.endingSignal(), atTerminal ? SIGINT : SIGTERM) << client.output();
    // The keys typed during the start were not echoed; the terminal echoes again.
    EXPECT_EQ(client.settings().c_lflag & (ECHO | ICANON), tcflag_t{ECHO | ICANON});
  }
  ::close(silent);
}

// Without a terminal (the commands from a pipe, or a script) SIGTERM, SIGHUP and SIGINT quit as
// `quit` does, and the client then ends by the signal: the change under way is awaited, its
// answer taken, the setting it changed written to disk and the database closed; a further signal
// ends the wait at once. (They ended the process where it stood: the member logged out by the
// store stayed logged in here.)
TEST_F(Terminal, WithoutATerminalASignalQuitsAsQuitDoes) {
  const auto store = storeForTerminal();
  ASSERT_TRUE(store);
  // The logout is tapped with the store held and SIGTERM sent: the store answers during the wait,
  // or a second signal comes first.
  for (const bool secondSignal : {false, true}) {
    SCOPED_TRACE(secondSignal ? "a second signal" : "the store answers");
    const std::filesystem::path folder = home() / (secondSignal ? "second" : "answered");
    auto settings = [&] {
      std::ifstream in(folder / "Library" / "Preferences" / "TarvoMall.plist");
      return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    PtyClient piped({build_paths::kClientProgram, "--home", folder.string(), "--store", store->url()}, {},
                    PtyClient::Input::Pipe);
    ASSERT_TRUE(piped.started());
    for (const auto& [line, shows] : kToTheMembersSettings)
      ASSERT_TRUE(typeLine(piped, line, shows, "\n")) << line << "\n" << piped.output();
    const auto from = piped.output().size();
    Held held(store->pid());
    ASSERT_GT(held.pid, 0);
    ASSERT_TRUE(typeLine(piped, "tap 5", "加载中", "\n")) << piped.output().substr(from);
    ASSERT_EQ(::kill(piped.pid(), SIGTERM), 0);
    ASSERT_NE(piped.waitFor("quit: waiting up to 10 s for the store's answer to 1 request", kTerminalReplySeconds, from),
              std::string::npos)
        << piped.output().substr(from);
    if (secondSignal) {
      ASSERT_EQ(::kill(piped.pid(), SIGINT), 0);
      piped.waitForExit(kEndsAtOnce);
      EXPECT_EQ(piped.endingSignal(), SIGTERM) << piped.output().substr(from);
      EXPECT_NE(settings().find("key_login_user_info"), std::string::npos) << "the store never answered";
      continue;
    }
    ASSERT_TRUE(held.resume());
    piped.waitForExit(kTerminalReplySeconds);
    EXPECT_EQ(piped.endingSignal(), SIGTERM) << piped.output().substr(from);
    EXPECT_EQ(settings().find("key_login_user_info"), std::string::npos) << settings();
    EXPECT_EQ(std::filesystem::file_size(folder / "Documents" / "T_Z_1_0_0" / "TarvoMall.db-wal"), 0u)
        << "the database was not closed at the quit";
    expectTheStoreSaw({"GET /api/app/100/member/logout.json"});
  }
}

// Commands from a pipe: while the client waits for the next one (the app does not run meanwhile),
// what the start changed is written behind as ever: the fresh token of a later start reaches the
// settings file with nothing typed. (Its write waited for the next command, and a "quit" then
// dropped it.)
TEST_F(Terminal, FromAPipeTheStartsChangesAreWrittenWhileTheClientWaits) {
  const auto store = storeForTerminal();
  ASSERT_TRUE(store);
  const std::filesystem::path folder = home() / "idle";
  const auto settings = [&] {
    std::ifstream in(folder / "Library" / "Preferences" / "TarvoMall.plist");
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  };
  const std::vector<std::string> client{build_paths::kClientProgram, "--home", folder.string(), "--store",
                                        store->url()};
  {
    PtyClient first(client, {}, PtyClient::Input::Pipe);
    ASSERT_TRUE(first.started());
    for (const auto& [line, shows] : {std::pair{"wait 60 Button \"跳过\"", "Button \"跳过\""},
                                      std::pair{"tap 2", "Tab \"首页\" (selected)"}, std::pair{"quit", "> quit"}})
      ASSERT_TRUE(typeLine(first, line, shows, "\n")) << line << "\n" << first.output();
    ASSERT_EQ(first.waitForExit(kEndsAtOnce), 0) << first.output();
  }
  const std::string before = settings();
  ASSERT_NE(before.find("APITOKEN"), std::string::npos) << before;
  PtyClient piped(client, {}, PtyClient::Input::Pipe);
  ASSERT_TRUE(piped.started());
  ASSERT_NE(piped.waitFor("Tab \"首页\" (selected)", kTerminalReplySeconds), std::string::npos) << piped.output();
  EXPECT_TRUE(pollFor([&] { return settings() != before; }, kTerminalReplySeconds)) << settings();
  piped.type("quit\n");
  EXPECT_EQ(piped.waitForExit(kEndsAtOnce), 0) << piped.output();
}

// A change the store has not answered when the person quits is waited for: the product is added
// to the cart with the store held, "quit" is typed at once, and the client says it waits for the
// store; once the store answers, the client ends and the cart of its next start holds the product.
// (The quit ended the process at once: whether the request had even left was a matter of
// milliseconds, and its answer never reached the local cart.)
TEST_F(Terminal, AQuitRightAfterAddingToTheCartWaitsForTheStoresAnswer) {
  const auto store = storeForTerminal();
  ASSERT_TRUE(store);
  {
    PtyClient terminal({build_paths::kClientProgram, "--home", home().string(), "--store", store->url()}, {});
    ASSERT_TRUE(terminal.started());
    ASSERT_NE(terminal.waitFor("Button \"跳过\"", kTerminalReplySeconds), std::string::npos) << terminal.output();
    const std::pair<const char*, const char*> steps[] = {{"tap 2", "Tab \"首页\" (selected)"},
                                                         {"tab 5", "[1] Button \"登录\""},
                                                         {"tap 1", "== 登录 =="},
                                                         {"type 2 13800138000", "[2] TextField \"13800138000\""},
                                                         {"type 4 abc_123", "[4] TextField \"•••••••\""},
                                                         {"tap 5", "Label \"塔沃会员"},
                                                         {"tab 1", "Label \"三门冰箱 BCD-216\""},
                                                         {"screen", "[9] Item"},
                                                         {"tap 9", "[11] Button \"加入购物车\""}};
    for (const auto& [line, shows] : steps) ASSERT_TRUE(typeLine(terminal, line, shows)) << terminal.output();
    const auto tapped = terminal.output().size();
    Held held(store->pid());
    ASSERT_GT(held.pid, 0);
    terminal.type("tap 11\rquit\r");
    EXPECT_NE(
        terminal.waitFor("quit: waiting up to 10 s for the store's answer to 1 request", kTerminalReplySeconds, tapped),
        std::string::npos)
        << terminal.output().substr(tapped);
    ASSERT_TRUE(held.resume());
    EXPECT_EQ(terminal.waitForExit(kTerminalReplySeconds), 0) << terminal.output().substr(tapped);
  }
  const std::string script = "tab 4\nwait 60 Label \"澜川 冰箱 BCD-216 三门\"\nquit\n";
  ProgramRun run = runProgram(shellQuoted(build_paths::kClientProgram) + " --home " + shellQuoted(home().string()) +
                              " --store " + store->url() + " --script " + shellQuoted(writeScript(script)));
  EXPECT_EQ(run.exitCode, 0) << run.output;
  expectTheStoreSaw({"PUT /api/app/100/cart/update.json?productIds=5001&numbers=1"});
}

// The terminal client as a user starts it: its command line, scripts against its demo pages, and
// the app started against the sample store.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "support/app_test.h"
#include "support/program.h"

class Terminal : public AppTest {
 protected:
  // The client with `arguments` (already quoted for the shell), `environment` set before it.
  ProgramRun client(const std::string& arguments, const std::string& environment = "") {
    return runProgram(environment + " " + shellQuoted(TARVOMALL_BIN) + " " + arguments);
  }
  // The script run against the demo pages.
  ProgramRun runScript(const std::string& script) {
    return client("--demo --home " + shellQuoted(home().string()) + " --script " + shellQuoted(writeScript(script)));
  }
  std::string writeScript(const std::string& script) {
    std::filesystem::create_directories(home());
    auto path = home() / "script.txt";
    std::ofstream(path) << script;
    return path.string();
  }
};

TEST_F(Terminal, ScriptDrivesTheDemoScreen) {
  ProgramRun run = runScript(R"(# greet, browse the list, switch tabs
expect 欢迎使用 TarvoMall
type 1 小明
tap 2
expect Alert "你好，小明"
alert 好的
tap 3
expect == 商品列表 ==
scroll 0 300
expect 商品 20
back
tab 2
expect 版本 1.0.0
expect 修改密码
screen
quit
expect never reached
)");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_NE(run.output.find("[1] TextField \"小明\""), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("[9] Tab \"我的\" (selected)"), std::string::npos) << run.output;  // after the member rows
}

TEST_F(Terminal, FailedExpectationOrBadCommandStopsTheScriptWithExitCodeOne) {
  ProgramRun run = runScript("expect 不存在的文字\ntap 1\n");
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.output.find("error: expected \"不存在的文字\" on the screen"), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("> tap 1"), std::string::npos) << run.output;

  run = runScript("tap 99\n");
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.output.find("error: no element [99] on the screen"), std::string::npos) << run.output;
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
                        {"tap 3\nscroll 0 nan", "usage: scroll N DY"},
                        {"scroll 0", "usage: scroll N DY"},
                        {"tap 1.9", "usage: tap N"},
                        {"tap -1", "usage: tap N"},
                        {"tab 1.5", "usage: tab N"},
                        {"type 1x 小明", "usage: type N TEXT"},
                        {"back now", "usage: back"}};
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
  for (const char* line : {"  help ", "  tap N ", "  type N TEXT ", "  back ", "  tab N ", "  scroll N DY ",
                           "  alert N|TITLE ", "  wait S ", "  open URL ", "  screen ", "  expect TEXT ", "  quit "})
    EXPECT_NE(run.output.find(line), std::string::npos) << line << "\n" << run.output;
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
      {"--home " + folder + " --store ftp://127.0.0.1:1", "",
       "tarvomall: --store: bad store address ftp://127.0.0.1:1"},
      {"--home " + folder, "TARVOMALL_STORE_URL=http://127.0.0.1:1/api",
       "tarvomall: TARVOMALL_STORE_URL: bad store address"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    ProgramRun run = client(c.arguments, c.environment);
    EXPECT_EQ(run.exitCode, 2) << run.output;
    EXPECT_EQ(run.output.find(c.error), 0u) << run.output;
    EXPECT_NE(run.output.find("\nusage: tarvomall [--home DIR] [--script FILE] [--store URL]"), std::string::npos)
        << run.output;
  }
}

TEST_F(Terminal, HelpAndVersion) {
  ProgramRun run = client("--version");
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.output, std::string("tarvomall ") + TARVOMALL_VERSION + "\n");

  run = client("--help", "TARVOMALL_HOME= XDG_DATA_HOME=/srv/data");
  EXPECT_EQ(run.exitCode, 0);
  for (const char* text : {"--home DIR", "--script FILE", "--store URL", "--help", "--version", "TARVOMALL_HOME",
                           "XDG_DATA_HOME", "TARVOMALL_STORE_URL", "here that is /srv/data/tarvomall"})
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

TEST_F(Terminal, TheSegmentBarsAndThePhotoBrowserOpenFromTheStartScreen) {
  ProgramRun run = runScript(R"(tap 5
expect == 分段栏 ==
tap 3
expect 已选择：洗衣机
back
tap 6
expect PageControl
tap 1
expect == 首页 ==
quit
)");
  EXPECT_EQ(run.exitCode, 0) << run.output;
}

// The app as a newcomer starts it against the sample store: the intro pages, then the tab root
// with its five tabs; the next start goes straight to the tab root.
TEST_F(Terminal, TheAppStartsAgainstTheSampleStoreAndReachesTheTabRoot) {
  const std::filesystem::path bin = std::filesystem::path(TARVOMALL_BIN).parent_path();
  const std::filesystem::path data = home() / "store-data", log = home() / "store.log";
  std::filesystem::create_directories(home());
  std::filesystem::copy(bin / "sample-store-data", data, std::filesystem::copy_options::recursive);
  // The store on a free port of its choosing, the client against it, then the store stopped.
  auto withStore = [&](const std::string& script) {
    const std::string q = shellQuoted(log.string());
    return runProgram(
        shellQuoted((bin / "sample-store").string()) + " --port 0 --data " + shellQuoted(data.string()) + " >" + q +
        " 2>&1 & pid=$!; port=; for i in $(seq 200); do "
        "port=$(sed -n 's|.*listening on http://127\\.0\\.0\\.1:\\([0-9]*\\).*|\\1|p' " +
        q +
        "); "
        "[ -n \"$port\" ] && break; sleep 0.05; done; " +
        shellQuoted(TARVOMALL_BIN) + " --home " + shellQuoted(home().string()) + " --store http://127.0.0.1:$port" +
        " --script " + shellQuoted(writeScript(script)) + "; code=$?; kill $pid; wait $pid; exit $code");
  };
  ProgramRun run = withStore(R"(expect Button "跳过"
tap 2
expect Tab "首页" (selected)
expect Tab "我的"
tab 4
expect Tab "购物车" (selected)
expect == 登录 ==
open alipay2088101568358171://safepay/?%7B%7D
expect Alert "提示" "交易失败"
alert 确定
wait 1
quit
)");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  const std::filesystem::path folder = home() / "Documents" / "T_Z_1_0_0";
  EXPECT_TRUE(std::filesystem::exists(folder / "TarvoMall.db"));
  EXPECT_TRUE(std::filesystem::exists(folder / "regions.plist"));
  std::ifstream storeLog(log);
  const std::string requests((std::istreambuf_iterator<char>(storeLog)), std::istreambuf_iterator<char>());
  for (const char* request : {"GET /api/app/100/auth/token.json", "GET /api/app/systools/upgradeParams",
                              "GET /api/app/100/region/list.json", "POST /api/app/promotion/activate.json"})
    EXPECT_NE(requests.find(request), std::string::npos) << request << "\n" << requests;

  run = withStore("expect Tab \"首页\" (selected)\nquit\n");
  EXPECT_EQ(run.exitCode, 0) << run.output;
}

TEST_F(Terminal, TheLoginPageAndTheRegistrationOpenFromTheStartScreen) {
  ProgramRun run = runScript(R"(expect 会员：未登录
tap 11
expect == 登录 ==
expect 忘记密码
tap 11
expect 主人，请把我们转到正确方向~
expect 《塔沃商城用户协议》
quit
)");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  // The rotation tiles say which way each picture's top points.
  EXPECT_NE(run.output.find("Button image qev_rotateView_image"), std::string::npos) << run.output;
}

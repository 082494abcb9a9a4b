// The terminal client as a user starts it: its command line, and scripts against its demo screen.
#include <filesystem>
#include <fstream>
#include <string>

#include "support/app_test.h"
#include "support/program.h"

class Terminal : public AppTest {
 protected:
  // The client with `arguments` (already quoted for the shell), `environment` set before it.
  ProgramRun client(const std::string& arguments, const std::string& environment = "") {
    return runProgram(environment + " " + shellQuoted(TARVOMALL_BIN) + " " + arguments);
  }
  ProgramRun runScript(const std::string& script) {
    std::filesystem::create_directories(home());
    auto path = home() / "script.txt";
    std::ofstream(path) << script;
    return client("--home " + shellQuoted(home().string()) + " --script " + shellQuoted(path.string()));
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
screen
quit
expect never reached
)");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_NE(run.output.find("[1] TextField \"小明\""), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("[2] Tab \"我的\" (selected)"), std::string::npos) << run.output;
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
  const Case cases[] = {{"wait nan", "usage: wait S"},         {"wait inf", "usage: wait S"},
                        {"wait -1", "usage: wait S"},          {"wait 1e9", "usage: wait S"},
                        {"wait", "usage: wait S"},             {"tap 3\nscroll 0 nan", "usage: scroll N DY"},
                        {"scroll 0", "usage: scroll N DY"},    {"tap 1.9", "usage: tap N"},
                        {"tap -1", "usage: tap N"},            {"tab 1.5", "usage: tab N"},
                        {"type 1x 小明", "usage: type N TEXT"}, {"back now", "usage: back"}};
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
                           "  alert N|TITLE ", "  wait S ", "  screen ", "  expect TEXT ", "  quit "})
    EXPECT_NE(run.output.find(line), std::string::npos) << line << "\n" << run.output;
  run = runScript("hlep\n");
  EXPECT_NE(run.output.find("error: unknown command: hlep (\"help\" lists the commands)"), std::string::npos) << run.output;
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
      {"--home " + folder + " --script " + folder, "", "tarvomall: --script " + home().string() + " is a folder, not a file"},
      {"--home " + folder + " --script " + folder + "/none.txt", "", "tarvomall: cannot read"},
      {"--home " + folder + " --store ftp://127.0.0.1:1", "", "tarvomall: --store: bad store address ftp://127.0.0.1:1"},
      {"--home " + folder, "TARVOMALL_STORE_URL=http://127.0.0.1:1/api", "tarvomall: TARVOMALL_STORE_URL: bad store address"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    ProgramRun run = client(c.arguments, c.environment);
    EXPECT_EQ(run.exitCode, 2) << run.output;
    EXPECT_EQ(run.output.find(c.error), 0u) << run.output;
    EXPECT_NE(run.output.find("\nusage: tarvomall [--home DIR] [--script FILE] [--store URL]"), std::string::npos) << run.output;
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
  const std::string start = "--home " + shellQuoted(home().string()) + " --script " + shellQuoted(script.string());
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
  ProgramRun run = client("--script " + shellQuoted(script.string()),
                          "TARVOMALL_HOME= XDG_DATA_HOME=" + shellQuoted(home().string()));
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_TRUE(std::filesystem::is_directory(home() / "tarvomall" / "Documents"));
  run = client("--script " + shellQuoted(script.string()), "TARVOMALL_HOME=" + shellQuoted((home() / "h").string()));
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
tap 2
expect == 首页 ==
quit
)");
  EXPECT_EQ(run.exitCode, 0) << run.output;
}

TEST_F(Terminal, TheLoginPageAndTheRegistrationOpenFromTheStartScreen) {
  ProgramRun run = runScript(R"(expect 会员：未登录
tap 7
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

// The terminal client driven by a script against its demo screen.
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>

#include "support/app_test.h"

namespace {

struct ScriptRun {
  int exitCode = -1;
  std::string output;
};

}  // namespace

class Terminal : public AppTest {
 protected:
  ScriptRun runScript(const std::string& script) {
    std::filesystem::create_directories(home());
    auto path = home() / "script.txt";
    std::ofstream(path) << script;
    std::string command = std::string(TARVOMALL_BIN) + " --home " + home().string() + " --script " + path.string() + " 2>&1";
    ScriptRun run;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return run;
    std::array<char, 4096> buffer{};
    std::size_t n = 0;
    while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) run.output.append(buffer.data(), n);
    int status = ::pclose(pipe);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
  }
};

TEST_F(Terminal, ScriptDrivesTheDemoScreen) {
  ScriptRun run = runScript(R"(# greet, browse the list, switch tabs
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
  ScriptRun run = runScript("expect 不存在的文字\ntap 1\n");
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.output.find("error: expected \"不存在的文字\" on the screen"), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("> tap 1"), std::string::npos) << run.output;

  run = runScript("tap 99\n");
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.output.find("error: no element [99] on the screen"), std::string::npos) << run.output;
}

TEST_F(Terminal, TheSegmentBarsAndThePhotoBrowserOpenFromTheStartScreen) {
  ScriptRun run = runScript(R"(tap 4
expect == 分段栏 ==
tap 3
expect 已选择：洗衣机
back
tap 5
expect PageControl
tap 2
expect == 首页 ==
quit
)");
  EXPECT_EQ(run.exitCode, 0) << run.output;
}

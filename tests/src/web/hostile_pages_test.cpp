// Store pages cannot hold the app: with a hostile page in the Circle tab (linked scripts from a
// server that never answers, a deeply nested page, an alert loop, busy timers, a 120 MB page),
// the Mine tab still answers within the script's normal time and memory stays bounded. The app
// runs on the real clock here, as a person meets it; each case prints its figures.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <fstream>
#include <functional>
#include <iostream>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "app/AppDelegate.h"
#include "client_support/session_fixture.h"
#include "kit/ScreenRegistry.h"
#include "services/browser_view.h"
#include "ui/navigation.h"
#include "ui/tab_bar.h"
#include "web/WebViewController.h"

namespace hostile_pages_test {

using Clock = std::chrono::steady_clock;

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define HOSTILE_PAGES_SANITIZED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(HOSTILE_PAGES_SANITIZED)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

double since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// A loopback server for what no store sends: one that takes connections and never answers, or
// one that answers every request with a text page of `bytes` bytes, written as the reader takes it.
class RawServer {
 public:
  explicit RawServer(std::size_t bytes = 0) : bytes_(bytes) {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    ::bind(fd_, reinterpret_cast<sockaddr*>(&a), len);
    ::listen(fd_, 64);
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    if (bytes_ > 0) thread_ = std::thread([this] { serve(); });
  }
  ~RawServer() {
    stopping_ = true;
    ::shutdown(fd_, SHUT_RDWR);
    if (int c = client_.exchange(-1); c >= 0) ::shutdown(c, SHUT_RDWR);
    if (thread_.joinable()) thread_.join();
    ::close(fd_);
  }
  RawServer(const RawServer&) = delete;
  RawServer& operator=(const RawServer&) = delete;
  std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

 private:
  void serve() {
    while (!stopping_) {
      const int c = ::accept(fd_, nullptr, nullptr);
      if (c < 0) return;
      client_ = c;
      std::string request;
      char buffer[4096];
      while (request.find("\r\n\r\n") == std::string::npos) {
        const ssize_t n = ::recv(c, buffer, sizeof buffer, 0);
        if (n <= 0) break;
        request.append(buffer, static_cast<std::size_t>(n));
      }
      std::string chunk = "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: " +
                          std::to_string(bytes_) + "\r\n\r\n";
      const std::string text(64 << 10, 'x');
      std::size_t left = bytes_;
      bool open = ::send(c, chunk.data(), chunk.size(), MSG_NOSIGNAL) > 0;
      while (open && left > 0 && !stopping_) {
        const std::size_t n = std::min(left, text.size());
        open = ::send(c, text.data(), n, MSG_NOSIGNAL) > 0;
        left -= n;
      }
      if (client_.exchange(-1) >= 0) ::close(c);
    }
  }

  int fd_ = -1;
  int port_ = 0;
  std::size_t bytes_;
  std::atomic<bool> stopping_{false};
  std::atomic<int> client_{-1};
  std::thread thread_;
};

// The process's resident memory in MB: now, and at its peak since resetPeak().
double residentMB(const char* key) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind(key, 0) == 0) return std::stod(line.substr(std::string(key).size())) / 1024;
  return 0;
}
void resetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

// The main loop's pulse: the longest it went without running a 10 ms timer.
class Pulse {
 public:
  Pulse() {
    timer_ = fnd::Timer::scheduled(0.01, true, [this](fnd::Timer&) {
      longest_ = std::max(longest_, since(last_));
      last_ = Clock::now();
    });
  }
  ~Pulse() { timer_->invalidate(); }
  double longest() const { return std::max(longest_, since(last_)); }

 private:
  std::shared_ptr<fnd::Timer> timer_;
  Clock::time_point last_ = Clock::now();
  double longest_ = 0;
};

class HostilePagesTest : public SessionTest {
 protected:
  // The most the Mine tab may take to answer: the script engine's time limit, and time for a
  // busy machine.
  static constexpr double kAnswerSeconds = 2.0 + 2.0;
  static constexpr double kPeakGrowthMB = 300;

  void SetUp() override {
    SessionTest::SetUp();
    openDatabase();
    loop().useRealClock();
    delegate = std::make_shared<mall::AppDelegate>();
    ui::Application::shared().delegate = delegate;
    ui_.window();
    delegate->initRootViewCtrlByTabBar();
    ui_.settle();
  }
  void TearDown() override {
    ui::Application::shared().delegate.reset();
    SessionTest::TearDown();
  }

  void circlePage(const std::string& body) {
    StoreReply r;
    r.contentType = "text/html;charset=UTF-8";
    r.body = "<html><head><title>圈子</title></head><body>" + body + "</body></html>";
    store.reply("GET", "/community/Circle/CircleIndex.html", r);
  }
  // Opens the Circle tab (its page goes onto the Home tab's stack) and waits for its page to commit.
  sdk::BrowserView& openCircle() {
    resetPeak();
    baselineMB_ = residentMB("VmRSS:");
    started_ = Clock::now();
    ui_.selectTab(2);
    auto& home = dynamic_cast<ui::NavigationController&>(*tabs().viewControllers().at(0));
    auto* circle = dynamic_cast<mall::WebViewController*>(home.topViewController().get());
    EXPECT_NE(circle, nullptr);
    return circle->webView()->wkWebView();
  }
  ui::TabBarController& tabs() { return *delegate->tabBarViewController(); }

  // A person's tap on the Mine tab while the page does what it does: the seconds until the tab
  // shows its rows.
  double tapMine() {
    const auto tapped = Clock::now();
    fnd::dispatch::main([this] { ui_.selectTab(4); });
    EXPECT_TRUE(waitFor([&] { return tabs().selectedIndex() == 4 && ui_.exists("我的订单"); }, 30));
    return since(tapped);
  }
  // Checks and prints a case's figures.
  void figures(const std::string& name, double answerSeconds, const Pulse& pulse, bool checksPeak = true) {
    const double peak = residentMB("VmHWM:");
    std::cout << "figures: " << name << ": Mine answered in " << answerSeconds << " s, longest main-loop stall "
              << pulse.longest() << " s, case took " << since(started_) << " s, peak resident " << peak << " MB ("
              << peak - baselineMB_ << " MB above the start)" << std::endl;
    EXPECT_LT(answerSeconds, kAnswerSeconds) << name;
    if (checksPeak) {
      EXPECT_LT(peak - baselineMB_, kPeakGrowthMB) << name;
    }
  }

  std::shared_ptr<mall::AppDelegate> delegate;
  double baselineMB_ = 0;
  Clock::time_point started_;
};

TEST_F(HostilePagesTest, LinkedScriptsFromAServerThatNeverAnswersLeaveTheAppFree) {
  RawServer silent;
  std::string scripts;
  for (int i = 0; i < 20; ++i) scripts += "<script src='" + silent.url("/s" + std::to_string(i) + ".js") + "'></script>";
  circlePage("<p>圈子正文</p>" + scripts + "<script>document.title = '全部到齐';</script>");
  Pulse pulse;
  auto& page = openCircle();
  ASSERT_TRUE(waitFor([&] { return ui_.exists("圈子正文"); }, 30)) << "the page shows while its scripts are awaited";
  EXPECT_TRUE(page.isLoading());
  const double answer = tapMine();
  // Each linked script fails within the time all of them may take; the page then finishes.
  ASSERT_TRUE(waitFor([&] { return !page.isLoading(); }, sdk::kLinkedScriptsSeconds + 15));
  EXPECT_LT(since(started_), sdk::kLinkedScriptsSeconds + 10);
  EXPECT_EQ(page.title(), "全部到齐");
  EXPECT_TRUE(console().contains("web page: more than 16 linked scripts; the rest are left out"));
  figures("20 linked scripts, server never answers", answer, pulse);
}

// Pages large in elements rather than bytes: one nested too deep shows a refusal, one very wide
// shows its first blocks only.
struct LargeDocument {
  std::string name;
  std::string body;
  std::string shows;      // a line the page shows
  std::string orShows;    // or this one instead (empty: none)
  std::string leftOut;    // a line it does not show; empty: none
};

class LargeDocumentsTest : public HostilePagesTest, public ::testing::WithParamInterface<LargeDocument> {};

std::string repeated(int times, const std::function<std::string(int)>& part) {
  std::string out;
  for (int i = 0; i < times; ++i) out += part(i);
  return out;
}

TEST_P(LargeDocumentsTest, ShowARefusalOrTheirFirstBlocksWhileTheAppAnswers) {
  const LargeDocument& c = GetParam();
  circlePage(c.body);
  Pulse pulse;
  auto& page = openCircle();
  const double answer = tapMine();
  ASSERT_TRUE(waitFor([&] { return !page.isLoading(); }, 60));
  const std::string shown = ui::render(page);
  EXPECT_TRUE(shown.find(c.shows) != std::string::npos ||
              (!c.orShows.empty() && shown.find(c.orShows) != std::string::npos))
      << c.name;
  if (!c.leftOut.empty()) {
    EXPECT_EQ(shown.find(c.leftOut), std::string::npos) << c.name;
  }
  std::size_t blocks = 0;
  for (std::size_t at = 0; (at = shown.find("\n", at)) != std::string::npos; ++at) ++blocks;
  EXPECT_LE(blocks, sdk::kMaxShownBlocks + 20) << c.name;
  // Under the address sanitizer every small block carries guard bytes and freed memory is held
  // back for a while, which for a page of 300,000 elements alone goes past the bound: its memory
  // is checked in builds without it.
  figures(c.name + " (" + std::to_string(c.body.size() >> 10) + " KB)", answer, pulse, !kSanitized);
}

INSTANTIATE_TEST_SUITE_P(
    Pages, LargeDocumentsTest,
    ::testing::Values(
        LargeDocument{"100000 nested divs", repeated(100000, [](int) { return std::string("<div>"); }) + "深",
                      "Label \"页面层级过深，无法显示\"", "", "深\""},
        LargeDocument{"200000 nested divs", repeated(200000, [](int) { return std::string("<div>"); }) + "深",
                      "Label \"页面层级过深，无法显示\"", "", "深\""},
        LargeDocument{"100000 links", repeated(100000, [](int i) {
                        return "<p><a href='/l" + std::to_string(i) + "'>链接" + std::to_string(i) + "号</a></p>";
                      }),
                      // Its first blocks, or the refusal when the parser runs past its time (a
                      // busy machine under the sanitizers).
                      "链接0号", "Label \"页面层级过深，无法显示\"", "链接99999号"}),
    [](const ::testing::TestParamInfo<LargeDocument>& info) {
      return std::to_string(info.index);
    });

TEST_F(HostilePagesTest, AnAlertLoopShowsAFewAlertsAndTheAppAnswers) {
  circlePage("<p>弹窗</p><script>for (;;) alert('又来了');</script>");
  Pulse pulse;
  openCircle();
  ASSERT_TRUE(waitFor([&] { return ui_.visibleAlert() != nullptr; }, 30));
  int dismissals = 0;
  while (ui_.visibleAlert() && dismissals < 50) {
    ui_.pressAlert("确定");
    ++dismissals;
    waitFor([&] { return ui_.visibleAlert() != nullptr; }, 0.5);
  }
  EXPECT_LE(dismissals, sdk::kMaxDialogsInRow);
  EXPECT_FALSE(ui_.visibleAlert());
  const double answer = tapMine();
  figures("alert loop (" + std::to_string(dismissals) + " dismissals)", answer, pulse);
}

// A page that posts to the app in a loop has a few messages a second taken and the rest dropped:
// before, each queued a task for the main loop (a million in the script's two seconds), whose
// prompts then held the loop for most of a minute.
TEST_F(HostilePagesTest, AMessageFloodIsCutToAFewASecondAndTheAppAnswers) {
  circlePage("<p>消息</p><script>for (;;) webkit.messageHandlers.qvk.postMessage({method: 'device_shake'});</script>");
  Pulse pulse;
  const auto opened = std::chrono::steady_clock::now();
  openCircle();
  ASSERT_TRUE(waitFor([&] { return console().contains("was stopped"); }, 30));
  // The script's half second is of its own processor time: on a busy machine it spans more
  // seconds of the clock the limit counts, and each second may take its share.
  const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - opened).count();
  const double answer = tapMine();
  std::size_t taken = 0;
  for (std::size_t at = 0; (at = console().text().find("JS 调用了 qvk 方法", at)) != std::string::npos; ++at) ++taken;
  EXPECT_LE(taken, std::size_t((std::ceil(seconds) + 1) * sdk::kMaxMessagesPerSecond)) << seconds << " s";
  figures("message flood", answer, pulse);
}

// A script that navigates or reloads in a loop is stopped for its time and navigates nowhere:
// before, it navigated once stopped, and a page reloading itself so held the app again and again.
TEST_F(HostilePagesTest, AScriptNavigatingInALoopIsStoppedAndNavigatesNowhere) {
  StoreReply next;
  next.contentType = "text/html;charset=UTF-8";
  next.body = "<html><head><title>下一页</title></head><body><p>到了</p></body></html>";
  store.reply("GET", "/community/next.html", next);
  circlePage("<p>跳</p><script>for (;;) location.href = '/community/next.html';</script>");
  Pulse pulse;
  openCircle();
  ASSERT_TRUE(waitFor([&] { return console().contains("was stopped"); }, 30));
  figures("navigation loop", tapMine(), pulse);
  EXPECT_EQ(store.count("GET", "/community/next.html"), 0u);
}

TEST_F(HostilePagesTest, AScriptReloadingInALoopIsStoppedAndReloadsNothing) {
  circlePage("<p>又来</p><script>for (;;) location.reload();</script>");
  Pulse pulse;
  openCircle();
  ASSERT_TRUE(waitFor([&] { return console().contains("was stopped"); }, 30));
  figures("reload loop", tapMine(), pulse);
  EXPECT_EQ(store.count("GET", "/community/Circle/CircleIndex.html"), 1u);
}

TEST_F(HostilePagesTest, BusyTimersTakeABoundedShareShownLessHiddenAndLogLittle) {
  // A few more timers than a page may keep waiting: setting them stays far within the script's
  // time even where the machine is short of memory and each page fault counts against it.
  circlePage(R"(<p>忙</p><script>
      var busy = 0;
      function work() { var t = Date.now(); while (Date.now() - t < 150); busy += Date.now() - t; setTimeout(work, 0); }
      setTimeout(work, 0);
      for (var i = 0; i < 1100; i++) setTimeout(function () { console.log('tick'); }, 0);
      </script>)");
  Pulse pulse;
  auto& page = openCircle();
  ASSERT_TRUE(waitFor([&] { return !page.isLoading(); }, 30));
  auto busySeconds = [&] {
    double out = 0;
    page.evaluateJavaScript("busy", [&](const fnd::Value& v, const std::optional<fnd::Error>&) {
      out = v.is_number() ? v.get<double>() / 1000 : -1;
    });
    return out;
  };
  // Shown: the page's scripts take about their share of the time.
  const double shownFrom = busySeconds();
  const auto shownStart = Clock::now();
  waitFor([] { return false; }, 6);
  const double shownShare = (busySeconds() - shownFrom) / since(shownStart);
  EXPECT_LT(shownShare, sdk::kScriptShareShown + 0.1);
  // The page runs, only more slowly (on a busy machine its first turn may come after the window).
  EXPECT_TRUE(waitFor([&] { return busySeconds() > 0; }, 30));

  const double answer = tapMine();
  // Out of the window: a timer now and then.
  const double hiddenFrom = busySeconds();
  const auto hiddenStart = Clock::now();
  waitFor([] { return false; }, 3);
  const double hiddenShare = (busySeconds() - hiddenFrom) / since(hiddenStart);
  EXPECT_LT(hiddenShare, 0.08);

  std::size_t ticks = 0;
  for (std::size_t at = 0; (at = console().text().find("web console: tick", at)) != std::string::npos; ++at) ++ticks;
  EXPECT_LE(ticks, static_cast<std::size_t>(sdk::kMaxLogLinesPerSecond) * (static_cast<std::size_t>(since(started_)) + 1));
  std::cout << "figures: busy timers: script share " << shownShare << " shown, " << hiddenShare << " hidden; " << ticks
            << " console lines" << std::endl;
  figures("busy timers", answer, pulse);
}

TEST_F(HostilePagesTest, A120MegabyteTextPageStopsAtThePageLimitAndShowsARefusal) {
  RawServer huge(std::size_t(120) << 20);
  circlePage("<p>跳转</p><script>location.href = '" + huge.url("/huge.html") + "';</script>");
  Pulse pulse;
  auto& page = openCircle();
  const double answer = tapMine();
  ASSERT_TRUE(waitFor([&] { return page.URL() == huge.url("/huge.html") && !page.isLoading(); }, 60));
  EXPECT_NE(ui::render(page).find("Label \"页面过大，无法显示\""), std::string::npos) << ui::render(page);
  EXPECT_TRUE(console().contains("web page: the page is larger than 8 MB; a refusal shows in its place"));
  figures("120 MB text page", answer, pulse);
}

}  // namespace hostile_pages_test

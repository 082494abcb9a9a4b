/*
 * Drives the shared toast centre on a clock the tests move by hand: they post texts, advance the
 * time, then compare the current message and the log of shown ones. Texts wait in a queue and
 * appear one at a time, so what is on screen depends on both the order of posting and the time
 * elapsed.
 */
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/WSAlertCenter.h"
#include "support/app_test.h"

namespace {

using mall::WSAlertCenter;

class ToastCentreTest : public AppTest {
 protected:
  WSAlertCenter& centre() { return WSAlertCenter::defaultCenter(); }
  std::vector<std::string> shown() { return {centre().shownMessages().begin(), centre().shownMessages().end()}; }
};

TEST_F(ToastCentreTest, QueuedTextsShowOneAfterAnotherOnTheTimeline) {
  centre().postAlertWithMessage("一");
  centre().postAlertWithMessage("二");
  centre().postAlertWithMessage("");
  centre().postAlertWithMessage("三");
  // Four posts leave three entries, as the empty text is not queued.
  EXPECT_EQ(centre().alerts().size(), 3u);
  // Each toast takes 0.15 + 1.5 + 0.2 s; the next follows without a gap.
  const std::pair<double, std::optional<std::string>> timeline[] = {
      {0.0, "一"}, {1.84, "一"}, {1.86, "二"}, {3.69, "二"}, {3.71, "三"}, {5.54, "三"}, {5.56, std::nullopt}};
  double t = 0;
  // Toasts end at 1.85, 3.70 and 5.55 s, and samples fall 0.01 s either side. Times are absolute,
  // so each step advances by the difference.
  for (const auto& [at, text] : timeline) {
    advance(at - t);
    t = at;
    EXPECT_EQ(centre().currentMessage(), text) << "at " << at;
  }
  EXPECT_FALSE(centre().active());
  EXPECT_EQ(shown(), (std::vector<std::string>{"一", "二", "三"}));
}

TEST_F(ToastCentreTest, TextAlreadyQueuedOrFadingIsDropped) {
  centre().postAlertWithMessage("同一");
  centre().postAlertWithMessage("同一");
  EXPECT_EQ(centre().alerts().size(), 1u);
  advance(1.75);  // fading out
  centre().postAlertWithMessage("同一");
  EXPECT_EQ(centre().alerts().size(), 1u);
  // Now at 1.95 s, past the end at 1.85, so the same text is accepted again.
  advance(0.2);
  EXPECT_FALSE(centre().active());
  centre().postAlertWithMessage("同一");
  EXPECT_EQ(centre().currentMessage(), "同一");
  EXPECT_EQ(shown(), (std::vector<std::string>{"同一", "同一"}));
}

TEST_F(ToastCentreTest, DelayedPostAndFixedStatusTexts) {
  centre().postAlertWithMessageAfterDelay("稍后", 2.0);
  advance(1.9);
  EXPECT_FALSE(centre().active());
  advance(0.2);
  EXPECT_EQ(centre().currentMessage(), "稍后");
  centre().postAlertWithMessageStaus(1);
  centre().postAlertWithMessageStaus(4);
  centre().postAlertWithMessageStaus(0);
  advance(10);
  EXPECT_EQ(shown(), (std::vector<std::string>{"稍后", "商品开抢前会给你发送提醒", "已抢光，重新开卖会给你发送提醒", "收藏成功"}));
}

}  // namespace

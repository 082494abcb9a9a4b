/*
 * Checks two ways of tying a callback to a lifetime: a Subscription, whose callback runs when it
 * is ended, and weakly(), whose block runs while its owner lives.
 */
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/lifetime.h"
#include "foundation/notification_center.h"
#include "support/app_test.h"

using fnd::Subscription;

TEST(Subscription, EndsOnceWhenEndedDestroyedOrReplaced) {
  int ended = 0;
  {
    Subscription s([&] { ++ended; });
    s.end();
    s.end();
  }
  EXPECT_EQ(ended, 1);
  {
    Subscription a([&] { ++ended; });
    Subscription b = std::move(a);  // moved: only b ends it
    EXPECT_FALSE(a.active());
    // The new callback adds 10, so the total shows which one ran: 2 means the old one ended and
    // the new one waits, and 12 after the block adds the new one.
    b = Subscription([&] { ended += 10; });  // replacing ends the old one
    EXPECT_EQ(ended, 2);
  }
  EXPECT_EQ(ended, 12);
  {
    Subscription kept([&] { ++ended; });
    kept.release();
  }
  EXPECT_EQ(ended, 12);
}

TEST_F(AppTest, ObservationEndsWithItsSubscription) {
  std::vector<std::string> seen;
  {
    auto sub = fnd::subscribe("Ping", [&](const fnd::Notification& n) { seen.push_back(n.name); });
    fnd::NotificationCenter::defaultCenter().post("Ping");
  }
  fnd::NotificationCenter::defaultCenter().post("Ping");
  EXPECT_EQ(seen, std::vector<std::string>{"Ping"});
}

TEST(Weakly, DoesNothingOnceTheOwnerIsGone) {
  auto owner = std::make_shared<int>(7);
  int got = 0;
  auto block = fnd::weakly(owner, [&](const std::shared_ptr<int>& o, int add) { got = *o + add; });
  block(1);
  EXPECT_EQ(got, 8);
  owner.reset();
  // The owner has expired, so got stays 8 and does not become 12.
  block(5);
  EXPECT_EQ(got, 8);
}

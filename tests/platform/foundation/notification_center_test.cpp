/*
 * Posts notifications and compares the recorded calls with the expected ones, order included.
 * Observers are plain addresses used as identities, a name or sender given at registration narrows
 * what reaches them, and removal goes by observer, by observer and name, or by token. The recorder
 * test posts through the shared default center and reads what the fixture's notes() collected.
 */
#include <string>
#include <vector>

#include "foundation/notification_center.h"
#include "support/app_test.h"

using fnd::Notification;
using fnd::NotificationCenter;

TEST(NotificationCenterTest, DeliversInRegistrationOrderToNameAndSenderFilters) {
  NotificationCenter c;
  std::vector<std::string> calls;
  int a, b, senderX, senderY;
  c.addObserver(&a, "n", [&](const Notification&) { calls.push_back("a"); });
  c.addObserver(
      &b, "n", [&](const Notification&) { calls.push_back("b-fromX"); }, &senderX);
  c.addObserver(&b, "", [&](const Notification& n) { calls.push_back("b-all:" + n.name); });
  c.addObserver(&a, "other", [&](const Notification&) { calls.push_back("a-other"); });
  // senderY does not match b's senderX filter, so that callback is skipped; the observer
  // registered with an empty name still gets the post.
  c.post("n", {}, {}, &senderY);
  EXPECT_EQ(calls, (std::vector<std::string>{"a", "b-all:n"}));
  calls.clear();
  c.post("n", std::string("payload"), {}, &senderX);
  EXPECT_EQ(calls, (std::vector<std::string>{"a", "b-fromX", "b-all:n"}));
  // Takes away b's filtered observer of "n"; the one b registered under the empty name stays and
  // is called by the next post.
  c.removeObserver(&b, "n");
  calls.clear();
  c.post("n", {}, {}, &senderX);
  EXPECT_EQ(calls, (std::vector<std::string>{"a", "b-all:n"}));
  // Without a name, both of a's registrations go, "n" and "other", which the final count of 0
  // depends on.
  c.removeObserver(&a);
  c.removeObserver(&b);
  EXPECT_EQ(c.observerCount(), 0u);
}

TEST(NotificationCenterTest, ObserversMayAddAndRemoveObserversDuringAPost) {
  NotificationCenter c;
  std::vector<std::string> calls;
  int first, second, third;
  c.addObserver(&first, "n", [&](const Notification&) {
    calls.push_back("first");
    c.removeObserver(&second);  // removed before its turn: not called
    c.addObserver(&third, "n", [&](const Notification&) { calls.push_back("third"); });
    c.removeObserver(&first);  // removing itself while running is safe
  });
  c.addObserver(&second, "n", [&](const Notification&) { calls.push_back("second"); });
  // third is added while this post runs and is not part of it; the next post reaches it.
  c.post("n");
  EXPECT_EQ(calls, (std::vector<std::string>{"first"}));
  c.post("n");
  EXPECT_EQ(calls, (std::vector<std::string>{"first", "third"}));
}

class NotificationRecorderTest : public AppTest {};

TEST_F(NotificationRecorderTest, RecordsNameObjectAndUserInfoInOrder) {
  auto& c = NotificationCenter::defaultCenter();
  auto rec = std::make_shared<int>(5);
  c.post("first", std::string("insert"), fnd::AnyMap{{"k", 1}});
  c.postFrom("second", rec);
  ASSERT_EQ(notes().names(), (std::vector<std::string>{"first", "second"}));
  auto first = notes().named("first").at(0);
  EXPECT_EQ(std::any_cast<std::string>(first.object), "insert");
  EXPECT_EQ(first.userInfo.get<int>("k"), 1);
  EXPECT_EQ(notes().all()[1].sender, rec.get());
}

// Removing by observer and name, by token, or from inside a post keeps the rest in the order
// they were added, observers of every name among them.
TEST(NotificationCenterTest, OrderSurvivesRemovalsByNameTokenAndDuringAPost) {
  NotificationCenter c;
  std::vector<std::string> calls;
  int a, b, every, late;
  // The returned lambda outlives this call, so it holds what by value, while calls is a local of
  // the test and is taken by reference.
  auto note = [&](std::string what) { return [&calls, what](const Notification&) { calls.push_back(what); }; };
  c.addObserver(&a, "n", note("a1"));
  const auto everyToken = c.addObserver(&every, "", note("every"));
  // Declared ahead of b's callback, which captures it by reference and so sees the token assigned
  // further down, before the first post.
  std::uint64_t lateToken = 0;
  c.addObserver(&b, "n", [&](const Notification&) {
    calls.push_back("b");
    c.removeToken(lateToken);  // a later observer of this post, removed before its turn
  });
  c.addObserver(&a, "m", note("a-m"));
  lateToken = c.addObserver(&late, "n", note("late"));
  c.removeObserver(&a, "n");  // a keeps its observer of "m"
  c.addObserver(&a, "n", note("a2"));

  c.post("n");
  EXPECT_EQ(calls, (std::vector<std::string>{"every", "b", "a2"}));
  calls.clear();
  c.post("m");
  EXPECT_EQ(calls, (std::vector<std::string>{"every", "a-m"}));
  c.removeToken(everyToken);
  calls.clear();
  c.post("n");
  EXPECT_EQ(calls, (std::vector<std::string>{"b", "a2"}));
  // Left are b on "n" and a on both "m" and "n"; every and late went by token.
  EXPECT_EQ(c.observerCount(), 3u);
  c.removeObserver(&a);
  c.removeObserver(&b);
  EXPECT_EQ(c.observerCount(), 0u);
}

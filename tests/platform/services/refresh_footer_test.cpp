// The load-more footer: content taller than the view loads more at its end; a shorter list never
// asks by itself, only when a shopper drags it up.
#include "services/refresh_footer.h"

#include "platform/ui/ui_fixture.h"

namespace {

using RefreshFooterTest = UiTest;

// A scroll view that forwards its scrolling to the footer, as the list screens do.
class Forwarder : public ui::ScrollViewDelegate {
 public:
  std::shared_ptr<sdk::RefreshAutoFooter> footer;
  void scrollViewDidScroll(ui::ScrollView& view) override {
    if (footer) footer->scrollViewDidScroll(view);
  }
};

TEST_F(RefreshFooterTest, ALongListLoadsAtItsEndAShortOneOnlyWhenDraggedUp) {
  struct Case {
    double content;
    const char* what;
  };
  for (const Case& c : {Case{1200, "taller than the view"}, Case{300, "shorter than the view"}}) {
    SCOPED_TRACE(c.what);
    auto list = ui::make<ui::ScrollView>(ui::Rect(0, 0, 375, 600));
    list->setContentSize({375, c.content});
    int loads = 0;
    auto forward = std::make_shared<Forwarder>();
    forward->footer = sdk::RefreshAutoFooter::attach(*list, [&] { ++loads; });
    list->setDelegate(forward);
    ui_.window()->addSubview(list);

    // The list laid out and moved by the program: nothing is asked.
    list->setContentOffset({0, 1});
    list->setContentOffset({0, 0});
    list->layoutIfNeeded();
    EXPECT_EQ(loads, 0);

    if (c.content > 600) {
      list->dragToOffset({0, 100});
      EXPECT_EQ(loads, 0) << "the end is not in view yet";
      list->dragToOffset(list->maximumOffset());
      EXPECT_EQ(loads, 1);
    } else {
      list->dragToOffset({0, -40});  // pulled down: the header's gesture, not the footer's
      EXPECT_EQ(loads, 0);
      list->dragToOffset({0, 60});
      EXPECT_EQ(loads, 1);
    }
    // Once per refreshing, however often the list moves meanwhile.
    list->dragToOffset({0, c.content});
    EXPECT_EQ(loads, 1);
    forward->footer->endRefreshing();
    list->setContentOffset({0, 0});
    EXPECT_EQ(loads, 1);
    list->removeFromSuperview();
  }
}

// Attached while the list is empty, the footer moves below the content as the content grows or
// shrinks (a reply arriving, a page added, rows deleted), with no scrolling in between.
TEST_F(RefreshFooterTest, TheFooterStaysBelowTheContentAsItChanges) {
  auto list = ui::make<ui::ScrollView>(ui::Rect(0, 0, 375, 600));
  auto footer = sdk::RefreshAutoFooter::attach(*list, [] {});
  EXPECT_EQ(footer->frame().y(), 0);
  for (double content : {480.0, 1320.0, 240.0}) {
    list->setContentSize({375, content});
    EXPECT_EQ(footer->frame(), ui::Rect(0, content, 375, sdk::RefreshAutoFooter::kHeight));
  }
  // A footer that has gone is no longer told.
  footer->removeFromSuperview();
  footer.reset();
  list->setContentSize({375, 900});
  EXPECT_EQ(list->contentSize().height, 900);
}

}  // namespace

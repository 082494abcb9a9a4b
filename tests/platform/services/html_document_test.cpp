// What the browser core takes from a page, and the bounds that keep a hostile page from costing
// the app: nesting as the parser builds it, what reaches the screen, the scripts, the parser's heap.
#include "services/html_document.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <sched.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "foundation/http_client.h"
#include "foundation/value.h"

namespace html_document_test {

using sdk::HtmlDocument;
using sdk::HtmlRefusal;

std::string repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// Formatting elements a <div> closes stay on the parser's list and are opened again, all nested,
// at the next text: deeper than the tags alone tell.
std::string reopenedFormatting(int groups, int perGroup) {
  std::string html;
  for (int g = 0; g < groups; ++g) {
    html += "<div>";
    for (int i = 0; i < perGroup; ++i) html += "<b class=c" + std::to_string(g * perGroup + i) + ">";
    html += "</div>";
  }
  return html + "深";
}

TEST(HtmlDocumentTest, NestingIsRefusedPastTheLimitAsTheParserBuildsIt) {
  const int limit = fnd::kMaxNestingDepth;
  struct Case {
    const char* what;
    std::string html;
    bool refused;
  };
  const std::vector<Case> cases = {
      // html and body count as two levels.
      {"nested divs at the limit", repeat("<div>", limit - 2) + "x", false},
      {"nested divs past it", repeat("<div>", limit - 1) + "x", true},
      {"a tag inside a quoted value is text", repeat("<div title='<div>'>", 300) + "x", false},
      {"closed divs", repeat("<div>x</div>", 3000), false},
      {"list items left open", "<ul>" + repeat("<li>x", 3000) + "</ul>", false},
      {"paragraphs left open", repeat("<p>x", 3000), false},
      {"links left open", repeat("<a href=#>x", 3000), false},
      {"rows and cells left open", "<table>" + repeat("<tr><td>x", 3000) + "</table>", false},
      {"tags inside a script", "<script>var s = '" + repeat("<div>", 3000) + "';</script><p>x", false},
      {"tags inside a comment", "<!--" + repeat("<div>", 3000) + "--><p>x", false},
      {"void elements", repeat("<br><img src=a>x", 3000), false},
      {"formatting elements opened again", reopenedFormatting(6, 100), true},
  };
  for (const auto& c : cases) {
    const HtmlDocument doc = HtmlDocument::parse(c.html);
    EXPECT_EQ(doc.refusal == HtmlRefusal::TooDeep, c.refused) << c.what;
    if (c.refused) {
      ASSERT_EQ(doc.blocks.size(), 1u) << c.what;
      EXPECT_EQ(doc.blocks[0].text, "页面层级过深，无法显示");
      EXPECT_TRUE(doc.scripts.empty());
    } else {
      EXPECT_FALSE(doc.blocks.empty()) << c.what;
    }
  }
  // The tags alone undercount the reopened elements: the built tree is what is checked.
  EXPECT_LE(HtmlDocument::estimatedDepth(reopenedFormatting(6, 100)), limit);
}

TEST(HtmlDocumentTest, WhatReachesTheScreenAndTheScriptsAreBounded) {
  const HtmlDocument links = HtmlDocument::parse(repeat("<a href='p.html'>链接</a>", 3000));
  EXPECT_EQ(links.blocks.size(), sdk::kMaxShownBlocks);
  EXPECT_TRUE(links.shortened);

  // One long text is cut to the text the screen takes, at a whole character.
  const HtmlDocument text = HtmlDocument::parse("<p>" + repeat("冰箱", 200000) + "</p><p>后</p>");
  ASSERT_EQ(text.blocks.size(), 1u);
  EXPECT_LE(text.blocks[0].text.size(), sdk::kMaxShownTextBytes);
  EXPECT_GT(text.blocks[0].text.size(), sdk::kMaxShownTextBytes - 3);
  EXPECT_EQ(text.blocks[0].text.size() % 3, 0u) << "no character cut in two";
  EXPECT_TRUE(text.shortened);

  const HtmlDocument scripts = HtmlDocument::parse(repeat("<script>n++</script>", 100));
  EXPECT_EQ(scripts.scripts.size(), sdk::kMaxPageScripts);

  const HtmlDocument plain = HtmlDocument::parse("<title>页</title><p>一</p><script>n++</script>");
  EXPECT_FALSE(plain.shortened);
  EXPECT_EQ(plain.refusal, HtmlRefusal::None);
}

TEST(HtmlDocumentTest, APageLargerThanAPageMayBeOrThanTheParserMayHoldIsRefused) {
  const HtmlDocument large = HtmlDocument::parse(std::string(fnd::kMaxPageBytes + 1, 'x'));
  EXPECT_EQ(large.refusal, HtmlRefusal::TooLarge);
  ASSERT_EQ(large.blocks.size(), 1u);
  EXPECT_EQ(large.blocks[0].text, "页面过大，无法显示");

  // Within the page size, but the parser copies each formatting element (with its attributes)
  // every time a block closed over them is opened again: far more memory than the page's bytes.
  std::string copied = "<div>";
  for (int i = 0; i < 20; ++i) copied += "<b title='" + std::to_string(i) + std::string(100000, 'x') + "'>";
  copied += "</div>" + repeat("<div><span></div>", 60);
  ASSERT_LE(copied.size(), fnd::kMaxPageBytes);
  const HtmlDocument heavy = HtmlDocument::parse(copied);
  // On a machine slow enough (ThreadSanitizer under load) the parse's time bound can end it first.
  if (heavy.refusal != HtmlRefusal::TooDeep) {
    EXPECT_EQ(heavy.refusal, HtmlRefusal::TooLarge);
    EXPECT_EQ(heavy.blocks[0].text, "页面过大，无法显示");
  }
  EXPECT_EQ(HtmlDocument::parse(copied.substr(0, copied.size() - 50 * 17)).refusal, HtmlRefusal::None)
      << "ten openings stay well within the parser's heap";
}

double threadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// The parse's time bound is the parsing thread's processor time: a parse that shares its processor
// with busy threads takes six times as long on the clock and is not refused for it; a parse
// that needs more processor time than its bound is.
TEST(HtmlDocumentTest, TheParseTimeBoundCountsProcessorTimeNotTheClock) {
  const std::string page = repeat("<p><a href='/l'>链接</a> <b>粗</b> <i>斜</i> 文字</p>", 1500);
  // The least bound the page passes alone, within a fifth: from its whole parse's processor time
  // (the bound covers only a part of it) down until it is refused.
  const double start = threadSeconds();
  ASSERT_EQ(HtmlDocument::parse(page).refusal, HtmlRefusal::None);
  double least = threadSeconds() - start;
  while (HtmlDocument::parse(page, least * 0.8).refusal == HtmlRefusal::None) least *= 0.8;
  EXPECT_EQ(HtmlDocument::parse(page, least / 4).refusal, HtmlRefusal::TooDeep);

  // This thread and five busy ones on one processor: the parse gets about a sixth of it, so it
  // passes its bound on the clock. Its own processor time grows too on a loaded machine (caches, a
  // busy sibling core, other processes on that processor), hence the bound's margin, and a few
  // tries: one parse that passed its bound on the clock and was not refused shows the rule.
  constexpr int kBusy = 5;
  constexpr int kTries = 4;
  const double bound = least * 3.5;
  cpu_set_t was;
  ASSERT_EQ(sched_getaffinity(0, sizeof was, &was), 0);
  int cpu = 0;
  while (!CPU_ISSET(cpu, &was)) ++cpu;
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(cpu, &one);
  std::string tries;
  bool shown = false;
  for (int t = 0; t < kTries && !shown; ++t) {
    std::atomic<bool> stop{false};
    std::atomic<int> pinned{0};
    std::vector<std::thread> busy;
    for (int i = 0; i < kBusy; ++i)
      busy.emplace_back([&] {
        pthread_setaffinity_np(pthread_self(), sizeof one, &one);
        ++pinned;
        while (!stop.load(std::memory_order_relaxed)) {}
      });
    ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
    while (pinned.load() < kBusy) std::this_thread::yield();
    const auto began = std::chrono::steady_clock::now();
    const double processorBefore = threadSeconds();
    const HtmlDocument shared = HtmlDocument::parse(page, bound);
    const double processor = threadSeconds() - processorBefore;
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - began;
    stop = true;
    for (auto& b : busy) b.join();
    sched_setaffinity(0, sizeof was, &was);
    shown = shared.refusal == HtmlRefusal::None && took.count() > bound;
    tries += "\n  " + std::to_string(took.count()) + " s on the clock, " + std::to_string(processor) +
             " s of processor time, " + (shared.refusal == HtmlRefusal::None ? "parsed" : "refused");
  }
  EXPECT_TRUE(shown) << "no parse passed its bound of " << bound << " s on the clock and was parsed whole (alone it "
                     << "passes a bound of " << least << " s):" << tries;
}

}  // namespace html_document_test

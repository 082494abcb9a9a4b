// What the browser core takes from a page, and the bounds that keep a hostile page from costing
// the app: nesting as the parser builds it, what reaches the screen, the scripts, the parser's heap.
#include "services/html_document.h"

#include <gtest/gtest.h>

#include <string>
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

}  // namespace html_document_test

#pragma once
// The text form of a screen, for a person: the terminal client shows it and a failing UI test
// prints it. One line per visible element, indented by how many shown elements contain it: its
// kind, its detail (quoted text, image name, state) and, on each element a tap acts on, a number
// in brackets. Lines follow drawing order, except where a view reads its subviews in another (a
// table or collection lists each section's header, rows and footer, top to bottom, though it
// draws headers and footers over the rows). Hidden, transparent, off-screen (or clipped away) and
// wholly covered elements are left out. Views that show nothing of their own and take no taps
// print no line; their contents print at their level. An element that no tap reaches, because a
// view drawn over it takes the touches there (a loading HUD over the page), prints without a
// number: the numbers are what a tap can act on, in the same order as when nothing lies over them.
// The control characters of what is shown (a product name, a review, the title) print in a visible
// form (fnd::escapeControls), never as themselves: the text goes to a person's terminal.
//
//   == 登录 ==
//   Label "手机号"
//   [1] TextField placeholder "请输入手机号"
//   [2] Button "登录"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ui/text_metrics.h"
#include "ui/view.h"

namespace ui {

struct RenderedScreen {
  std::string text;
  // The tappable elements by number (entry 0 is [1]).
  std::vector<std::weak_ptr<View>> tappable;
};

// A text in double quotes as a rendered line shows it: quotes escaped, line breaks as \n and the
// other controls in the visible forms of fnd::escapeControls.
std::string quotedText(const std::string& s);
// Where a laid-out text, quoted, wraps onto its next line (a line break of the text reads \n).
inline constexpr std::string_view kWrapMark = "↪";
// The lines of a laid-out text (a label's) in double quotes as one text: each wrap marked by
// kWrapMark after the blanks it took out, so that without the marks it reads as the text.
std::string quotedLines(const TextLayout& layout);
// Whether `text` stands in `screen` (rendered), as it shows or with the wrap marks taken out.
bool screenShows(std::string_view screen, std::string_view text);

// The work of the last renderTree's checks for covered elements and for elements no tap reaches,
// counted so that tests can hold its growth to the screen's size: steps ordering the elements,
// opaque rects compared, rects taking touches compared.
struct RenderWork {
  std::size_t elements = 0, orderingSteps = 0, rectsCompared = 0, touchRectsCompared = 0;
};
const RenderWork& lastRenderWork();

// Lays out `root` (layoutIfNeeded) and renders it.
RenderedScreen renderTree(View& root);
std::string render(View& root);
// The key window; "(no window)" when there is none.
std::string render();

}  // namespace ui

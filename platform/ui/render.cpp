#include "ui/render.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "foundation/text.h"
#include "ui/application.h"
#include "ui/controls.h"
#include "ui/gesture.h"

namespace ui {

namespace {

// What the text needs of one view, taken in one visit: a large screen's views no longer stand in
// the caches by the time its lines are written.
struct Node {
  View* view;
  Rect visible;  // window rect after clipping
  bool shown;    // prints a line
  bool tappable;
  bool covers;  // opaque: hides what lies wholly under it
  bool readsInDrawingOrder;
  int depth;
  std::size_t subtreeEnd;  // index past its last descendant
  std::string_view kind;   // shown nodes only, as the text
  std::optional<std::string> text;  // what it shows of its own
  std::uint32_t touch;              // its entry in the touch list, or kNoTouch
};

constexpr std::uint32_t kNoTouch = static_cast<std::uint32_t>(-1);

// What touches may reach of a node that takes them, kept apart from the nodes (most take none).
struct TouchReach {
  // Where a touch may stop at it or inside it: its window rect within each of its containers (a
  // container's hit test asks only inside its bounds).
  Rect area;
  Rect frame;  // its window rect, unclipped: where a finger is aimed at it
};

bool contains(const Rect& outer, const Rect& inner) {
  return inner.minX() >= outer.minX() && inner.maxX() <= outer.maxX() && inner.minY() >= outer.minY() &&
         inner.maxY() <= outer.maxY();
}

// Lists `v` and what it shows inside it, in drawing order. `toWindow` takes v's coordinates to the
// window's: each subview's is its own step composed with it, so that every element's place costs
// one step whatever its depth. Each element's text is asked for once. `touchClip` is the part of
// the screen inside every container of v; `interactive`, whether touches still go down to v.
void visit(View& v, const AffineTransform& toWindow, const Rect& clip, const Rect& touchClip, double alpha,
           bool interactive, int depth, std::vector<Node>& out, std::vector<TouchReach>& touches) {
  if (v.isHidden()) return;
  alpha *= v.alpha();
  // A hit test passes by a view of its own alpha below 0.01, not by one faded by its containers.
  interactive = interactive && v.isUserInteractionEnabled() && v.alpha() >= 0.01;
  Rect rect = toWindow.apply(v.bounds());
  Rect touchArea = interactive ? rect.intersection(touchClip) : Rect();
  std::uint32_t touch = kNoTouch;
  if (!touchArea.isEmpty()) {
    touch = static_cast<std::uint32_t>(touches.size());
    touches.push_back({touchArea, rect});
  }
  if (alpha < 0.01) {
    // Not drawn, yet it takes the touches over its area: one node stands for it and its contents.
    if (touch != kNoTouch)
      out.push_back({&v, {}, false, false, false, true, depth, out.size() + 1, {}, std::nullopt, touch});
    return;
  }
  Rect visible = rect.intersection(clip);
  bool onScreen = !visible.isEmpty();
  bool tappable = onScreen && interactive && v.isTappable();
  std::optional<std::string> text = onScreen ? v.renderText() : std::nullopt;
  bool shown = onScreen && (tappable || text.has_value());
  const auto& bg = v.backgroundColor();
  bool covers = onScreen && alpha >= 0.999 && bg && bg->patternImage.empty() && bg->alpha >= 0.999;
  std::size_t index = out.size();
  out.push_back({&v, visible, shown, tappable, covers, v.readsInDrawingOrder(), depth, 0,
                 shown ? v.kindName() : std::string_view(), shown ? std::move(text) : std::nullopt, touch});
  Rect childClip = v.clipsToBounds() ? visible : clip;
  if (!v.clipsToBounds() || onScreen) {
    const auto& subviews = v.subviews();
    for (std::size_t i = 0; i < subviews.size(); ++i) {
      // The next sibling is read once this one's subtree is done: ask for it now, with what the
      // commonest kinds add to a view (a label's text, a button's titles).
      if (i + 1 < subviews.size()) {
        constexpr std::size_t kRead = std::max(sizeof(Label), sizeof(Button));
        const char* next = reinterpret_cast<const char*>(subviews[i + 1].get());
        for (std::size_t at = 0; at < kRead; at += 64) __builtin_prefetch(next + at);
      }
      View& s = *subviews[i];
      if (v.rendersSubview(s))
        visit(s, s.transformToSuperview().concat(toWindow), childClip, touchArea, alpha, interactive,
              shown ? depth + 1 : depth, out, touches);
    }
  }
  out[index].subtreeEnd = out.size();
}

// Rects drawn so far (opaque ones, or those taking touches), in a grid over the screen: each rect
// is filed under every cell it touches, so the rects that may hold a given rect are those filed
// under the cell of its top-left corner, and those that may meet it, those filed under the cells
// it touches. A rect held by one already filed adds nothing to either answer and is dropped.
class RectGrid {
 public:
  // `compared` counts the filed rects looked at.
  RectGrid(const Rect& screen, std::size_t expected, std::size_t& compared)
      : compared_(compared),
        origin_(screen.origin),
        side_(std::clamp<std::size_t>(static_cast<std::size_t>(std::ceil(std::sqrt(static_cast<double>(expected)))), 1,
                                      128)),
        cellW_(std::max(screen.width(), 1.0) / static_cast<double>(side_)),
        cellH_(std::max(screen.height(), 1.0) / static_cast<double>(side_)),
        cells_(side_ * side_) {}

  void add(const Rect& r) {
    if (holds(r)) return;
    rects_.push_back(r);
    const std::size_t x0 = column(r.minX()), x1 = column(r.maxX()), y0 = row(r.minY()), y1 = row(r.maxY());
    for (std::size_t y = y0; y <= y1; ++y)
      for (std::size_t x = x0; x <= x1; ++x) cells_[y * side_ + x].push_back(rects_.size() - 1);
  }

  bool holds(const Rect& r) const {
    for (std::size_t i : cells_[row(r.minY()) * side_ + column(r.minX())]) {
      ++compared_;
      if (contains(rects_[i], r)) return true;
    }
    return false;
  }

  bool holds(Point p) const {
    for (std::size_t i : cells_[row(p.y) * side_ + column(p.x)]) {
      ++compared_;
      if (rects_[i].contains(p)) return true;
    }
    return false;
  }

 private:
  std::size_t index(double at, double cell) const {
    const double i = std::floor(at / cell);
    if (!(i > 0)) return 0;
    return i >= static_cast<double>(side_ - 1) ? side_ - 1 : static_cast<std::size_t>(i);
  }
  std::size_t column(double x) const { return index(x - origin_.x, cellW_); }
  std::size_t row(double y) const { return index(y - origin_.y, cellH_); }

  std::size_t& compared_;
  Point origin_;
  std::size_t side_;
  double cellW_, cellH_;
  std::vector<std::vector<std::size_t>> cells_;
  std::vector<Rect> rects_;
};

// Walks the nodes from the last drawn back, handing each to `file`, and each node that `wanted`
// picks to `check` once every node drawn after it (not one of its own subviews) has been filed:
// the wanted nodes are listed by where their subtree ends (one list per end, threaded through
// `next`), so that ordering them costs one pass.
template <class Wanted, class Check, class File>
void walkBack(const std::vector<Node>& nodes, Wanted wanted, Check check, File file, std::size_t& steps) {
  constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  // Kept with their room between renders, as the node list is.
  thread_local std::vector<std::size_t> endingAt, next;
  endingAt.assign(nodes.size() + 1, kNone);
  next.assign(nodes.size(), kNone);
  for (std::size_t i = 0; i < nodes.size(); ++i)
    if (wanted(i)) {
      next[i] = endingAt[nodes[i].subtreeEnd];
      endingAt[nodes[i].subtreeEnd] = i;
    }
  for (std::size_t end = nodes.size(); end > 0; --end) {
    for (std::size_t i = endingAt[end]; i != kNone; i = next[i]) {
      ++steps;
      check(i);
    }
    ++steps;
    file(end - 1);
  }
}

// Marks, in one walk back from the last drawn, the shown nodes that an opaque node drawn after them
// wholly hides (`covered`), and the tappable nodes left to show that no tap reaches (`unreachable`):
// a view drawn after them takes the touches over them (a loading HUD over the page). A node is
// reached where a finger aims as a tap aims (its centre, else a 5 × 5 grid over its part on screen)
// when the point lies where a touch may stop at it and under no view drawn later that takes
// touches; a node with no such point is asked of the hit test itself (a view drawn later may let
// touches through part of itself).
struct Hidden {
  std::vector<bool> covered, unreachable;
};
Hidden hiddenNodes(const std::vector<Node>& nodes, const std::vector<TouchReach>& touches, View& root,
                   const Rect& screen, RenderWork& work) {
  Hidden out{std::vector<bool>(nodes.size(), false), std::vector<bool>(nodes.size(), false)};
  std::size_t covers = 0;
  for (const Node& n : nodes) covers += n.covers ? 1 : 0;
  RectGrid coverGrid(screen, covers, work.rectsCompared), touchGrid(screen, touches.size(), work.touchRectsCompared);
  std::vector<std::size_t> ask;
  walkBack(
      nodes, [&](std::size_t i) { return nodes[i].shown; },
      [&](std::size_t i) {
        const Node& n = nodes[i];
        if (covers > 0 && coverGrid.holds(n.visible)) {
          out.covered[i] = true;
          return;
        }
        if (!n.tappable) return;
        if (n.touch == kNoTouch) {
          out.unreachable[i] = true;
          return;
        }
        const TouchReach& t = touches[n.touch];
        const Rect part = aimedPart(t.frame, screen);
        for (int k = 0; k < kAimPoints; ++k)
          if (const Point p = aimPoint(part, k); t.area.contains(p) && !touchGrid.holds(p)) return;
        ask.push_back(i);
      },
      [&](std::size_t j) {
        if (nodes[j].covers) coverGrid.add(nodes[j].visible);
        if (nodes[j].touch != kNoTouch) touchGrid.add(touches[nodes[j].touch].area);
      },
      work.orderingSteps);
  for (std::size_t i : ask) out.unreachable[i] = !pointReaching(root, *nodes[i].view);
  return out;
}

// Lists node i and what it holds in reading order: each node before its contents, the subviews of
// a view in the order it reads them (drawing order unless it says otherwise).
void listForReading(const std::vector<Node>& nodes, std::size_t i, std::vector<std::size_t>& out) {
  out.push_back(i);
  const std::size_t end = nodes[i].subtreeEnd;
  if (end == i + 1) return;
  if (nodes[i].readsInDrawingOrder) {
    for (std::size_t c = i + 1; c < end; c = nodes[c].subtreeEnd) listForReading(nodes, c, out);
    return;
  }
  std::vector<std::size_t> children;
  for (std::size_t c = i + 1; c < end; c = nodes[c].subtreeEnd) children.push_back(c);
  if (children.size() > 1) {
    std::vector<const View*> shown;
    shown.reserve(children.size());
    for (std::size_t c : children) shown.push_back(nodes[c].view);
    const std::vector<std::size_t> order = nodes[i].view->readingOrder(shown);
    if (order.size() == children.size()) {
      std::vector<std::size_t> drawn = std::move(children);
      children.clear();
      for (std::size_t k : order) children.push_back(drawn.at(k));
    }
  }
  for (std::size_t c : children) listForReading(nodes, c, out);
}

RenderWork lastWork;

}  // namespace

std::string quotedText(const std::string& s) {
  std::string out = "\"";
  std::string_view rest = s;
  for (std::size_t quote; (quote = rest.find('"')) != std::string_view::npos; rest.remove_prefix(quote + 1)) {
    fnd::appendEscapingControls(out, rest.substr(0, quote));
    out += "\\\"";
  }
  fnd::appendEscapingControls(out, rest);
  return out + "\"";
}

std::string quotedLines(const TextLayout& layout) {
  std::string text;
  for (std::size_t i = 0; i < layout.lines.size(); ++i) {
    if (i > 0) {
      const auto& wrap = layout.wraps[i - 1];
      text += wrap ? *wrap + std::string(kWrapMark) : "\n";
    }
    text += layout.lines[i];
  }
  return quotedText(text);
}

bool screenShows(std::string_view screen, std::string_view text) {
  return screen.find(text) != std::string_view::npos ||
         (screen.find(kWrapMark) != std::string_view::npos &&
          fnd::replaceOccurrences(screen, kWrapMark, "").find(text) != std::string::npos);
}

RenderedScreen renderTree(View& root) {
  root.layoutIfNeeded();
  // The lists of one render, kept with their room for the next: a large screen's lists would
  // otherwise take fresh memory from the system, page by page, at every render.
  thread_local std::vector<Node> nodes;
  thread_local std::vector<std::size_t> reading;
  thread_local std::vector<TouchReach> touches;
  nodes.clear();
  touches.clear();
  reading.clear();
  const AffineTransform rootToWindow = root.windowTransform();
  const Rect screen = rootToWindow.apply(root.bounds());
  visit(root, rootToWindow, screen, screen, 1, true, 0, nodes, touches);

  RenderedScreen out;
  if (auto* w = dynamic_cast<Window*>(&root); w && w->rootViewController()) {
    std::string title = w->rootViewController()->screenTitle();
    if (!title.empty()) {
      out.text += "== ";
      fnd::appendEscapingControls(out.text, title);
      out.text += " ==\n";
    }
  }
  lastWork = {nodes.size(), 0, 0, 0};
  const auto [covered, unreachable] = hiddenNodes(nodes, touches, root, screen, lastWork);
  if (!nodes.empty()) listForReading(nodes, 0, reading);
  for (std::size_t i : reading) {
    const Node& n = nodes[i];
    if (!n.shown || covered[i]) continue;
    out.text.append(static_cast<std::size_t>(n.depth) * 2, ' ');
    if (n.tappable && !unreachable[i]) {
      out.tappable.push_back(n.view->shared());
      out.text.append("[").append(std::to_string(out.tappable.size())).append("] ");
    }
    out.text.append(n.kind);
    // What a view shows comes from outside (a store's reply, a typed text): its controls never
    // reach the terminal.
    if (n.text && !n.text->empty()) fnd::appendEscapingControls(out.text.append(" "), *n.text);
    out.text.push_back('\n');
  }
  // The texts go with the render; the lists keep their room.
  nodes.clear();
  return out;
}

const RenderWork& lastRenderWork() { return lastWork; }

std::string render(View& root) { return renderTree(root).text; }

std::string render() {
  auto w = Application::shared().keyWindow();
  return w ? render(*w) : "(no window)\n";
}

}  // namespace ui

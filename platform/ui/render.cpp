#include "ui/render.h"

#include "ui/application.h"

namespace ui {

namespace {

struct Node {
  View* view;
  Rect visible;       // window rect after clipping
  bool shown;         // prints a line
  bool tappable;
  bool covers;        // opaque: hides what lies wholly under it
  int depth;
  std::size_t subtreeEnd;  // index past its last descendant
};

bool contains(const Rect& outer, const Rect& inner) {
  return inner.minX() >= outer.minX() && inner.maxX() <= outer.maxX() && inner.minY() >= outer.minY() &&
         inner.maxY() <= outer.maxY();
}

void visit(View& v, const Rect& clip, double alpha, bool interactive, int depth, std::vector<Node>& out) {
  if (v.isHidden()) return;
  alpha *= v.alpha();
  if (alpha < 0.01) return;
  interactive = interactive && v.isUserInteractionEnabled();
  Rect rect = v.frameInWindow();
  Rect visible = rect.intersection(clip);
  bool onScreen = !visible.isEmpty();
  bool tappable = onScreen && interactive && v.isTappable();
  bool shown = onScreen && (tappable || v.renderText().has_value());
  const auto& bg = v.backgroundColor();
  bool covers = onScreen && alpha >= 0.999 && bg && bg->patternImage.empty() && bg->alpha >= 0.999;
  std::size_t index = out.size();
  out.push_back({&v, visible, shown, tappable, covers, depth, 0});
  Rect childClip = v.clipsToBounds() ? visible : clip;
  if (!v.clipsToBounds() || onScreen)
    for (auto& s : v.subviews())
      if (v.rendersSubview(*s)) visit(*s, childClip, alpha, interactive, shown ? depth + 1 : depth, out);
  out[index].subtreeEnd = out.size();
}

}  // namespace

std::string quotedText(const std::string& s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '\n') out += "\\n";
    else if (c == '"') out += "\\\"";
    else out += c;
  }
  return out + "\"";
}

RenderedScreen renderTree(View& root) {
  root.layoutIfNeeded();
  std::vector<Node> nodes;
  Rect screen = root.frameInWindow();
  visit(root, screen, 1, true, 0, nodes);

  RenderedScreen out;
  if (auto* w = dynamic_cast<Window*>(&root); w && w->rootViewController()) {
    std::string title = w->rootViewController()->screenTitle();
    if (!title.empty()) out.text += "== " + title + " ==\n";
  }
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    const Node& n = nodes[i];
    if (!n.shown) continue;
    bool covered = false;
    for (std::size_t j = n.subtreeEnd; j < nodes.size() && !covered; ++j)
      covered = nodes[j].covers && contains(nodes[j].visible, n.visible);
    if (covered) continue;
    std::string line(static_cast<std::size_t>(n.depth) * 2, ' ');
    if (n.tappable) {
      out.tappable.push_back(n.view->shared());
      line += "[" + std::to_string(out.tappable.size()) + "] ";
    }
    line += n.view->kindName();
    if (auto t = n.view->renderText(); t && !t->empty()) line += " " + *t;
    out.text += line + "\n";
  }
  return out;
}

std::string render(View& root) { return renderTree(root).text; }

std::string render() {
  auto w = Application::shared().keyWindow();
  return w ? render(*w) : "(no window)\n";
}

}  // namespace ui

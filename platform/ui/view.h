#pragma once
// The retained view tree. A view owns its subviews (shared_ptr); its superview is a plain
// back pointer that the superview clears when it lets the view go, so it never dangles. A
// controller that owns a view registers itself as the view's controller (held weakly) and
// comes next after the view in the responder chain. Views are made and changed on the main
// thread only (FND_CHECK_MAIN_THREAD, in the test configuration).
//
// Create views with ui::make<T>(...).

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/thread_check.h"
#include "foundation/value.h"
#include "ui/color.h"
#include "ui/geometry.h"
#include "ui/image.h"
#include "ui/responder.h"

namespace ui {

class Window;
class GestureRecognizer;

template <class T, class... A>
std::shared_ptr<T> make(A&&... args) {
  return std::make_shared<T>(std::forward<A>(args)...);
}

enum class ContentMode {
  ScaleToFill,
  ScaleAspectFit,
  ScaleAspectFill,
  Redraw,
  Center,
  Top,
  Bottom,
  Left,
  Right,
  TopLeft,
  TopRight,
  BottomLeft,
  BottomRight
};

// A shape sublayer: a polyline path stroked with an optional dash pattern (the dashed lines of
// coupons and dividers).
struct ShapeLayer {
  Rect frame;
  std::vector<Point> path;
  std::optional<Color> strokeColor, fillColor;
  double lineWidth = 1;
  std::vector<double> lineDashPattern;
};

// A layer transition (fade, push, moveIn, reveal) with its side ("fromLeft", "fromRight",
// "fromTop", "fromBottom") and timing.
struct Transition {
  Transition(std::string type = "fade", std::string subtype = {}, double duration = 0.25)
      : type(std::move(type)), subtype(std::move(subtype)), duration(duration) {}
  std::string type;
  std::string subtype;
  double duration;
  std::string timingFunction;
  double startTime = 0;  // loop time it was added
};

struct Layer {
  double cornerRadius = 0;
  double borderWidth = 0;
  Color borderColor = Color::blackColor();
  bool masksToBounds = false;
  std::optional<Color> shadowColor;
  double shadowOpacity = 0;
  Size shadowOffset{0, -3};
  double shadowRadius = 3;
  std::optional<Rect> shadowPath;  // a rectangular shadow path, in the layer's coordinates
  std::vector<ShapeLayer> sublayers;
  std::map<std::string, Transition> animations;  // by key; see ui::addTransition

  void addSublayer(ShapeLayer s) { sublayers.push_back(std::move(s)); }
  void removeAllAnimations() { animations.clear(); }
};

// A controller that owns a view (view controllers build on it).
class ViewControllerBase : public Responder {
 public:
  bool isViewController() const override { return true; }
  // The controller's view, made on first access.
  virtual std::shared_ptr<View> view() = 0;
  virtual bool isViewLoaded() const = 0;
  // The text the screen shows as its title (for the rendered screen).
  virtual std::string screenTitle() const { return {}; }
  // Appearance calls from a window showing or hiding this controller as its root: will
  // appear / disappear now, did appear / disappear at endAppearanceTransition().
  virtual void beginAppearanceTransition(bool /*appearing*/, bool /*animated*/) {}
  virtual void endAppearanceTransition() {}
  // Around a layout pass of the controller's view (its layoutSubviews).
  virtual void willLayoutView() {}
  virtual void didLayoutView() {}
};

// Open while the platform asks which view a finger at a point would reach without touching the
// screen (the screen's text numbering what can be tapped, the search for a point to tap at): a
// hit-test override that acts on the touch it is asked about (closing a menu) does not act then.
class TouchProbe {
 public:
  TouchProbe();
  ~TouchProbe();
  TouchProbe(const TouchProbe&) = delete;
  TouchProbe& operator=(const TouchProbe&) = delete;
  static bool isOpen();
};

class View : public Responder {
 public:
  explicit View(Rect frame = {});
  ~View() override;
  View(const View&) = delete;
  View& operator=(const View&) = delete;

  // This view as shared (null for a view not made by make<>, e.g. one on the stack).
  std::shared_ptr<View> shared() { return std::static_pointer_cast<View>(weak_from_this().lock()); }

  // --- Geometry ---
  // The frame in the superview's coordinates: bounds' size around center, through transform.
  Rect frame() const;
  virtual void setFrame(const Rect& frame);
  const Rect& bounds() const { return bounds_; }
  virtual void setBounds(const Rect& bounds);
  Point center() const { return center_; }
  void setCenter(Point c) {
    FND_CHECK_MAIN_THREAD();
    center_ = c;
  }
  const AffineTransform& transform() const { return transform_; }
  void setTransform(const AffineTransform& t) {
    FND_CHECK_MAIN_THREAD();
    transform_ = t;
  }
  // Shorthands for one component of the frame; the others stay.
  double x() const { return frame().x(); }
  double y() const { return frame().y(); }
  double width() const { return frame().width(); }
  double height() const { return frame().height(); }
  void setX(double v);
  void setY(double v);
  void setWidth(double v);
  void setHeight(double v);

  // --- Look ---
  double alpha() const { return alpha_; }
  void setAlpha(double a) {
    FND_CHECK_MAIN_THREAD();
    alpha_ = a < 0 ? 0 : a > 1 ? 1 : a;
  }
  bool isHidden() const { return hidden_; }
  virtual void setHidden(bool h) {
    FND_CHECK_MAIN_THREAD();
    hidden_ = h;
  }
  const std::optional<Color>& backgroundColor() const { return background_; }
  void setBackgroundColor(std::optional<Color> c) {
    FND_CHECK_MAIN_THREAD();
    background_ = std::move(c);
  }
  bool clipsToBounds() const { return clips_ || (rare_ && rare_->layer.masksToBounds); }
  void setClipsToBounds(bool c) {
    FND_CHECK_MAIN_THREAD();
    clips_ = c;
  }
  bool isOpaque() const { return opaque_; }
  void setOpaque(bool o) {
    FND_CHECK_MAIN_THREAD();
    opaque_ = o;
  }
  ContentMode contentMode() const { return contentMode_; }
  void setContentMode(ContentMode m) {
    FND_CHECK_MAIN_THREAD();
    contentMode_ = m;
    setNeedsDisplay();
  }
  std::optional<Color> tintColor() const;  // own, else the superview's
  void setTintColor(std::optional<Color> c) {
    FND_CHECK_MAIN_THREAD();
    if (c || rare_) rare().tint = std::move(c);
  }
  Layer& layer() {
    FND_CHECK_MAIN_THREAD();
    return rare().layer;
  }
  const Layer& layer() const;

  // --- Interaction and identity ---
  bool isUserInteractionEnabled() const { return interaction_; }
  void setUserInteractionEnabled(bool e) {
    FND_CHECK_MAIN_THREAD();
    interaction_ = e;
  }
  bool isExclusiveTouch() const { return exclusiveTouch_; }
  void setExclusiveTouch(bool e) {
    FND_CHECK_MAIN_THREAD();
    exclusiveTouch_ = e;
  }
  long tag() const { return tag_; }
  void setTag(long t) {
    FND_CHECK_MAIN_THREAD();
    tag_ = t;
  }
  // The first view (this one, then subviews depth first in order) with that tag.
  View* viewWithTag(long tag);
  const std::string& accessibilityIdentifier() const;
  void setAccessibilityIdentifier(std::string id) {
    FND_CHECK_MAIN_THREAD();
    if (!id.empty() || rare_) rare().accessibilityId = std::move(id);
  }
  // Per-object values attached by screens and categories.
  fnd::AnyMap& attached() {
    FND_CHECK_MAIN_THREAD();
    return rare().attached;
  }
  const fnd::AnyMap& attached() const;

  // --- Tree ---
  View* superview() const { return superview_; }
  const std::vector<std::shared_ptr<View>>& subviews() const { return subviews_; }
  // Adds on top (a view already elsewhere moves here).
  void addSubview(std::shared_ptr<View> view);
  void insertSubview(std::shared_ptr<View> view, std::size_t index);
  void insertSubviewAbove(std::shared_ptr<View> view, const View* sibling);
  void insertSubviewBelow(std::shared_ptr<View> view, const View* sibling);
  void bringSubviewToFront(const View* view);
  void sendSubviewToBack(const View* view);
  void exchangeSubviews(std::size_t a, std::size_t b);
  void removeFromSuperview();
  void removeAllSubviews();
  bool isDescendantOf(const View* view) const;
  // The window this view is in, or nullptr.
  Window* window() const;

  // The controller that owns this view (set by the controller), held weakly.
  void setViewController(const std::shared_ptr<ViewControllerBase>& vc) {
    FND_CHECK_MAIN_THREAD();
    if (vc || rare_) rare().controller = vc;
  }
  std::shared_ptr<ViewControllerBase> ownerController() const { return rare_ ? rare_->controller.lock() : nullptr; }
  // The nearest controller up the responder chain.
  ViewControllerBase* viewController();

  Responder* nextResponder() const override;

  // --- Coordinates ---
  // `p` in this view's coordinates converted to `to`'s (window coordinates for nullptr).
  Point convertPointTo(Point p, const View* to) const;
  Point convertPointFrom(Point p, const View* from) const;
  Rect convertRectTo(const Rect& r, const View* to) const;
  Rect convertRectFrom(const Rect& r, const View* from) const;
  // This view's bounds in window (root) coordinates.
  Rect frameInWindow() const { return windowTransform().apply(bounds_); }
  // What a point of this view goes through to its superview's coordinates (bounds, transform,
  // center), and to the window's (the root's): the root's own transform, then each view's
  // below it. A renderer composes the first top-down, one step per view.
  AffineTransform transformToSuperview() const;
  AffineTransform windowTransform() const;

  // The deepest visible, interactive view containing `p` (in this view's coordinates). An override
  // that acts on the touch it is asked about acts only while no TouchProbe is open.
  virtual std::shared_ptr<View> hitTest(Point p);
  virtual bool pointInside(Point p) const;

  // --- Layout and drawing ---
  // Marks this view for layout, and its superviews as holding one that needs it.
  void setNeedsLayout();
  bool needsLayout() const { return needsLayout_; }
  // Runs layoutSubviews here when needed, then in the subviews that need it or hold one that does:
  // a subtree that needs none is not walked.
  void layoutIfNeeded();
  virtual void layoutSubviews() {}
  // Called on every view of a nib's trees once its outlets are set.
  virtual void awakeFromNib() {}
  void setNeedsDisplay() {
    FND_CHECK_MAIN_THREAD();
    ++displayRequests_;
  }
  int displayRequests() const { return displayRequests_; }
  virtual Size sizeThatFits(Size limit) const;
  void sizeToFit();
  // Ends editing of the first responder inside this view; true when none is left editing.
  bool endEditing(bool force);

  // --- Gestures ---
  void addGestureRecognizer(std::shared_ptr<GestureRecognizer> g);
  void removeGestureRecognizer(const GestureRecognizer* g);
  const std::vector<std::shared_ptr<GestureRecognizer>>& gestureRecognizers() const { return gestures_; }

  // --- Rendering as text (ui::render) ---
  // A short kind name ("View", "Label", "Button", ...).
  virtual std::string_view kindName() const { return "View"; }
  // The text shown for this element, or nothing when it shows none of its own.
  virtual std::optional<std::string> renderText() const { return std::nullopt; }
  // Whether a tap on it does something (an enabled control, a tap gesture).
  virtual bool isTappable() const;
  // False for a subview whose content this view's own line already shows (a button's title).
  virtual bool rendersSubview(const View&) const { return true; }
  // The order the text lists `shown` in (subviews of this view, in drawing order), as positions in
  // `shown`, for a view whose subviews read in another order than they are drawn (a table's
  // sections, each header above its rows); nothing lists them as drawn.
  virtual std::vector<std::size_t> readingOrder(const std::vector<const View*>& /*shown*/) const { return {}; }
  // False for a view that gives a readingOrder of its own (the text asks only those).
  virtual bool readsInDrawingOrder() const { return true; }

 protected:
  // Hooks around tree changes.
  virtual void didAddSubview(View&) {}
  virtual void willRemoveSubview(View&) {}
  virtual void didMoveToSuperview() {}
  virtual void didMoveToWindow() {}
  // Where a new top subview goes (a window keeps its overlays above).
  virtual std::size_t topInsertionIndex() const { return subviews_.size(); }

 private:
  friend class Window;
  void insertAt(std::shared_ptr<View> view, std::size_t index);
  void detach(View& child);
  void notifyMovedToWindow();
  std::size_t indexOf(const View* v) const;
  // Maps a point of this view to its superview's coordinates and back.
  Point toSuperview(Point p) const;
  Point fromSuperview(Point p) const;

  // What few views carry, apart from what every view has: a screen of thousands of views reads
  // (and a render walks) less memory when each view is small.
  struct Rare {
    std::optional<Color> tint;
    std::string accessibilityId;
    Layer layer;
    fnd::AnyMap attached;
    std::weak_ptr<ViewControllerBase> controller;
  };
  Rare& rare();

  // What a render and a layout pass read of every view comes first, to share few cache lines.
  Rect bounds_;
  Point center_;
  AffineTransform transform_;
  double alpha_ = 1;
  bool hidden_ = false;
  bool clips_ = false;
  bool interaction_ = true;
  bool needsLayout_ = true;
  bool subviewNeedsLayout_ = false;  // some view below this one needs layout
  bool opaque_ = true;
  bool exclusiveTouch_ = false;
  ContentMode contentMode_ = ContentMode::ScaleToFill;
  View* superview_ = nullptr;
  std::vector<std::shared_ptr<View>> subviews_;
  std::vector<std::shared_ptr<GestureRecognizer>> gestures_;
  std::optional<Color> background_;
  int displayRequests_ = 0;
  long tag_ = 0;
  std::unique_ptr<Rare> rare_;
};

}  // namespace ui

/*
 * Implements the content views and controls, with touches, editing and layout feeding one another.
 * A control turns a touch sequence into event masks, runs the matching actions, then calls its
 * tapped hook, which a switch, page control or text field uses for its own behaviour. Text fields
 * and text views share one editing flow that asks the delegate, changes the state and then
 * announces it. Buttons keep values per state and copy the current ones into their label and image
 * view during layout. Pictures loaded by address come from one process-wide loader guarded by a
 * mutex.
 */
#include "ui/controls.h"

#include "ui/render.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "foundation/notification_center.h"
#include "ui/application.h"

namespace ui {

namespace {
void postFrom(View& v, const char* name) {
  fnd::NotificationCenter::defaultCenter().post(name, std::any(v.shared()), {}, &v);
}
// Shows the keyboard for an input that starts editing; hides it when editing ends and no other
// input takes over.
void keyboardForEditing(bool editing) {
  auto& app = Application::shared();
  if (editing) app.showKeyboard();
  else if (!app.isHandingOver()) app.hideKeyboard();
}
}  // namespace

// --- Label ---

Label::Label(Rect frame) : View(frame), font_(Font::systemFont(17)) {
  setUserInteractionEnabled(false);
  setOpaque(false);
}

void Label::setText(std::string text) {
  text_ = std::move(text);
  // layoutWithin prefers the attributed text, so a leftover one would hide the new plain text.
  attributed_.reset();
  setNeedsDisplay();
}

void Label::setAttributedText(std::optional<AttributedString> text) {
  attributed_ = std::move(text);
  // The plain copy lets the emptiness checks in sizeThatFits and renderText serve both kinds of
  // text.
  text_ = attributed_ ? attributed_->text : std::string();
  setNeedsDisplay();
}

TextLayout Label::layoutWithin(Size limit) const {
  TextLayoutParams params;
  params.limit = limit;
  params.numberOfLines = lines_;
  params.lineBreak = lineBreak_;
  params.firstLineHeadIndent = firstIndent_;
  return attributed_ ? layoutText(*attributed_, font_, params) : layoutText(text_, font_, params);
}

TextLayout Label::displayedLayout() const { return layoutWithin(bounds().size); }

Size Label::sizeThatFits(Size limit) const {
  if (text_.empty()) return {0, 0};
  // The limit's height is not used: the width and the number of lines decide the size.
  return layoutWithin({limit.width, 0}).size;
}

std::optional<std::string> Label::renderText() const {
  if (text_.empty()) return std::nullopt;
  // Describes the lines as laid out in the current bounds, so a label too small for its text is
  // described by what it displays.
  return quotedLines(displayedLayout());
}

// --- Control ---

void Control::addTarget(const void* target, Action action, unsigned events) {
  // Entries are not merged: adding the same target twice runs both actions. An entry without
  // events is dropped here, and removeTarget erases one whose mask reaches zero, so a stored mask
  // is nonzero.
  if (action && events) entries_.push_back({target, std::move(action), events});
}

void Control::removeTarget(const void* target, unsigned events) {
  for (auto it = entries_.begin(); it != entries_.end();) {
    if (!target || it->target == target) {
      // Clears just the given bits. An entry for TouchDown | TouchUpInside (1 | 64 = 65) that
      // loses TouchUpInside keeps mask 1 and stays. After an erase the iterator already points at
      // the next entry, hence the continue past the increment.
      it->events &= ~events;
      if (!it->events) {
        it = entries_.erase(it);
        continue;
      }
    }
    ++it;
  }
}

std::size_t Control::actionCount(unsigned events) const {
  return static_cast<std::size_t>(
      std::count_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return (e.events & events) != 0; }));
}

void Control::sendActionsForControlEvents(unsigned events) {
  auto keep = shared();  // an action may remove this control from its screen
  // Actions may add or remove targets while they run, which would invalidate iteration over
  // entries_. The loop works on a copy, so such changes count from the next send. An entry
  // matching several of the sent bits still runs once.
  auto entries = entries_;
  for (auto& e : entries)
    if (e.events & events) e.action(*this);
}

// Flags combine: highlighted and selected give 1 | 4 = 5. Button looks up that exact number and
// then falls back to Normal, so a value stored for Selected alone is not found for 5.
unsigned Control::state() const {
  unsigned s = ControlState::Normal;
  if (highlighted_) s |= ControlState::Highlighted;
  if (!enabled_) s |= ControlState::Disabled;
  if (selected_) s |= ControlState::Selected;
  return s;
}

bool Control::touchInside(const Touches& t) const {
  // With no touch to locate, the answer is outside, so touchesEnded reports TouchUpOutside and
  // does not call tapped.
  if (t.empty()) return false;
  // The platform keeps a margin of 70 points around the control for "inside".
  return bounds().insetBy(-70, -70).contains(t.front().locationInView(this));
}

void Control::touchesBegan(const Touches& t) {
  if (!enabled_) return View::touchesBegan(t);
  // The other touch handlers test this flag rather than enabled_. A touch that began while the
  // control was disabled therefore stays with View, and one already tracked is finished even if an
  // action disables the control meanwhile.
  tracking_ = true;
  setHighlighted(true);
  unsigned ev = ControlEvent::TouchDown;
  // Both bits go out in one send, so an action registered for TouchDown and TouchDownRepeat runs
  // once on a double tap.
  if (!t.empty() && t.front().tapCount > 1) ev |= ControlEvent::TouchDownRepeat;
  sendActionsForControlEvents(ev);
}

void Control::touchesMoved(const Touches& t) {
  if (!tracking_) return View::touchesMoved(t);
  bool inside = touchInside(t);
  // Comparing first avoids a layout request for each move; the highlight changes just when the
  // finger crosses the margin.
  if (inside != highlighted_) setHighlighted(inside);
  sendActionsForControlEvents(inside ? ControlEvent::TouchDragInside : ControlEvent::TouchDragOutside);
}

void Control::touchesEnded(const Touches& t) {
  if (!tracking_) return View::touchesEnded(t);
  // Tracking and highlight are reset before the actions run, so an action reads the state of a
  // finished touch.
  tracking_ = false;
  setHighlighted(false);
  if (touchInside(t)) {
    // The guard inside sendActionsForControlEvents ends with that call. This one keeps the control
    // alive for tapped() when an action drops the last other owner.
    auto keep = shared();
    sendActionsForControlEvents(ControlEvent::TouchUpInside);
    // Runs after the touch-up actions: a TouchUpInside action on a Switch still reads the old
    // isOn(), while a ValueChanged action reads the new one.
    tapped();
  } else {
    sendActionsForControlEvents(ControlEvent::TouchUpOutside);
  }
}

void Control::touchesCancelled(const Touches& t) {
  if (!tracking_) return View::touchesCancelled(t);
  tracking_ = false;
  setHighlighted(false);
  sendActionsForControlEvents(ControlEvent::TouchCancel);
}

// --- Image view ---

namespace {
std::mutex loaderMu;
// A function-local static is built on first use, so the slot is ready even when setLoader is
// called during static initialization. Callers hold loaderMu while they touch it.
ImageView::Loader& loaderSlot() {
  static ImageView::Loader l;
  return l;
}
}  // namespace

ImageView::ImageView(Rect frame) : View(frame) {
  setUserInteractionEnabled(false);
  setOpaque(false);
}

ImageView::ImageView(std::shared_ptr<Image> image) : ImageView(Rect{}) {
  // The size must be read before the pointer is moved into image_. A null image leaves the frame
  // empty.
  if (image) setFrame({{0, 0}, image->size()});
  image_ = std::move(image);
}

void ImageView::setLoader(Loader loader) {
  std::lock_guard lock(loaderMu);
  loaderSlot() = std::move(loader);
}

void ImageView::setImage(std::shared_ptr<Image> image) {
  // Ending the load first keeps a late picture from replacing the one set here.
  load_.end();
  image_ = std::move(image);
  setNeedsDisplay();
}

void ImageView::setImageWithURL(const std::string& url, std::shared_ptr<Image> placeholder, Arrived done) {
  // The earlier load ends once this one has started: a view given again the address it is
  // loading (a reused row) keeps that fetch.
  fnd::Subscription earlier = std::move(load_);
  image_ = std::move(placeholder);
  setNeedsDisplay();
  url_ = url;
  // Without this reset, renderText could describe a picture of the previous address under the new
  // one.
  loaded_ = nullptr;
  Loader l;
  {
    std::lock_guard lock(loaderMu);
    // The loader is copied under the lock and called after it is released. A loader may deliver at
    // once, and the caller's block could then call setLoader, which takes the same mutex.
    l = loaderSlot();
  }
  if (!l) return;
  // The view owns the load, which ends with it: `this` outlives every call of the block.
  load_ = l(url, [this, url, done = std::move(done)](std::shared_ptr<Image> image) {
    if (image) setLoadedImage(url, image);
    if (done) done(std::move(image));
  });
}

void ImageView::setLoadedImage(const std::string& url, std::shared_ptr<Image> image) {
  setImage(image);
  url_ = url;
  loaded_ = std::move(image);
}

Size ImageView::sizeThatFits(Size) const { return image_ ? image_->size() : Size{}; }

namespace {
// The last segment of an address's path ("photo-1.png" of "http://h/images/photo-1.png?v=2").
std::string addressFileName(std::string_view url) {
  if (auto scheme = url.find("://"); scheme != std::string_view::npos) {
    url.remove_prefix(scheme + 3);
    const auto path = url.find('/');
    url.remove_prefix(path == std::string_view::npos ? url.size() : path);
  }
  url = url.substr(0, url.find_first_of("?#"));
  // With no slash left, rfind returns npos and adding 1 wraps to 0, so the whole rest is taken.
  return std::string(url.substr(url.rfind('/') + 1));
}
}  // namespace

std::optional<std::string> ImageView::renderText() const {
  if (image_ && !image_->name().empty()) return image_->name();
  // Pointer identity tells the arrived picture from a placeholder, which must not be labelled with
  // the address's file name and its own pixel size.
  if (image_ && image_ == loaded_) {
    std::string file = addressFileName(url_);
    if (file.empty()) file = url_;
    return file + " " + std::to_string(image_->pixelWidth()) + "×" + std::to_string(image_->pixelHeight());
  }
  if (!url_.empty()) return url_;
  return std::nullopt;
}

// --- Button ---

Button::Button(ButtonType type, Rect frame)
    : Control(frame), type_(type), title_(make<Label>()), image_(make<ImageView>()) {
  title_->setFont(Font::systemFont(type == ButtonType::Custom ? 18 : 15));
  // Both parts stay hidden until layoutSubviews finds a title or an image for them.
  title_->setHidden(true);
  image_->setHidden(true);
  addSubview(image_);
  addSubview(title_);
  // These types have a fixed size: the origin of the given frame is kept and its size is replaced.
  if (type == ButtonType::ContactAdd || type == ButtonType::InfoLight || type == ButtonType::InfoDark ||
      type == ButtonType::DetailDisclosure)
    setFrame({frame.origin, {22, 22}});
}

template <class M>
auto Button::lookup(const M& m, unsigned state) -> typename M::mapped_type {
  // Used for the two image maps, where the empty result is a null pointer. The title getters
  // search for themselves because they must tell a missing value from an empty one.
  if (auto it = m.find(state); it != m.end()) return it->second;
  if (auto it = m.find(ControlState::Normal); it != m.end()) return it->second;
  return {};
}

void Button::setTitle(std::optional<std::string> t, unsigned state) {
  // An empty string is stored and shows no title in that state, whereas nullopt erases the entry
  // so that the Normal title shows again. The layout request matters because layoutSubviews is
  // what copies the value into the label.
  if (t) titles_[state] = std::move(*t);
  else titles_.erase(state);
  setNeedsLayout();
}
void Button::setTitleColor(std::optional<Color> c, unsigned state) {
  if (c) titleColors_[state] = std::move(*c);
  else titleColors_.erase(state);
  setNeedsLayout();
}
void Button::setImage(std::shared_ptr<Image> image, unsigned state) {
  if (image) images_[state] = std::move(image);
  else images_.erase(state);
  setNeedsLayout();
}
void Button::setBackgroundImage(std::shared_ptr<Image> image, unsigned state) {
  if (image) backgrounds_[state] = std::move(image);
  else backgrounds_.erase(state);
  setNeedsLayout();
}
void Button::setAttributedTitle(std::optional<AttributedString> t, unsigned state) {
  if (t) attributedTitles_[state] = std::move(*t);
  else attributedTitles_.erase(state);
  setNeedsLayout();
}

std::optional<std::string> Button::titleForState(unsigned state) const {
  if (auto it = titles_.find(state); it != titles_.end()) return it->second;
  if (auto it = titles_.find(ControlState::Normal); it != titles_.end()) return it->second;
  // The attributed title stands in when neither the state nor Normal has a plain one. A button
  // with just an attributed title thus has a non-empty currentTitle(), which titleSize and
  // layoutSubviews test before showing anything.
  if (auto a = attributedTitleForState(state)) return a->text;
  return std::nullopt;
}

std::optional<Color> Button::titleColorForState(unsigned state) const {
  if (auto it = titleColors_.find(state); it != titleColors_.end()) return it->second;
  if (auto it = titleColors_.find(ControlState::Normal); it != titleColors_.end()) return it->second;
  // Without a stored colour, a Custom button is white in each state. For other types Disabled wins
  // over Highlighted: state 3 gives the half-transparent grey, state 1 the tint at alpha 0.2.
  if (type_ == ButtonType::Custom) return Color::whiteColor();
  if (state & ControlState::Disabled) return Color::white(0.5, 0.5);
  auto tint = tintColor().value_or(Color::blackColor());
  return (state & ControlState::Highlighted) ? tint.withAlpha(0.2) : tint;
}

std::shared_ptr<Image> Button::imageForState(unsigned state) const { return lookup(images_, state); }
std::shared_ptr<Image> Button::backgroundImageForState(unsigned state) const { return lookup(backgrounds_, state); }
std::optional<AttributedString> Button::attributedTitleForState(unsigned state) const {
  if (auto it = attributedTitles_.find(state); it != attributedTitles_.end()) return it->second;
  if (auto it = attributedTitles_.find(ControlState::Normal); it != attributedTitles_.end()) return it->second;
  return std::nullopt;
}

Size Button::titleSize() const {
  std::string t = currentTitle();
  if (t.empty()) return {0, 0};
  // Prefers the attributed title just as layoutSubviews does, so the size measured belongs to the
  // text displayed. Change the two together.
  if (auto a = attributedTitleForState(state())) {
    TextLayoutParams params;
    params.options = 0;
    return layoutText(*a, title_->font(), params).size;
  }
  return sizeOfText(t, title_->font());
}

void Button::layoutSubviews() {
  // State setters and value setters only request a layout; this pass resolves the state once and
  // brings the label and image view up to date before placing them.
  const unsigned s = state();
  auto img = currentImage();
  std::string title = currentTitle();
  if (auto a = attributedTitleForState(s)) title_->setAttributedText(*a);
  else title_->setText(title);
  title_->setTextColor(titleColorForState(s).value_or(Color::blackColor()));
  title_->setHidden(title.empty());
  image_->setImage(img);
  image_->setHidden(!img);

  Rect content = insetRect(bounds(), contentEdgeInsets());
  Size is = img ? img->size() : Size{};
  Size ts = titleSize();
  // The image keeps its natural width and the title gives way: in 100 points with a 30-point
  // image, a 90-point title is cut to 70. The outer max prevents a negative width when the image
  // alone is wider than the content.
  ts.width = std::max(0.0, std::min(ts.width, content.width() - is.width));
  double total = is.width + ts.width;
  // Image and title are centred as one block. With content from 0 to 200, a 20-point image and a
  // 60-point title, x0 is 60 and the title starts at 80.
  double x0 = content.x() + (content.width() - total) / 2;
  auto ha = contentHorizontalAlignment;
  if (ha == ContentHorizontalAlignment::Left || ha == ContentHorizontalAlignment::Fill) x0 = content.x();
  if (ha == ContentHorizontalAlignment::Right) x0 = content.maxX() - total;
  auto vy = [&](double h) {
    switch (contentVerticalAlignment) {
      case ContentVerticalAlignment::Top:
      case ContentVerticalAlignment::Fill:
        return content.y();
      case ContentVerticalAlignment::Bottom:
        return content.maxY() - h;
      default:
        return content.y() + (content.height() - h) / 2;
    }
  };
  // Fill stretches the title over what the image leaves, 180 of 200 points beside a 20-point
  // image. The block already starts at the content's left edge, so x0 needs no change.
  if (ha == ContentHorizontalAlignment::Fill) ts.width = std::max(0.0, content.width() - is.width);
  // Image and title insets move a part without resizing it. Insets of left 10, right 0 shift a
  // left-aligned part by 10 but a centred one by 5, since the centre of an inset area moves by
  // half the difference.
  auto shift = [&](Rect r, const EdgeInsets& e) {
    double dx = ha == ContentHorizontalAlignment::Left || ha == ContentHorizontalAlignment::Fill ? e.left - e.right
                : ha == ContentHorizontalAlignment::Right                                        ? -e.right + e.left
                                                          : (e.left - e.right) / 2;
    double dy =
        contentVerticalAlignment == ContentVerticalAlignment::Center ? (e.top - e.bottom) / 2 : e.top - e.bottom;
    return r.offsetBy(dx, dy);
  };
  image_->setFrame(shift(Rect(x0, vy(is.height), is.width, is.height), imageEdgeInsets()));
  title_->setFrame(shift(Rect(x0 + is.width, vy(ts.height), ts.width, ts.height), titleEdgeInsets()));
}

Size Button::sizeThatFits(Size) const {
  auto img = currentImage();
  Size is = img ? img->size() : Size{};
  Size ts = titleSize();
  const auto& c = contentEdgeInsets();
  // Content insets add to the size; image and title insets do not, as they merely shift the parts.
  // A 20-point image, a 60-point title and side insets of 10 need a width of 100.
  return {is.width + ts.width + c.left + c.right, std::max(is.height, ts.height) + c.top + c.bottom};
}

std::optional<std::string> Button::renderText() const {
  std::string shown;
  if (std::string t = currentTitle(); !t.empty()) shown = quotedText(t);
  else if (auto img = currentImage(); img && !img->name().empty()) shown = "image " + img->name();
  else if (auto bg = currentBackgroundImage(); bg && !bg->name().empty()) shown = "image " + bg->name();
  // The segment chosen, a ticked box: a person sees it by its look, which the text does not carry.
  if (isSelected()) shown += shown.empty() ? "(selected)" : " (selected)";
  if (shown.empty()) return std::nullopt;
  return shown;
}

// --- Text input ---

bool TextInput::deleteBackward() {
  Range r = lastCharacterRange(text());
  // Empty text ends here, before editing starts or the delegate is asked.
  if (r.length == 0) return false;
  return replaceCharacters(r, "");
}

bool TextInput::beginEditing(View& self) {
  auto keep = self.shared();  // a delegate may drop the screen
  // The base class version is named explicitly: the inputs override becomeFirstResponder to call
  // this method, so a virtual call would recurse.
  if (!askBegin() || !self.Responder::becomeFirstResponder()) return false;
  // Set before the announcement, so that listeners see isEditing() as true and a nested
  // becomeFirstResponder returns at once instead of asking the delegate again.
  editing_ = true;
  announceBegin();
  keyboardForEditing(true);
  return true;
}

bool TextInput::askToEnd(View& self) {
  // This only asks. The flag is cleared and the end announced in endedEditing, reached through
  // didResignFirstResponder.
  if (editing_ && !askEnd()) return false;
  return self.Responder::resignFirstResponder();
}

void TextInput::endedEditing(View& self) {
  if (!editing_) return;
  auto keep = self.shared();
  // Clearing the flag before announcing makes a nested call return at the check above, so one
  // editing session announces one end.
  editing_ = false;
  announceEnd();
  keyboardForEditing(false);
}

bool TextInput::change(View& self, Range range, const std::string& replacement) {
  // A change made while the input is idle starts editing first. The range is checked after that,
  // because starting may alter the text (clearsOnBeginEditing empties it), and before askChange,
  // so the delegate is not given a range past the end.
  if (!editing_ && !self.becomeFirstResponder()) return false;
  if (range.end() > utf16Length(textStorage())) return false;
  if (!askChange(range, replacement)) return false;
  if (!replaceUtf16Range(textStorage(), range, replacement)) return false;
  announceChange();
  return true;
}

// --- Text field ---

TextField::TextField(Rect frame) : Control(frame) {}

void TextField::setAttributedPlaceholder(std::optional<AttributedString> p) {
  // The characters must be copied out before p is moved from on the next line.
  placeholder_ = p ? p->text : std::string();
  attributedPlaceholder_ = std::move(p);
}

void TextField::setLeftView(std::shared_ptr<View> v) {
  // Detaching comes before the assignment, while the old view can still be reached. It gets its
  // position and visibility from layoutSubviews, so setting the view alone does not show it when
  // the mode is Never.
  if (leftView_) leftView_->removeFromSuperview();
  leftView_ = std::move(v);
  if (leftView_) addSubview(leftView_);
  setNeedsLayout();
}

void TextField::setRightView(std::shared_ptr<View> v) {
  if (rightView_) rightView_->removeFromSuperview();
  rightView_ = std::move(v);
  if (rightView_) addSubview(rightView_);
  setNeedsLayout();
}

static bool shownByMode(TextFieldViewMode m, bool editing) {
  return m == TextFieldViewMode::Always || (m == TextFieldViewMode::WhileEditing && editing) ||
         (m == TextFieldViewMode::UnlessEditing && !editing);
}

bool TextField::isLeftViewShown() const { return leftView_ && shownByMode(leftViewMode, editing_); }
bool TextField::isClearButtonShown() const { return !text_.empty() && shownByMode(clearButtonMode, editing_); }

// Side views keep their own size and are centred vertically: a 20-point view in a 40-point field
// sits at y = 10. Visibility depends on editing_, which is why announceBegin and announceEnd both
// request a layout.
void TextField::layoutSubviews() {
  if (leftView_) {
    Rect f = leftView_->frame();
    leftView_->setFrame({0, (bounds().height() - f.height()) / 2, f.width(), f.height()});
    leftView_->setHidden(!isLeftViewShown());
  }
  if (rightView_) {
    Rect f = rightView_->frame();
    rightView_->setFrame({bounds().width() - f.width(), (bounds().height() - f.height()) / 2, f.width(), f.height()});
    rightView_->setHidden(!shownByMode(rightViewMode, editing_));
  }
}

// While already editing this succeeds without asking the delegate a second time.
bool TextField::becomeFirstResponder() { return editing_ || (canBecomeFirstResponder() && beginEditing(*this)); }
bool TextField::resignFirstResponder() { return askToEnd(*this); }
bool TextField::replaceCharacters(Range range, const std::string& replacement) {
  return change(*this, range, replacement);
}

bool TextField::askBegin() {
  auto d = delegate();
  return !d || d->textFieldShouldBeginEditing(*this);
}

void TextField::announceBegin() {
  // Clearing comes first, so the begin action, the delegate and the notification's observers find
  // the text empty. It bypasses askChange and sends no EditingChanged.
  if (clearsOnBeginEditing) text_.clear();
  setNeedsLayout();
  sendActionsForControlEvents(ControlEvent::EditingDidBegin);
  if (auto d = delegate()) d->textFieldDidBeginEditing(*this);
  postFrom(*this, TextFieldTextDidBeginEditingNotification);
}

bool TextField::askEnd() {
  auto d = delegate();
  return !d || d->textFieldShouldEndEditing(*this);
}

void TextField::announceEnd() {
  setNeedsLayout();
  sendActionsForControlEvents(ControlEvent::EditingDidEnd);
  if (auto d = delegate()) d->textFieldDidEndEditing(*this);
  postFrom(*this, TextFieldTextDidEndEditingNotification);
}

bool TextField::askChange(Range range, const std::string& replacement) {
  auto d = delegate();
  return !d || d->shouldChangeCharactersInRange(*this, range, replacement);
}

void TextField::announceChange() {
  setNeedsDisplay();
  // TextFieldDelegate has no did-change method; code that follows the text uses this event or the
  // notification.
  sendActionsForControlEvents(ControlEvent::EditingChanged);
  postFrom(*this, TextFieldTextDidChangeNotification);
}

// Leaves the field in editing; ending it is up to the delegate or an action. Without a delegate
// the key is accepted. The guard covers a delegate that drops the field before the event is sent.
bool TextField::returnKey() {
  auto keep = shared();
  bool ok = true;
  if (auto d = delegate()) ok = d->textFieldShouldReturn(*this);
  if (ok) sendActionsForControlEvents(ControlEvent::EditingDidEndOnExit);
  return ok;
}

bool TextField::clearButton() {
  // Clearing has its own question and does not go through change(), so
  // shouldChangeCharactersInRange is not asked and editing is not started.
  if (auto d = delegate(); d && !d->textFieldShouldClear(*this)) return false;
  text_.clear();
  sendActionsForControlEvents(ControlEvent::EditingChanged);
  postFrom(*this, TextFieldTextDidChangeNotification);
  return true;
}

std::optional<std::string> TextField::renderText() const {
  if (text_.empty()) return placeholder_.empty() ? "\"\"" : "placeholder " + quotedText(placeholder_);
  if (secure_) {
    std::string dots;
    // One mark per UTF-16 unit, so a character stored as a surrogate pair shows two.
    for (std::size_t i = 0, n = utf16Length(text_); i < n; ++i) dots += "\xE2\x80\xA2";
    return quotedText(dots);
  }
  return quotedText(text_);
}

// --- Text view ---

TextView::TextView(Rect frame) : View(frame) {}

// Returns the width it measured with, not the width of the text. At 320 points with the default
// insets lines wrap at 310; a text 14.3 high then needs 14.3 + 16 = 30.3, rounded up to 31 so the
// last line is not cut.
Size TextView::sizeThatFits(Size limit) const {
  double w = limit.width > 0 ? limit.width : bounds().width();
  const auto& in = textContainerInset;
  // The text container keeps a 5-point padding at each side of a line.
  Rect r = boundingRect(text_.empty() ? std::string() : text_, {w - in.left - in.right - 10, 0},
                        DrawingOptions::UsesLineFragmentOrigin, font);
  return {w, std::ceil(r.height() + in.top + in.bottom)};
}

bool TextView::becomeFirstResponder() { return editing_ || (canBecomeFirstResponder() && beginEditing(*this)); }
bool TextView::resignFirstResponder() { return askToEnd(*this); }
bool TextView::replaceCharacters(Range range, const std::string& replacement) {
  return change(*this, range, replacement);
}

bool TextView::askBegin() {
  auto d = delegate();
  return !d || d->textViewShouldBeginEditing(*this);
}

void TextView::announceBegin() {
  // A text view is not a Control, so its editing steps reach the delegate and the notification
  // centre without any control events.
  if (auto d = delegate()) d->textViewDidBeginEditing(*this);
  postFrom(*this, TextViewTextDidBeginEditingNotification);
}

bool TextView::askEnd() {
  auto d = delegate();
  return !d || d->textViewShouldEndEditing(*this);
}

void TextView::announceEnd() {
  if (auto d = delegate()) d->textViewDidEndEditing(*this);
  postFrom(*this, TextViewTextDidEndEditingNotification);
}

bool TextView::askChange(Range range, const std::string& replacement) {
  auto d = delegate();
  return !d || d->shouldChangeTextInRange(*this, range, replacement);
}

void TextView::announceChange() {
  setNeedsDisplay();
  if (auto d = delegate()) d->textViewDidChange(*this);
  postFrom(*this, TextViewTextDidChangeNotification);
}

void TextView::touchesEnded(const Touches& t) {
  // Unlike Control, this allows no margin: the finger must lift within the bounds.
  if (editable && !t.empty() && bounds().contains(t.front().locationInView(this))) becomeFirstResponder();
  else View::touchesEnded(t);
}

std::optional<std::string> TextView::renderText() const { return quotedText(text_); }

// --- Small controls ---

void PageControl::setNumberOfPages(int n) {
  pages_ = std::max(0, n);
  // The current page follows a shrinking count: page 4 of 5 becomes 2 when 3 pages remain. The
  // inner max keeps the upper bound at 0 for an empty control, as std::clamp requires bounds in
  // order.
  current_ = std::clamp(current_, 0, std::max(0, pages_ - 1));
}

void PageControl::setCurrentPage(int p) { current_ = std::clamp(p, 0, std::max(0, pages_ - 1)); }

void PageControl::tapped() {
  // A tap moves to the next page.
  setCurrentPage(current_ + 1 < pages_ ? current_ + 1 : current_);
  // Sent on the last page too, where the page number stays the same.
  sendActionsForControlEvents(ControlEvent::ValueChanged);
}

std::optional<std::string> PageControl::renderText() const {
  if (hidesForSinglePage && pages_ <= 1) return std::nullopt;
  std::string s;
  for (int i = 0; i < pages_; ++i) s += i == current_ ? "\xE2\x97\x8F" : "\xE2\x97\x8B";
  return s;
}

ActivityIndicatorView::ActivityIndicatorView(ActivityIndicatorStyle s)
    : View(Rect(0, 0, s == ActivityIndicatorStyle::WhiteLarge ? 37 : 20,
                s == ActivityIndicatorStyle::WhiteLarge ? 37 : 20)),
      style(s) {
  // Matches the initial state: not animating, with hidesWhenStopped_ on.
  setHidden(true);
  setUserInteractionEnabled(false);
}

void ActivityIndicatorView::startAnimating() {
  animating_ = true;
  if (hidesWhenStopped_) setHidden(false);
}

void ActivityIndicatorView::stopAnimating() {
  animating_ = false;
  if (hidesWhenStopped_) setHidden(true);
}

void ActivityIndicatorView::setHidesWhenStopped(bool h) {
  hidesWhenStopped_ = h;
  // Turning the option on hides a stopped spinner at once; turning it off leaves the visibility as
  // it is.
  if (h && !animating_) setHidden(true);
}

// std::clamp would pass a NaN through, since its comparisons are all false, and renderText would
// then round it to an integer.
void ProgressView::setProgress(double p, bool) { progress_ = std::isnan(p) ? 0 : std::clamp(p, 0.0, 1.0); }

std::optional<std::string> ProgressView::renderText() const {
  return std::to_string(static_cast<int>(std::lround(progress_ * 100))) + "%";
}

// The size is fixed, so just the origin of the given frame counts.
Switch::Switch(Rect frame) : Control({frame.origin, {51, 31}}) {}

void Switch::setOn(bool on, bool) { on_ = on; }

void Switch::tapped() {
  // The flip precedes the event so that actions read the new value. setOn, the route for code,
  // sends no event.
  on_ = !on_;
  sendActionsForControlEvents(ControlEvent::ValueChanged);
}

BadgeView::BadgeView(Rect frame) : View(frame) {
  setBackgroundColor(Color::redColor());
  setUserInteractionEnabled(false);
  setHidden(true);
}

void BadgeView::setValue(std::string v) {
  value_ = std::move(v);
  setHidden(value_.empty());
  // Taken before the frame changes, so the badge grows around a fixed centre. With a 20.3-point
  // text the width is 21 + 10 = 31; around (50, 10) the frame starts at (34.5, 1) and is 18 high.
  // A short text falls back to 18 by 18, which the 9-point radius makes a circle. A later change
  // of font or minimumSide takes effect at the next setValue.
  Point c = center();
  double w = std::max(minimumSide, std::ceil(sizeOfText(value_, font).width) + 10);
  setFrame({c.x - w / 2, c.y - minimumSide / 2, w, minimumSide});
  layer().cornerRadius = minimumSide / 2;
  layer().masksToBounds = true;
}

}  // namespace ui

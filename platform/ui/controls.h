#pragma once
// Controls and content views: labels, buttons, image views, text fields, text views, page
// control, activity indicator, progress view, switch and badge.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "foundation/lifetime.h"
#include "ui/font.h"
#include "ui/image.h"
#include "ui/text_metrics.h"
#include "ui/view.h"

namespace ui {

namespace ControlState {
inline constexpr unsigned Normal = 0, Highlighted = 1, Disabled = 2, Selected = 4;
}

namespace ControlEvent {
inline constexpr unsigned TouchDown = 1u << 0, TouchDownRepeat = 1u << 1, TouchDragInside = 1u << 2,
                          TouchDragOutside = 1u << 3, TouchDragEnter = 1u << 4, TouchDragExit = 1u << 5,
                          TouchUpInside = 1u << 6, TouchUpOutside = 1u << 7, TouchCancel = 1u << 8,
                          ValueChanged = 1u << 12, EditingDidBegin = 1u << 16, EditingChanged = 1u << 17,
                          EditingDidEnd = 1u << 18, EditingDidEndOnExit = 1u << 19, AllTouchEvents = 0x0FFFu,
                          AllEditingEvents = 0xF0000u, AllEvents = 0xFFFFFFFFu;
}

enum class ContentHorizontalAlignment { Center, Left, Right, Fill };
enum class ContentVerticalAlignment { Center, Top, Bottom, Fill };

// Names of the notifications text inputs post (object: the view, as std::shared_ptr<View>).
inline constexpr const char* TextFieldTextDidBeginEditingNotification = "UITextFieldTextDidBeginEditingNotification";
inline constexpr const char* TextFieldTextDidChangeNotification = "UITextFieldTextDidChangeNotification";
inline constexpr const char* TextFieldTextDidEndEditingNotification = "UITextFieldTextDidEndEditingNotification";
inline constexpr const char* TextViewTextDidBeginEditingNotification = "UITextViewTextDidBeginEditingNotification";
inline constexpr const char* TextViewTextDidChangeNotification = "UITextViewTextDidChangeNotification";
inline constexpr const char* TextViewTextDidEndEditingNotification = "UITextViewTextDidEndEditingNotification";

// --- Label ---

class Label : public View {
 public:
  explicit Label(Rect frame = {});

  const std::string& text() const { return text_; }
  // Sets the text; drops an attributed text.
  void setText(std::string text);
  const std::optional<AttributedString>& attributedText() const { return attributed_; }
  // Sets the attributed text and the plain text to its characters.
  void setAttributedText(std::optional<AttributedString> text);
  const Font& font() const { return font_; }
  void setFont(Font f) {
    font_ = std::move(f);
    setNeedsDisplay();
  }
  const Color& textColor() const { return textColor_; }
  void setTextColor(Color c) { textColor_ = std::move(c); }
  TextAlignment textAlignment() const { return alignment_; }
  void setTextAlignment(TextAlignment a) { alignment_ = a; }
  int numberOfLines() const { return lines_; }
  void setNumberOfLines(int n) { lines_ = n < 0 ? 0 : n; }
  LineBreakMode lineBreakMode() const { return lineBreak_; }
  void setLineBreakMode(LineBreakMode m) { lineBreak_ = m; }
  double firstLineHeadIndent() const { return firstIndent_; }
  void setFirstLineHeadIndent(double v) { firstIndent_ = v; }
  bool adjustsFontSizeToFitWidth = false;
  double minimumScaleFactor = 0;

  // The lines shown within the bounds.
  TextLayout displayedLayout() const;
  // The text size within `limit` (width 0: unlimited), honouring the number of lines.
  Size sizeThatFits(Size limit) const override;

  std::string_view kindName() const override { return "Label"; }
  std::optional<std::string> renderText() const override;

 private:
  TextLayout layoutWithin(Size limit) const;
  std::string text_;
  std::optional<AttributedString> attributed_;
  Font font_;
  Color textColor_ = Color::blackColor();
  TextAlignment alignment_ = TextAlignment::Natural;
  int lines_ = 1;
  LineBreakMode lineBreak_ = LineBreakMode::TruncatingTail;
  double firstIndent_ = 0;
};

// --- Control ---

class Control : public View {
 public:
  using Action = std::function<void(Control& sender)>;
  explicit Control(Rect frame = {}) : View(frame) {}

  // Runs `action` for each of `events`. `target` identifies the owner for removal.
  void addTarget(const void* target, Action action, unsigned events);
  // Removes the target's actions for `events` (a null target: every target's).
  void removeTarget(const void* target, unsigned events = ControlEvent::AllEvents);
  std::size_t actionCount(unsigned events) const;
  void sendActionsForControlEvents(unsigned events);

  bool isEnabled() const { return enabled_; }
  virtual void setEnabled(bool e) {
    enabled_ = e;
    setNeedsLayout();
  }
  bool isSelected() const { return selected_; }
  virtual void setSelected(bool s) {
    selected_ = s;
    setNeedsLayout();
  }
  bool isHighlighted() const { return highlighted_; }
  virtual void setHighlighted(bool h) {
    highlighted_ = h;
    setNeedsLayout();
  }
  bool isTracking() const { return tracking_; }
  // Normal, or the set of Highlighted, Disabled and Selected that hold.
  unsigned state() const;

  ContentHorizontalAlignment contentHorizontalAlignment = ContentHorizontalAlignment::Center;
  ContentVerticalAlignment contentVerticalAlignment = ContentVerticalAlignment::Center;

  void touchesBegan(const Touches& t) override;
  void touchesMoved(const Touches& t) override;
  void touchesEnded(const Touches& t) override;
  void touchesCancelled(const Touches& t) override;
  bool isTappable() const override { return enabled_ && isUserInteractionEnabled(); }
  std::string_view kindName() const override { return "Control"; }

 protected:
  // A completed tap inside (after the touch-up-inside actions ran).
  virtual void tapped() {}
  bool touchInside(const Touches& t) const;

 private:
  struct Entry {
    const void* target;
    Action action;
    unsigned events;
  };
  std::vector<Entry> entries_;
  bool enabled_ = true, selected_ = false, highlighted_ = false, tracking_ = false;
};

// --- Image view ---

class ImageView : public View {
 public:
  // Called once on the main loop with the picture loaded by address, or null when there is none.
  using Arrived = std::function<void(std::shared_ptr<Image> image)>;
  // Loads `url` for a view and calls `arrived` on the main loop (at once when the picture is at
  // hand); ending the subscription it returns stops the load, and `arrived` is then not called.
  using Loader = std::function<fnd::Subscription(const std::string& url, Arrived arrived)>;

  explicit ImageView(Rect frame = {});
  // Sized to the image.
  explicit ImageView(std::shared_ptr<Image> image);

  const std::shared_ptr<Image>& image() const { return image_; }
  // Shows `image`; a picture still loading by address no longer comes.
  void setImage(std::shared_ptr<Image> image);
  void setImageNamed(const std::string& name) { setImage(Image::named(name)); }
  const std::shared_ptr<Image>& highlightedImage() const { return highlightedImage_; }
  void setHighlightedImage(std::shared_ptr<Image> image) { highlightedImage_ = std::move(image); }
  bool highlighted = false;
  // The picture at `url` through the app's loader, showing `placeholder` until it arrives; `done`
  // runs when the load ends (with null when there is no picture: the placeholder stays). A later
  // address, image or the view's end stops the load and drops its picture. Without a loader (the
  // tests' default) the placeholder stays and `done` is not called.
  void setImageWithURL(const std::string& url, std::shared_ptr<Image> placeholder = nullptr, Arrived done = {});
  const std::string& imageURL() const { return url_; }
  // Shows `image` as the picture loaded from `url` (what a load does when its picture arrives).
  void setLoadedImage(const std::string& url, std::shared_ptr<Image> image);
  static void setLoader(Loader loader);

  Size sizeThatFits(Size limit) const override;
  std::string_view kindName() const override { return "Image"; }
  // A named image by its name; a picture loaded by address by the address's file name and its
  // pixel size ("photo-1.png 600×900"); else the address asked for, if any.
  std::optional<std::string> renderText() const override;

 private:
  std::shared_ptr<Image> image_, highlightedImage_;
  std::string url_;
  std::shared_ptr<Image> loaded_;  // the picture that arrived for url_
  fnd::Subscription load_;         // the load of url_ while it runs
};

// --- Button ---

enum class ButtonType { Custom, System, DetailDisclosure, InfoLight, InfoDark, ContactAdd };

class Button : public Control {
 public:
  explicit Button(ButtonType type = ButtonType::Custom, Rect frame = {});
  static std::shared_ptr<Button> withType(ButtonType type) { return make<Button>(type); }
  ButtonType buttonType() const { return type_; }

  // Per-state values; a state without its own value shows the normal one.
  void setTitle(std::optional<std::string> title, unsigned state);
  void setTitleColor(std::optional<Color> color, unsigned state);
  void setImage(std::shared_ptr<Image> image, unsigned state);
  void setBackgroundImage(std::shared_ptr<Image> image, unsigned state);
  void setAttributedTitle(std::optional<AttributedString> title, unsigned state);
  std::optional<std::string> titleForState(unsigned state) const;
  std::optional<Color> titleColorForState(unsigned state) const;
  std::shared_ptr<Image> imageForState(unsigned state) const;
  std::shared_ptr<Image> backgroundImageForState(unsigned state) const;
  std::optional<AttributedString> attributedTitleForState(unsigned state) const;
  // The values of the current state.
  std::string currentTitle() const { return titleForState(state()).value_or(""); }
  std::optional<Color> currentTitleColor() const { return titleColorForState(state()); }
  std::shared_ptr<Image> currentImage() const { return imageForState(state()); }
  std::shared_ptr<Image> currentBackgroundImage() const { return backgroundImageForState(state()); }

  // The title label and image view, laid out by layoutSubviews (call layoutIfNeeded first).
  Label& titleLabel() { return *title_; }
  ImageView& imageView() { return *image_; }
  const std::shared_ptr<Label>& titleLabelPtr() const { return title_; }
  const std::shared_ptr<ImageView>& imageViewPtr() const { return image_; }

  EdgeInsets contentEdgeInsets() const { return contentInsets_; }
  void setContentEdgeInsets(EdgeInsets e) {
    contentInsets_ = e;
    setNeedsLayout();
  }
  EdgeInsets imageEdgeInsets() const { return imageInsets_; }
  void setImageEdgeInsets(EdgeInsets e) {
    imageInsets_ = e;
    setNeedsLayout();
  }
  EdgeInsets titleEdgeInsets() const { return titleInsets_; }
  void setTitleEdgeInsets(EdgeInsets e) {
    titleInsets_ = e;
    setNeedsLayout();
  }
  bool adjustsImageWhenHighlighted = true;
  bool showsTouchWhenHighlighted = false;

  void layoutSubviews() override;
  Size sizeThatFits(Size limit) const override;
  std::string_view kindName() const override { return "Button"; }
  // Its title, else its image's name, and "(selected)" while it is selected (a segment chosen,
  // a box ticked), as a cell or a tab shows it.
  std::optional<std::string> renderText() const override;
  bool rendersSubview(const View& v) const override { return &v != title_.get() && &v != image_.get(); }

 private:
  // Exact state first, then normal.
  template <class M>
  static auto lookup(const M& m, unsigned state) -> typename M::mapped_type;
  Size titleSize() const;
  ButtonType type_;
  std::map<unsigned, std::string> titles_;
  std::map<unsigned, Color> titleColors_;
  std::map<unsigned, std::shared_ptr<Image>> images_, backgrounds_;
  std::map<unsigned, AttributedString> attributedTitles_;
  std::shared_ptr<Label> title_;
  std::shared_ptr<ImageView> image_;
  EdgeInsets contentInsets_, imageInsets_, titleInsets_;
};

// --- Text editing shared by text fields and text views ---

enum class KeyboardType {
  Default,
  ASCIICapable,
  NumbersAndPunctuation,
  URL,
  NumberPad,
  PhonePad,
  NamePhonePad,
  EmailAddress,
  DecimalPad,
  Twitter,
  WebSearch
};
enum class ReturnKeyType { Default, Go, Google, Join, Next, Route, Search, Send, Yahoo, Done, EmergencyCall, Continue };
// What the text of an input is, as the page declares it (None: ordinary text). A password or a
// one-time code is a secret whether or not it is shown masked; the type changes nothing shown.
enum class TextContentType { None, Password, OneTimeCode };

// What a user does to a text input (the driver and the terminal call these). Every change
// goes through the input's delegate, which may refuse it; ranges count UTF-16 code units.
class TextInput {
 public:
  virtual ~TextInput() = default;
  virtual const std::string& text() const = 0;
  // Replaces `range` of the text with `replacement` if the delegate allows; false if refused
  // or the range runs past the end.
  virtual bool replaceCharacters(Range range, const std::string& replacement) = 0;
  // Types at the end of the text (one change).
  bool insertText(const std::string& s) { return replaceCharacters({utf16Length(text()), 0}, s); }
  // Deletes the last character (a whole emoji or CJK character).
  bool deleteBackward();
  KeyboardType keyboardType = KeyboardType::Default;
  ReturnKeyType returnKeyType = ReturnKeyType::Default;
  TextContentType textContentType = TextContentType::None;
  bool isEditing() const { return editing_; }

 protected:
  // Each input maps these to its delegate, its events and its notifications.
  virtual bool askBegin() = 0;
  virtual void announceBegin() = 0;
  virtual bool askEnd() = 0;
  virtual void announceEnd() = 0;
  virtual bool askChange(Range range, const std::string& replacement) = 0;
  virtual void announceChange() = 0;
  virtual std::string& textStorage() = 0;

  // The shared editing flow, for an input that is `self`.
  bool beginEditing(View& self);
  bool askToEnd(View& self);
  void endedEditing(View& self);
  bool change(View& self, Range range, const std::string& replacement);

  bool editing_ = false;
};

// The range of the last user-perceived character of a text, in UTF-16 units.
Range lastCharacterRange(const std::string& text);

// --- Text field ---

class TextField;
class TextFieldDelegate {
 public:
  virtual ~TextFieldDelegate() = default;
  virtual bool textFieldShouldBeginEditing(TextField&) { return true; }
  virtual void textFieldDidBeginEditing(TextField&) {}
  virtual bool textFieldShouldEndEditing(TextField&) { return true; }
  virtual void textFieldDidEndEditing(TextField&) {}
  virtual bool shouldChangeCharactersInRange(TextField&, Range, const std::string&) { return true; }
  virtual bool textFieldShouldClear(TextField&) { return true; }
  virtual bool textFieldShouldReturn(TextField&) { return true; }
};

enum class TextBorderStyle { None, Line, Bezel, RoundedRect };
enum class TextFieldViewMode { Never, WhileEditing, UnlessEditing, Always };

class TextField : public Control, public TextInput {
 public:
  explicit TextField(Rect frame = {});

  const std::string& text() const override { return text_; }
  // Sets the text from code: no delegate question, no event.
  void setText(std::string t) {
    text_ = std::move(t);
    setNeedsDisplay();
  }
  const std::string& placeholder() const { return placeholder_; }
  void setPlaceholder(std::string p) {
    placeholder_ = std::move(p);
    attributedPlaceholder_.reset();
  }
  const std::optional<AttributedString>& attributedPlaceholder() const { return attributedPlaceholder_; }
  void setAttributedPlaceholder(std::optional<AttributedString> p);
  Font font = Font::systemFont(17);
  Color textColor = Color::blackColor();
  TextAlignment textAlignment = TextAlignment::Natural;
  TextBorderStyle borderStyle = TextBorderStyle::None;
  TextFieldViewMode clearButtonMode = TextFieldViewMode::Never;
  bool clearsOnBeginEditing = false;
  bool isSecureTextEntry() const { return secure_; }
  // May change while editing; the text stays.
  void setSecureTextEntry(bool s) {
    secure_ = s;
    setNeedsDisplay();
  }
  void setLeftView(std::shared_ptr<View> v);
  const std::shared_ptr<View>& leftView() const { return leftView_; }
  TextFieldViewMode leftViewMode = TextFieldViewMode::Never;
  void setRightView(std::shared_ptr<View> v);
  const std::shared_ptr<View>& rightView() const { return rightView_; }
  TextFieldViewMode rightViewMode = TextFieldViewMode::Never;
  void setDelegate(std::weak_ptr<TextFieldDelegate> d) { delegate_ = std::move(d); }
  std::shared_ptr<TextFieldDelegate> delegate() const { return delegate_.lock(); }
  // Whether the left/right view shows now, by its mode.
  bool isLeftViewShown() const;
  bool isClearButtonShown() const;

  bool replaceCharacters(Range range, const std::string& replacement) override;
  // The return key: asks the delegate, then sends editing-did-end-on-exit.
  bool returnKey();
  // The clear button: asks the delegate, empties the text, sends editing-changed.
  bool clearButton();

  bool canBecomeFirstResponder() const override { return isEnabled() && isUserInteractionEnabled(); }
  bool becomeFirstResponder() override;
  bool resignFirstResponder() override;
  void layoutSubviews() override;
  std::string_view kindName() const override { return "TextField"; }
  std::optional<std::string> renderText() const override;

 protected:
  void tapped() override { becomeFirstResponder(); }
  void didResignFirstResponder() override { endedEditing(*this); }
  bool askBegin() override;
  void announceBegin() override;
  bool askEnd() override;
  void announceEnd() override;
  bool askChange(Range range, const std::string& replacement) override;
  void announceChange() override;
  std::string& textStorage() override { return text_; }

 private:
  std::string text_, placeholder_;
  std::optional<AttributedString> attributedPlaceholder_;
  bool secure_ = false;
  std::shared_ptr<View> leftView_, rightView_;
  std::weak_ptr<TextFieldDelegate> delegate_;
};

// --- Text view ---

class TextView;
class TextViewDelegate {
 public:
  virtual ~TextViewDelegate() = default;
  virtual bool textViewShouldBeginEditing(TextView&) { return true; }
  virtual void textViewDidBeginEditing(TextView&) {}
  virtual bool textViewShouldEndEditing(TextView&) { return true; }
  virtual void textViewDidEndEditing(TextView&) {}
  virtual bool shouldChangeTextInRange(TextView&, Range, const std::string&) { return true; }
  virtual void textViewDidChange(TextView&) {}
};

class TextView : public View, public TextInput {
 public:
  explicit TextView(Rect frame = {});

  const std::string& text() const override { return text_; }
  virtual void setText(std::string t) {
    text_ = std::move(t);
    setNeedsDisplay();
  }
  Font font = Font::systemFont(12);
  Color textColor = Color::blackColor();
  TextAlignment textAlignment = TextAlignment::Natural;
  bool editable = true;
  bool selectable = true;
  bool scrollEnabled = true;
  EdgeInsets textContainerInset{8, 0, 8, 0};
  void setDelegate(std::weak_ptr<TextViewDelegate> d) { delegate_ = std::move(d); }
  std::shared_ptr<TextViewDelegate> delegate() const { return delegate_.lock(); }
  // Height the text needs at the view's width (inset included).
  Size sizeThatFits(Size limit) const override;

  bool replaceCharacters(Range range, const std::string& replacement) override;
  // The return key inserts a line break (through the delegate).
  bool returnKey() { return insertText("\n"); }

  bool canBecomeFirstResponder() const override { return editable && isUserInteractionEnabled(); }
  bool becomeFirstResponder() override;
  bool resignFirstResponder() override;
  void touchesEnded(const Touches& t) override;
  bool isTappable() const override { return editable && isUserInteractionEnabled(); }
  std::string_view kindName() const override { return "TextView"; }
  std::optional<std::string> renderText() const override;

 protected:
  void didResignFirstResponder() override { endedEditing(*this); }
  bool askBegin() override;
  void announceBegin() override;
  bool askEnd() override;
  void announceEnd() override;
  bool askChange(Range range, const std::string& replacement) override;
  void announceChange() override;
  std::string& textStorage() override { return text_; }

 private:
  std::string text_;
  std::weak_ptr<TextViewDelegate> delegate_;
};

// --- Small controls ---

class PageControl : public Control {
 public:
  explicit PageControl(Rect frame = {}) : Control(frame) {}
  int numberOfPages() const { return pages_; }
  void setNumberOfPages(int n);
  int currentPage() const { return current_; }
  void setCurrentPage(int p);
  bool hidesForSinglePage = false;
  Color pageIndicatorTintColor = Color::white(1, 0.2);
  Color currentPageIndicatorTintColor = Color::whiteColor();
  // 16 points a page, 37 high.
  static Size sizeForNumberOfPages(int n) { return {n * 16.0, 37}; }
  std::string_view kindName() const override { return "PageControl"; }
  std::optional<std::string> renderText() const override;

 protected:
  void tapped() override;

 private:
  int pages_ = 0, current_ = 0;
};

enum class ActivityIndicatorStyle { WhiteLarge, White, Gray };

class ActivityIndicatorView : public View {
 public:
  explicit ActivityIndicatorView(ActivityIndicatorStyle style = ActivityIndicatorStyle::White);
  ActivityIndicatorStyle style;
  std::optional<Color> color;
  void startAnimating();
  void stopAnimating();
  bool isAnimating() const { return animating_; }
  bool hidesWhenStopped() const { return hidesWhenStopped_; }
  void setHidesWhenStopped(bool h);
  std::string_view kindName() const override { return "Spinner"; }
  std::optional<std::string> renderText() const override { return animating_ ? "..." : ""; }

 private:
  bool animating_ = false, hidesWhenStopped_ = true;
};

class ProgressView : public View {
 public:
  explicit ProgressView(Rect frame = {}) : View(frame) {}
  double progress() const { return progress_; }
  // Clamped to 0..1.
  void setProgress(double p, bool animated = false);
  std::optional<Color> progressTintColor, trackTintColor;
  std::string_view kindName() const override { return "Progress"; }
  std::optional<std::string> renderText() const override;

 private:
  double progress_ = 0;
};

class Switch : public Control {
 public:
  explicit Switch(Rect frame = {});
  bool isOn() const { return on_; }
  void setOn(bool on, bool animated = false);
  std::optional<Color> onTintColor, thumbTintColor;
  std::string_view kindName() const override { return "Switch"; }
  std::optional<std::string> renderText() const override { return on_ ? "on" : "off"; }

 protected:
  // A tap flips the switch and sends value-changed.
  void tapped() override;

 private:
  bool on_ = false;
};

// A round count badge: hidden while its value is empty; sized to the value around its centre.
class BadgeView : public View {
 public:
  explicit BadgeView(Rect frame = {});
  const std::string& value() const { return value_; }
  void setValue(std::string v);
  Font font = Font::systemFont(11);
  Color textColor = Color::whiteColor();
  double minimumSide = 18;
  std::string_view kindName() const override { return "Badge"; }
  std::optional<std::string> renderText() const override { return value_; }

 private:
  std::string value_;
};

}  // namespace ui

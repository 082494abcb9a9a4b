#pragma once
// Input rows and text areas the account, feedback, comment and order screens share, and a label
// that draws one attributed text:
//   Qev_CustomTextField    a full-width row: icon, text field, optional right button, hairlines
//   UIPlaceholderTextView  a text view showing a light-grey placeholder while empty
//   TextViewWithLimitText  a text area with a character limit and a count line under it
//   DetailTextView         a label drawing an attributed text, keywords optionally highlighted
//   LeftViewTextField      a bordered text field with a fixed left area holding a small button

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/lifetime.h"
#include "kit/Qev_BaseView.h"
#include "ui/controls.h"
#include "ui/text_metrics.h"

namespace mall {

class Qev_CustomTextField : public Qev_BaseView {
 public:
  explicit Qev_CustomTextField(ui::Rect frame = {}) : Qev_BaseView(frame) {}

  bool showRightView = true;
  float leftSpace = 10;
  float leftImgw = 30;
  float leftImgh = 30;
  float but_rightWidth = 80;
  float but_rightHeight = 24;
  std::string img_leftName;
  ui::Font textFont = ui::Font::systemFont(14);
  ui::Font but_rightFont = ui::Font::systemFont(14);
  std::string but_rightText = "right";
  // Built by drawView.
  std::shared_ptr<ui::ImageView> img_leftImage;
  std::shared_ptr<ui::TextField> textField;
  std::shared_ptr<ui::Button> but_rightBut;
  std::shared_ptr<ui::Label> topLine, bottomLine;

  void setClickRightBlock(std::function<void(int)> block) { clickRightBlock_ = std::move(block); }
  // Builds the row from the fields; call once.
  void drawView() override;
  // The right button's action: runs the callback with 0.
  void clickRightBut();

 private:
  std::function<void(int)> clickRightBlock_;
};

// The placeholder is kept as the view's own text, in light grey, while there is no text; text()
// then reads empty (so does a text that equals the placeholder).
class UIPlaceholderTextView : public ui::TextView {
 public:
  explicit UIPlaceholderTextView(ui::Rect frame = {});

  const std::string& placeholder() const { return placeholder_; }
  void setPlaceholder(std::string placeholder);
  std::optional<ui::Color> backupTextColor;  // not used

  const std::string& text() const override;
  // When the placeholder shows: empty text in black (the view's user calls it as editing begins).
  void textViewChangedWithPlaceholder();
  void textDidBeginEditing() { textViewChangedWithPlaceholder(); }
  // When there is no text: the placeholder in light grey (also run when editing ends).
  void textDidEndEditing();

  std::optional<std::string> renderText() const override;

 private:
  bool showsPlaceholder() const { return ui::TextView::text() == placeholder_; }
  std::string placeholder_;
  fnd::Subscription endEditing_;
};

// A text area with a limit of counted characters (blanks, tabs and line breaks do not count) and
// the line "您还可以填写%d字" under it. A change that would take the count past the limit (a paste
// too) is refused; the line shows the limit minus the count after each change.
class TextViewWithLimitText : public ui::View {
 public:
  explicit TextViewWithLimitText(ui::Rect frame);

  bool haveAlert = false;
  std::int32_t maxTextNum() const { return maxTextNum_; }
  void setMaxTextNum(std::int32_t max);
  const std::string& placeholder() const { return placeholder_; }
  void setPlaceholder(std::string placeholder);
  std::shared_ptr<UIPlaceholderTextView> textView;
  std::shared_ptr<ui::Label> indicateLab;

  void loadView();
  static std::string getIndicateStr(std::int32_t n);
  // UTF-16 units left after trimming blanks and line breaks at both ends and removing every
  // carriage return, tab, line feed and space inside.
  static std::size_t getContentLengthWithStr(const std::string& s);
  // Exactly one line feed, tab, carriage return or space.
  static bool isSpectialCharacter(const std::string& s);
  bool shouldChangeTextInRange(ui::TextView& textView, ui::Range range, const std::string& replacement);
  // The over-limit alert, once at a time (nothing calls it).
  void alertMethod();

 private:
  class Delegate;
  std::shared_ptr<Delegate> delegate_;
  std::int32_t maxTextNum_ = 0;
  std::string placeholder_;
};

class DetailTextView : public ui::Label {
 public:
  explicit DetailTextView(ui::Rect frame = {}) : ui::Label(frame) {}

  ui::AttributedString resultAttributedString;
  ui::TextAlignment resultAlignment = ui::TextAlignment::Center;

  using ui::Label::setText;
  // The label's text, and the attributed text in that font and colour; alignment -1 is left,
  // anything else centred.
  void setText(const std::string& text, const ui::Font& font, const ui::Color& color, std::int32_t alignment);
  // The first occurrence of each keyword in the text takes the font and colour.
  void setKeyWordTextArray(const std::vector<std::string>& keywords, const ui::Font& font, const ui::Color& color);
  // The attributed text laid out in the bounds; nothing drawn without a text.
  ui::TextLayout drawRect() const;

  std::optional<std::string> renderText() const override;
};

class LeftViewTextField : public ui::View {
 public:
  // `leftBoardWidth` wide left area holding a button of leftViewWidth × leftViewHeight, centred.
  LeftViewTextField(ui::Rect frame, float leftBoardWidth, float leftViewWidth, float leftViewHeight);

  std::shared_ptr<ui::TextField> textFiled;
  std::shared_ptr<ui::ImageView> leftBoard;
  std::shared_ptr<ui::Button> leftView;
};

}  // namespace mall

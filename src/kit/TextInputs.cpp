/*
 * Provides text inputs and a label with highlighted keywords. The placeholder view keeps its hint
 * in the base class's text and hides it from callers of text(). The limited view wraps it: its
 * delegate clears the hint when editing begins and checks each change against the limit before the
 * text takes it, updating the remaining count. The keyword label keeps a plain string for
 * searching beside an attributed one for drawing, so its text has to be set before its keywords.
 * The remaining two views put an icon or a button beside a plain field.
 */
#include "kit/TextInputs.h"

#include <algorithm>
#include <cmath>

#include "foundation/notification_center.h"
#include "kit/Tools.h"
#include "ui/alert.h"
#include "ui/application.h"
#include "ui/render.h"

namespace mall {

// ---- Qev_CustomTextField ----

void Qev_CustomTextField::drawView() {
  // Widths come from the screen and heights from the view, so the layout fits a view as wide as
  // the screen.
  const double S = ui::Screen::main().bounds().width();
  const double H = height();

  img_leftImage = ui::make<ui::ImageView>(ui::Rect(leftSpace, (H - leftImgh) / 2, leftImgw, leftImgh));
  img_leftImage->setImage(ui::Image::named(img_leftName));
  addSubview(img_leftImage);
  const float iconRight = static_cast<float>(img_leftImage->frame().maxX());

  // Without the right view the button is still made, with zero width, so but_rightBut can be used
  // after drawView in either case.
  const float R = showRightView ? but_rightWidth : 0;
  but_rightBut = Tools::buttonWithFrame(ui::Rect(S - 10 - R, (H - but_rightHeight) / 2, R, but_rightHeight),
                                        but_rightText, ui::Color::whiteColor());
  but_rightBut->titleLabel().setFont(but_rightFont);
  but_rightBut->addTarget(
      this, [this](ui::Control&) { clickRightBut(); }, ui::ControlEvent::TouchUpInside);
  addSubview(but_rightBut);

  // On a screen 320 wide with the icon ending at 30, the field gets 270. A right button 60 wide
  // leaves 200: the field then runs from 40 to 240 and the button from 250 to 310.
  float fieldWidth = static_cast<float>(S) - iconRight - 20;
  if (showRightView) fieldWidth = fieldWidth - R - 10;
  textField = ui::make<ui::TextField>(ui::Rect(iconRight + 10, (H - 30) / 2, fieldWidth, 30));
  textField->font = textFont;
  addSubview(textField);

  topLine = ui::make<ui::Label>(ui::Rect(0, 0, S, 0.5));
  bottomLine = ui::make<ui::Label>(ui::Rect(0, H - 0.5, S, 0.5));
  for (auto& line : {topLine, bottomLine}) {
    line->setBackgroundColor(ui::Color::lightGrayColor());
    addSubview(line);
  }
}

void Qev_CustomTextField::clickRightBut() {
  if (clickRightBlock_) clickRightBlock_(0);
}

// ---- UIPlaceholderTextView ----

UIPlaceholderTextView::UIPlaceholderTextView(ui::Rect frame) : ui::TextView(frame) {
  endEditing_ = fnd::subscribe(
      ui::TextViewTextDidEndEditingNotification, [this](const fnd::Notification&) { textDidEndEditing(); },
      static_cast<const ui::View*>(this));
}

const std::string& UIPlaceholderTextView::text() const {
  // Static because the method returns a reference, which must outlive the call.
  static const std::string empty;
  return showsPlaceholder() ? empty : ui::TextView::text();
}

// Swaps a hint that is on display but leaves typed text alone; the closing call then puts the new
// hint into a view that is still empty.
void UIPlaceholderTextView::setPlaceholder(std::string placeholder) {
  if (showsPlaceholder()) ui::TextView::setText(placeholder);
  placeholder_ = std::move(placeholder);
  textDidEndEditing();
}

// Run when editing begins, so typing starts in an empty view and in black instead of the hint's
// grey.
void UIPlaceholderTextView::textViewChangedWithPlaceholder() {
  if (!showsPlaceholder()) return;
  ui::TextView::setText("");
  textColor = ui::Color::blackColor();
}

void UIPlaceholderTextView::textDidEndEditing() {
  // Reads the base class's text because text() also answers empty while the hint is showing, which
  // would not tell the two cases apart.
  if (!ui::TextView::text().empty()) return;
  ui::TextView::setText(placeholder_);
  textColor = ui::Color::lightGrayColor();
}

std::optional<std::string> UIPlaceholderTextView::renderText() const {
  if (showsPlaceholder() && !placeholder_.empty()) return "placeholder " + ui::quotedText(placeholder_);
  return ui::TextView::renderText();
}

// ---- TextViewWithLimitText ----

// The text view's and the alert's delegate; it lives as long as the view.
class TextViewWithLimitText::Delegate : public ui::TextViewDelegate, public ui::AlertViewDelegate {
 public:
  explicit Delegate(TextViewWithLimitText& owner) : owner_(owner) {}
  void textViewDidBeginEditing(ui::TextView&) override { owner_.textView->textViewChangedWithPlaceholder(); }
  bool shouldChangeTextInRange(ui::TextView& t, ui::Range range, const std::string& replacement) override {
    return owner_.shouldChangeTextInRange(t, range, replacement);
  }
  // Any button of the alert clears the flag, which lets alertMethod show the next one.
  void clickedButtonAtIndex(ui::AlertView&, int) override { owner_.haveAlert = false; }

 private:
  TextViewWithLimitText& owner_;
};

TextViewWithLimitText::TextViewWithLimitText(ui::Rect frame)
    : ui::View(frame), delegate_(std::make_shared<Delegate>(*this)) {
  // Sizes are cut to whole points: a frame of 300.7 by 120.5 gives a text area of 300 by 100, with
  // the 20-point count line below it.
  const double w = std::trunc(frame.width());
  textView = ui::make<UIPlaceholderTextView>(ui::Rect(0, 0, w, std::trunc(frame.height() - 20)));
  textView->font = ui::Font::boldSystemFont(15);
  textView->setBackgroundColor(ui::Color::clearColor());
  textView->setDelegate(delegate_);
  indicateLab = Tools::labelWithFrame(ui::Rect(0, textView->frame().maxY(), w, 20), std::string(),
                                      ui::Color::lightGrayColor(), ui::TextAlignment::Right, ui::Font::systemFont(12));
  loadView();
}

void TextViewWithLimitText::setMaxTextNum(std::int32_t max) {
  maxTextNum_ = max;
  loadView();
}

void TextViewWithLimitText::setPlaceholder(std::string placeholder) {
  placeholder_ = std::move(placeholder);
  loadView();
}

// Writes the full limit into the count line whatever the view holds, so set the limit and the
// placeholder before text is entered.
void TextViewWithLimitText::loadView() {
  textView->setPlaceholder(placeholder_);
  addSubview(textView);
  indicateLab->setText(getIndicateStr(maxTextNum_));
  addSubview(indicateLab);
}

std::string TextViewWithLimitText::getIndicateStr(std::int32_t n) { return "您还可以填写" + std::to_string(n) + "字"; }

// Counts UTF-16 units after dropping spaces and tabs, so "a b" counts 2, while an emoji outside
// the basic plane counts 2 by itself.
std::size_t TextViewWithLimitText::getContentLengthWithStr(const std::string& s) {
  std::string kept = Tools::deleteSpaceAnReturnChatacter(s);
  std::erase_if(kept, [](char c) { return c == '\t' || c == ' '; });
  return ui::utf16Length(kept);
}

bool TextViewWithLimitText::isSpectialCharacter(const std::string& s) {
  // Compares the whole string, so two line breaks in a row do not match.
  return s == "\n" || s == "\t" || s == "\r" || s == " ";
}

// With a limit of 10 and 9 counted, pasting 3 letters would make 12 and is refused whole. A space
// typed at the limit passes because it does not raise the count, and so does a replacement that
// shortens a text already over the limit.
bool TextViewWithLimitText::shouldChangeTextInRange(ui::TextView& view, ui::Range range,
                                                    const std::string& replacement) {
  const std::string& current = view.text();
  if (replacement.empty() && current.empty()) return false;
  // Works on a copy, since the view must not change before this method has agreed.
  std::string after = current;
  // A range that cannot be applied refuses the edit and leaves the count line as it was.
  if (!ui::replaceUtf16Range(after, range, replacement)) return false;
  const auto counted = static_cast<std::int64_t>(getContentLengthWithStr(after));
  // Counting the text as it would be makes a paste that passes the limit fail as a whole.
  if (!replacement.empty() && counted > maxTextNum_ &&
      counted > static_cast<std::int64_t>(getContentLengthWithStr(current)))
    return false;
  // The view still holds the old text here, so the remaining number comes from the computed one.
  indicateLab->setText(getIndicateStr(static_cast<std::int32_t>(maxTextNum_ - counted)));
  return true;
}

void TextViewWithLimitText::alertMethod() {
  // Keeps repeated calls from stacking alerts while one is open.
  if (haveAlert) return;
  haveAlert = true;
  ui::make<ui::AlertView>("提示", "您不能输入更多内容了!", delegate_, "我知道了")->show();
}

// ---- DetailTextView ----

void DetailTextView::setText(const std::string& text, const ui::Font& font, const ui::Color& color,
                             std::int32_t alignment) {
  ui::Label::setText(text);
  // Builds a fresh attributed string, so earlier keyword highlights are lost and have to be set
  // again.
  resultAttributedString = ui::AttributedString(text, ui::TextAttributes{font, color});
  resultAlignment = alignment == -1 ? ui::TextAlignment::Left : ui::TextAlignment::Center;
}

void DetailTextView::setKeyWordTextArray(const std::vector<std::string>& keywords, const ui::Font& font,
                                         const ui::Color& color) {
  const std::string& whole = text();
  for (const auto& keyword : keywords) {
    // Finds the first occurrence of each keyword; an empty or absent one is skipped.
    const auto at = keyword.empty() ? std::string::npos : whole.find(keyword);
    if (at == std::string::npos) continue;
    // The search gives byte offsets, but attributes need UTF-16 ranges: in "价格abc" the keyword
    // "abc" starts at byte 6, which becomes position 2 with length 3.
    resultAttributedString.addAttributes({ui::utf16Length(whole.substr(0, at)), ui::utf16Length(keyword)},
                                         ui::TextAttributes{font, color});
  }
}

ui::TextLayout DetailTextView::drawRect() const {
  if (text().empty()) return {};
  ui::TextLayoutParams params;
  // The current bounds limit the layout, so the lines depend on the label's size when it is
  // called.
  params.limit = bounds().size;
  return ui::layoutText(resultAttributedString, font(), params);
}

std::optional<std::string> DetailTextView::renderText() const {
  auto layout = drawRect();
  if (layout.lines.empty()) return std::nullopt;
  return ui::quotedLines(layout);
}

// ---- LeftViewTextField ----

LeftViewTextField::LeftViewTextField(ui::Rect frame, float leftBoardWidth, float leftViewWidth, float leftViewHeight)
    : ui::View(frame) {
  Tools::setView(*this, 2, 1, ui::Color::lightGrayColor());
  textFiled = ui::make<ui::TextField>(ui::Rect(0, 0, frame.width(), frame.height()));
  leftBoard = ui::make<ui::ImageView>(ui::Rect(0, 0, leftBoardWidth, frame.height()));
  // Centred in the board: a 20 by 20 button in a board 40 wide and 30 high sits at (10, 5).
  leftView = ui::make<ui::Button>(ui::ButtonType::Custom,
                                  ui::Rect((leftBoardWidth - leftViewWidth) / 2, (frame.height() - leftViewHeight) / 2,
                                           leftViewWidth, leftViewHeight));
  leftBoard->addSubview(leftView);
  // As the field's left view the board takes its width from the editing area, so text starts to
  // the right of it.
  textFiled->setLeftView(leftBoard);
  textFiled->leftViewMode = ui::TextFieldViewMode::Always;
  addSubview(textFiled);
}

}  // namespace mall

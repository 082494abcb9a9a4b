/*
 * Makes the gift card fields and regroups a card password as it is edited. applyCardPasswordChange
 * returns true to let the field make the edit itself, and false when it has set the text or
 * refused the range. Lengths are counted in UTF-16 units.
 */
#include "giftcard/CardPasswordField.h"

#include "foundation/text.h"

namespace mall {

std::shared_ptr<ui::TextField> giftCardField(const ui::Rect& frame, const std::string& placeholder) {
  auto field = ui::make<ui::TextField>(frame);
  field->setBackgroundColor(ui::Color::whiteColor());
  field->font = ui::Font::systemFont(14);
  field->setAttributedPlaceholder(
      ui::AttributedString(placeholder, ui::TextAttributes{ui::Font::systemFont(14), ui::Color::grayColor()}));
  field->clearButtonMode = ui::TextFieldViewMode::WhileEditing;
  return field;
}

bool applyCardPasswordChange(ui::TextField& field, ui::Range range, const std::string& replacement) {
  const std::string& text = field.text();
  const std::size_t L = fnd::utf16Length(text);
  if (range.end() > L) return false;
  const bool atEnd = range.end() == L;
  const std::string N = fnd::substringToIndex(text, range.location) + replacement +
                        fnd::substringFromIndex(text, range.end());
  if (replacement.empty()) {
    // At these lengths a single character follows a dash: deleting the 5 of "1234-5" removes the
    // dash too and leaves "1234".
    if (atEnd && range.length == 1 && (L == 6 || L == 11 || L == 16)) {
      // The last character and the one before it, each whole.
      field.setText(fnd::prefixWithinUtf16(text, L - 2));
      return false;
    }
    return true;
  }
  if (fnd::utf16Length(N) > kCardPasswordLength) {
    field.setText(fnd::prefixWithinUtf16(N, kCardPasswordLength));
    return false;
  }
  // A group of four is full, so typing 5 after "1234" gives "1234-5".
  if (atEnd && range.length == 0 && (L == 4 || L == 9 || L == 14)) {
    const std::string grouped = text + "-" + replacement;
    field.setText(fnd::prefixWithinUtf16(grouped, kCardPasswordLength));
    return false;
  }
  return true;
}

}  // namespace mall

#pragma once
// The input fields of the gift-card pages and the typing rules of a card password field.
#include <cstddef>
#include <memory>
#include <string>

#include "ui/controls.h"

namespace mall {

// A white field of the gift-card pages: system font 14, a grey placeholder, the clear button while
// editing.
std::shared_ptr<ui::TextField> giftCardField(const ui::Rect& frame, const std::string& placeholder);

// Four groups of four and three dashes.
inline constexpr std::size_t kCardPasswordLength = 19;

// Groups the card password by four while it is typed at the end: a dash comes in when typing at the
// end reaches 4, 9 or 14 characters, and goes with the character after it when that one is deleted
// from the end. Edits inside the text apply unchanged; no edit makes it longer than 19 characters
// (UTF-16 units), and a text cut to that length ends on a whole character.
// For a text field delegate's change question: true lets the field apply the change itself, false
// means the field was set here (or the change is refused).
bool applyCardPasswordChange(ui::TextField& field, ui::Range range, const std::string& replacement);

}  // namespace mall

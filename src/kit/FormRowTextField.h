#pragma once
// The text field of a titled form row (password change, arrival notice): clear background, grey
// text in the system font of 12, a clear button while editing, the default keyboard, the
// done-type return key and no placeholder.
#include <memory>

#include "ui/controls.h"

namespace mall {

std::shared_ptr<ui::TextField> makeFormRowTextField(ui::Rect frame);

}  // namespace mall

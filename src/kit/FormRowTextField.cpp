/*
 * Creates a new, already styled text field on each call and keeps no hold on it, so the caller
 * adds it to a view and may restyle it freely.
 */
#include "kit/FormRowTextField.h"

namespace mall {

std::shared_ptr<ui::TextField> makeFormRowTextField(ui::Rect frame) {
  auto field = ui::make<ui::TextField>(frame);
  field->setBackgroundColor(ui::Color::clearColor());
  field->textColor = ui::Color::grayColor();
  field->font = ui::Font::systemFont(12);
  field->clearButtonMode = ui::TextFieldViewMode::WhileEditing;
  field->keyboardType = ui::KeyboardType::Default;
  field->returnKeyType = ui::ReturnKeyType::Done;
  field->setPlaceholder("");
  return field;
}

}  // namespace mall

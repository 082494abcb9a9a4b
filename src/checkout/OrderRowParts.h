#pragma once
// What the order confirmation rows share: the screen's measures read at creation, separator
// lines, and labels placed at their text's own width as the rows' constraints place them.
#include <memory>
#include <string>

#include "ui/controls.h"

namespace mall {

double orderRowScreenWidth();
double orderRowScreenHeight();
// A separator: a label 0.5 high whose background is the line colour, added to `parent`.
std::shared_ptr<ui::Label> addOrderRowLine(ui::View& parent, const ui::Rect& frame, const std::string& hex);
// A left-aligned one-line label with a clear background.
std::shared_ptr<ui::Label> makeOrderRowLabel(const std::string& text, const ui::Font& font, const ui::Color& color);
// The label as wide as its text, `height` high, vertically centred on `centreY`, starting at
// `left` or ending at `right`.
void placeOrderLabelFromLeft(ui::Label& label, double left, double centreY, double height);
void placeOrderLabelToRight(ui::Label& label, double right, double centreY, double height);

}  // namespace mall

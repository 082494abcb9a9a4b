/*
 * Gives the order rows their screen measures, separator lines and labels, and places a label by
 * measuring its current text in its current font. A placement is therefore a snapshot: after the
 * text or font changes, the label has to be placed again.
 */
#include "checkout/OrderRowParts.h"

#include "kit/ColorExtensions.h"
#include "ui/application.h"

namespace mall {

double orderRowScreenWidth() { return ui::Screen::main().bounds().width(); }
double orderRowScreenHeight() { return ui::Screen::main().bounds().height(); }

std::shared_ptr<ui::Label> addOrderRowLine(ui::View& parent, const ui::Rect& frame, const std::string& hex) {
  auto line = ui::make<ui::Label>(frame);
  line->setBackgroundColor(colorWithHex(hex));
  parent.addSubview(line);
  return line;
}

std::shared_ptr<ui::Label> makeOrderRowLabel(const std::string& text, const ui::Font& font, const ui::Color& color) {
  auto label = ui::make<ui::Label>();
  label->setText(text);
  label->setFont(font);
  label->setTextColor(color);
  label->setTextAlignment(ui::TextAlignment::Left);
  label->setBackgroundColor(ui::Color::clearColor());
  return label;
}

namespace {
double orderLabelTextWidth(const ui::Label& label) { return ui::sizeOfText(label.text(), label.font()).width; }
}  // namespace

void placeOrderLabelFromLeft(ui::Label& label, double left, double centreY, double height) {
  label.setFrame(ui::Rect(left, centreY - height / 2, orderLabelTextWidth(label), height));
}

// Measures first and works back from the right edge, so longer text grows leftwards. With `right`
// 300 and a text 80 wide, the label starts at 220.
void placeOrderLabelToRight(ui::Label& label, double right, double centreY, double height) {
  const double width = orderLabelTextWidth(label);
  label.setFrame(ui::Rect(right - width, centreY - height / 2, width, height));
}

}  // namespace mall

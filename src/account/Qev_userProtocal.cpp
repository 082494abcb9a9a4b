/*
 * Lays out a check box, a text and a link from left to right, each placed from the right edge of
 * the one before, and passes taps on to two optional callbacks. The constructor sets defaults
 * through initView, the owner then fills in the fields, and drawView reads them to build the
 * controls. isSelected holds the choice, and showChoice brings the box into line with it.
 */
#include "account/Qev_userProtocal.h"

#include "account/AccountViews.h"
#include "kit/Tools.h"

namespace mall {

namespace {
// Both names are needed for pictures; if one is missing the box is plain grey and looks the same
// in either state.
void showChoice(Qev_userProtocal& row) {
  if (row.choose_imageNameNor.empty() || row.choose_imageNameSel.empty()) {
    row.but_choose->setBackgroundColor(ui::Color::lightGrayColor());
    return;
  }
  row.but_choose->setImage(ui::Image::named(row.isSelected ? row.choose_imageNameSel : row.choose_imageNameNor),
                           ui::ControlState::Normal);
}
}  // namespace

// Sizes, gaps and callbacks keep their values, and controls already built aren't updated.
void Qev_userProtocal::initView() {
  isSelected = false;
  read_text.clear();
  protocal_text.clear();
  choose_imageNameNor.clear();
  choose_imageNameSel.clear();
  read_font = protocal_font = ui::Font::systemFont(14);
}

void Qev_userProtocal::drawView() {
  const double h = height();
  if (imageHeight == 0 || imageWidth == 0) {
    // An empty name has no picture: 0 × 0.
    const ui::Size size = choose_imageNameNor.empty() ? ui::Size{} : ui::Image::named(choose_imageNameNor)->size();
    imageWidth = static_cast<float>(size.width);
    imageHeight = static_cast<float>(size.height);
  }
  // Centred vertically: a height of 44 and a picture height of 20 give y = 12.
  but_choose = Tools::buttonWithFrame(ui::Rect(choose_leftSpace, (h - imageHeight) / 2, imageWidth, imageHeight), "",
                                      std::nullopt);
  // Needs but_choose to exist; an isSelected set before drawView shows from the start.
  showChoice(*this);
  but_choose->addTarget(
      this, [this](ui::Control& c) { didClickChoose(static_cast<ui::Button&>(c)); }, ui::ControlEvent::TouchUpInside);
  addSubview(but_choose);

  // Measured with the font set below, so the two must stay the same. A box at 10, 20 wide, with a
  // gap of 5 puts the text at x = 35.
  lab_read = ui::make<ui::Label>(ui::Rect(but_choose->frame().maxX() + read_leftSpace, (h - 20) / 2,
                                          Tools::sizeForText(read_text, read_font).width, 20));
  lab_read->setText(read_text);
  lab_read->setFont(read_font);
  lab_read->setTextColor(ui::Color::blackColor());
  addSubview(lab_read);

  but_protocal = Tools::buttonWithFrame(ui::Rect(lab_read->frame().maxX() + protocal_leftSpace, (h - 26) / 2,
                                                 Tools::sizeForText(protocal_text, protocal_font).width + 1, 26),
                                        protocal_text, ui::Color::hex(kAccountBlue));
  but_protocal->titleLabel().setFont(protocal_font);
  but_protocal->addTarget(
      this, [this](ui::Control& c) { didClickProtocal(static_cast<ui::Button&>(c)); }, ui::ControlEvent::TouchUpInside);
  addSubview(but_protocal);
}

// The flip comes first, so the picture and the callback both get the new state.
void Qev_userProtocal::didClickChoose(ui::Button&) {
  isSelected = !isSelected;
  showChoice(*this);
  if (selectBlock) selectBlock(isSelected);
}

// Leaves isSelected alone: opening the agreement doesn't tick the box.
void Qev_userProtocal::didClickProtocal(ui::Button&) {
  if (selectProtocal) selectProtocal();
}

}  // namespace mall

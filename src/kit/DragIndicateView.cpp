/*
 * Places an arrow and two labels across the main screen's width, taking only the height from its
 * own frame, so the view should span the screen. drawView copies the texts and the picture into
 * the subviews, so later setter calls do not show.
 */
#include "kit/DragIndicateView.h"

#include "ui/application.h"
#include "ui/image.h"

namespace mall {

void DragIndicateView::initView() {
  imgName = "home_dra_arrow";
  leftText = "继续拖动-";
  rightText = "-给您惊喜!";
}

void DragIndicateView::drawView() {
  const double h = height(), s = ui::Screen::main().bounds().size.width;
  img_arrow = ui::make<ui::ImageView>(ui::Rect{(s - 12) * 0.5, (h - 12) * 0.5, 12, 12});
  img_arrow->setImage(ui::Image::named(imgName));
  addSubview(img_arrow);
  auto hint = [this](ui::Rect frame, const std::string& text, ui::TextAlignment alignment) {
    auto label = ui::make<ui::Label>(frame);
    label->setText(text);
    label->setTextColor(ui::Color::lightGrayColor());
    label->setTextAlignment(alignment);
    label->setFont(ui::Font::systemFont(12));
    addSubview(label);
    return label;
  };
  // On a screen 320 wide the arrow covers 154 to 166, and the labels fill 0 to 154 and 166 to 320.
  lab_ind1 = hint({0, 0, (s - 12) * 0.5, h}, leftText, ui::TextAlignment::Right);
  lab_ind2 = hint({(s + 12) * 0.5, 0, (s - 12) * 0.5, h}, rightText, ui::TextAlignment::Left);
}

}  // namespace mall

/*
 * Shows an array of picture addresses as a row of square tiles and reports taps by index. Each
 * update clears the strip, stores the array and draws it again; a tile's tag carries its array
 * index to the click callback.
 */
#include "kit/Qev_ImageScrollView.h"

#include "kit/Tools.h"
#include "ui/controls.h"

namespace mall {

Qev_ImageScrollView::Qev_ImageScrollView(ui::Rect frame) : Qev_BaseView(frame) {
  Qev_ImageScrollView::initView();
  scrollView = ui::make<ui::ScrollView>(ui::Rect(0, 0, frame.width(), frame.height()));
  scrollView->setScrollEnabled(true);
  scrollView->showsHorizontalScrollIndicator = false;
  addSubview(scrollView);
}

void Qev_ImageScrollView::initView() {
  imageSpace = 5;
  // Taken once from the frame, so a later change of the view's height does not resize the tiles.
  imageWidth = imageHeight = static_cast<float>(frame().height());
}

void Qev_ImageScrollView::updateImageScrollViewWithImages(const fnd::Value& images) {
  // drawView only adds tiles, so the old ones must go first or both sets would overlap.
  scrollView->removeAllSubviews();
  imageUrlArray = images;
  drawView();
}

void Qev_ImageScrollView::drawView() {
  if (!imageUrlArray.is_array() || imageUrlArray.empty()) {
    scrollView->setContentSize({0, 0});
    return;
  }
  const float step = imageWidth + imageSpace;
  // No gap after the last tile: three tiles of 80 with a space of 5 start at 0, 85 and 170 and
  // need 250.
  scrollView->setContentSize({static_cast<float>(imageUrlArray.size()) * step - imageSpace, height()});
  auto placeholder = ui::Image::named("NoImage_horizontal_zaruro");
  for (std::size_t i = 0; i < imageUrlArray.size(); ++i) {
    const auto& entry = imageUrlArray[i];
    auto image = ui::make<ui::ImageView>(ui::Rect(static_cast<float>(i) * step, 0, imageWidth, imageHeight));
    image->setTag(static_cast<long>(i));
    Tools::setView(*image, 2, 0.5, ui::Color::lightGrayColor().withAlpha(0.4));
    image->setContentMode(ui::ContentMode::ScaleAspectFit);
    // An unusable entry still gets a tile, which keeps tags equal to array positions.
    const bool usable = entry.is_string() && !Tools::stringIsInvalid(entry);
    image->setImageWithURL(usable ? entry.get<std::string>() : std::string(), placeholder);
    image->setUserInteractionEnabled(true);
    image->addGestureRecognizer(
        std::make_shared<ui::TapGestureRecognizer>([this](ui::GestureRecognizer& g) { clickImage(g); }));
    scrollView->addSubview(image);
  }
}

void Qev_ImageScrollView::clickImage(ui::GestureRecognizer& recognizer) {
  // The second argument is an empty std::any, so callbacks can rely on the index alone.
  if (clickBlock_ && recognizer.view()) clickBlock_(recognizer.view()->tag(), std::any());
}

}  // namespace mall

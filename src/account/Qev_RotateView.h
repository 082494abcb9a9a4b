#pragma once
// The picture-rotation check: a row of up to four pictures, each shown turned by a random number
// of quarter turns. A tap turns a picture a further quarter turn clockwise; the check is passed
// when every picture stands upright (its count of quarter turns is a multiple of 4).
//
//   auto check = Qev_RotateView::initWithFrame(frame, 4);
//   check->itemWidth = check->itemHeight = 70;
//   check->itemSpace = gap;
//   check->drawView();                       // builds the tiles, once
//   check->setClickImageBlock([](bool passed) { ... });
//   check->changeAnother();                  // a new draw for the same tiles
//   bool ok = check->directionsAllRright();
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kit/Qev_BaseView.h"
#include "ui/controls.h"
#include "ui/scroll_view.h"

namespace mall {

class Qev_RotateView : public Qev_BaseView {
 public:
  using RandomSource = std::function<std::uint32_t()>;
  // Where the draws take their random numbers (tests script them); an empty source restores the
  // system's.
  static void setRandomSource(RandomSource source);

  // At most 4 pictures (there are four pictures and four tile colours); more are taken as 4.
  // Makes a first draw of pictures and turns; builds no tiles.
  Qev_RotateView(ui::Rect frame, std::int64_t itemNumber);
  static std::shared_ptr<Qev_RotateView> initWithFrame(ui::Rect frame, std::int64_t itemNumber) {
    return ui::make<Qev_RotateView>(frame, itemNumber);
  }

  std::shared_ptr<ui::ScrollView> scrollView;
  std::int64_t itemNumber = 0;
  // Tile size and gap, in points; a zero size is taken from the first picture at drawView.
  float itemWidth = 0, itemHeight = 0, itemSpace = 0;
  // The quarter turns of each tile, as decimal text; a tap adds one (never reduced modulo 4).
  std::vector<std::string> randomDirectionArray;
  // The picture names of the current draw, one per tile.
  std::vector<std::string> rotateViewImageArray;

  // Called after every tap with the result of the pass test.
  void setClickImageBlock(std::function<void(bool)> block) { clickImageBlock_ = std::move(block); }
  void initView() override;
  // Builds the tiles (once) and shows the current draw.
  void drawView() override;
  // A new draw of pictures and turns, shown at once.
  void changeAnother();
  // The pass test: true when every count is a multiple of 4 (and for no tiles).
  bool directionsAllRright() const;
  bool getDefaultState() const { return directionsAllRright(); }

  // A tile's tap: a further quarter turn, one more in its count, then the block.
  void rotate(ui::Button& tile);
  void returnStateBack();
  // `n` counts of 0..3 quarter turns.
  std::vector<std::string> getRandomDirection(std::int64_t n) const;
  // `itemNumber` different picture names in random order.
  std::vector<std::string> getRotateViewImages() const;
  // Each tile gets its picture and the absolute rotation of its count.
  void rotateItems();
  const std::vector<std::shared_ptr<ui::Button>>& itemArray() const { return itemArray_; }

 private:
  std::vector<std::shared_ptr<ui::Button>> itemArray_;
  std::vector<std::string> allImageArray_;
  std::vector<ui::Color> backgroundColor_;
  std::function<void(bool)> clickImageBlock_;
};

}  // namespace mall

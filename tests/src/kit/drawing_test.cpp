// The view drawing helpers paint real pixels: the toast box's rounded rectangle, the diagonal
// line and the two gradients.
#include <array>
#include <cstdint>
#include <optional>
#include <utility>

#include <gtest/gtest.h>

#include "kit/ViewQMCategory.h"
#include "kit/WSAlertView.h"

using namespace mall;

namespace {

using Pixel = std::array<int, 4>;

// Reads one pixel as four channel values, red first and alpha last, from a buffer that runs row by
// row with four entries a pixel. The coordinates are pixels, not points, counted from the top
// left: in an image 200 pixels wide, (100, 50) starts at (50 * 200 + 100) * 4 = 40400. Nothing
// checks the range, so callers must stay inside the image.
Pixel at(const ui::Image& image, int x, int y) {
  const auto& px = image.pixels();
  const std::size_t i =
      (static_cast<std::size_t>(y) * static_cast<std::size_t>(image.pixelWidth()) + static_cast<std::size_t>(x)) * 4;
  return {px[i], px[i + 1], px[i + 2], px[i + 3]};
}

constexpr Pixel kClear{0, 0, 0, 0};
constexpr Pixel kRed{255, 0, 0, 255};
constexpr Pixel kBlue{0, 0, 255, 255};

TEST(ViewDrawing, RoundRectangleFillsAllButTheCorners) {
  // At scale 2 the 100 x 50 point context yields 200 x 100 pixels, so the probes below are in half
  // points.
  ui::ImageContext context({100, 50}, false, 2);
  drawRoundRectangleInRect(context, {0, 0, 100, 50}, WSAlertView::kCornerRadius, WSAlertView::fillColor());
  auto image = context.image();
  EXPECT_EQ(image->size(), (ui::Size{100, 50}));
  EXPECT_EQ(image->pixelWidth(), 200);
  EXPECT_EQ(image->pixelHeight(), 100);
  const Pixel box{0, 0, 0, 204};  // black at 80 %
  EXPECT_EQ(at(*image, 100, 50), box);
  EXPECT_EQ(at(*image, 0, 50), box) << "middle of the left edge";
  EXPECT_EQ(at(*image, 100, 0), box) << "middle of the top edge";
  EXPECT_EQ(at(*image, 0, 0), kClear) << "the corner is cut";
  // The radius of 8 points is 16 pixels here. The centre of pixel (2, 2) lies about 19 pixels from
  // the arc's centre at (16, 16), so it stays clear; that of (6, 6) lies about 13 away and is
  // filled.
  EXPECT_EQ(at(*image, 2, 2), kClear);
  EXPECT_EQ(at(*image, 199, 99), kClear);
  EXPECT_EQ(at(*image, 6, 6), box) << "inside the arc";
}

TEST(ViewDrawing, ToastBoxIsFilledWithTheBlackRoundedBox) {
  WSAlertView box;
  box.setMessageText("已加入购物车");
  const ui::Rect bounds = box.bounds();
  // Guards the edge probes: past a width of 40, the middle of the top edge is well clear of both
  // rounded corners.
  ASSERT_GT(bounds.width(), 40);
  ui::ImageContext context(bounds.size, false, 1);
  box.drawRect(context, bounds);
  auto image = context.image();
  const int w = image->pixelWidth(), h = image->pixelHeight();
  const Pixel fill{0, 0, 0, 204};  // black at 80 %
  EXPECT_EQ(at(*image, w / 2, h / 2), fill);
  EXPECT_EQ(at(*image, 0, h / 2), fill);
  EXPECT_EQ(at(*image, w / 2, 0), fill);
  EXPECT_EQ(at(*image, 6, 6), fill) << "inside the arc of radius 8";
  for (auto [x, y] : {std::pair{0, 0}, {1, 1}, {w - 1, 0}, {0, h - 1}, {w - 1, h - 1}, {w - 2, h - 2}})
    EXPECT_EQ(at(*image, x, y), kClear) << "corner " << x << "," << y;
  EXPECT_EQ(box.backgroundColor(), std::optional<ui::Color>(ui::Color::clearColor())) << "the view itself stays clear";
}

TEST(ViewDrawing, LineRunsAlongTheDiagonalWithItsWidthAndCap) {
  ui::ImageContext thin({10, 10}, false, 1);
  drawLineInRect(thin, {0, 0, 10, 10}, 1, 0, 0, 1);
  auto image = thin.image();
  for (int i = 0; i < 10; ++i) EXPECT_EQ(at(*image, i, i), kRed) << i;
  // The centre of pixel (5, 4) is about 0.71 from the diagonal, beyond the half width of 0.5. With
  // the four-point line below, the half width is 2 and the same pixel is painted.
  EXPECT_EQ(at(*image, 5, 4), kClear) << "one point wide";
  EXPECT_EQ(at(*image, 0, 9), kClear);

  ui::ImageContext butt({10, 10}, false, 1), square({10, 10}, false, 1);
  drawLineInRect(butt, {2, 2, 6, 6}, {0, 0, 1, 1}, 4, ui::LineCap::Butt);
  drawLineInRect(square, {2, 2, 6, 6}, {0, 0, 1, 1}, 4, ui::LineCap::Square);
  EXPECT_EQ(at(*butt.image(), 5, 4), kBlue) << "four points wide";
  EXPECT_EQ(at(*butt.image(), 1, 1), kClear) << "a butt cap ends at the origin";
  // The centre of pixel (1, 1) lies about 0.71 before the line's start at (2, 2); a square cap
  // adds half the width, 2 points, and so covers it.
  EXPECT_EQ(at(*square.image(), 1, 1), kBlue) << "a square cap reaches past it";
}

TEST(ViewDrawing, GradientsRunDownTheRectangleAndExtendPastTheirEnds) {
  ui::ImageContext even({10, 100}, false, 1);
  drawGradientInRect(even, {0, 0, 10, 50}, {ui::Color::redColor(), ui::Color::rgba(0, 1, 0), ui::Color::rgba(0, 0, 1)});
  auto image = even.image();
  // Colours are sampled at pixel centres: row 0 is at 0.5 / 50 = 1 % of the height, 2 % of the way
  // from red to green, hence 250 and 5 rather than pure red.
  EXPECT_EQ(at(*image, 5, 0), (Pixel{250, 5, 0, 255}));
  EXPECT_EQ(at(*image, 5, 24), (Pixel{5, 250, 0, 255})) << "the middle colour halfway down";
  EXPECT_EQ(at(*image, 5, 49), (Pixel{0, 5, 250, 255}));
  EXPECT_EQ(at(*image, 5, 50), kClear) << "clipped to the rectangle";

  ui::ImageContext two({10, 100}, true, 1);
  drawLinearGradientInRect(two, {0, 0, 10, 100}, {1, 0, 0, 1, 0, 0, 1, 1});
  image = two.image();
  EXPECT_EQ(at(*image, 0, 0), kRed) << "extended before the first quarter";
  EXPECT_EQ(at(*image, 9, 24), kRed);
  // The blend runs from row 25 to row 75. Row 50 has its centre at 50.5, which is 51 % of the way:
  // red 0.49 * 255 = 125, blue 0.51 * 255 = 130.
  EXPECT_EQ(at(*image, 3, 50), (Pixel{125, 0, 130, 255}));
  EXPECT_EQ(at(*image, 0, 76), kBlue);
  EXPECT_EQ(at(*image, 9, 99), kBlue) << "extended after three quarters";
}

}  // namespace

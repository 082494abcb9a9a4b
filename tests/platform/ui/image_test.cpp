#include "ui/image.h"

#include <fstream>
#include <string_view>

#include "foundation/bundle.h"
#include "ui_fixture.h"

using namespace ui;

namespace {

// Pixels of a w × h picture: left half red, right half blue.
std::shared_ptr<Image> halves(int w, int h) {
  std::vector<std::uint8_t> px;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      bool left = x < w / 2;
      px.insert(px.end(),
                {static_cast<std::uint8_t>(left ? 255 : 0), 0, static_cast<std::uint8_t>(left ? 0 : 255), 255});
    }
  return Image::fromPixels(w, h, std::move(px));
}

void write(const std::filesystem::path& p, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(p, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

using Images = UiTest;

TEST_F(Images, NamedImagesComeFromTheResourcesFolder) {
  auto folder = home() / "bundle";
  std::filesystem::create_directories(folder);
  write(folder / "banner@2x.png", halves(40, 20)->pngData());
  write(folder / "photo.jpg", halves(8, 6)->jpegData(0.8));
  fnd::Bundle::mainBundle().setResourcePath(folder);

  auto banner = Image::named("banner");
  EXPECT_EQ(banner->size(), (Size{20, 10}));
  EXPECT_EQ(banner->scale(), 2);
  EXPECT_EQ(banner->pixels().at(0), 255);  // loaded from the file when needed
  EXPECT_EQ(Image::named("photo.jpg")->size(), (Size{8, 6}));
  EXPECT_EQ(Image::named("banner"), banner);  // cached

  auto missing = Image::named("no_such_icon");
  EXPECT_TRUE(missing->isEmpty());
  EXPECT_EQ(missing->size(), (Size{0, 0}));
  EXPECT_TRUE(missing->jpegData(0.5).empty());
  Image::named("no_such_icon");
  write(home() / "outside.png", halves(2, 2)->pngData());
  Image::named("../outside.png");
  Image::named((home() / "outside.png").string());
  EXPECT_EQ(Image::missingNames(),
            (std::vector<std::string>{"no_such_icon", "../outside.png", (home() / "outside.png").string()}));

  Image::registerNamed("tab_home", {25, 25});
  EXPECT_EQ(Image::named("tab_home")->size(), (Size{25, 25}));
  EXPECT_EQ(Image::named("tab_home")->pixelWidth(), 50);
  fnd::Bundle::mainBundle().setResourcePath({});
}

TEST_F(Images, EncodingGivesRealBytesThatDecodeBack) {
  auto img = halves(16, 8);
  auto png = img->pngData();
  ASSERT_GT(png.size(), 8u);
  EXPECT_EQ(png[1], 'P');
  auto back = Image::fromData(png);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->pixels(), img->pixels());

  auto high = img->jpegData(1.0), low = img->jpegData(0.1);
  ASSERT_GE(low.size(), 3u);
  EXPECT_EQ(high[0], 0xFF);
  EXPECT_EQ(high[1], 0xD8);
  EXPECT_LT(low.size(), high.size());
  auto jpeg = Image::fromData(high);
  ASSERT_TRUE(jpeg);
  EXPECT_EQ(jpeg->pixelWidth(), 16);
  EXPECT_FALSE(Image::fromData({1, 2, 3}));

  auto red = Image::withColor(Color::redColor(), {3, 2});
  EXPECT_EQ(red->size(), (Size{3, 2}));
  EXPECT_EQ(red->pixels(), (std::vector<std::uint8_t>{255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255,
                                                      255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255}));
}

TEST_F(Images, BytesGiveTheirSizeAtOnceAndTheirPixelsWhenDrawn) {
  const auto png = halves(16, 8)->pngData();
  const std::string_view text(reinterpret_cast<const char*>(png.data()), png.size());
  // Cut short (a transfer that stopped): no picture.
  EXPECT_FALSE(Image::fromData({png.begin(), png.begin() + static_cast<std::ptrdiff_t>(png.size() / 2)}));

  // Whole but damaged inside: the header gives the size; the pixels, which do not decode, draw
  // grey as an unreadable file's do.
  auto damaged = png;
  const std::size_t data = text.find("IDAT") + 4;
  damaged[data] = damaged[data + 1] = 0xFF;
  auto img = Image::fromData(damaged);
  ASSERT_TRUE(img);
  EXPECT_EQ(img->size(), (Size{16, 8}));
  ASSERT_EQ(img->pixels().size(), 16u * 8 * 4);
  EXPECT_EQ(img->pixels()[0], 0xCC);
  EXPECT_EQ(img->pixels()[3], 0xFF);
}

TEST_F(Images, ScalingCroppingAndOrientation) {
  auto img = halves(16, 8);
  auto small = img->scaledTo({4, 2});
  EXPECT_EQ(small->pixelWidth(), 4);
  EXPECT_EQ(small->pixels().at(0), 255);          // left stays red
  EXPECT_EQ(small->pixels().at(3 * 4 + 2), 255);  // right stays blue

  auto right = img->cropped({8, 0, 100, 8});
  ASSERT_TRUE(right);
  EXPECT_EQ(right->pixelWidth(), 8);
  EXPECT_EQ(right->pixels().at(2), 255);
  EXPECT_FALSE(img->cropped({50, 50, 10, 10}));

  // A picture taken sideways: its size swaps, and the bytes come out upright.
  auto turned = img->withOrientation(ImageOrientation::Right);
  EXPECT_EQ(turned->size(), (Size{8, 16}));
  auto upright = Image::fromData(turned->pngData());
  ASSERT_TRUE(upright);
  EXPECT_EQ(upright->pixelWidth(), 8);
  EXPECT_EQ(upright->pixelHeight(), 16);
  EXPECT_EQ(upright->pixels().at(0), 255);                 // the top row is the red half
  EXPECT_EQ(upright->pixels().at((15 * 8) * 4 + 2), 255);  // the bottom row is blue
}

TEST_F(Images, BlurSpreadsIntoAGrownPicture) {
  auto red = Image::withColor(Color::redColor(), {10, 10});
  auto soft = red->blurred(2);
  EXPECT_EQ(soft->pixelWidth(), 22);  // 6 more on each side
  const auto& px = soft->pixels();
  auto at = [&](int x, int y, int c) { return px.at((static_cast<std::size_t>(y) * 22 + x) * 4 + c); };
  EXPECT_EQ(at(11, 11, 0), 255);  // the colour stays red where it spreads
  EXPECT_EQ(at(11, 11, 1), 0);
  EXPECT_GT(at(11, 11, 3), 240);  // the middle stays nearly opaque
  EXPECT_LT(at(6, 11, 3), at(11, 11, 3));
  EXPECT_GT(at(4, 11, 3), 0);  // it reaches past the old edge
  EXPECT_EQ(at(0, 0, 3), 0);
  EXPECT_EQ(red->blurred(0)->pixelWidth(), 10);
}

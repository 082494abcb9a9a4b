/*
 * Draws random pictures and quarter-turn counts, shows them as a row of tiles, and reports after a
 * tap whether the row is upright. The constructor makes the first draw, drawView builds the tiles,
 * and rotateItems puts the current draw on them. A tile's tag is its index into the name and count
 * arrays, which ties the three together. The pass test reads the counts and not the transforms, so
 * code that turns a tile must change both.
 */
#include "account/Qev_RotateView.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>

#include "foundation/lifetime.h"
#include "foundation/value.h"

namespace mall {

namespace {

Qev_RotateView::RandomSource& randomSource() {
  static Qev_RotateView::RandomSource source;
  return source;
}

// A tile's count of quarter turns from its decimal text.
std::int64_t turnsOf(const std::string& count) { return fnd::longLongValue(std::string_view(count)); }

// A scripted source goes first; the system device is created only when a number is first needed
// without one.
std::uint32_t nextRandom() {
  if (auto& source = randomSource()) return source();
  static std::random_device device;
  return device();
}

// A tile shows its picture and, for the terminal, which way the picture's top points now.
class RotateTile : public ui::Button {
 public:
  explicit RotateTile(ui::Rect frame) : ui::Button(ui::ButtonType::Custom, frame) {}
  std::optional<std::string> renderText() const override {
    static const char* const arrows[] = {"↑", "→", "↓", "←"};
    const ui::AffineTransform& t = transform();
    // Rounding absorbs the small error that repeated rotations leave. Three quarter turns give
    // atan2(-1, 0), so quarter is -1 and the index ((-1 % 4) + 4) % 4 = 3, the left arrow. A half
    // turn may come out as 2 or -2, and both give index 2.
    const auto quarter = static_cast<long>(std::lround(std::atan2(t.b, t.a) / (std::numbers::pi / 2)));
    const auto image = currentImage();
    return "image " + (image ? image->name() : std::string()) + " " + arrows[((quarter % 4) + 4) % 4];
  }
};

}  // namespace

void Qev_RotateView::setRandomSource(RandomSource source) {
  // The static initializer runs once, so repeated calls register a single reset hook.
  static const bool resetRegistered = [] {
    fnd::registerTestReset([] { randomSource() = nullptr; });
    return true;
  }();
  (void)resetRegistered;
  randomSource() = std::move(source);
}

Qev_RotateView::Qev_RotateView(ui::Rect frame, std::int64_t count) : Qev_BaseView(frame) {
  initView();
  // Must precede the draws below, which read itemNumber. The upper bound also keeps the colour
  // index in drawView within its four entries.
  itemNumber = std::clamp<std::int64_t>(count, 0, 4);
  allImageArray_ = {"qev_rotateView_image1", "qev_rotateView_image2", "qev_rotateView_image3", "qev_rotateView_image4"};
  backgroundColor_ = {ui::Color::rgba(0.5255, 0.8745, 0.6118), ui::Color::rgba(0.5137, 0.4353, 0.9176),
                      ui::Color::rgba(0.5804, 0.9961, 1.0), ui::Color::rgba(0.8039, 0.5804, 0.9647)};
  rotateViewImageArray = getRotateViewImages();
  randomDirectionArray = getRandomDirection(itemNumber);
}

void Qev_RotateView::initView() {}

std::vector<std::string> Qev_RotateView::getRotateViewImages() const {
  std::vector<std::string> left = allImageArray_, drawn;
  for (std::int64_t i = 0; i < itemNumber && !left.empty(); ++i) {
    // Draws without replacement, so no picture repeats. With four names left, 6 % 4 = 2 takes the
    // third; then 5 % 3 = 2 takes the last of the remaining three.
    const std::size_t k = nextRandom() % left.size();
    drawn.push_back(left[k]);
    left.erase(left.begin() + static_cast<std::ptrdiff_t>(k));
  }
  return drawn;
}

std::vector<std::string> Qev_RotateView::getRandomDirection(std::int64_t n) const {
  std::vector<std::string> turns;
  for (std::int64_t i = 0; i < n; ++i) turns.push_back(std::to_string(nextRandom() & 3));
  return turns;
}

void Qev_RotateView::drawView() {
  // The scroll view doubles as the "already built" mark, so sizes and gaps must be set before the
  // first call.
  if (scrollView) return;
  // If either size is zero, both are replaced.
  if (itemWidth == 0 || itemHeight == 0) {
    if (!rotateViewImageArray.empty()) {
      const ui::Size natural = ui::Image::named(rotateViewImageArray.front())->size();
      itemWidth = static_cast<float>(natural.width);
      itemHeight = static_cast<float>(natural.height);
    } else {
      itemWidth = itemHeight = static_cast<float>(height());
    }
  }
  scrollView = ui::make<ui::ScrollView>(ui::Rect(0, 0, width(), height()));
  const double n = static_cast<double>(itemNumber);
  // No gap follows the last tile: four tiles of 70 with a gap of 10 need 80 * 4 - 10 = 310.
  scrollView->setContentSize({(itemWidth + itemSpace) * n - itemSpace, height()});
  addSubview(scrollView);
  for (std::int64_t i = 0; i < itemNumber; ++i) {
    auto tile =
        ui::make<RotateTile>(ui::Rect(static_cast<double>(i) * (itemWidth + itemSpace), 0, itemWidth, itemHeight));
    tile->setTitle("", ui::ControlState::Normal);
    tile->setTag(static_cast<long>(i));
    tile->setBackgroundColor(backgroundColor_[static_cast<std::size_t>(i)]);
    tile->layer().cornerRadius = 2;
    tile->layer().borderWidth = 1.5;
    tile->layer().borderColor = ui::Color::whiteColor();
    tile->addTarget(
        this, [this](ui::Control& sender) { rotate(static_cast<ui::Button&>(sender)); },
        ui::ControlEvent::TouchUpInside);
    scrollView->addSubview(tile);
    itemArray_.push_back(tile);
  }
  rotateItems();
}

void Qev_RotateView::rotateItems() {
  // Before drawView there are no tiles, so this does nothing and the draw waits in the arrays.
  const std::size_t n = std::min({randomDirectionArray.size(), rotateViewImageArray.size(), itemArray_.size()});
  for (std::size_t i = 0; i < n; ++i) {
    itemArray_[i]->setImage(ui::Image::named(rotateViewImageArray[i]), ui::ControlState::Normal);
    const auto turns = static_cast<double>(turnsOf(randomDirectionArray[i]));
    // Replaces the transform instead of adding to it, so turns from an earlier draw don't carry
    // over.
    itemArray_[i]->setTransform(ui::AffineTransform::rotation(turns * std::numbers::pi / 2));
  }
}

// The count must be raised before the report, because the pass test reads it: "3" becomes "4", and
// 4 & 3 = 0 counts as upright.
void Qev_RotateView::rotate(ui::Button& tile) {
  tile.setTransform(tile.transform().rotated(std::numbers::pi / 2));
  const auto index = static_cast<std::size_t>(tile.tag());
  if (tile.tag() >= 0 && index < randomDirectionArray.size())
    randomDirectionArray[index] = std::to_string(turnsOf(randomDirectionArray[index]) + 1);
  returnStateBack();
}

void Qev_RotateView::returnStateBack() {
  if (clickImageBlock_) clickImageBlock_(directionsAllRright());
}

bool Qev_RotateView::directionsAllRright() const {
  return std::all_of(randomDirectionArray.begin(), randomDirectionArray.end(),
                     [](const std::string& count) { return (turnsOf(count) & 3) == 0; });
}

// The block isn't called here, so a result kept from an earlier tap doesn't describe the new draw.
void Qev_RotateView::changeAnother() {
  rotateViewImageArray = getRotateViewImages();
  randomDirectionArray = getRandomDirection(itemNumber);
  rotateItems();
}

}  // namespace mall

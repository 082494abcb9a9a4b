#pragma once
// Images: bundle images by name (size read from the file in the resources folder, or from a
// registered size), images drawn in code (a colour over a size), and real JPEG/PNG encoding.
//
// A size is in points; pixels = points × scale. Pixels are 8-bit RGBA, loaded from the file (or
// decoded from the bytes given) on first need. An unknown name gives an image of no size, and the
// name is recorded.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/color.h"
#include "ui/geometry.h"

namespace ui {

enum class ImageOrientation { Up, Down, Left, Right, UpMirrored, DownMirrored, LeftMirrored, RightMirrored };

class Image {
 public:
  // The bundle image of that name ("icon", "icon.png"); @3x, @2x and plain files are looked up
  // in that order under the resources folder, then the registered sizes.
  static std::shared_ptr<Image> named(const std::string& name);
  // An image of `size` points filled with `color` (opaque pixels at scale 1).
  static std::shared_ptr<Image> withColor(const Color& color, Size size = {1, 1});
  // PNG or JPEG bytes: the size is read from their header and the pixels are decoded on first
  // use (as a picture only shown by name never needs them); nothing when they are not an image.
  static std::shared_ptr<Image> fromData(std::vector<std::uint8_t> bytes, double scale = 1);
  static std::shared_ptr<Image> fromFile(const std::filesystem::path& path, double scale = 1);
  // RGBA pixels of width × height.
  static std::shared_ptr<Image> fromPixels(int width, int height, std::vector<std::uint8_t> rgba, double scale = 1);

  // A named image known by size only (no file), e.g. from the bundle's image list or a test.
  static void registerNamed(const std::string& name, Size size, double scale = 2);
  // Names asked for that the bundle does not have, in order of first request.
  static std::vector<std::string> missingNames();
  // Forgets the cache, the registered sizes and the missing names (tests).
  static void resetNamed();

  const std::string& name() const { return name_; }
  Size size() const;  // in points, after orientation
  double scale() const { return scale_; }
  ImageOrientation orientation() const { return orientation_; }
  int pixelWidth() const { return pixelWidth_; }
  int pixelHeight() const { return pixelHeight_; }
  bool isEmpty() const { return pixelWidth_ == 0 || pixelHeight_ == 0; }
  // Stretchable caps (resizable images keep their size; the caps are recorded).
  EdgeInsets capInsets() const { return capInsets_; }
  std::shared_ptr<Image> resizable(EdgeInsets caps) const;
  // The rendering mode recorded by "always original" bar images.
  bool alwaysOriginal() const { return alwaysOriginal_; }
  std::shared_ptr<Image> withAlwaysOriginal() const;

  // The RGBA pixels (as stored, before orientation); loaded on first use; empty for no size.
  const std::vector<std::uint8_t>& pixels() const;

  // JPEG with quality 0..1 (clamped); PNG. Empty for an image of no size. Orientation is
  // applied first, so the bytes always read upright.
  std::vector<std::uint8_t> jpegData(double quality) const;
  std::vector<std::uint8_t> pngData() const;

  // A new image drawn at `size` points (scale kept).
  std::shared_ptr<Image> scaledTo(Size size) const;
  // The part inside `rect` in pixels (clipped); nothing when the rect misses the image.
  std::shared_ptr<Image> cropped(Rect pixelRect) const;
  // The same pixels flagged with another orientation.
  std::shared_ptr<Image> withOrientation(ImageOrientation o) const;
  // A Gaussian blur of standard deviation `radius` pixels; the picture grows by ceil(3 × radius)
  // on every side, where the blur spreads into transparent surroundings. radius ≤ 0: a copy.
  std::shared_ptr<Image> blurred(double radius) const;
  // Pixels turned upright, orientation Up.
  std::shared_ptr<Image> normalized() const;

 private:
  std::string name_;
  std::filesystem::path file_;
  double scale_ = 1;
  ImageOrientation orientation_ = ImageOrientation::Up;
  int pixelWidth_ = 0, pixelHeight_ = 0;
  EdgeInsets capInsets_;
  bool alwaysOriginal_ = false;
  mutable std::shared_ptr<std::vector<std::uint8_t>> pixels_;
  std::shared_ptr<const std::vector<std::uint8_t>> encoded_;  // fromData's bytes, decoded by pixels()
};

}  // namespace ui

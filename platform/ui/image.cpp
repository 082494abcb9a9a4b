/*
 * Builds pictures from bundle names, encoded bytes, files or raw RGBA, and derives new ones from
 * them. Named and encoded images record only their dimensions at first; pixels() decodes on first
 * use and keeps the result. Operations that edit or export pixels first turn the picture upright
 * through normalized(), so their loops can assume plain row order. Derived pictures are new
 * objects, leaving the source's look unchanged. Named lookups share one registry behind a mutex.
 */
#include "ui/image.h"

#include "foundation/bundle.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <mutex>
#include <string_view>
#include <unistd.h>

#include <stb/stb_image.h>
#include <stb/stb_image_resize.h>
#include <stb/stb_image_write.h>

#include "foundation/bundle.h"

namespace ui {

namespace {

// mu guards all the other members. The cache owns its images, so they live on until the name is
// registered again or everything is reset.
struct NamedImageRegistry {
  std::mutex mu;
  std::map<std::string, std::shared_ptr<Image>> cache;
  std::map<std::string, std::pair<Size, double>> registered;
  // Each name appears once, in the order it was first asked for.
  std::vector<std::string> missing;
};
NamedImageRegistry& namedImageRegistry() {
  static NamedImageRegistry r;
  return r;
}

// These are the quarter turns, where the shown width is the stored height.
bool swapsAxes(ImageOrientation o) {
  return o == ImageOrientation::Left || o == ImageOrientation::Right || o == ImageOrientation::LeftMirrored ||
         o == ImageOrientation::RightMirrored;
}

// Callback for the stb writers, which may deliver the output in several pieces; context is the
// vector that collects them.
void appendBytes(void* context, void* data, int size) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(context);
  auto* p = static_cast<const std::uint8_t*>(data);
  out->insert(out->end(), p, p + size);
}

}  // namespace

void Image::registerNamed(const std::string& name, Size size, double scale) {
  auto& r = namedImageRegistry();
  std::lock_guard lock(r.mu);
  r.registered[name] = {size, scale};
  // Forgets the cached image so that the next named() sees the new size. Images already handed out
  // keep their old one.
  r.cache.erase(name);
}

std::vector<std::string> Image::missingNames() {
  auto& r = namedImageRegistry();
  std::lock_guard lock(r.mu);
  return r.missing;
}

void Image::resetNamed() {
  auto& r = namedImageRegistry();
  std::lock_guard lock(r.mu);
  r.cache.clear();
  r.registered.clear();
  r.missing.clear();
}

// Does not return null: an unknown name gives an image with little more than its name, which is
// cached too. The lock covers the whole lookup, so two threads asking for one name get the same
// object. A bundle image takes precedence over a registered size.
std::shared_ptr<Image> Image::named(const std::string& name) {
  auto& r = namedImageRegistry();
  std::lock_guard lock(r.mu);
  if (auto it = r.cache.find(name); it != r.cache.end()) return it->second;

  auto img = std::make_shared<Image>();
  img->name_ = name;
  bool found = false;
  // Bundle images only: the bundle refuses absolute names and names that climb out of it.
  if (auto bundled = fnd::Bundle::mainBundle().imageNamed(name)) {
    img->file_ = bundled->path;
    img->pixelWidth_ = bundled->pixelWidth;
    img->pixelHeight_ = bundled->pixelHeight;
    img->scale_ = bundled->scale;
    found = true;
  }
  if (!found) {
    if (auto it = r.registered.find(name); it != r.registered.end()) {
      img->scale_ = it->second.second;
      // Registered sizes are in points: a width of 20.5 at scale 2 becomes 41 pixels.
      img->pixelWidth_ = static_cast<int>(std::lround(it->second.first.width * img->scale_));
      img->pixelHeight_ = static_cast<int>(std::lround(it->second.first.height * img->scale_));
      found = true;
    } else if (std::find(r.missing.begin(), r.missing.end(), name) == r.missing.end()) {
      r.missing.push_back(name);
    }
  }
  r.cache[name] = img;
  return img;
}

std::shared_ptr<Image> Image::fromPixels(int width, int height, std::vector<std::uint8_t> rgba, double scale) {
  auto img = std::make_shared<Image>();
  // Bad input gives a default image, not null. The buffer must be exactly four bytes a pixel, so 2
  // by 2 needs 16. Widening before multiplying keeps large sizes from overflowing int.
  if (width <= 0 || height <= 0 || rgba.size() != static_cast<std::size_t>(width) * height * 4) return img;
  img->pixelWidth_ = width;
  img->pixelHeight_ = height;
  img->scale_ = scale;
  img->pixels_ = std::make_shared<std::vector<std::uint8_t>>(std::move(rgba));
  return img;
}

std::shared_ptr<Image> Image::withColor(const Color& color, Size size) {
  int w = std::max(0, static_cast<int>(std::lround(size.width)));
  int h = std::max(0, static_cast<int>(std::lround(size.height)));
  // Clamps before scaling, so out-of-range components cannot wrap; 0.5 becomes 128.
  auto byte = [](double v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
  std::vector<std::uint8_t> px(static_cast<std::size_t>(w) * h * 4);
  for (std::size_t i = 0; i < px.size(); i += 4) {
    px[i] = byte(color.red);
    px[i + 1] = byte(color.green);
    px[i + 2] = byte(color.blue);
    px[i + 3] = byte(color.alpha);
  }
  return fromPixels(w, h, std::move(px));
}

// Reads only the header for the dimensions and keeps the bytes, leaving the decode to pixels().
// Null means the data was rejected here; damage deeper in the stream shows up only when the pixels
// are needed.
std::shared_ptr<Image> Image::fromData(std::vector<std::uint8_t> bytes, double scale) {
  int w = 0, h = 0, comp = 0;
  // stb takes the length as an int, so longer data is turned away before the cast.
  if (bytes.empty() || bytes.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) return nullptr;
  if (!stbi_info_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &comp)) return nullptr;
  // A PNG cut short (a transfer or file that stopped) lacks its end chunk; it would not decode.
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  if (text.starts_with("\x89PNG") && text.rfind("IEND") == std::string_view::npos) return nullptr;
  // The decoder refuses pictures whose pixels would not fit in an int's worth of bytes.
  if (w <= 0 || h <= 0 || static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4 >
                              static_cast<std::size_t>(std::numeric_limits<int>::max()))
    return nullptr;
  auto img = std::make_shared<Image>();
  img->pixelWidth_ = w;
  img->pixelHeight_ = h;
  img->scale_ = scale;
  // The bytes are moved only now because text, used above, is a view into them.
  img->encoded_ = std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes));
  return img;
}

// Unlike fromData, this decodes at once. Asking for 4 channels makes stb expand grey or RGB files
// to RGBA, which the rest of the class expects.
std::shared_ptr<Image> Image::fromFile(const std::filesystem::path& path, double scale) {
  int w = 0, h = 0, comp = 0;
  std::uint8_t* data = stbi_load(path.c_str(), &w, &h, &comp, 4);
  if (!data) return nullptr;
  std::vector<std::uint8_t> px(data, data + static_cast<std::size_t>(w) * h * 4);
  stbi_image_free(data);
  auto img = fromPixels(w, h, std::move(px), scale);
  img->file_ = path;
  return img;
}

// Points, as shown: 300 by 200 pixels at scale 2 is 150 by 100, or 100 by 150 when the orientation
// is a quarter turn.
Size Image::size() const {
  Size s{pixelWidth_ / scale_, pixelHeight_ / scale_};
  return swapsAxes(orientation_) ? Size{s.height, s.width} : s;
}

const std::vector<std::uint8_t>& Image::pixels() const {
  // Shared images may be drawn from a loader thread and the main loop at once.
  static std::mutex loadMu;
  // The mutex is shared by all images, so first decodes run one at a time. The buffer is kept once
  // made, and later calls return it directly.
  std::lock_guard lock(loadMu);
  if (pixels_) return *pixels_;
  std::vector<std::uint8_t> px;
  int w = 0, h = 0, comp = 0;
  std::uint8_t* data = nullptr;
  if (encoded_)
    data = stbi_load_from_memory(encoded_->data(), static_cast<int>(encoded_->size()), &w, &h, &comp, 4);
  else if (!file_.empty())
    data = stbi_load(file_.c_str(), &w, &h, &comp, 4);
  if (data) {
    // Callers index the buffer by pixelWidth_ and pixelHeight_, so a decode of any other size,
    // such as from a file changed since, is dropped for the grey fill.
    if (w == pixelWidth_ && h == pixelHeight_) px.assign(data, data + static_cast<std::size_t>(w) * h * 4);
    stbi_image_free(data);
  }
  // A size-only image (or an unreadable file, or damaged bytes) draws as opaque light grey.
  if (px.empty()) {
    px.assign(static_cast<std::size_t>(pixelWidth_) * pixelHeight_ * 4, 0xCC);
    for (std::size_t i = 3; i < px.size(); i += 4) px[i] = 0xFF;
  }
  pixels_ = std::make_shared<std::vector<std::uint8_t>>(std::move(px));
  return *pixels_;
}

std::shared_ptr<Image> Image::resizable(EdgeInsets caps) const {
  // Copying the object shares the pixel and encoded buffers through their shared pointers, so this
  // costs little even for a large picture.
  auto img = std::make_shared<Image>(*this);
  img->capInsets_ = caps;
  return img;
}

std::shared_ptr<Image> Image::withAlwaysOriginal() const {
  auto img = std::make_shared<Image>(*this);
  img->alwaysOriginal_ = true;
  return img;
}

// Replaces the orientation instead of adding to it, and moves no pixels; normalized() does that.
std::shared_ptr<Image> Image::withOrientation(ImageOrientation o) const {
  auto img = std::make_shared<Image>(*this);
  img->orientation_ = o;
  return img;
}

// Walks the upright output and looks up the source pixel for each position, so every output pixel
// is written exactly once.
std::shared_ptr<Image> Image::normalized() const {
  if (orientation_ == ImageOrientation::Up || isEmpty()) {
    auto img = std::make_shared<Image>(*this);
    img->orientation_ = ImageOrientation::Up;
    return img;
  }
  const auto& src = pixels();
  const int w = pixelWidth_, h = pixelHeight_;
  const bool swap = swapsAxes(orientation_);
  const int ow = swap ? h : w, oh = swap ? w : h;
  std::vector<std::uint8_t> out(src.size());
  for (int y = 0; y < oh; ++y) {
    for (int x = 0; x < ow; ++x) {
      // Source pixel shown at (x, y) of the upright picture.
      int sx = x, sy = y;
      switch (orientation_) {
        case ImageOrientation::Down:
          sx = w - 1 - x;
          sy = h - 1 - y;
          break;
        // With a 3 by 2 source the output is 2 by 3, and its top-left pixel comes from (2, 0), the
        // source's top right.
        case ImageOrientation::Left:
          sx = w - 1 - y;
          sy = x;
          break;
        // For the same 3 by 2 source, the top-left pixel comes from (0, 1), the source's bottom
        // left.
        case ImageOrientation::Right:
          sx = y;
          sy = h - 1 - x;
          break;
        case ImageOrientation::UpMirrored:
          sx = w - 1 - x;
          break;
        case ImageOrientation::DownMirrored:
          sy = h - 1 - y;
          break;
        case ImageOrientation::LeftMirrored:
          sx = w - 1 - y;
          sy = h - 1 - x;
          break;
        // A plain transpose: rows become columns and the top-left pixel stays where it is.
        case ImageOrientation::RightMirrored:
          sx = y;
          sy = x;
          break;
        case ImageOrientation::Up:
          break;
      }
      std::copy_n(&src[(static_cast<std::size_t>(sy) * w + sx) * 4], 4,
                  &out[(static_cast<std::size_t>(y) * ow + x) * 4]);
    }
  }
  auto img = fromPixels(ow, oh, std::move(out), scale_);
  img->name_ = name_;
  return img;
}

std::vector<std::uint8_t> Image::jpegData(double quality) const {
  if (isEmpty()) return {};
  // normalized() returns an image whose orientation is Up, so this recurses only once.
  if (orientation_ != ImageOrientation::Up) return normalized()->jpegData(quality);
  // A quality of 0.8 becomes 80; values outside the range are held to 1 and 100. The JPEG output
  // carries no alpha.
  int q = std::clamp(static_cast<int>(std::lround(quality * 100)), 1, 100);
  std::vector<std::uint8_t> out;
  stbi_write_jpg_to_func(appendBytes, &out, pixelWidth_, pixelHeight_, 4, pixels().data(), q);
  return out;
}

std::vector<std::uint8_t> Image::pngData() const {
  if (isEmpty()) return {};
  if (orientation_ != ImageOrientation::Up) return normalized()->pngData();
  std::vector<std::uint8_t> out;
  // The last argument is the row stride in bytes, four for each pixel.
  stbi_write_png_to_func(appendBytes, &out, pixelWidth_, pixelHeight_, 4, pixels().data(), pixelWidth_ * 4);
  return out;
}

// The size is in points and the scale is kept: 100 by 50 at scale 2 yields 200 by 100 pixels. An
// empty source or target gives an image without pixels, not null.
std::shared_ptr<Image> Image::scaledTo(Size size) const {
  if (orientation_ != ImageOrientation::Up) return normalized()->scaledTo(size);
  int w = std::max(0, static_cast<int>(std::lround(size.width * scale_)));
  int h = std::max(0, static_cast<int>(std::lround(size.height * scale_)));
  if (isEmpty() || w == 0 || h == 0) return fromPixels(0, 0, {}, scale_);
  std::vector<std::uint8_t> out(static_cast<std::size_t>(w) * h * 4);
  // A stride of 0 tells stb that rows are tightly packed.
  stbir_resize_uint8(pixels().data(), pixelWidth_, pixelHeight_, 0, out.data(), w, h, 0, 4);
  auto img = fromPixels(w, h, std::move(out), scale_);
  img->name_ = name_;
  return img;
}

// The rectangle is in pixels of the upright picture, not points. It is cut to the picture: x -10
// with width 50 keeps columns 0 to 39. Null means nothing was left.
std::shared_ptr<Image> Image::cropped(Rect r) const {
  if (orientation_ != ImageOrientation::Up) return normalized()->cropped(r);
  Rect c = Rect(0, 0, pixelWidth_, pixelHeight_)
               .intersection(Rect(std::floor(r.x()), std::floor(r.y()), std::round(r.width()), std::round(r.height())));
  if (c.isEmpty()) return nullptr;
  int x0 = static_cast<int>(c.x()), y0 = static_cast<int>(c.y());
  int w = static_cast<int>(c.width()), h = static_cast<int>(c.height());
  const auto& src = pixels();
  std::vector<std::uint8_t> out(static_cast<std::size_t>(w) * h * 4);
  for (int y = 0; y < h; ++y)
    std::copy_n(&src[(static_cast<std::size_t>(y0 + y) * pixelWidth_ + x0) * 4], static_cast<std::size_t>(w) * 4,
                &out[static_cast<std::size_t>(y) * w * 4]);
  auto img = fromPixels(w, h, std::move(out), scale_);
  img->name_ = name_;
  return img;
}

// The result is larger than the source, to leave room for the soft edge: radius 2 gives a pad of
// 6, so 10 by 10 pixels become 22 by 22.
std::shared_ptr<Image> Image::blurred(double radius) const {
  if (orientation_ != ImageOrientation::Up) return normalized()->blurred(radius);
  if (radius <= 0 || isEmpty()) return std::make_shared<Image>(*this);
  const int pad = static_cast<int>(std::ceil(3 * radius));
  std::vector<double> kernel(static_cast<std::size_t>(2 * pad + 1));
  double sum = 0;
  for (int i = -pad; i <= pad; ++i)
    sum += kernel[static_cast<std::size_t>(i + pad)] = std::exp(-(i * i) / (2 * radius * radius));
  // Weights that sum to 1 keep the brightness of evenly coloured areas.
  for (auto& k : kernel) k /= sum;

  const int w = pixelWidth_ + 2 * pad, h = pixelHeight_ + 2 * pad;
  const auto& src = pixels();
  // Premultiplied, so that transparent surroundings do not darken the colours.
  std::vector<double> a(static_cast<std::size_t>(w) * h * 4, 0.0), b(a.size(), 0.0);
  for (int y = 0; y < pixelHeight_; ++y)
    for (int x = 0; x < pixelWidth_; ++x) {
      const std::uint8_t* p = &src[(static_cast<std::size_t>(y) * pixelWidth_ + x) * 4];
      double* q = &a[(static_cast<std::size_t>(y + pad) * w + x + pad) * 4];
      double alpha = p[3] / 255.0;
      for (int c = 0; c < 3; ++c) q[c] = p[c] * alpha;
      q[3] = p[3];
    }
  // A Gaussian separates into a horizontal and a vertical pass, so each pixel costs two runs of 2
  // * pad + 1 samples instead of a full square.
  auto pass = [&](const std::vector<double>& in, std::vector<double>& out, int dx, int dy) {
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        double acc[4] = {0, 0, 0, 0};
        for (int i = -pad; i <= pad; ++i) {
          int sx = x + i * dx, sy = y + i * dy;
          // Skipped samples count as transparent, since the weights are not rescaled.
          if (sx < 0 || sy < 0 || sx >= w || sy >= h) continue;
          const double* p = &in[(static_cast<std::size_t>(sy) * w + sx) * 4];
          double k = kernel[static_cast<std::size_t>(i + pad)];
          for (int c = 0; c < 4; ++c) acc[c] += p[c] * k;
        }
        std::copy_n(acc, 4, &out[(static_cast<std::size_t>(y) * w + x) * 4]);
      }
  };
  pass(a, b, 1, 0);
  // Writes back into a, so the finished picture is read from there.
  pass(b, a, 0, 1);
  auto toByte = [](double v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0, 255.0))); };
  std::vector<std::uint8_t> px(a.size());
  for (std::size_t i = 0; i < px.size(); i += 4) {
    double alpha = a[i + 3];
    // Undoes the premultiplying. Colour 200 blurred half and half with transparency holds 100 at
    // alpha 127.5, and 100 * 255 / 127.5 restores 200. Fully transparent pixels would divide by
    // zero, so they become black.
    for (std::size_t c = 0; c < 3; ++c) px[i + c] = toByte(alpha > 0 ? a[i + c] * 255.0 / alpha : 0.0);
    px[i + 3] = toByte(alpha);
  }
  auto img = fromPixels(w, h, std::move(px), scale_);
  img->name_ = name_;
  return img;
}

}  // namespace ui

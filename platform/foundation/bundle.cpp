/*
 * Turns resource names into files under one root folder, and answers Info.plist lookups and image
 * sizes along the way. Names are checked against a listing of each folder that is built on the
 * first question and kept, so a file added later stays unseen until setResourcePath clears the
 * listings. One mutex guards the override path, the overlay, the parsed Info.plist and the
 * listings. Functions ending in Locked expect the caller to hold it, and it is not recursive, so
 * code that holds it must not call a method that locks. Contents of named resources are read after
 * the lock is released.
 */
#include "foundation/bundle.h"

#include <algorithm>
#include <array>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/plist.h"
#include "foundation/sandbox.h"

namespace fnd {

namespace fs = std::filesystem;

namespace {
fs::path executableFolder() {
  std::error_code ec;
  // The error_code form does not throw; when the link cannot be read, the current directory stands
  // in for the executable's folder.
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::current_path(ec) : exe.parent_path();
}

// The extension may come with or without its dot: "a" with "png" or ".png" gives "a.png", and an
// empty one leaves the name as it is.
std::string fileName(std::string_view name, std::string_view ext) {
  std::string n(name);
  if (!ext.empty()) {
    if (ext.front() != '.') n += '.';
    n += ext;
  }
  return n;
}

// The casts keep bytes above 0x7F from being sign-extended; 0x01 0x2C gives 300. The caller must
// make sure that i + 1 is inside `b`.
unsigned be16(std::string_view b, std::size_t i) {
  return (static_cast<unsigned char>(b[i]) << 8) | static_cast<unsigned char>(b[i + 1]);
}
unsigned long be32(std::string_view b, std::size_t i) {
  return (static_cast<unsigned long>(be16(b, i)) << 16) | be16(b, i + 2);
}

// Takes an "@2x" or "@3x" off the end of a name without extension: its scale, or 1.
int takeScaleSuffix(std::string& name) {
  for (int scale : {2, 3}) {
    const std::string suffix = "@" + std::to_string(scale) + "x";
    // The name must be longer than the suffix, so a file called just "@2x" keeps its name and
    // counts as scale 1.
    if (name.size() > suffix.size() && name.ends_with(suffix)) {
      name.resize(name.size() - suffix.size());
      return scale;
    }
  }
  return 1;
}

}  // namespace

Bundle& Bundle::mainBundle() {
  static Bundle bundle;
  return bundle;
}

fs::path Bundle::resourcePath() const {
  std::lock_guard lock(mutex_);
  return rootLocked();
}

fs::path Bundle::rootLocked() const {
  // The override is checked on each call, while the default path is worked out once and kept for
  // the life of the process.
  if (!overridePath_.empty()) return overridePath_;
  static const fs::path path = executableFolder() / "resources";
  return path;
}

// Builds the dictionary on first use from the file and then the overlay. The reference points into
// info_, which the setters reset, so callers copy what they need before they release the lock.
const Value& Bundle::infoLocked() const {
  if (!info_) {
    auto v = plist::readFile(rootLocked() / "Info.plist");
    // A missing file or a root that is not a dictionary becomes an empty dictionary, and that
    // result is kept too: the file is not tried again until info_ is reset.
    info_ = v && v->is_object() ? std::move(*v) : Value::object();
    for (const auto& [key, value] : overlay_.items()) {
      if (value.is_null()) info_->erase(key);
      else (*info_)[key] = value;
    }
  }
  return *info_;
}

Value Bundle::infoDictionary() const {
  std::lock_guard lock(mutex_);
  return infoLocked();
}

Value Bundle::objectForInfoDictionaryKey(std::string_view key) const {
  std::lock_guard lock(mutex_);
  const Value& info = infoLocked();
  auto it = info.find(key);
  return it == info.end() ? Value() : *it;
}

std::string Bundle::shortVersionString() const {
  Value v = objectForInfoDictionaryKey("CFBundleShortVersionString");
  return v.is_null() ? std::string() : textForm(v);
}

std::string Bundle::bundleVersion() const {
  Value v = objectForInfoDictionaryKey("CFBundleVersion");
  return v.is_null() ? std::string() : textForm(v);
}

std::optional<fs::path> Bundle::pathForResource(std::string_view name, std::string_view ext,
                                                std::string_view dir) const {
  if (name.empty()) return std::nullopt;
  const std::string file = fileName(name, ext);
  // Resources stay inside the bundle: no absolute path, no ".." climbing out of it.
  if (!Sandbox::staysInside(fs::path(dir)) || !Sandbox::staysInside(fs::path(file))) return std::nullopt;
  // resourcePath and listedFile each take the lock for themselves, so it must not be held here.
  fs::path folder = resourcePath();
  if (!dir.empty()) folder /= fs::path(dir);
  if (!listedFile(folder.string(), file)) return std::nullopt;
  return folder / file;
}

// A folder that cannot be opened gets an empty listing, which is cached like any other. The
// reference survives later insertions, since unordered_map does not move its elements, but not a
// clear() in setResourcePath.
const Bundle::Listing& Bundle::listingLocked(const std::string& folder) const {
  auto it = listings_.find(folder);
  if (it != listings_.end()) return it->second;
  Listing listing;
  if (DIR* d = ::opendir(folder.c_str())) {
    while (const dirent* e = ::readdir(d)) {
      bool regular = e->d_type == DT_REG;
      if (e->d_type == DT_UNKNOWN) {  // file systems that do not say: as Sandbox::isFile, no links
        struct stat st {};
        regular = ::fstatat(::dirfd(d), e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode);
      }
      if (!regular) continue;
      listing.files.insert(e->d_name);
      // By name as imageNamed asks for it: the extension and an "@2x"/"@3x" suffix apart.
      const fs::path file(e->d_name);
      ImageFile image{e->d_name, file.extension().string(), 1};
      std::string base = file.has_extension() ? file.stem().string() : image.file;
      image.scale = takeScaleSuffix(base);
      listing.images[base].push_back(std::move(image));
    }
    ::closedir(d);
  }
  return listings_.emplace(folder, std::move(listing)).first->second;
}

bool Bundle::listedFile(const std::string& folder, std::string_view file) const {
  std::string where = folder;
  // Listings cover one folder without its sub-folders, so folders in the name move to the folder
  // side: "a/b.png" under "/r" is looked up as "b.png" in "/r/a".
  if (const auto slash = file.rfind('/'); slash != std::string_view::npos) {
    where.append("/").append(file.substr(0, slash));
    file.remove_prefix(slash + 1);
  }
  std::lock_guard lock(mutex_);
  return listingLocked(where).files.count(std::string(file)) > 0;
}

// Returns a copy because the listing may be cleared once the lock is released.
std::vector<Bundle::ImageFile> Bundle::imageFiles(const std::string& folder, const std::string& base) const {
  std::lock_guard lock(mutex_);
  const auto& images = listingLocked(folder).images;
  const auto it = images.find(base);
  return it == images.end() ? std::vector<ImageFile>{} : it->second;
}

std::optional<std::string> Bundle::dataForResource(std::string_view name, std::string_view ext,
                                                   std::string_view dir) const {
  auto p = pathForResource(name, ext, dir);
  if (!p) return std::nullopt;
  return Sandbox::readFile(*p);
}

std::optional<Value> Bundle::plistForResource(std::string_view name, std::string_view dir) const {
  // Any dot suffix counts as an extension: "list" is looked up as "list.plist", but "v1.2" is
  // looked up as it stands.
  auto p = pathForResource(name, fs::path(name).has_extension() ? "" : "plist", dir);
  if (!p) return std::nullopt;
  return plist::readFile(*p);
}

std::optional<BundleImage> Bundle::imageNamed(std::string_view name) const {
  if (name.empty()) return std::nullopt;
  fs::path given(name);
  std::string stem = given.has_extension() ? given.stem().string() : std::string(name);
  if (given.has_extension() && given.has_parent_path()) stem = (given.parent_path() / stem).string();
  // A name that carries its scale ("icon@2x") names that one file, at that scale.
  std::vector<int> scales{3, 2, 1};
  if (const int scale = takeScaleSuffix(stem); scale > 1) scales = {scale};
  std::vector<std::string> exts;
  if (given.has_extension()) exts.push_back(given.extension().string());
  else exts = {".png", ".jpg", ".jpeg"};
  // Resources stay inside the bundle (as pathForResource): a scale suffix changes no part of the
  // name but its last, which an extension keeps from being "..".
  std::erase_if(exts, [&](const std::string& ext) { return !Sandbox::staysInside(fs::path(stem + ext)); });
  // The files of the name in each folder, from its listing, in the order of preference.
  std::string sub, base = stem;
  if (const auto slash = stem.rfind('/'); slash != std::string::npos) {
    sub = stem.substr(0, slash);
    base = stem.substr(slash + 1);
  }
  const fs::path root = resourcePath();
  for (const std::string& folder : {root.string(), (root / "images").string()}) {
    const std::string where = sub.empty() ? folder : folder + "/" + sub;
    const std::vector<ImageFile> files = imageFiles(where, base);
    if (files.empty()) continue;
    for (int scale : scales) {
      for (const auto& ext : exts) {
        const auto it = std::find_if(files.begin(), files.end(),
                                     [&](const ImageFile& f) { return f.scale == scale && f.extension == ext; });
        if (it == files.end()) continue;
        fs::path p = fs::path(where) / it->file;
        auto bytes = Sandbox::readFile(p);
        auto size = bytes ? imagePixelSize(*bytes) : std::nullopt;
        // The size comes from the content, not the extension. A file that cannot be read or
        // measured is passed over and the search goes on with the next candidate.
        if (!size) continue;
        return BundleImage{std::move(p), size->first, size->second, scale};
      }
    }
  }
  return std::nullopt;
}

// info_ and the listings were derived from the old root, so they are dropped in the same locked
// step as the path changes.
void Bundle::setResourcePath(const fs::path& path) {
  std::lock_guard lock(mutex_);
  overridePath_ = path;
  overlay_ = Value::object();
  info_.reset();
  listings_.clear();
}

void Bundle::setInfoValue(const std::string& key, const Value& value) {
  std::lock_guard lock(mutex_);
  // A null is stored, not dropped, because infoLocked reads it as the order to erase the key.
  // Resetting info_ makes the next lookup merge the file and the overlay afresh.
  overlay_[key] = value;
  info_.reset();
}

void Bundle::resetForTesting() { setResourcePath({}); }

std::optional<std::pair<int, int>> imagePixelSize(std::string_view b) {
  static constexpr std::string_view kPng("\x89PNG\r\n\x1a\n", 8);
  // Width and height follow the 8-byte signature, the 4-byte chunk length and the 4-byte chunk
  // type, hence offsets 16 and 20 and the minimum of 24 bytes.
  if (b.size() >= 24 && b.substr(0, 8) == kPng && b.substr(12, 4) == "IHDR")
    return std::pair<int, int>(static_cast<int>(be32(b, 16)), static_cast<int>(be32(b, 20)));
  // GIF stores its sizes low byte first, so be16 does not fit here.
  if (b.size() >= 10 && (b.substr(0, 6) == "GIF87a" || b.substr(0, 6) == "GIF89a"))
    return std::pair<int, int>((static_cast<unsigned char>(b[7]) << 8) | static_cast<unsigned char>(b[6]),
                               (static_cast<unsigned char>(b[9]) << 8) | static_cast<unsigned char>(b[8]));
  if (b.size() >= 4 && static_cast<unsigned char>(b[0]) == 0xFF && static_cast<unsigned char>(b[1]) == 0xD8) {
    // Walks the segments after the two-byte start marker until a frame header turns up; each step
    // leaves `i` on the 0xFF that should open the next marker.
    std::size_t i = 2;
    while (i + 4 <= b.size()) {
      if (static_cast<unsigned char>(b[i]) != 0xFF) return std::nullopt;
      unsigned marker = static_cast<unsigned char>(b[i + 1]);
      // Extra 0xFF bytes may pad the space before a marker, so only one byte is skipped.
      if (marker == 0xFF) {
        ++i;
        continue;
      }
      // These markers stand alone without a length field; reading one would take the following
      // bytes for a length.
      if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
        i += 2;
        continue;
      }
      unsigned len = be16(b, i + 2);
      // Start-of-frame markers (not DHT, JPG or DAC) carry the height and width.
      if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
        // From `i` come marker (2), length (2), precision (1), height (2) and width (2): nine
        // bytes in all, with height before width.
        if (i + 9 > b.size()) return std::nullopt;
        return std::pair<int, int>(static_cast<int>(be16(b, i + 7)), static_cast<int>(be16(b, i + 5)));
      }
      // The length counts its own two bytes, so less than 2 is malformed; a length of 16 moves `i`
      // on by 18.
      if (len < 2) return std::nullopt;
      i += 2 + len;
    }
  }
  return std::nullopt;
}

}  // namespace fnd

#pragma once
// The app bundle: the resources/ folder copied beside the built binaries, with its Info.plist
// (read once) and named resources: images, text files and property lists.

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "foundation/value.h"

namespace fnd {

// A bundle image found by name: its file, its scale (from an "@2x"/"@3x" suffix) and pixel size.
struct BundleImage {
  std::filesystem::path path;
  int pixelWidth = 0;
  int pixelHeight = 0;
  int scale = 1;
};

class Bundle {
 public:
  // The main bundle: resources/ beside the running executable (found through /proc/self/exe).
  static Bundle& mainBundle();

  // The resource folder.
  std::filesystem::path resourcePath() const;

  // Info.plist as a dictionary (empty when missing or unreadable); read on first use.
  Value infoDictionary() const;
  // The value of an Info.plist key; null when missing.
  Value objectForInfoDictionaryKey(std::string_view key) const;
  // "CFBundleShortVersionString" and "CFBundleVersion"; "" when missing.
  std::string shortVersionString() const;
  std::string bundleVersion() const;

  // Path of a resource "name.ext" (ext may be empty, or already part of name) in an optional
  // sub-folder; nothing when no such file exists.
  std::optional<std::filesystem::path> pathForResource(std::string_view name, std::string_view ext = {},
                                                       std::string_view dir = {}) const;
  // Content of a resource file.
  std::optional<std::string> dataForResource(std::string_view name, std::string_view ext = {},
                                             std::string_view dir = {}) const;
  // A property-list resource (XML or binary).
  std::optional<Value> plistForResource(std::string_view name, std::string_view dir = {}) const;
  // An image by name, as the platform looks it up: "name" with or without extension, png or jpg,
  // the "@2x" and "@3x" variants (the highest scale wins), in the resource folder or its images/.
  std::optional<BundleImage> imageNamed(std::string_view name) const;

  // Tests: another resource folder (empty: back to the default), and Info.plist values laid over
  // the file's (null removes a key). setResourcePath drops the overlay, re-reads Info.plist and
  // lists the folders again.
  void setResourcePath(const std::filesystem::path& path);
  void setInfoValue(const std::string& key, const Value& value);
  void resetForTesting();

 private:
  Bundle() = default;
  std::filesystem::path rootLocked() const;
  const Value& infoLocked() const;
  // Whether `file` (a name, or a path under `folder`) is a regular file of `folder`, from its
  // folder's listing (read once: the bundle does not change while the app runs, and lookups ask
  // for many names that do not exist).
  bool listedFile(const std::string& folder, std::string_view file) const;
  // A folder's image files of one name, from its listing: the files named `base`, `base@2x` or
  // `base@3x` with any extension.
  struct ImageFile {
    std::string file, extension;
    int scale = 1;
  };
  std::vector<ImageFile> imageFiles(const std::string& folder, const std::string& base) const;

  // A folder's regular files, and the same by name without extension and scale suffix.
  struct Listing {
    std::unordered_set<std::string> files;
    std::unordered_map<std::string, std::vector<ImageFile>> images;
  };
  const Listing& listingLocked(const std::string& folder) const;

  mutable std::mutex mutex_;
  std::filesystem::path overridePath_;
  mutable std::optional<Value> info_;
  Value overlay_ = Value::object();
  mutable std::unordered_map<std::string, Listing> listings_;  // by folder
};

// Pixel size of PNG, JPEG or GIF bytes, read from their header; nothing for other content.
std::optional<std::pair<int, int>> imagePixelSize(std::string_view bytes);

}  // namespace fnd

#pragma once
// Copying bundle files into the document folder, removing files and folders, and the
// excluded-from-backup mark. "name" and "extension" are the two parts of a file name
// ("regions" and "plist"); an empty folder means the document folder itself.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mall {

class FileUtil {
 public:
  static std::string documentFilePath(std::string_view name);  // Documents/name
  static std::string tmpFilePath(std::string_view name);       // caches folder/name
  static bool fileExistsAtPath(std::string_view path);
  // Creates Documents/folder with missing parents when nothing is there; true when it exists.
  static bool createDocumentFolder(std::string_view folder);

  // Copy the bundle resource to Documents (or Documents/folder) under the same file name unless
  // an item is already there.
  static void copyToDocument(std::string_view fileName);
  static void copyToDocumentAndExtension(std::string_view name, std::string_view extension);
  static void copyToDocumentToPath(std::string_view fileName, std::string_view folder);

  // Replace the file in Documents (or Documents/folder) by the bundle resource.
  static void coverToDocument(std::string_view fileName);
  static void coverToDocumentToPath(std::string_view fileName, std::string_view folder);
  static void coverToDocumentAndExtension(std::string_view name, std::string_view extension);
  static void coverToDocumentAndExtensionToPath(std::string_view name, std::string_view extension,
                                                std::string_view folder);
  // Removes the target when it exists, then copies the source there.
  static void coverTo(std::string_view target, std::string_view source);

  // Removes every entry inside the folder; the folder stays.
  static void removeFolder(std::string_view folder);
  static void removeFile(std::string_view path);
  // Names of the entries of home/dir whose extension is one of `extensions`.
  static std::vector<std::string> arrayWithDir(std::string_view dir, const std::vector<std::string>& extensions);
  // Creates Documents/folder and marks it excluded from backup; its path, or nothing on failure.
  static std::optional<std::string> setDownLoadDirectory(std::string_view folder);
  // Marks the item excluded from backup; false when there is no item or the mark can't be set.
  static bool addSkipBackupAttributeToItemAtURL(std::string_view path);
};

}  // namespace mall

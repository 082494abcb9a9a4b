#pragma once
// Paths under the app's folders, folder creation, existence tests and property-list files.
// Stateless; every path is a full path text. File-system errors are not reported except where a
// result says so. A name or folder name that is absolute or climbs out with ".." is refused as
// the bundle refuses it: the path is "" (nothing created, read or removed).

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/value.h"

namespace mall {

class SandboxFile {
 public:
  static std::string GetHomeDirectoryPath();
  static std::string GetDocumentPath();
  static std::string GetCachePath();
  static std::string GetLibraryPath();
  static std::string GetTmpPath();

  // Documents/dir (or caches/dir), created with missing parents on every call.
  static std::string GetDirectoryForDocuments(std::string_view dir);
  static std::string GetDirectoryForCaches(std::string_view dir);

  // Documents/name; Documents/dir/name with Documents/dir created (the file is neither made nor
  // tested).
  static std::string GetPathForDocuments(std::string_view name);
  static std::string GetPathForDocuments(std::string_view name, std::string_view dir);
  static std::string GetPathForCaches(std::string_view name);
  static std::string GetPathForCaches(std::string_view name, std::string_view dir);
  // The bundle's resource folder/name and resource folder/dir/name.
  static std::string GetPathForResource(std::string_view name);
  static std::string GetPathForResource(std::string_view name, std::string_view dir);

  // A file's whole content; nothing when it can't be read.
  static std::optional<std::string> GetDataForPath(std::string_view path);
  static std::optional<std::string> GetDataForResource(std::string_view name, std::string_view dir);
  static std::optional<std::string> GetDataForDocuments(std::string_view name, std::string_view dir);

  // parent/name, created with missing parents when nothing is there; returned either way.
  static std::string CreateList(std::string_view parent, std::string_view name);
  // Whether any item (file or folder) is at the path.
  static bool IsFileExists(std::string_view path);

  // Write an array (or a dictionary) as an XML property list, replacing the file atomically: a
  // reader sees the old content or the new, and a failed write leaves the old file as it was.
  // False when the value is not an array (a dictionary) of property-list values or the file can't
  // be written.
  static bool WriteFileArray(const fnd::Value& array, std::string_view path);
  static bool WriteFileDictionary(const fnd::Value& dict, std::string_view path);

  // Every relative path below the folder, at any depth.
  static std::vector<std::string> GetSubpathsAtPath(std::string_view path);
  // Removes the item at the path when there is one.
  static void DeleteFile(std::string_view path);
  // Removes every entry directly inside Documents/dir; the folder stays.
  static void deleteAllForDocumentsDir(std::string_view dir);
};

}  // namespace mall

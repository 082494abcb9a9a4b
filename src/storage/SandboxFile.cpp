/*
 * Builds paths below the app's folders and does simple file work on them, with fnd::Sandbox doing
 * the disk access. Names relative to Documents, caches or the bundle pass through the helper
 * `under`, which answers "" for a refused name; code that goes on to use such a path must test for
 * that first. Functions that take a full path use it as given.
 */
#include "storage/SandboxFile.h"

#include <filesystem>

#include "foundation/bundle.h"
#include "foundation/plist.h"
#include "foundation/sandbox.h"

namespace mall {

namespace fs = std::filesystem;
using fnd::Sandbox;

namespace {
// root/name, or "" for a name that is absolute or climbs out with "..", as the bundle refuses.
std::string under(const fs::path& root, std::string_view a) {
  if (!Sandbox::staysInside(fs::path(a))) return {};
  return (root / fs::path(a)).string();
}
std::string under(const fs::path& root, std::string_view dir, std::string_view name) {
  // Each part is tested alone, so "a" with "../b" is refused although the joined path would still
  // lie below the root.
  if (!Sandbox::staysInside(fs::path(dir)) || !Sandbox::staysInside(fs::path(name))) return {};
  return (root / fs::path(dir) / fs::path(name)).string();
}
std::string createdUnder(const fs::path& root, std::string_view dir) {
  std::string folder = under(root, dir);
  // A failed creation isn't reported: the path comes back all the same, and the caller finds out
  // when it uses the folder.
  if (!folder.empty()) Sandbox::createFolder(folder);
  return folder;
}
bool writePlist(const fnd::Value& v, std::string_view path) {
  return fnd::plist::writeFile(fs::path(path), v, fnd::plist::Format::Xml);
}
}  // namespace

std::string SandboxFile::GetHomeDirectoryPath() { return Sandbox::home().string(); }
std::string SandboxFile::GetDocumentPath() { return Sandbox::documents().string(); }
std::string SandboxFile::GetCachePath() { return Sandbox::caches().string(); }
std::string SandboxFile::GetLibraryPath() { return Sandbox::library().string(); }
std::string SandboxFile::GetTmpPath() { return Sandbox::tmp().string(); }

std::string SandboxFile::GetDirectoryForDocuments(std::string_view dir) {
  return createdUnder(Sandbox::documents(), dir);
}
std::string SandboxFile::GetDirectoryForCaches(std::string_view dir) { return createdUnder(Sandbox::caches(), dir); }

std::string SandboxFile::GetPathForDocuments(std::string_view name) { return under(Sandbox::documents(), name); }
std::string SandboxFile::GetPathForDocuments(std::string_view name, std::string_view dir) {
  // Both parts are tested before anything is created, so a refused name leaves no new folder
  // behind. It also stops a refused `dir`, whose "" as root would turn the result into a bare
  // relative name.
  if (under(Sandbox::documents(), dir, name).empty()) return {};
  return under(fs::path(GetDirectoryForDocuments(dir)), name);
}
std::string SandboxFile::GetPathForCaches(std::string_view name) { return under(Sandbox::caches(), name); }
std::string SandboxFile::GetPathForCaches(std::string_view name, std::string_view dir) {
  if (under(Sandbox::caches(), dir, name).empty()) return {};
  return under(fs::path(GetDirectoryForCaches(dir)), name);
}
std::string SandboxFile::GetPathForResource(std::string_view name) {
  // Only a path is made here; unlike the Documents and caches forms with a folder, the resource
  // forms create nothing.
  return under(fnd::Bundle::mainBundle().resourcePath(), name);
}
std::string SandboxFile::GetPathForResource(std::string_view name, std::string_view dir) {
  return under(fnd::Bundle::mainBundle().resourcePath(), dir, name);
}

std::optional<std::string> SandboxFile::GetDataForPath(std::string_view path) {
  return Sandbox::readFile(fs::path(path));
}
std::optional<std::string> SandboxFile::GetDataForResource(std::string_view name, std::string_view dir) {
  std::string path = GetPathForResource(name, dir);
  if (path.empty()) return std::nullopt;
  return GetDataForPath(path);
}
std::optional<std::string> SandboxFile::GetDataForDocuments(std::string_view name, std::string_view dir) {
  // Uses `under` rather than GetPathForDocuments, which would create the folder just to read from
  // it.
  std::string path = under(Sandbox::documents(), dir, name);
  if (path.empty()) return std::nullopt;
  return GetDataForPath(path);
}

std::string SandboxFile::CreateList(std::string_view parent, std::string_view name) {
  fs::path folder = fs::path(parent) / fs::path(name);
  Sandbox::createFolder(folder);
  return folder.string();
}

bool SandboxFile::IsFileExists(std::string_view path) { return Sandbox::exists(fs::path(path)); }

bool SandboxFile::WriteFileArray(const fnd::Value& array, std::string_view path) {
  // The type is tested before the write, so a value of the wrong kind leaves an existing file
  // untouched.
  return array.is_array() && writePlist(array, path);
}
bool SandboxFile::WriteFileDictionary(const fnd::Value& dict, std::string_view path) {
  return dict.is_object() && writePlist(dict, path);
}

std::vector<std::string> SandboxFile::GetSubpathsAtPath(std::string_view path) {
  return Sandbox::subpaths(fs::path(path));
}

void SandboxFile::DeleteFile(std::string_view path) {
  if (IsFileExists(path)) Sandbox::remove(fs::path(path));
}

void SandboxFile::deleteAllForDocumentsDir(std::string_view dir) {
  std::string inside = under(Sandbox::documents(), dir);
  // Without this stop, a refused name would go on as an empty folder path, which no longer points
  // below Documents.
  if (inside.empty()) return;
  fs::path folder(inside);
  // The entries are bare names, so each is joined to the folder again before it is removed.
  for (const std::string& entry : Sandbox::list(folder)) Sandbox::remove(folder / entry);
}

}  // namespace mall

/*
 * Resolves names against the app's folders and copies, replaces, lists or removes files there
 * through Sandbox. The copy and cover calls split a file name into name and extension, build the
 * target path and end in copyResource, except coverTo, which copies between two given paths.
 * copyResource leaves an existing target alone, so replacing means removing first.
 */
#include "storage/FileUtil.h"

#include <algorithm>
#include <filesystem>

#include "foundation/bundle.h"
#include "foundation/sandbox.h"

namespace mall {

namespace fs = std::filesystem;
using fnd::Sandbox;

namespace {
// "dir/a.b.txt" -> {"a.b", "txt"}; "README" -> {"README", ""}.
std::pair<std::string, std::string> splitName(std::string_view fileName) {
  std::string last = fs::path(fileName).filename().string();
  auto dot = last.rfind('.');
  // A leading dot does not start an extension: ".profile" gives {".profile", ""}.
  if (dot == std::string::npos || dot == 0) return {last, {}};
  return {last.substr(0, dot), last.substr(dot + 1)};
}

std::string joinName(std::string_view name, std::string_view extension) {
  std::string file(name);
  if (!extension.empty()) file.append(".").append(extension);
  return file;
}

// An empty folder gives Documents itself. The folder has to be relative, since joining an absolute
// path drops the part before it.
fs::path documentsFolder(std::string_view folder) { return Sandbox::documents() / fs::path(folder); }

// Copies the bundle resource "name.extension" to `target` unless something is there.
void copyResource(std::string_view name, std::string_view extension, const fs::path& target) {
  if (Sandbox::exists(target)) return;
  auto source = fnd::Bundle::mainBundle().pathForResource(name, extension);
  // A resource the bundle lacks is skipped silently.
  if (!source) return;
  // The folder may not be there yet when the target lies in a subfolder of Documents.
  Sandbox::createFolder(target.parent_path());
  Sandbox::copy(*source, target);
}
}  // namespace

std::string FileUtil::documentFilePath(std::string_view name) {
  return (Sandbox::documents() / fs::path(name)).string();
}
std::string FileUtil::tmpFilePath(std::string_view name) { return (Sandbox::caches() / fs::path(name)).string(); }
bool FileUtil::fileExistsAtPath(std::string_view path) { return Sandbox::exists(fs::path(path)); }

bool FileUtil::createDocumentFolder(std::string_view folder) {
  fs::path dir = documentsFolder(folder);
  // The second test lets a folder that is already there count as success, whatever createFolder
  // returns for it.
  return Sandbox::createFolder(dir) || Sandbox::exists(dir);
}

void FileUtil::copyToDocument(std::string_view fileName) {
  auto [name, extension] = splitName(fileName);
  copyToDocumentAndExtension(name, extension);
}
void FileUtil::copyToDocumentAndExtension(std::string_view name, std::string_view extension) {
  copyResource(name, extension, Sandbox::documents() / joinName(name, extension));
}
void FileUtil::copyToDocumentToPath(std::string_view fileName, std::string_view folder) {
  auto [name, extension] = splitName(fileName);
  copyResource(name, extension, documentsFolder(folder) / joinName(name, extension));
}

void FileUtil::coverToDocument(std::string_view fileName) { coverToDocumentToPath(fileName, {}); }
void FileUtil::coverToDocumentToPath(std::string_view fileName, std::string_view folder) {
  auto [name, extension] = splitName(fileName);
  coverToDocumentAndExtensionToPath(name, extension, folder);
}
void FileUtil::coverToDocumentAndExtension(std::string_view name, std::string_view extension) {
  coverToDocumentAndExtensionToPath(name, extension, {});
}
void FileUtil::coverToDocumentAndExtensionToPath(std::string_view name, std::string_view extension,
                                                 std::string_view folder) {
  fs::path target = documentsFolder(folder) / joinName(name, extension);
  // Needed because copyResource returns early when anything is at the target.
  if (Sandbox::exists(target)) Sandbox::remove(target);
  copyResource(name, extension, target);
}

void FileUtil::coverTo(std::string_view target, std::string_view source) {
  if (Sandbox::exists(fs::path(target))) Sandbox::remove(fs::path(target));
  Sandbox::copy(fs::path(source), fs::path(target));
}

void FileUtil::removeFolder(std::string_view folder) {
  // The folder is used as given, not looked up below Documents as in createDocumentFolder.
  for (const std::string& entry : Sandbox::list(fs::path(folder))) Sandbox::remove(fs::path(folder) / entry);
}

void FileUtil::removeFile(std::string_view path) {
  if (Sandbox::exists(fs::path(path))) Sandbox::remove(fs::path(path));
}

std::vector<std::string> FileUtil::arrayWithDir(std::string_view dir, const std::vector<std::string>& extensions) {
  std::vector<std::string> names;
  for (const std::string& entry : Sandbox::list(Sandbox::home() / fs::path(dir))) {
    // The extension comes without its dot and is compared with case: "txt" matches "a.txt" but not
    // "a.TXT", and an empty string in `extensions` matches names such as "README".
    const std::string extension = splitName(entry).second;
    if (std::find(extensions.begin(), extensions.end(), extension) != extensions.end()) names.push_back(entry);
  }
  return names;
}

std::optional<std::string> FileUtil::setDownLoadDirectory(std::string_view folder) {
  if (!createDocumentFolder(folder)) return std::nullopt;
  std::string path = documentsFolder(folder).string();
  // Comes after the folder is created, because the mark is set on an existing item.
  addSkipBackupAttributeToItemAtURL(path);
  return path;
}

bool FileUtil::addSkipBackupAttributeToItemAtURL(std::string_view path) {
  return Sandbox::setExcludedFromBackup(fs::path(path), true);
}

}  // namespace mall

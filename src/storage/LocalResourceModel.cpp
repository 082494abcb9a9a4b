/*
 * Keeps the full paths of the app's own files in one shared object and passes the database path on
 * to VTDAOBase. Launch code fills it through the two init methods, which get their paths from
 * SandboxFile; the static getters then read the shared instance. Every field access goes through
 * get, put or attemptDealloc, which hold the same mutex, so threads may read and write at once.
 * The lock covers one field at a time, so a reader during launch can see some paths set and others
 * still empty.
 */
#include "storage/LocalResourceModel.h"

#include <filesystem>

#include "foundation/sandbox.h"
#include "storage/SandboxFile.h"
#include "storage/VTDAOBase.h"

namespace mall {

LocalResourceModel& LocalResourceModel::sharedLocalResourceModel() {
  static LocalResourceModel shared;
  return shared;
}

// The object itself lives on, so references to it stay valid; only its texts are emptied. A
// database that is already open stays open, since setDatabasePath just replaces the path used for
// the next opening.
void LocalResourceModel::attemptDealloc() {
  LocalResourceModel& m = sharedLocalResourceModel();
  {
    // This lock ends with the block, before VTDAOBase takes its own, so the two are never held
    // together.
    std::lock_guard lock(m.mutex_);
    for (std::string* field : {&m.vtDataBaseFile_, &m.userid_, &m.useridPath_, &m.commonPath_, &m.regionsPath_,
                               &m.regionsFile_, &m.userInfoFile_, &m.crashFile_})
      field->clear();
  }
  // The facade finds no database path again, as it would ask an empty model.
  VTDAOBase::setDatabasePath({});
}

void LocalResourceModel::initWithCommonFile() {
  setCommonPath(SandboxFile::CreateList(SandboxFile::GetDocumentPath(), kCommonFolderName));
  setRegionsFile(SandboxFile::GetPathForDocuments(kRegionsFileName, kCommonFolderName));
  setCrashFile(SandboxFile::GetPathForDocuments(kCrashFileName, kCommonFolderName));
}

// The id is only remembered and plays no part in the path: every user gets the same database file.
// GetPathForDocuments creates the folder itself, so this step reads nothing that
// initWithCommonFile set.
void LocalResourceModel::initWithUserID(const fnd::Value& userId) {
  setUserid(fnd::textForm(userId));
  setVtDataBaseFile(SandboxFile::GetPathForDocuments(kDataBaseFileName, kCommonFolderName));
}

std::string LocalResourceModel::getVtDataBaseFile() { return sharedLocalResourceModel().vtDataBaseFile(); }
std::string LocalResourceModel::getLocalRegionsFile() { return sharedLocalResourceModel().regionsFile(); }
std::string LocalResourceModel::getLocalCrashFile() { return sharedLocalResourceModel().crashFile(); }
std::string LocalResourceModel::getLocalLoginUserInfoFile() { return sharedLocalResourceModel().userInfoFile(); }

void LocalResourceModel::deleteLocalFile(std::string_view path) {
  // A path that was never set is "", so a getter's result can be passed here without a test.
  if (!path.empty()) fnd::Sandbox::remove(std::filesystem::path(path));
}

void LocalResourceModel::moveLocalFile(std::string_view from, std::string_view to) {
  fnd::Sandbox::move(std::filesystem::path(from), std::filesystem::path(to));
}

// Returns a copy made under the lock, so no caller holds a reference into a field that put may be
// changing. The member pointer lets one locked body serve all the getters. The mutex is not
// recursive: don't call this or put while holding it.
std::string LocalResourceModel::get(const std::string LocalResourceModel::*field) const {
  std::lock_guard lock(mutex_);
  return this->*field;
}
void LocalResourceModel::put(std::string LocalResourceModel::*field, std::string v) {
  std::lock_guard lock(mutex_);
  this->*field = std::move(v);
}

std::string LocalResourceModel::vtDataBaseFile() const { return get(&LocalResourceModel::vtDataBaseFile_); }
std::string LocalResourceModel::userid() const { return get(&LocalResourceModel::userid_); }
std::string LocalResourceModel::useridPath() const { return get(&LocalResourceModel::useridPath_); }
std::string LocalResourceModel::commonPath() const { return get(&LocalResourceModel::commonPath_); }
std::string LocalResourceModel::regionsPath() const { return get(&LocalResourceModel::regionsPath_); }
std::string LocalResourceModel::regionsFile() const { return get(&LocalResourceModel::regionsFile_); }
std::string LocalResourceModel::userInfoFile() const { return get(&LocalResourceModel::userInfoFile_); }
std::string LocalResourceModel::crashFile() const { return get(&LocalResourceModel::crashFile_); }

void LocalResourceModel::setVtDataBaseFile(std::string path) {
  // Copy first, move second: in the other order the field would be given a moved-from text.
  // VTDAOBase reads the path only when it opens, so a change made while it is live waits until
  // after its attemptDealloc.
  put(&LocalResourceModel::vtDataBaseFile_, path);
  VTDAOBase::setDatabasePath(std::move(path));
}
void LocalResourceModel::setUserid(std::string v) { put(&LocalResourceModel::userid_, std::move(v)); }
void LocalResourceModel::setUseridPath(std::string v) { put(&LocalResourceModel::useridPath_, std::move(v)); }
void LocalResourceModel::setCommonPath(std::string v) { put(&LocalResourceModel::commonPath_, std::move(v)); }
void LocalResourceModel::setRegionsPath(std::string v) { put(&LocalResourceModel::regionsPath_, std::move(v)); }
void LocalResourceModel::setRegionsFile(std::string v) { put(&LocalResourceModel::regionsFile_, std::move(v)); }
void LocalResourceModel::setUserInfoFile(std::string v) { put(&LocalResourceModel::userInfoFile_, std::move(v)); }
void LocalResourceModel::setCrashFile(std::string v) { put(&LocalResourceModel::crashFile_, std::move(v)); }

}  // namespace mall

#pragma once
// Where the app's own files live: Documents/T_Z_1_0_0/ holding the database (TarvoMall.db), the
// region file (regions.plist) and the crash log (CarshTarvoMall.txt). One shared instance, filled
// at launch in two steps (initWithCommonFile, then initWithUserID); each path is empty until set.
// Setting the database path also hands it to the database facade (VTDAOBase::setDatabasePath).

#include <mutex>
#include <string>
#include <string_view>

#include "foundation/value.h"

namespace mall {

inline constexpr const char* kCommonFolderName = "T_Z_1_0_0";
inline constexpr const char* kDataBaseFileName = "TarvoMall.db";
inline constexpr const char* kRegionsFileName = "regions.plist";
inline constexpr const char* kCrashFileName = "CarshTarvoMall.txt";

class LocalResourceModel {
 public:
  // The shared instance, created on first use (thread-safe).
  static LocalResourceModel& sharedLocalResourceModel();
  // Empties the shared instance, as if a new one were made on the next call.
  static void attemptDealloc();

  // Creates Documents/T_Z_1_0_0/ and sets commonPath, regionsFile and crashFile. No file is made.
  void initWithCommonFile();
  // Keeps the user id's text form and sets vtDataBaseFile to Documents/T_Z_1_0_0/TarvoMall.db.
  void initWithUserID(const fnd::Value& userId);

  static std::string getVtDataBaseFile();
  static std::string getLocalRegionsFile();
  static std::string getLocalCrashFile();
  // Never set by the app: always empty unless a caller sets it.
  static std::string getLocalLoginUserInfoFile();
  // Removes the item at a non-empty path; errors ignored.
  static void deleteLocalFile(std::string_view path);
  // Moves an item; errors ignored.
  static void moveLocalFile(std::string_view from, std::string_view to);

  std::string vtDataBaseFile() const;
  std::string userid() const;
  std::string useridPath() const;
  std::string commonPath() const;
  std::string regionsPath() const;
  std::string regionsFile() const;
  std::string userInfoFile() const;
  std::string crashFile() const;
  // Also hands the path to the database facade.
  void setVtDataBaseFile(std::string path);
  void setUserid(std::string v);
  void setUseridPath(std::string v);
  void setCommonPath(std::string v);
  void setRegionsPath(std::string v);
  void setRegionsFile(std::string v);
  void setUserInfoFile(std::string v);
  void setCrashFile(std::string v);

 private:
  LocalResourceModel() = default;
  std::string get(const std::string LocalResourceModel::*field) const;
  void put(std::string LocalResourceModel::*field, std::string v);

  mutable std::mutex mutex_;
  std::string vtDataBaseFile_, userid_, useridPath_, commonPath_, regionsPath_, regionsFile_, userInfoFile_, crashFile_;
};

}  // namespace mall

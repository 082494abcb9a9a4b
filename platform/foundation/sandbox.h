#pragma once
// The app's home folder, laid out like the phone's: Documents/, Library/Caches/,
// Library/Preferences/ and tmp/. Folders are made 0700.

#include <filesystem>
#include <string>

namespace fnd {

class Sandbox {
 public:
  // The home chosen from `--home DIR` in argv, else TARVOMALL_HOME, else
  // $XDG_DATA_HOME/tarvomall (or ~/.local/share/tarvomall).
  static std::filesystem::path defaultHome(int argc = 0, const char* const* argv = nullptr);

  // Sets the home folder and creates its layout.
  static void setHome(const std::filesystem::path& home);
  static const std::filesystem::path& home();
  static std::filesystem::path documents();
  static std::filesystem::path library();
  static std::filesystem::path caches();
  static std::filesystem::path preferences();
  static std::filesystem::path tmp();

  // Creates `dir` with its parents, each new folder 0700. Returns false on failure.
  static bool createFolder(const std::filesystem::path& dir);
};

}  // namespace fnd

#pragma once
// The app's home folder, laid out like the phone's: Documents/, Library/Caches/,
// Library/Preferences/ and tmp/, and the file operations the app performs inside it.
// Folders are made 0700 and files 0600; every write that replaces content is atomic.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fnd {

// Posted once a run, on the main loop, when the device first refuses a write (full or read-only).
inline constexpr const char* kDeviceRefusedWrites = "FndDeviceRefusedWrites";

class Sandbox {
 public:
  // The home chosen from `--home DIR` in argv, else TARVOMALL_HOME, else
  // $XDG_DATA_HOME/tarvomall (or ~/.local/share/tarvomall).
  static std::filesystem::path defaultHome(int argc = 0, const char* const* argv = nullptr);

  // Sets the home folder and creates its layout.
  static void setHome(const std::filesystem::path& home);
  // Makes `home` this process's home folder, for this process alone: the folder is made, then the
  // file kLockFile inside it is locked (flock, exclusive) before anything else there is read or
  // written, and stays locked until the process ends, however it ends (the kernel drops the lock);
  // the layout is then made (as setHome makes it), with the program's own folders `ownFolders`
  // (relative to the home), and checked. Nothing when the home is ready; else why not, as a
  // phrase: "the data folder DIR is in use by another PROGRAM (pid N)", "... is not writable:
  // REASON", "cannot create the data folder DIR: REASON" (such as "P is not a folder").
  static std::optional<std::string> claimHome(const std::filesystem::path& home, std::string_view program,
                                              const std::vector<std::filesystem::path>& ownFolders = {});
  // The lock file of a claimed home, holding the id of the process that holds it.
  static constexpr const char* kLockFile = ".lock";
  static const std::filesystem::path& home();
  static std::filesystem::path documents();
  static std::filesystem::path library();
  static std::filesystem::path caches();
  static std::filesystem::path preferences();
  static std::filesystem::path tmp();

  // Creates `dir` with its parents, each new folder 0700. A folder of the home found there with a
  // looser mode (made by an older version, or by hand) becomes 0700 too. Returns false on failure.
  static bool createFolder(const std::filesystem::path& dir);

  // Whether `relative`, joined to a folder, names a place inside it: not absolute and without a
  // ".." part (the bundle's resources and the sandbox helpers refuse any other name).
  static bool staysInside(const std::filesystem::path& relative);

  // Whether any item (file, folder or other) is at `path`; symbolic links are not followed.
  static bool exists(const std::filesystem::path& path);
  static bool isFolder(const std::filesystem::path& path);
  static bool isFile(const std::filesystem::path& path);
  // Removes the item at `path`, a folder with its content. True when nothing is left there.
  static bool remove(const std::filesystem::path& path);
  // Moves an item; fails when something is already at `to`. Parent folders of `to` are created.
  static bool move(const std::filesystem::path& from, const std::filesystem::path& to);
  // Copies a file or a folder with its content; fails when something is already at `to`.
  // Copied files are 0600, copied folders 0700.
  static bool copy(const std::filesystem::path& from, const std::filesystem::path& to);
  // Size in bytes of a file; of a folder, the sum of the files below it; 0 when nothing is there.
  static std::uint64_t size(const std::filesystem::path& path);
  // Names of the entries directly inside a folder, sorted; empty when it can't be listed.
  static std::vector<std::string> list(const std::filesystem::path& dir);
  // Every path below a folder at any depth, relative to it ("a", "a/b.txt"), sorted.
  static std::vector<std::string> subpaths(const std::filesystem::path& dir);

  // A file's whole content; nothing when it can't be read.
  static std::optional<std::string> readFile(const std::filesystem::path& path);
  // What identifies a file's current content without reading it: device, inode, size and
  // modification time. An atomic write gives a new inode, so an equal stamp means the same content
  // for files written that way. Nothing when no file is at `path`.
  struct FileStamp {
    std::uint64_t device = 0, inode = 0, size = 0;
    std::int64_t modifiedNanoseconds = 0;
    bool operator==(const FileStamp&) const = default;
  };
  static std::optional<FileStamp> fileStamp(const std::filesystem::path& path);
  // Replaces the file's content atomically: a temporary file beside it (0600), written and
  // fsynced, renamed over the target, then the folder fsynced. Missing parents are created.
  // A reader sees the old content or the new one, never a part. Not `durable` (a cache): no
  // fsync, so the write costs no wait for the disk; a process ending at any moment still leaves
  // the old content or the new one, but a power loss may leave the file empty or as it was.
  static bool writeFileAtomically(const std::filesystem::path& path, std::string_view data, bool durable = true);

  // ---- a device that takes no more writes ----
  // Whether a failed write's errno says the device is full or read-only (not a fault of the file).
  static bool isDeviceRefusal(int error);
  // Reports a write the device refused (the file writers and the database call it): the first
  // report of a run posts kDeviceRefusedWrites on the main loop, the later ones nothing, so that the
  // app tells the person once and not at every write.
  static void noteDeviceRefusal();
  // The app told the person of the refusal just reported in words of its own (a screen's
  // message): the notice not yet posted is dropped, and the next refusal of the run is told again.
  // Nothing when the notice of the run was already posted.
  static void deviceRefusalToldElsewhere();

  // Marks an item as excluded from backup (the extended attribute "user.excluded_from_backup";
  // where the file system has no extended attributes, the mark is kept for this process).
  // False when there is no item at `path`.
  static bool setExcludedFromBackup(const std::filesystem::path& path, bool excluded = true);
  static bool isExcludedFromBackup(const std::filesystem::path& path);
};

}  // namespace fnd

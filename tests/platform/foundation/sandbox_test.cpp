/*
 * These tests check the app's private folder tree on the real file system: its layout, its file
 * modes, and the file operations built on it. Writes are expected to make missing parent folders,
 * to replace a file whole, and to leave files at 0600 and folders at 0700. The home folder is
 * shared static state, so tests that switch it save the previous one and put it back before they
 * end. The last test checks how the home is chosen from arguments and environment variables.
 */
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "foundation/sandbox.h"
#include "support/app_test.h"

using fnd::Sandbox;
namespace fs = std::filesystem;

namespace {
// Keeps just the permission bits. The struct starts zeroed, so a path that cannot be read gives 0
// and fails the mode checks. Links are followed, so a link reports the mode of its target.
unsigned modeOf(const fs::path& p) {
  struct stat st {};
  ::stat(p.c_str(), &st);
  return st.st_mode & 0777;
}
}  // namespace

using SandboxTest = AppTest;

TEST_F(SandboxTest, LayoutAndModes) {
  for (const auto& dir : {Sandbox::documents(), Sandbox::caches(), Sandbox::preferences(), Sandbox::tmp()}) {
    EXPECT_TRUE(Sandbox::isFolder(dir)) << dir;
    EXPECT_EQ(modeOf(dir), 0700u) << dir;
  }
  // The folder in this path is not made beforehand. The write has to create it, and with the
  // private mode.
  auto file = Sandbox::documents() / "T_Z_1_0_0" / "a.txt";
  ASSERT_TRUE(Sandbox::writeFileAtomically(file, "hello"));
  EXPECT_EQ(modeOf(file), 0600u);
  EXPECT_EQ(modeOf(file.parent_path()), 0700u);
  EXPECT_EQ(Sandbox::readFile(file), "hello");
}

// A home made before with looser modes (by hand, or an older version) is the owner's alone once set.
TEST_F(SandboxTest, AnExistingHomeBecomesPrivate) {
  const fs::path old = Sandbox::home() / "older-home";
  // The empty entry stands for the home folder itself. The mode is set by chmod because the mode
  // given at creation depends on the umask.
  for (const char* sub : {"", "Documents", "Library", "Library/Caches", "Library/Preferences", "tmp"}) {
    fs::create_directories(old / sub);
    ::chmod((old / sub).c_str(), 0755);
  }
  const fs::path previous = Sandbox::home();
  Sandbox::setHome(old);
  for (const char* sub : {"", "Documents", "Library", "Library/Caches", "Library/Preferences", "tmp"})
    EXPECT_EQ(modeOf(old / sub), 0700u) << sub;
  Sandbox::setHome(previous);
}

// The folders found in a data folder made before are the owner's alone once the client claims
// them or makes or writes something in them; a folder outside the data folder, or behind a link
// in it, keeps its mode.
TEST_F(SandboxTest, FoldersFoundInTheDataFolderBecomePrivate) {
  const fs::path data = Sandbox::home() / "older-data";
  const fs::path outside = Sandbox::home() / "outside";
  for (const fs::path& dir :
       {data / "Documents/T_Z_1_0_0", data / "Library/Caches/WebImageCache", data / "Documents/records", outside}) {
    fs::create_directories(dir);
    ::chmod(dir.c_str(), 0755);
  }
  // The link sits inside the data folder but leads out of it, so making a folder at that path must
  // not tighten the target.
  fs::create_directory_symlink(outside, data / "Documents/link");
  const fs::path previous = Sandbox::home();
  // No value means the claim succeeded. Of the folders made above, the test names one here, and
  // that one becomes private at once. The image cache changes when a file is written in it, and
  // the records folder when it is asked for again.
  ASSERT_EQ(Sandbox::claimHome(data, "test", {fs::path("Documents") / "T_Z_1_0_0"}), std::nullopt);
  EXPECT_EQ(modeOf(data / "Documents/T_Z_1_0_0"), 0700u);
  EXPECT_EQ(modeOf(data / "Library/Caches/WebImageCache"), 0755u) << "not looked at yet";
  ASSERT_TRUE(Sandbox::writeFileAtomically(data / "Library/Caches/WebImageCache/a.png", "png"));
  EXPECT_EQ(modeOf(data / "Library/Caches/WebImageCache"), 0700u);
  ASSERT_TRUE(Sandbox::createFolder(data / "Documents/records"));
  EXPECT_EQ(modeOf(data / "Documents/records"), 0700u);
  ASSERT_TRUE(Sandbox::createFolder(data / "Documents/link"));
  // Making a folder inside the outside one must also leave the outer folder's mode alone.
  ASSERT_TRUE(Sandbox::createFolder(outside / "new"));
  EXPECT_EQ(modeOf(outside), 0755u);
  Sandbox::setHome(previous);
}

// A claimed folder's lock file names this process alone, also over a longer id left by an earlier
// holder (the id is written over the old one, and the rest cut).
TEST_F(SandboxTest, AClaimedFolderNamesItsHolderOverALongerEarlierId) {
  const fs::path folder = Sandbox::home() / "claimed";
  fs::create_directories(folder);
  // The old id is longer than the one that replaces it. If the file were not cut after the write,
  // its last digits would remain behind the new id.
  ASSERT_TRUE(Sandbox::writeFileAtomically(folder / Sandbox::kLockFile, "99999999999999\n"));
  const fs::path previous = Sandbox::home();
  EXPECT_EQ(Sandbox::claimHome(folder, "test", {}), std::nullopt);
  Sandbox::setHome(previous);
  EXPECT_EQ(Sandbox::readFile(folder / Sandbox::kLockFile), std::to_string(::getpid()) + "\n");
}

TEST_F(SandboxTest, AtomicReplaceLeavesOneWholeFileAndNoTemporaries) {
  auto file = Sandbox::documents() / "x.plist";
  // A long file is replaced by a short one, so any leftover of the first 100000 bytes would show
  // in the read. The listing would show a temporary file left beside it.
  ASSERT_TRUE(Sandbox::writeFileAtomically(file, std::string(100000, 'a')));
  ASSERT_TRUE(Sandbox::writeFileAtomically(file, "short"));
  EXPECT_EQ(Sandbox::readFile(file), "short");
  EXPECT_EQ(Sandbox::list(Sandbox::documents()), std::vector<std::string>{"x.plist"});
  // A folder in the way: the write fails and the folder is untouched.
  Sandbox::createFolder(Sandbox::documents() / "dir");
  EXPECT_FALSE(Sandbox::writeFileAtomically(Sandbox::documents() / "dir", "x"));
  EXPECT_TRUE(Sandbox::isFolder(Sandbox::documents() / "dir"));
}

TEST_F(SandboxTest, WriteSurvivesTheProcessBeingKilledRightAfter) {
  auto file = Sandbox::documents() / "kill.txt";
  // The child does the write and exits at once, without returning into the test runner. The parent
  // waits for it before reading, so the content must have left the child's own buffers when the
  // write returned.
  pid_t pid = ::fork();
  if (pid == 0) {
    Sandbox::writeFileAtomically(file, "written");
    ::_exit(0);  // no clean-up, no flush of anything else
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  EXPECT_EQ(Sandbox::readFile(file), "written");
}

TEST_F(SandboxTest, ExistsRemoveMoveCopySizeAndListing) {
  auto docs = Sandbox::documents();
  Sandbox::writeFileAtomically(docs / "d/a.txt", "12345");
  Sandbox::writeFileAtomically(docs / "d/sub/b.txt", "123");
  EXPECT_TRUE(Sandbox::exists(docs / "d"));
  EXPECT_TRUE(Sandbox::exists(docs / "d/a.txt"));
  EXPECT_FALSE(Sandbox::exists(docs / "none"));
  // The size of a folder is the sum of the files below it, here 5 + 3 = 8, and a missing path
  // counts as 0.
  EXPECT_EQ(Sandbox::size(docs / "d"), 8u);
  EXPECT_EQ(Sandbox::size(docs / "d/a.txt"), 5u);
  EXPECT_EQ(Sandbox::size(docs / "none"), 0u);
  EXPECT_EQ(Sandbox::list(docs / "d"), (std::vector<std::string>{"a.txt", "sub"}));
  // This listing goes down into subfolders and names each path relative to the start, while the
  // one above stops at the first level.
  EXPECT_EQ(Sandbox::subpaths(docs / "d"), (std::vector<std::string>{"a.txt", "sub", "sub/b.txt"}));

  // The target's parent folder does not exist yet, so the copy has to make it. The move below
  // needs the same for its target.
  ASSERT_TRUE(Sandbox::copy(docs / "d", docs / "e/copy"));
  EXPECT_EQ(Sandbox::readFile(docs / "e/copy/sub/b.txt"), "123");
  EXPECT_EQ(modeOf(docs / "e/copy/sub/b.txt"), 0600u);
  EXPECT_FALSE(Sandbox::copy(docs / "d", docs / "e/copy")) << "never overwrites";
  ASSERT_TRUE(Sandbox::move(docs / "d/a.txt", docs / "moved/a.txt"));
  EXPECT_FALSE(Sandbox::exists(docs / "d/a.txt"));
  EXPECT_EQ(Sandbox::readFile(docs / "moved/a.txt"), "12345");
  EXPECT_FALSE(Sandbox::move(docs / "none", docs / "x"));

  EXPECT_TRUE(Sandbox::remove(docs / "d"));
  EXPECT_FALSE(Sandbox::exists(docs / "d"));
  EXPECT_TRUE(Sandbox::remove(docs / "d")) << "nothing there is success";
  EXPECT_FALSE(Sandbox::readFile(docs / "e").has_value()) << "a folder is not a file";
}

TEST_F(SandboxTest, ExcludedFromBackupMark) {
  auto dir = Sandbox::documents() / "downloads";
  // The mark belongs to an existing item, so setting it fails until the folder is made.
  EXPECT_FALSE(Sandbox::setExcludedFromBackup(dir)) << "no item";
  Sandbox::createFolder(dir);
  EXPECT_FALSE(Sandbox::isExcludedFromBackup(dir));
  EXPECT_TRUE(Sandbox::setExcludedFromBackup(dir));
  EXPECT_TRUE(Sandbox::isExcludedFromBackup(dir));
  EXPECT_TRUE(Sandbox::setExcludedFromBackup(dir, false));
  EXPECT_FALSE(Sandbox::isExcludedFromBackup(dir));
}

TEST(SandboxHome, ChosenFromArgumentsThenEnvironment) {
  // The argument form is tried with neither variable set by this test. Each variable is then set
  // and unset in turn, because the environment is shared by the whole process and would carry over
  // into later steps.
  const char* argv[] = {"tarvomall", "--home", "/tmp/h1"};
  EXPECT_EQ(Sandbox::defaultHome(3, argv), fs::path("/tmp/h1"));
  ::setenv("TARVOMALL_HOME", "/tmp/h2", 1);
  EXPECT_EQ(Sandbox::defaultHome(), fs::path("/tmp/h2"));
  ::unsetenv("TARVOMALL_HOME");
  ::setenv("XDG_DATA_HOME", "/tmp/xdg", 1);
  // The general data folder gets a subfolder for the app, while the path from the app's own
  // variable is used as it is.
  EXPECT_EQ(Sandbox::defaultHome(), fs::path("/tmp/xdg/tarvomall"));
  ::unsetenv("XDG_DATA_HOME");
}

#include "storage/RecordFiles.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>

#include "foundation/log.h"
#include "foundation/sandbox.h"

namespace mall {

namespace fs = std::filesystem;

namespace {
// File names come from our own writes; anything that could leave the folder is refused.
bool isRecordFileName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

// Creates an empty file at dir/name unless anything is there already; true when it was created.
bool claim(const fs::path& file) {
  int fd;
  do {
    fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}
}  // namespace

std::string storeRecordFile(const char* folder, const char* prefix, double moment, const std::string& bytes) {
  const fs::path dir = fnd::Sandbox::documents() / folder;
  if (!fnd::Sandbox::createFolder(dir)) return "";
  char base[64];
  std::snprintf(base, sizeof base, "%s%f", prefix, moment);
  std::string name = base;
  for (int n = 2; !claim(dir / name); ++n) {
    if (errno != EEXIST || n > 100000) {
      fnd::log("VTDAOBase: could not create a file in " + dir.string());
      return "";
    }
    name = std::string(base) + "_" + std::to_string(n);
  }
  if (!fnd::Sandbox::writeFileAtomically(dir / name, bytes)) {
    fnd::Sandbox::remove(dir / name);
    fnd::log("VTDAOBase: could not write " + (dir / name).string());
    return "";
  }
  return name;
}

std::optional<std::string> loadRecordFile(const char* folder, const std::string& name) {
  if (!isRecordFileName(name)) return std::nullopt;
  return fnd::Sandbox::readFile(fnd::Sandbox::documents() / folder / name);
}

}  // namespace mall

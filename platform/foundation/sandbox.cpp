#include "foundation/sandbox.h"

#include <cstdlib>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace fnd {

namespace {
std::filesystem::path& homePath() {
  static std::filesystem::path p;
  return p;
}
}  // namespace

std::filesystem::path Sandbox::defaultHome(int argc, const char* const* argv) {
  for (int i = 1; argv && i + 1 < argc; ++i)
    if (std::strcmp(argv[i], "--home") == 0) return argv[i + 1];
  if (const char* h = std::getenv("TARVOMALL_HOME"); h && *h) return h;
  if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return std::filesystem::path(x) / "tarvomall";
  const char* home = std::getenv("HOME");
  return std::filesystem::path(home && *home ? home : ".") / ".local/share/tarvomall";
}

bool Sandbox::createFolder(const std::filesystem::path& dir) {
  std::error_code ec;
  if (std::filesystem::is_directory(dir, ec)) return true;
  if (dir.has_parent_path() && dir.parent_path() != dir && !createFolder(dir.parent_path())) return false;
  if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return false;
  return std::filesystem::is_directory(dir, ec);
}

void Sandbox::setHome(const std::filesystem::path& home) {
  homePath() = std::filesystem::absolute(home);
  for (auto sub : {"Documents", "Library/Caches", "Library/Preferences", "tmp"}) createFolder(homePath() / sub);
}

const std::filesystem::path& Sandbox::home() { return homePath(); }
std::filesystem::path Sandbox::documents() { return homePath() / "Documents"; }
std::filesystem::path Sandbox::library() { return homePath() / "Library"; }
std::filesystem::path Sandbox::caches() { return homePath() / "Library" / "Caches"; }
std::filesystem::path Sandbox::preferences() { return homePath() / "Library" / "Preferences"; }
std::filesystem::path Sandbox::tmp() { return homePath() / "tmp"; }

}  // namespace fnd

#pragma once
// The sample data seeded once per test program by the sample store beside the client: each test
// copies the folder whole (catalogue, sample member, payment key pair) instead of having its own
// store seed the catalogue again, which is most of a store's start under the sanitizers.
#include <filesystem>
#include <string>
#include <system_error>

#include <stdlib.h>

#include "store_program.h"
#include "support/build_paths.h"

namespace seeded_store {

inline std::filesystem::path binFolder() { return std::filesystem::path(build_paths::kClientProgram).parent_path(); }

// The seeded folder, made on first use and removed when the program ends; empty (with the reason
// in error()) when it could not be made.
struct Template {
  std::filesystem::path dir;
  std::string error;
  Template() {
    char pattern[] = "/tmp/tarvomall-seeded-store-XXXXXX";
    if (!::mkdtemp(pattern)) {
      error = "cannot make a temporary folder";
      return;
    }
    const std::filesystem::path made = std::filesystem::path(pattern) / "data";
    // The password hash the tests' stores use, so that the sample member's login is cheap too.
    if (sample::seedStoreData(binFolder() / "sample-store", binFolder() / "sample-store-data", made,
                              {"--hash-cost", "1000"}, error))
      dir = made;
  }
  ~Template() {
    std::error_code ec;
    if (!dir.empty()) std::filesystem::remove_all(dir.parent_path(), ec);
  }
  static const Template& shared() {
    static const Template made;
    return made;
  }
};

// Copies the seeded folder to `to`; false with the reason in `error`.
inline bool copyTo(const std::filesystem::path& to, std::string& error) {
  const Template& seeded = Template::shared();
  if (seeded.dir.empty()) {
    error = "the seeded sample data could not be made: " + seeded.error;
    return false;
  }
  std::error_code ec;
  std::filesystem::copy(seeded.dir, to, std::filesystem::copy_options::recursive, ec);
  if (ec) error = "cannot copy the seeded sample data: " + ec.message();
  return !ec;
}

}  // namespace seeded_store

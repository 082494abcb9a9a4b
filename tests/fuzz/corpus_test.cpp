// Every fuzz target over every file of its committed corpus (seeds and inputs that once broke
// it): the fuzz build explores, this keeps what it found fixed.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fuzz_target.h"
#include "support/build_paths.h"

namespace fs = std::filesystem;

namespace {

using Target = int (*)(const std::uint8_t*, std::size_t);

// The name does double duty, as the corpus folder to read and as the test's suffix, so it must be
// a valid folder name and hold nothing but letters, digits and underscores, as GoogleTest
// requires.
struct Named {
  const char* name;
  Target target;
};

// A new target needs its row here and a folder of the same name, or OneFolderPerTarget fails.
const Named kTargets[] = {{"plist_text", fuzz_plist_text},
                          {"json_reply", fuzz_json_reply},
                          {"plist_file", fuzz_plist_file},
                          {"url", fuzz_url},
                          {"user_defaults", fuzz_user_defaults}};

// GoogleTest finds this by argument-dependent lookup and prints the name; without it a failure
// would show the struct's raw bytes.
void PrintTo(const Named& named, std::ostream* os) { *os << named.name; }

class FuzzCorpus : public ::testing::TestWithParam<Named> {};

TEST_P(FuzzCorpus, EveryInputRunsClean) {
  const fs::path dir = fs::path(build_paths::kFuzzCorpus) / GetParam().name;
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(dir))
    if (entry.is_regular_file()) files.push_back(entry.path());
  // An empty folder would leave the loop below with nothing to run and the test would pass
  // unnoticed.
  EXPECT_FALSE(files.empty()) << "no corpus in " << dir;
  for (const fs::path& file : files) {
    SCOPED_TRACE(file.string());
    // Binary mode hands the target the exact bytes, with no line-ending translation.
    std::ifstream in(file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(GetParam().target(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Targets, FuzzCorpus, ::testing::ValuesIn(kTargets),
                         [](const auto& info) { return std::string(info.param.name); });

// Every target has a corpus folder and every corpus folder a target.
TEST(FuzzCorpusLayout, OneFolderPerTarget) {
  std::vector<std::string> folders, names;
  for (const auto& entry : fs::directory_iterator(build_paths::kFuzzCorpus))
    if (entry.is_directory()) folders.push_back(entry.path().filename().string());
  for (const Named& t : kTargets) names.push_back(t.name);
  // Directory iteration has no defined order, so both lists are sorted before they are compared.
  std::sort(folders.begin(), folders.end());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(folders, names);
}

}  // namespace

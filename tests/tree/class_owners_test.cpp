/*
 * Runs checkClassOwners() on the real source tree, which must give no problems, and on a small
 * tree written to a temporary folder, which must give exactly one.
 */
#include "class_owners.h"

#include <unistd.h>

#include <fstream>

#include <gtest/gtest.h>

#include "support/build_paths.h"

namespace fs = std::filesystem;

namespace class_owners_test {

void write(const fs::path& p, const std::string& text) {
  fs::create_directories(p.parent_path());
  std::ofstream(p) << text;
}

std::string listed(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& l : lines) out += l + "\n";
  return out;
}

TEST(ClassOwners, EveryClassIsDefinedInTheFolderOfItsHeader) {
  auto problems = checkClassOwners(build_paths::kSourceDir);
  EXPECT_TRUE(problems.empty()) << listed(problems);
}

TEST(ClassOwners, ReportsMembersDefinedInAnotherFolder) {
  // The process id keeps parallel runs apart, and leftovers under the same name are removed first.
  const fs::path root = fs::temp_directory_path() / ("class-owners-" + std::to_string(::getpid()));
  fs::remove_all(root);
  write(root / "src/network/Session.h", "class Session {\n public:\n  void login();\n  void show();\n};\n");
  write(root / "src/network/Session.cpp", "#include \"network/Session.h\"\nvoid Session::login() {}\n");
  // Two members are defined here, one with its signature split over lines, yet the class is
  // reported once.
  write(root / "src/kit/SessionScreens.cpp",
        "#include \"network/Session.h\"\n"
        "void Session::show() {\n}\n"
        "std::shared_ptr<int>\nSession::other(int a,\n  int b) const { return {}; }\n"
        "void use(Session& s) {\n  s.show();\n}\n"
        "void caller() { Session::login(); }\n");
  // This call starts a line just as a definition would; only the ";" after its parentheses tells
  // them apart.
  write(root / "src/kit/Calls.cpp", "#include \"network/Session.h\"\nint f() {\nSession::login();\nreturn 0;\n}\n");
  auto problems = checkClassOwners(root);
  EXPECT_EQ(problems, (std::vector<std::string>{"src/kit/SessionScreens.cpp: defines members of Session, a class of network/"}))
      << listed(problems);
  fs::remove_all(root);
}

}  // namespace class_owners_test

/*
 * Exercises the tree checks in pairs. One test of each pair runs a check over the real source tree
 * and expects no problems; the other writes a small tree with known violations under the temp
 * directory and compares the messages word for word. Files that must stay unreported sit beside
 * the violations, so a check that reports too much fails as well. The small trees are removed
 * before the comparison, since the problems are already plain strings by then.
 */
#include <cstdlib>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "include_check.h"
#include "support/build_paths.h"

namespace fs = std::filesystem;

namespace {

// A file that cannot be opened gives an empty string, not an error, so the caller has to test for
// that.
std::string readLayers() {
  std::ifstream in(build_paths::kLayersFile);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string listed(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& l : lines) out += l + "\n";
  return out;
}

// The parent folders come first because ofstream does not create them. The temporary stream closes
// at the end of its statement, so the text is on disk before a check reads it.
void write(const fs::path& p, const std::string& text) {
  fs::create_directories(p.parent_path());
  std::ofstream(p) << text;
}

}  // namespace

TEST(IncludeCheck, TheTreeIncludesOneWayOnly) {
  // TARVOMALL_CHECK_ROOT points the check at another checkout of the tree.
  const char* other = std::getenv("TARVOMALL_CHECK_ROOT");
  const std::string layers = readLayers();
  // Stops the test when the layers file is missing or empty, so the tree is not judged without its
  // rules.
  ASSERT_FALSE(layers.empty());
  // A variable that is set but empty counts as unset.
  auto problems = checkIncludes(other && *other ? other : build_paths::kSourceDir, layers);
  EXPECT_TRUE(problems.empty()) << listed(problems);
}

TEST(IncludeCheck, ReportsEachWrongWayIncludeWithFileAndLine) {
  const fs::path root = fs::temp_directory_path() /
                        ("include-check-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                         std::to_string(std::rand()));
  // Files left by an earlier run that ended before its cleanup would be read as sources too.
  fs::remove_all(root);
  // Dependencies carry through: product lists only kit, but kit brings network and network brings
  // core, so the message for product allows core, kit, network and product.
  const std::string layers =
      "core layer |  | platform_foundation\n"
      "network layer | core | platform_foundation\n"
      "kit layer | network | platform_services platform_ui platform_foundation\n"
      "product feature | kit | platform_services platform_ui platform_foundation\n"
      "cart feature | kit product | platform_services platform_ui platform_foundation\n";
  write(root / "platform/foundation/a.cpp",
        "#include \"foundation/a.h\"\n#include \"ui/view.h\"\n#include \"kit/Tools.h\"\n");
  // Expected to pass: services may include ui, and ui/view.h need not exist in this tree.
  write(root / "platform/services/b.cpp", "#include \"ui/view.h\"\n#include <string>\n");
  write(root / "src/core/c.h", "#include \"foundation/value.h\"\n#include \"network/BaseData.h\"\n");
  write(root / "src/network/n.cpp", "#include \"core/c.h\"\n#include \"ui/view.h\"\n");
  write(root / "src/product/ProductCtr.h", "class ProductCtr : public BaseViewController {};\n");
  write(root / "src/product/ProductModel.h", "struct ProductModel {};\n");
  write(root / "src/cart/CartCtr.cpp",
        "#include \"product/ProductModel.h\"\n#include \"product/ProductCtr.h\"\n#include \"kit/Tools.h\"\n");
  write(root / "src/product/p.cpp", "#include \"cart/CartCtr.h\"\n");
  write(root / "src/extra/e.cpp", "\n");
  write(root / "tests/platform/ui/t.cpp", "#include \"ui/view.h\"\n#include \"cart/Cart.h\"\n");

  auto problems = checkIncludes(root, layers);
  fs::remove_all(root);
  const std::vector<std::string> expected = {
      "platform/foundation/a.cpp:2: includes ui/view.h, above platform/foundation (allowed: foundation)",
      "platform/foundation/a.cpp:3: includes kit/Tools.h of the store client; the platform never includes src/",
      "src/cart/CartCtr.cpp:2: includes the screen header product/ProductCtr.h of another feature; open it through the "
      "screen registry",
      "src/core/c.h:2: includes network/BaseData.h, which core may not use (allowed: core)",
      "src/extra:0: folder not declared in src/CMakeLists.txt",
      "src/network/n.cpp:2: includes ui/view.h: network does not link platform/ui",
      "src/product/p.cpp:1: includes cart/CartCtr.h, which product may not use (allowed: core, kit, network, product)",
      "tests/platform/ui/t.cpp:2: includes cart/Cart.h of the store client; the platform tests link the platform only",
  };
  std::vector<std::string> sorted = problems;
  // Only the set of messages matters, not their order. The expected list must itself stay sorted,
  // so a new entry goes in at its sorted place.
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(sorted, expected) << listed(problems);
}

TEST(PrivateNames, EachIsDefinedOncePerLibraryFolder) {
  const char* other = std::getenv("TARVOMALL_CHECK_ROOT");
  auto problems = checkPrivateNames(other && *other ? other : build_paths::kSourceDir);
  EXPECT_TRUE(problems.empty()) << listed(problems);
}

TEST(PrivateNames, ReportsTheClashesAUnityBatchWouldHit) {
  const fs::path root = fs::temp_directory_path() / ("private-names-" + std::to_string(std::rand()));
  fs::remove_all(root);
  write(root / "platform/foundation/a.cpp",
        "namespace fnd {\nnamespace {\nconstexpr int kMaxDepth = 512;\nstd::string u16(std::string_view s) {\n"
        "  int local = 1;\n}\nstruct Impl {};\n}  // namespace\nint shared() { return 0; }\n}\n");
  // u16 clashes although this file only declares it, with another parameter type. local does not,
  // being inside a function body in a.cpp, nor does shared, which is outside the anonymous
  // namespace in both files.
  write(root / "platform/foundation/b.cpp",
        "namespace {\nconstexpr int kMaxDepth = 64;\nstatic std::string u16(const char* s);\nint local = 2;\n}  // "
        "namespace\n"
        "int shared() { return 1; }\n");
  // Impl also appears in a.cpp, but in another library folder, so it is no clash.
  write(root / "platform/ui/c.cpp", "namespace {\nstruct Impl {};\n}  // namespace\n");
  // Test programs are batched too: one program per folder, the support library on its own.
  write(root / "tests/src/cart/a_test.cpp", "namespace {\nstruct Fixture {};\n}  // namespace\n");
  write(root / "tests/src/cart/b_test.cpp", "namespace {\nstruct Fixture {};\n}  // namespace\n");
  write(root / "tests/src/home/c_test.cpp", "namespace {\nstruct Fixture {};\n}  // namespace\n");
  write(root / "tests/support/d.cpp", "namespace {\nstruct Impl {};\n}  // namespace\n");
  auto problems = checkPrivateNames(root);
  fs::remove_all(root);
  // Compared unsorted, so this also fixes the order of the reports.
  EXPECT_EQ(problems, (std::vector<std::string>{"platform/foundation: kMaxDepth in a.cpp and b.cpp",
                                                "platform/foundation: u16 in a.cpp and b.cpp",
                                                "tests/src/cart: Fixture in a_test.cpp and b_test.cpp"}))
      << listed(problems);
}

TEST(OwnIncludes, EverySourceReachesWhatItUsesThroughItsOwnIncludes) {
  const char* other = std::getenv("TARVOMALL_CHECK_ROOT");
  auto problems = checkOwnIncludes(other && *other ? other : build_paths::kSourceDir);
  EXPECT_TRUE(problems.empty()) << listed(problems);
}

TEST(OwnIncludes, ReportsWhatOnlyAnEarlierSourceOfItsBatchWouldGive) {
  const fs::path root = fs::temp_directory_path() / ("own-includes-" + std::to_string(std::rand()));
  fs::remove_all(root);
  // The declarations start at column one because declaredIn skips indented lines; that is why the
  // member tag is not recorded. Window is only a forward declaration here.
  write(root / "platform/ui/view.h",
        "#pragma once\n#include <mutex>\nnamespace ui {\nclass Window;\nclass View {\n public:\n  int tag = 0;\n};\n"
        "inline constexpr int kViewTag = 1;\nusing ViewPtr = View*;\n#define UI_VIEW_TAG 7\n}  // namespace ui\n");
  write(root / "platform/ui/window.h", "#pragma once\n#include \"ui/view.h\"\nnamespace ui {\nclass Window {};\n}\n");
  // Reaches view.h through window.h: every name is there.
  write(root / "platform/ui/a.cpp",
        "#include \"ui/window.h\"\nint a() { ui::View v; std::mutex m; return v.tag + ui::kViewTag + UI_VIEW_TAG; }\n");
  // Includes nothing of it: each use is reported once, a member or a library's own name is not.
  write(root / "platform/ui/b.cpp",
        "#include <SQLiteCpp/SQLiteCpp.h>\n#include <curl/curl.h>\n"
        "// View in a comment, \"View\" in a text\n"
        "int b(ui::View& v, ui::View& w) {\n  std::set<int> s;\n  std::mutex m;\n  SQLite::Window* x = nullptr;\n"
        "  curl_easy_init();\n  sqlite3_open(0, 0);\n  return v.tag + w.View + ui::kViewTag + UI_VIEW_TAG;\n}\n");
  // In b.cpp, w.View is skipped as a member and SQLite::Window because SQLite is not a project
  // namespace. curl_easy_init is covered by curl/curl.h, but sqlite3_open is reported:
  // SQLiteCpp/SQLiteCpp.h does not begin with sqlite3.
  auto problems = checkOwnIncludes(root);
  fs::remove_all(root);
  // The check reports names in order of first use, View first; sorting by character puts upper
  // case ahead, so UI_VIEW_TAG leads.
  std::sort(problems.begin(), problems.end());
  EXPECT_EQ(problems, (std::vector<std::string>{
                          "platform/ui/b.cpp: uses UI_VIEW_TAG from platform/ui/view.h without including it",
                          "platform/ui/b.cpp: uses View from platform/ui/view.h without including it",
                          "platform/ui/b.cpp: uses kViewTag from platform/ui/view.h without including it",
                          "platform/ui/b.cpp: uses sqlite3_open from <sqlite3...> without including it",
                          "platform/ui/b.cpp: uses std::mutex from <mutex> without including it",
                          "platform/ui/b.cpp: uses std::set from <set> without including it",
                      }))
      << listed(problems);
}

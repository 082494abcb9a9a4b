// RoutesTest keeps its list of routes by hand; a route header added to kit/routes must also reach
// that list (its include and its entry), or the new route goes untested.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "support/build_paths.h"

namespace fs = std::filesystem;

namespace route_list_test {

TEST(RouteList, EveryRouteHeaderIsInTheRoutesTest) {
  const fs::path root = build_paths::kSourceDir;
  std::ifstream file(root / "tests/src/app/routes_test.cpp");
  ASSERT_TRUE(file) << "tests/src/app/routes_test.cpp";
  std::stringstream text;
  text << file.rdbuf();
  const std::string test = text.str();
  int headers = 0;
  for (const auto& entry : fs::directory_iterator(root / "src/kit/routes")) {
    if (entry.path().extension() != ".h") continue;
    ++headers;
    const std::string route = entry.path().stem().string();
    EXPECT_NE(test.find("#include \"kit/routes/" + route + ".h\""), std::string::npos) << route << ": not included";
    EXPECT_NE(test.find("Opens<mall::" + route + ","), std::string::npos) << route << ": not in AllRoutes";
  }
  EXPECT_GT(headers, 0);
}

}  // namespace route_list_test

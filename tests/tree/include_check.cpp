/*
 * Checks the source tree by matching its text with regular expressions, not by parsing C++.
 * checkIncludes() reads the declared layers into folders with dependencies, then compares the
 * first path part of each quoted include with what the including folder may reach.
 * checkPrivateNames() looks for names that several .cpp files of one folder define in anonymous
 * namespaces. Both read files through readSourceText() and return one readable line per problem,
 * so an empty list means that nothing was found.
 */
#include "include_check.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// The sets are written out in full and include the library itself, since nothing here follows them
// further. The keys also decide whether an include counts as a platform one.
const std::map<std::string, std::set<std::string>> kPlatformAllowed = {
    {"foundation", {"foundation"}},
    {"ui", {"foundation", "ui"}},
    {"services", {"foundation", "ui", "services"}},
};

// One declared folder of src/, with its direct dependencies only; reach() adds the indirect ones.
struct Folder {
  bool feature = false;
  std::vector<std::string> deps;
  std::set<std::string> platform;
};

std::vector<std::string> words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> out;
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

// Reads lines of the form "name kind | dependencies | libraries". "cart feature | network kit |
// platform_ui" gives a feature with deps network and kit and platform ui. Lines with fewer than
// two bars, or without exactly two words before the first, are skipped; a repeated name keeps its
// last entry.
std::map<std::string, Folder> parseLayers(const std::string& text) {
  std::map<std::string, Folder> folders;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    auto a = line.find('|');
    // When there is no first bar, a + 1 wraps round to 0; the search is harmless and the next
    // check drops the line.
    auto b = line.find('|', a + 1);
    if (a == std::string::npos || b == std::string::npos) continue;
    auto head = words(line.substr(0, a));
    if (head.size() != 2) continue;
    Folder f;
    f.feature = head[1] == "feature";
    f.deps = words(line.substr(a + 1, b - a - 1));
    // Only names with the 9-character prefix "platform_" are kept, without it; other libraries are
    // ignored.
    for (const auto& lib : words(line.substr(b + 1)))
      if (lib.starts_with("platform_")) f.platform.insert(lib.substr(9));
    folders[head[0]] = f;
  }
  return folders;
}

// The folder itself and every folder it reaches through its declared dependencies.
std::set<std::string> reach(const std::map<std::string, Folder>& folders, const std::string& start) {
  std::set<std::string> seen{start};
  std::vector<std::string> todo{start};
  while (!todo.empty()) {
    auto f = todo.back();
    todo.pop_back();
    auto it = folders.find(f);
    // An undeclared dependency stays in the result but leads no further. The seen set queues each
    // folder once, so cyclic dependencies end too.
    if (it == folders.end()) continue;
    for (const auto& d : it->second.deps)
      if (seen.insert(d).second) todo.push_back(d);
  }
  return seen;
}

// A header that declares a screen: a class derived from a view controller.
bool declaresScreen(const fs::path& header) {
  // The match must reach a controller name before any "{" or ";", so "class CartCtr : public
  // ui::ViewController {" matches and a forward declaration does not. The base list may run over
  // several lines.
  static const std::regex screen(R"(class\s+\w+\s*(final\s*)?:[^{;]*\b\w*(ViewController|Controller|Ctr)\b)");
  return std::regex_search(readSourceText(header), screen);
}

struct Include {
  int line;
  std::string path;
};

std::vector<Include> includesOf(const fs::path& file) {
  // Includes in angle brackets are not collected. The raw string needs its own delimiter because
  // the pattern itself contains a parenthesis followed by a quote.
  static const std::regex include(R"re(^\s*#\s*include\s*"([^"]+)")re");
  std::vector<Include> out;
  std::istringstream in(readSourceText(file));
  int n = 0;
  for (std::string line; std::getline(in, line);) {
    ++n;
    std::smatch m;
    if (std::regex_search(line, m, include)) out.push_back({n, m[1]});
  }
  return out;
}

// An include without a slash gives "", which names no folder, so it passes the layer checks.
std::string firstPart(const std::string& include) {
  auto slash = include.find('/');
  return slash == std::string::npos ? std::string() : include.substr(0, slash);
}

std::string joined(const std::set<std::string>& items) {
  std::string out;
  for (const auto& i : items) out += (out.empty() ? "" : ", ") + i;
  return out;
}

bool isSource(const fs::path& p) { return p.extension() == ".h" || p.extension() == ".cpp"; }

}  // namespace

// A file that cannot be opened reads as empty text, so the checks find nothing in it.
std::string readSourceText(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<std::string> checkIncludes(const fs::path& root, const std::string& layersText) {
  const auto folders = parseLayers(layersText);
  std::vector<std::string> problems;
  auto report = [&](const fs::path& file, int line, const std::string& message) {
    problems.push_back(fs::relative(file, root).generic_string() + ":" + std::to_string(line) + ": " + message);
  };
  auto walk = [&](const fs::path& dir, auto&& visit) {
    if (!fs::is_directory(dir)) return;
    // Directory iteration has no fixed order; sorting keeps the reports within a walk the same
    // from run to run.
    std::vector<fs::path> files;
    for (const auto& e : fs::recursive_directory_iterator(dir))
      if (e.is_regular_file() && isSource(e.path())) files.push_back(e.path());
    std::sort(files.begin(), files.end());
    for (const auto& f : files) visit(f);
  };
  auto isClientFolder = [&](const std::string& part) { return folders.count(part) != 0; };

  // The platform: each library sees itself and what lies under it, never the store client.
  for (const auto& entry : kPlatformAllowed) {
    const auto& lib = entry.first;
    const auto& allowed = entry.second;
    walk(root / "platform" / lib, [&](const fs::path& file) {
      for (const auto& inc : includesOf(file)) {
        auto part = firstPart(inc.path);
        if (isClientFolder(part))
          report(file, inc.line, "includes " + inc.path + " of the store client; the platform never includes src/");
        else if (kPlatformAllowed.count(part) && !allowed.count(part))
          report(file, inc.line,
                 "includes " + inc.path + ", above platform/" + lib + " (allowed: " + joined(allowed) + ")");
      }
    });
  }

  // The store client: a folder sees itself, its declared dependencies and its platform libraries.
  for (const auto& entry : fs::directory_iterator(root / "src")) {
    if (!entry.is_directory()) continue;
    const std::string folder = entry.path().filename().string();
    auto it = folders.find(folder);
    if (it == folders.end()) {
      report(entry.path(), 0, "folder not declared in src/CMakeLists.txt");
      continue;
    }
    const auto allowed = reach(folders, folder);
    // Platform libraries are inherited along the dependencies: if cart depends on kit and kit
    // links platform_ui, cart may include "ui/..." as well.
    std::set<std::string> platform;
    for (const auto& dep : allowed)
      if (auto f = folders.find(dep); f != folders.end())
        platform.insert(f->second.platform.begin(), f->second.platform.end());
    walk(entry.path(), [&](const fs::path& file) {
      for (const auto& inc : includesOf(file)) {
        auto part = firstPart(inc.path);
        if (kPlatformAllowed.count(part)) {
          if (!platform.count(part))
            report(file, inc.line, "includes " + inc.path + ": " + folder + " does not link platform/" + part);
          continue;
        }
        // Paths that start with neither a platform library nor a declared folder are not judged.
        // Past this line folders.at(part) cannot throw.
        if (!isClientFolder(part)) continue;
        if (!allowed.count(part)) {
          std::set<std::string> shown(allowed.begin(), allowed.end());
          report(file, inc.line,
                 "includes " + inc.path + ", which " + folder + " may not use (allowed: " + joined(shown) + ")");
        } else if (part != folder && it->second.feature && folders.at(part).feature &&
                   declaresScreen(root / "src" / inc.path)) {
          // Reached only for a permitted dependency between two features: its other headers stay
          // usable, and just those that declare a screen are reported.
          report(file, inc.line,
                 "includes the screen header " + inc.path + " of another feature; open it through the screen registry");
        }
      }
    });
  }

  // The platform's tests link the platform only.
  walk(root / "tests" / "platform", [&](const fs::path& file) {
    for (const auto& inc : includesOf(file))
      if (isClientFolder(firstPart(inc.path)))
        report(file, inc.line,
               "includes " + inc.path + " of the store client; the platform tests link the platform only");
  });
  walk(root / "tests" / "support", [&](const fs::path& file) {
    for (const auto& inc : includesOf(file))
      if (isClientFolder(firstPart(inc.path)))
        report(file, inc.line,
               "includes " + inc.path + " of the store client; the test support knows the platform only");
  });
  return problems;
}

namespace {

// The names a source defines at the top level of its anonymous namespaces (unindented lines).
std::set<std::string> privateNames(const fs::path& file) {
  // Group 1 holds the name of a struct, class or enum, and group 2 that of a using alias. The
  // other two patterns have only group 1, so the insert below reads group 2 just when group 1 did
  // not match.
  static const std::regex type(R"re(^(?:(?:struct|class|enum(?:\s+class)?)\s+(\w+)|using\s+(\w+)\s*=))re");
  static const std::regex constant(
      R"re(^(?:static\s+|inline\s+)*(?:constexpr|const)\b[^=({]*?\b(\w+)\s*(?:=|\{|\[))re");
  static const std::regex function(R"re(^(?:static\s+|inline\s+)*[A-Za-z_][\w:<>,\s\*&]*?[\s\*&](\w+)\s*\()re");
  std::set<std::string> names;
  std::istringstream in(readSourceText(file));
  int depth = 0;  // anonymous namespaces open
  bool inside = false;
  for (std::string line; std::getline(in, line);) {
    if (line.starts_with("namespace {")) {
      ++depth;
      inside = true;
      continue;
    }
    // The end is recognised by this exact text, two spaces included, so the scan depends on that
    // closing comment being written.
    if (inside && line.starts_with("}  // namespace")) {
      if (--depth == 0) inside = false;
      continue;
    }
    // Indented lines are taken as members or bodies and skipped. The cast is needed because
    // std::isspace is undefined for negative char values.
    if (!inside || line.empty() || std::isspace(static_cast<unsigned char>(line[0])) || line.starts_with("//") ||
        line.starts_with("#") || line.starts_with("}"))
      continue;
    std::smatch m;
    if (std::regex_search(line, m, type) || std::regex_search(line, m, constant) ||
        std::regex_search(line, m, function))
      names.insert(m[1].matched ? m[1].str() : m[2].str());
  }
  return names;
}

}  // namespace

std::vector<std::string> checkPrivateNames(const fs::path& root) {
  std::vector<std::string> problems;
  // One folder per library or test program: each compiles in unity batches.
  std::vector<fs::path> folders;
  for (const char* top : {"platform", "src", "apps", "tests/platform", "tests/src", "tests/apps"}) {
    if (!fs::is_directory(root / top)) continue;
    for (const auto& e : fs::directory_iterator(root / top))
      if (e.is_directory()) folders.push_back(e.path());
  }
  // These folders count as one unit each, subfolders included, whereas above each direct subfolder
  // is a unit of its own.
  for (const char* single : {"tests/support", "tests/tree", "tests/fuzz"})
    if (fs::is_directory(root / single)) folders.push_back(root / single);
  std::sort(folders.begin(), folders.end());
  for (const auto& folder : folders) {
    std::vector<fs::path> files;
    for (const auto& e : fs::recursive_directory_iterator(folder))
      if (e.is_regular_file() && e.path().extension() == ".cpp") files.push_back(e.path());
    std::sort(files.begin(), files.end());
    // The map starts empty for each folder, so the same name in two folders is no problem.
    std::map<std::string, fs::path> firstSeen;
    for (const auto& f : files)
      for (const auto& name : privateNames(f)) {
        // emplace() keeps the first file, so a name in a.cpp, b.cpp and c.cpp gives two reports: a
        // with b, and a with c. Overloads within one file are not reported, since privateNames()
        // returns a set.
        auto [it, fresh] = firstSeen.emplace(name, f);
        if (!fresh)
          problems.push_back(fs::relative(folder, root).generic_string() + ": " + name + " in " +
                             fs::relative(it->second, folder).generic_string() + " and " +
                             fs::relative(f, folder).generic_string());
      }
  }
  return problems;
}

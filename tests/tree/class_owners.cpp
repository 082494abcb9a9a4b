#include "class_owners.h"

#include <algorithm>
#include <map>
#include <regex>
#include <set>

#include "include_check.h"

namespace fs = std::filesystem;

namespace {

// The folders of src/ (below `root`) with their sources, in a stable order.
std::vector<fs::path> sourcesUnder(const fs::path& src, const std::string& extension) {
  std::vector<fs::path> out;
  if (!fs::is_directory(src)) return out;
  for (const auto& entry : fs::recursive_directory_iterator(src))
    if (entry.is_regular_file() && entry.path().extension() == extension) out.push_back(entry.path());
  std::sort(out.begin(), out.end());
  return out;
}

std::string folderOf(const fs::path& src, const fs::path& file) {
  return fs::relative(file, src).begin()->string();
}

// Where the parameter list that opens at `open` closes, or npos.
std::size_t closingParen(const std::string& text, std::size_t open) {
  int depth = 0;
  for (std::size_t i = open; i < text.size(); ++i) {
    if (text[i] == '(') ++depth;
    else if (text[i] == ')' && --depth == 0) return i;
  }
  return std::string::npos;
}

}  // namespace

std::vector<std::string> checkClassOwners(const fs::path& root) {
  const fs::path src = root / "src";
  // The folders whose headers define each class (a body, not a forward declaration).
  std::map<std::string, std::set<std::string>> owners;
  static const std::regex classHead(R"((?:^|\n)(?:class|struct)\s+(\w+)\b[^;{]*\{)");
  for (const auto& header : sourcesUnder(src, ".h")) {
    const std::string text = readSourceText(header);
    for (std::sregex_iterator it(text.begin(), text.end(), classHead), end; it != end; ++it)
      owners[(*it)[1].str()].insert(folderOf(src, header));
  }
  // Member definitions at the start of a line: "[type] Class::member(...) ... {".
  static const std::regex definition(R"((?:^|\n)(?:[\w:<>,]+[ \t*&]+)*(\w+)::(~?\w+)\s*\()");
  std::vector<std::string> problems;
  for (const auto& source : sourcesUnder(src, ".cpp")) {
    const std::string text = readSourceText(source);
    const std::string folder = folderOf(src, source);
    std::set<std::string> reported;
    for (std::sregex_iterator it(text.begin(), text.end(), definition), end; it != end; ++it) {
      const std::string cls = (*it)[1].str();
      auto owner = owners.find(cls);
      if (owner == owners.end() || owner->second.count(folder)) continue;
      const std::size_t open = static_cast<std::size_t>(it->position(0) + it->length(0)) - 1;
      const std::size_t close = closingParen(text, open);
      if (close == std::string::npos) continue;
      const std::size_t body = text.find_first_of("{;", close);
      if (body == std::string::npos || text[body] != '{') continue;  // a call or a declaration
      if (!reported.insert(cls).second) continue;
      problems.push_back(fs::relative(source, root).string() + ": defines members of " + cls + ", a class of " +
                         *owner->second.begin() + "/");
    }
  }
  return problems;
}

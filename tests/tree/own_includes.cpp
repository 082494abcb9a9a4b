// Sources compile in unity batches, where a source also sees what the sources before it in its
// batch included. This check stands in for compiling every source on its own: it reads each
// source's own includes (followed through the project's headers) and reports a name the source
// uses whose declaration it does not reach that way: a type, alias, function, constant or macro of
// a project header, a standard-library name from a header outside the shared precompiled header,
// or a C library's API.
#include <algorithm>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>

#include "include_check.h"

namespace fs = std::filesystem;

namespace own_includes {

// The text with comments, string and character literals blanked out (line breaks kept).
std::string codeOnly(const std::string& text) {
  std::string out = text;
  size_t i = 0, n = text.size();
  auto blank = [&](size_t from, size_t to) {
    for (size_t k = from; k < to && k < n; ++k)
      if (out[k] != '\n') out[k] = ' ';
  };
  while (i < n) {
    char c = text[i];
    if (c == '/' && i + 1 < n && text[i + 1] == '/') {
      size_t e = text.find('\n', i);
      if (e == std::string::npos) e = n;
      blank(i, e);
      i = e;
    } else if (c == '/' && i + 1 < n && text[i + 1] == '*') {
      size_t e = text.find("*/", i + 2);
      e = e == std::string::npos ? n : e + 2;
      blank(i, e);
      i = e;
    } else if (c == 'R' && i + 1 < n && text[i + 1] == '"' &&
               (i == 0 || !(std::isalnum(static_cast<unsigned char>(text[i - 1])) || text[i - 1] == '_'))) {
      size_t open = text.find('(', i + 2);
      if (open == std::string::npos) break;
      std::string close = ")" + text.substr(i + 2, open - i - 2) + "\"";
      size_t e = text.find(close, open);
      e = e == std::string::npos ? n : e + close.size();
      blank(i, e);
      i = e;
    } else if (c == '"' || (c == '\'' && !(i > 0 && std::isxdigit(static_cast<unsigned char>(text[i - 1]))))) {
      // A quote after a hex digit is a digit separator (1'000), not a character literal.
      size_t e = i + 1;
      while (e < n && text[e] != c && text[e] != '\n') e += text[e] == '\\' ? 2 : 1;
      blank(i, std::min(e + 1, n));
      i = e + 1;
    } else {
      ++i;
    }
  }
  return out;
}

struct Declared {
  std::set<std::string> names;     // declarations at namespace scope, and macros
  std::set<std::string> forwards;  // class names declared ahead (class X;)
};

// Types, aliases, constants and macros a header declares at namespace scope: unindented lines in
// this project's format. Free functions are left out: their names (read, write, main, make) are
// also members and locals everywhere.
Declared declaredIn(const std::string& code) {
  static const std::regex type(R"re(^(?:template\s*<[^>]*>\s*)?(?:class|struct|union|enum(?:\s+class)?)\s+(?:\[\[\w+\]\]\s*)?(\w+)\s*(?:final\s*)?[:{;])re");
  static const std::regex alias(R"re(^(?:template\s*<[^>]*>\s*)?using\s+(\w+)\s*=)re");
  static const std::regex macro(R"re(^#\s*define\s+(\w+))re");
  static const std::regex constant(R"re(^(?:inline\s+|extern\s+|static\s+)*(?:constexpr|const)\b[^=({;]*?\b(\w+)\s*(?:=|\{|\[|;))re");
  Declared d;
  std::istringstream in(code);
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || std::isspace(static_cast<unsigned char>(line[0])) || line[0] == '}') continue;
    static const char* const starts[] = {"class", "struct", "union", "enum", "template", "using", "#",
                                         "inline", "extern", "static", "constexpr", "const"};
    if (std::none_of(std::begin(starts), std::end(starts), [&](const char* w) { return line.starts_with(w); }))
      continue;
    std::smatch m;
    if (std::regex_search(line, m, macro) || std::regex_search(line, m, type) || std::regex_search(line, m, alias) ||
        std::regex_search(line, m, constant)) {
      auto name = m[1].str();
      // Constants count in the kName form only: lower-case ones are keys in nested namespaces,
      // named like the locals of many sources.
      bool constant = m.str().find("const") != std::string::npos && line.find("#") != 0 &&
                      line.find("class") == std::string::npos && line.find("struct") == std::string::npos &&
                      line.find("using") == std::string::npos;
      if (constant && !(name.size() > 1 && name[0] == 'k' && std::isupper(static_cast<unsigned char>(name[1]))))
        continue;
      if (name == "operator") continue;
      (m.str().back() == ';' && line.find("using") != 0 ? d.forwards : d.names).insert(name);
    }
  }
  return d;
}

// Standard names declared by headers the shared precompiled header does not bring; any of the
// listed headers provides the name.
const std::map<std::string, std::vector<std::string>>& standardNames() {
  static const std::map<std::string, std::vector<std::string>> table = {
      {"set", {"set"}},
      {"multiset", {"set"}},
      {"unordered_set", {"unordered_set"}},
      {"deque", {"deque"}},
      {"list", {"list"}},
      {"queue", {"queue"}},
      {"priority_queue", {"queue"}},
      {"stack", {"stack"}},
      {"mutex", {"mutex"}},
      {"recursive_mutex", {"mutex"}},
      {"timed_mutex", {"mutex"}},
      {"lock_guard", {"mutex"}},
      {"scoped_lock", {"mutex"}},
      {"unique_lock", {"mutex", "condition_variable", "shared_mutex"}},
      {"call_once", {"mutex"}},
      {"once_flag", {"mutex"}},
      {"shared_mutex", {"shared_mutex"}},
      {"shared_lock", {"shared_mutex"}},
      {"thread", {"thread"}},
      {"jthread", {"thread"}},
      {"this_thread", {"thread"}},
      {"condition_variable", {"condition_variable"}},
      {"atomic", {"atomic"}},
      {"atomic_flag", {"atomic"}},
      {"chrono", {"chrono"}},
      {"ifstream", {"fstream"}},
      {"ofstream", {"fstream"}},
      {"fstream", {"fstream"}},
      {"regex", {"regex"}},
      {"smatch", {"regex"}},
      {"cmatch", {"regex"}},
      {"regex_search", {"regex"}},
      {"regex_match", {"regex"}},
      {"regex_replace", {"regex"}},
      {"sregex_iterator", {"regex"}},
      {"mt19937", {"random"}},
      {"mt19937_64", {"random"}},
      {"random_device", {"random"}},
      {"uniform_int_distribution", {"random"}},
      {"uniform_real_distribution", {"random"}},
      {"future", {"future"}},
      {"promise", {"future"}},
      {"async", {"future"}},
      {"packaged_task", {"future"}},
      {"variant", {"variant"}},
      {"visit", {"variant"}},
      {"monostate", {"variant"}},
      {"holds_alternative", {"variant"}},
      {"get_if", {"variant"}},
      {"bitset", {"bitset"}},
      {"from_chars", {"charconv"}},
      {"to_chars", {"charconv"}},
      {"cout", {"iostream"}},
      {"cerr", {"iostream"}},
      {"cin", {"iostream"}},
      {"clog", {"iostream"}},
  };
  return table;
}

// C and C++ library APIs by name prefix, and the include prefix that declares them.
const std::vector<std::pair<std::string, std::string>>& libraryPrefixes() {
  static const std::vector<std::pair<std::string, std::string>> table = {
      {"curl_", "curl/"},       {"CURLOPT_", "curl/"},     {"CURLINFO_", "curl/"},  {"CURLM_", "curl/"},
      {"sqlite3_", "sqlite3"},  {"SQLITE_", "sqlite3"},    {"plist_new", "plist/"}, {"plist_free", "plist/"},
      {"plist_from", "plist/"}, {"plist_to", "plist/"},    {"plist_get", "plist/"}, {"plist_dict", "plist/"},
      {"plist_array", "plist/"},    {"mbedtls_", "mbedtls/"},
      {"EVP_", "openssl/"},     {"RAND_bytes", "openssl/"}, {"SHA256", "openssl/"},  {"ucnv_", "unicode/"},
      {"utrans_", "unicode/"},  {"u_str", "unicode/"},     {"stbi_", "stb"},        {"epoll_", "sys/epoll"},
      {"eventfd", "sys/eventfd"}, {"gumbo_", "gumbo"},     {"duk_", "duk"},
  };
  return table;
}

// True when the qualifier ending at `colons` is one of the project's namespaces (or none), so a
// qualified name there is the project's; a name under a library's namespace (SQLite::, httplib::)
// is that library's.
bool projectQualified(const std::string& code, size_t colons) {
  size_t b = colons;
  while (b > 0 && (std::isalnum(static_cast<unsigned char>(code[b - 1])) || code[b - 1] == '_')) --b;
  static const std::set<std::string> own = {"", "mall", "ui", "sdk", "fnd", "plist", "sample", "tarvomall", "bench"};
  return own.count(code.substr(b, colons - b)) != 0;
}

struct Source {
  fs::path path;
  std::vector<std::string> quoted;    // "..." includes as written
  std::vector<std::string> angled;    // <...> includes as written
  std::string code;                   // comments and literals blanked
};

Source readSource(const fs::path& p) {
  static const std::regex include(R"re(^\s*#\s*include\s*([<"])([^>"]+)[>"])re");
  Source s{p, {}, {}, {}};
  const std::string text = readSourceText(p);
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    std::smatch m;
    if (line.find("include") != std::string::npos && std::regex_search(line, m, include)) (m[1] == "\"" ? s.quoted : s.angled).push_back(m[2]);
  }
  s.code = codeOnly(text);
  return s;
}

class Tree {
 public:
  explicit Tree(const fs::path& root) : root_(root) {
    for (const char* top : {"platform", "src", "apps", "tests", "fuzz", "bench"}) {
      if (!fs::is_directory(root / top)) continue;
      for (const auto& e : fs::recursive_directory_iterator(root / top))
        if (e.is_regular_file() && (e.path().extension() == ".h" || e.path().extension() == ".cpp"))
          files_.emplace(e.path().lexically_normal(), readSource(e.path()));
    }
    for (const auto& [path, source] : files_) {
      if (path.extension() != ".h") continue;
      auto declared = declaredIn(source.code);
      for (const auto& name : declared.names) declarers_[name].insert(path);
      for (const auto& name : declared.forwards) forwarders_[name].insert(path);
    }
  }

  std::vector<std::string> check() const {
    std::vector<std::string> problems;
    for (const auto& file : files_) {
      const fs::path& path = file.first;
      const auto& source = file.second;
      if (path.extension() != ".cpp") continue;
      std::set<fs::path> reached;
      std::set<std::string> standard;
      follow(path, reached, standard);
      // What the source declares itself, at any depth (a function's own constant or class).
      std::string trimmed;
      std::istringstream lines(source.code);
      for (std::string line; std::getline(lines, line);)
        trimmed += line.substr(std::min(line.find_first_not_of(" \t"), line.size())) + "\n";
      auto declaredHere = declaredIn(trimmed);
      auto own = declaredHere.names;
      own.insert(declaredHere.forwards.begin(), declaredHere.forwards.end());
      // Template parameters are the source's own names too.
      static const std::regex parameter(R"re(\b(?:class|typename)\s+(\w+)\s*(?:[,>=]|\.\.\.))re");
      for (auto p = std::sregex_iterator(trimmed.begin(), trimmed.end(), parameter); p != std::sregex_iterator(); ++p)
        own.insert((*p)[1].str());
      std::set<std::string> reported;
      auto report = [&](const std::string& name, const std::string& where) {
        if (reported.insert(name).second)
          problems.push_back(fs::relative(path, root_).generic_string() + ": uses " + name + " from " + where +
                             " without including it");
      };
      const std::string& code = source.code;
      auto isWord = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
      for (size_t at = 0, end = 0; at < code.size(); at = end) {
        if (!isWord(code[at])) {
          end = at + 1;
          continue;
        }
        end = at;
        while (end < code.size() && isWord(code[end])) ++end;
        if (std::isdigit(static_cast<unsigned char>(code[at]))) continue;
        const std::string name = code.substr(at, end - at);
        const bool member = (at >= 1 && code[at - 1] == '.') || (at >= 2 && code.compare(at - 2, 2, "->") == 0);
        const bool suiteName = at >= 5 && code.compare(at - 5, 5, "TEST(") == 0;
        if (member || suiteName || own.count(name)) continue;
        const bool inStd = at >= 5 && code.compare(at - 5, 5, "std::") == 0;
        if (!inStd && at >= 2 && code.compare(at - 2, 2, "::") == 0 && !projectQualified(code, at - 2)) continue;
        if (inStd) {
          auto s = standardNames().find(name);
          if (s == standardNames().end()) continue;
          bool has = std::any_of(s->second.begin(), s->second.end(), [&](const std::string& h) { return standard.count(h); });
          if (!has) report("std::" + name, "<" + s->second.front() + ">");
          continue;
        }
        if (auto d = declarers_.find(name); d != declarers_.end()) {
          // A class declared ahead in a reached header may be all a source needs of it.
          auto reachedOne = [&](const std::set<fs::path>& headers) {
            return std::any_of(headers.begin(), headers.end(), [&](const fs::path& h) { return reached.count(h); });
          };
          auto f = forwarders_.find(name);
          bool has = reachedOne(d->second) || (f != forwarders_.end() && reachedOne(f->second));
          if (!has) report(name, fs::relative(*d->second.begin(), root_).generic_string());
          continue;
        }
        for (const auto& library : libraryPrefixes()) {
          const std::string& prefix = library.first;
          const std::string& header = library.second;
          if (!name.starts_with(prefix)) continue;
          bool has = std::any_of(standard.begin(), standard.end(),
                                 [&](const std::string& h) { return h.starts_with(header); });
          if (!has) report(name, "<" + header + "...>");
          break;
        }
      }
    }
    return problems;
  }

 private:
  // The project headers a file reaches through its quoted includes, and every <...> include on
  // the way.
  void follow(const fs::path& file, std::set<fs::path>& reached, std::set<std::string>& standard) const {
    auto it = files_.find(file);
    if (it == files_.end()) return;
    for (const auto& a : it->second.angled) standard.insert(a);
    for (const auto& q : it->second.quoted) {
      auto header = resolve(file, q);
      if (header && reached.insert(*header).second) follow(*header, reached, standard);
    }
  }

  std::optional<fs::path> resolve(const fs::path& from, const std::string& include) const {
    for (fs::path dir = from.parent_path(); dir.string().size() >= root_.string().size(); dir = dir.parent_path()) {
      auto p = (dir / include).lexically_normal();
      if (files_.count(p)) return p;
      if (dir == root_ || !dir.has_parent_path()) break;
    }
    for (const char* top : {"platform", "src", "tests", "fuzz", "bench", "apps/sample-store", "apps/tarvomall"}) {
      auto p = (root_ / top / include).lexically_normal();
      if (files_.count(p)) return p;
    }
    return std::nullopt;
  }

  fs::path root_;
  std::map<fs::path, Source> files_;
  std::map<std::string, std::set<fs::path>> declarers_;
  std::map<std::string, std::set<fs::path>> forwarders_;
};

}  // namespace own_includes

std::vector<std::string> checkOwnIncludes(const fs::path& root) {
  return own_includes::Tree(root.lexically_normal()).check();
}

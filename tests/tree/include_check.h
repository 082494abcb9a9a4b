#pragma once
// The include check: reads every source of the tree and reports each include that points the
// wrong way, as "path:line: message". The store client's folders and what each may use come from
// the layers file that src/CMakeLists.txt writes ("folder layer|feature | deps | platform libs").
#include <filesystem>
#include <string>
#include <vector>

// The whole text of a source file.
std::string readSourceText(const std::filesystem::path& p);

std::vector<std::string> checkIncludes(const std::filesystem::path& root, const std::string& layersText);

// Names defined at the top of an anonymous namespace (functions, constants, types) that two
// sources of one library folder both define: in a unity batch they would clash. Reported as
// "folder: name in a.cpp and b.cpp".
std::vector<std::string> checkPrivateNames(const std::filesystem::path& root);

// Names a source uses without reaching their declaration through its own includes (project
// headers followed transitively, standard headers outside the shared precompiled header, C
// library APIs): compiled in a unity batch such a source may still build, on its own it would not.
// Reported as "path: uses NAME from HEADER without including it".
std::vector<std::string> checkOwnIncludes(const std::filesystem::path& root);

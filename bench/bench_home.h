#pragma once
// A throw-away sandbox home for a benchmark program, made on first use and removed at exit.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "foundation/sandbox.h"

inline std::filesystem::path makeBenchHome(const char* program) {
  static char homeText[512];
  if (!homeText[0]) {
    const auto p = std::filesystem::temp_directory_path() / (std::string(program) + "_" + std::to_string(::getpid()));
    std::filesystem::remove_all(p);
    fnd::Sandbox::setHome(p);
    std::snprintf(homeText, sizeof homeText, "%s", p.c_str());
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(homeText, ec);
    });
  }
  return homeText;
}

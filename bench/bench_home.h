#pragma once
// A throw-away sandbox home for a benchmark program of the store client, made on first use and
// removed at exit, with the client put together in it as the app does at launch (the record
// tables the database creates, the hooks between the layers).

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "app/ClientSetup.h"
#include "foundation/sandbox.h"

inline std::filesystem::path makeBenchHome(const char* program) {
  static char homeText[512];
  if (!homeText[0]) {
    const auto p = std::filesystem::temp_directory_path() / (std::string(program) + "_" + std::to_string(::getpid()));
    std::filesystem::remove_all(p);
    fnd::Sandbox::setHome(p);
    mall::setUpClient();
    std::snprintf(homeText, sizeof homeText, "%s", p.c_str());
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(homeText, ec);
    });
  }
  return homeText;
}

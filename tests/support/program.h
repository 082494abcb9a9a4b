#pragma once
// Runs a built program as a user would, through the shell, and collects what it prints.

#include <string>
#include <string_view>

struct ProgramRun {
  int exitCode = -1;   // -1 when it did not exit normally
  std::string output;  // standard output and standard error, interleaved
};

// Runs `command` with `sh -c`, standard input from /dev/null.
ProgramRun runProgram(const std::string& command);

// `text` in single quotes for the shell.
std::string shellQuoted(std::string_view text);

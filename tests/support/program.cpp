/*
 * Runs a command line through the shell and gathers its output and exit code, with a quoting
 * helper for building such lines.
 */
#include "support/program.h"

#include <array>
#include <cstdio>
#include <sys/wait.h>

ProgramRun runProgram(const std::string& command) {
  ProgramRun run;
  // The parentheses make both redirections cover a whole list such as a; b.
  FILE* pipe = ::popen(("(" + command + ") </dev/null 2>&1").c_str(), "r");
  if (!pipe) return run;
  std::array<char, 4096> buffer{};
  std::size_t n = 0;
  while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) run.output.append(buffer.data(), n);
  int status = ::pclose(pipe);
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

std::string shellQuoted(std::string_view text) {
  std::string out = "'";
  // A quote closes the string, adds an escaped quote and reopens it: it's becomes 'it'\''s'.
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// The TarvoMall client in a terminal.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <unistd.h>

#include "demo_screen.h"
#include "foundation/run_loop.h"
#include "foundation/sandbox.h"
#include "shell.h"
#include "ui/application.h"

int main(int argc, char** argv) {
  const char* script = nullptr;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0) {
      std::printf("usage: tarvomall [--home DIR] [--script FILE]\n");
      return 0;
    }
    if (std::strcmp(argv[i], "--home") == 0 && i + 1 < argc) fnd::Sandbox::setHome(argv[++i]);
    else if (std::strcmp(argv[i], "--script") == 0 && i + 1 < argc) script = argv[++i];
  }
  std::printf("TarvoMall %s\n", TARVOMALL_VERSION);

  fnd::RunLoop::main().useRealClock();
  auto window = ui::make<ui::Window>();
  window->setRootViewController(tarvomall::makeDemoScreen());
  window->makeKeyAndVisible();

  tarvomall::Shell shell(std::cout);
  if (script) {
    std::ifstream in(script);
    if (!in) {
      std::fprintf(stderr, "tarvomall: cannot read %s\n", script);
      return 2;
    }
    return shell.run(in, false);
  }
  return shell.run(std::cin, isatty(STDIN_FILENO) != 0);
}

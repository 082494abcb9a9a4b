// The TarvoMall client in a terminal.
#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0) {
      std::printf("usage: tarvomall [--home DIR]\n");
      return 0;
    }
  }
  std::printf("TarvoMall %s\n", TARVOMALL_VERSION);
  return 0;
}

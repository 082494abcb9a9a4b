// The sample store server: `sample-store [--port 8080] [--host 127.0.0.1] [--data DIR]`.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include <pthread.h>

#include "foundation/log.h"
#include "sample_store.h"

int main(int argc, char** argv) {
  int port = 8080;
  std::string host = "127.0.0.1";
  std::filesystem::path data = sample::Store::defaultDataDir();
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    bool hasValue = i + 1 < argc;
    if (a == "--port" && hasValue) {
      char* end = nullptr;
      long p = std::strtol(argv[++i], &end, 10);
      if (!end || *end || p < 0 || p > 65535) {
        std::fprintf(stderr, "sample-store: bad port %s\n", argv[i]);
        return 2;
      }
      port = int(p);
    } else if (a == "--host" && hasValue) {
      host = argv[++i];
    } else if (a == "--data" && hasValue) {
      data = argv[++i];
    } else {
      std::printf("usage: sample-store [--port 8080] [--host 127.0.0.1] [--data DIR]\n");
      return a == "--help" ? 0 : 2;
    }
  }
  if (!std::filesystem::is_directory(data)) {
    std::fprintf(stderr, "sample-store: no data folder at %s\n", data.c_str());
    return 1;
  }

  // SIGINT and SIGTERM stop the server from a thread of their own.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

  sample::Store store(data);
  sample::Server server(store);
  int bound = server.bind(host, port);
  if (bound < 0) {
    std::fprintf(stderr, "sample-store: cannot listen on %s:%d\n", host.c_str(), port);
    return 1;
  }
  std::printf("sample-store listening on http://%s:%d (data: %s)\n", host.c_str(), bound, data.c_str());
  std::fflush(stdout);
  std::thread waiter([&] {
    int sig = 0;
    sigwait(&stopSignals, &sig);
    server.stop();
  });
  server.run();
  pthread_kill(waiter.native_handle(), SIGTERM);  // ends the waiter when run() ended otherwise
  waiter.join();
  return 0;
}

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

namespace {

constexpr const char* kUsage = "usage: sample-store [--port 8080] [--host 127.0.0.1] [--data DIR]\n";

// A port number 0..65535 written in digits only (0: any free port).
bool parsePort(const char* text, int& port) {
  if (!*text || std::strlen(text) > 5 || std::strspn(text, "0123456789") != std::strlen(text)) return false;
  long p = std::strtol(text, nullptr, 10);
  if (p > 65535) return false;
  port = int(p);
  return true;
}

int usageError(const std::string& message) {
  std::fprintf(stderr, "sample-store: %s\n%s", message.c_str(), kUsage);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  int port = 8080;
  std::string host = "127.0.0.1";
  std::filesystem::path data = sample::Store::defaultDataDir();
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--help") {
      std::printf(
          "%s"
          "  --port N     port to listen on (0: any free port); a busy port is an error\n"
          "  --host ADDR  address to listen on\n"
          "  --data DIR   folder of the sample data (default: %s)\n"
          "Stops on Ctrl-C or SIGTERM. One line per request goes to standard error.\n",
          kUsage, sample::Store::defaultDataDir().c_str());
      return 0;
    }
    if (a != "--port" && a != "--host" && a != "--data") return usageError("unknown option " + a);
    if (i + 1 >= argc) return usageError(a + " needs a value");
    const char* value = argv[++i];
    if (a == "--port") {
      if (!parsePort(value, port)) return usageError(std::string("bad port ") + value + " (0 to 65535)");
    } else if (a == "--host") {
      host = value;
    } else {
      data = value;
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
    std::fprintf(stderr,
                 "sample-store: cannot listen on %s:%d (the port is in use, or the address is not this machine's)\n",
                 host.c_str(), port);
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

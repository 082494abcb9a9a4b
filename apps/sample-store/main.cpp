// The sample store server: `sample-store [--port 8080] [--host 127.0.0.1] [--data DIR] [--hash-cost N]
// [--sms-code CODE] [--step-seconds S] [--log FILE]`.
#include <csignal>
#include <exception>
#include <memory>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include <malloc.h>
#include <pthread.h>

#include "foundation/log.h"
#include "handlers/captchas.h"
#include "log_limits.h"
#include "payment_store.h"
#include "sample_store.h"

namespace {

using sample::Captchas;

constexpr const char* kUsage =
    "usage: sample-store [--port 8080] [--host 127.0.0.1] [--data DIR] [--hash-cost N] [--sms-code CODE]\n"
    "                    [--step-seconds S] [--log FILE]\n";

// A whole number from `least` to `most` written in digits only.
bool parseNumber(const char* text, long least, long most, int& out) {
  if (!*text || std::strlen(text) > 9 || std::strspn(text, "0123456789") != std::strlen(text)) return false;
  long n = std::strtol(text, nullptr, 10);
  if (n < least || n > most) return false;
  out = int(n);
  return true;
}

int usageError(const std::string& message) {
  std::fprintf(stderr, "sample-store: %s\n%s", message.c_str(), kUsage);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  // Blocks of 128 KB and more (replies, bodies) are mapped and given back to the system when freed:
  // left to the allocator's sliding threshold, a burst of them would stay with the process after it.
  mallopt(M_MMAP_THRESHOLD, 128 * 1024);
  int port = 8080;
  std::string host = "127.0.0.1";
  int hashCost = sample::Store::kDefaultHashCost;
  std::filesystem::path data = sample::Store::defaultDataDir();
  sample::DevelopmentOptions development;
  std::filesystem::path logPath;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--help") {
      std::printf(
          "%s"
          "  --port N     port to listen on (0: any free port); a busy port is an error\n"
          "  --host ADDR  address to listen on\n"
          "  --data DIR   folder of the sample data (default: %s)\n"
          "  --hash-cost N  PBKDF2 iterations of a new password hash (default %d, 1 to %d); stored hashes\n"
          "               keep the cost they were made with\n"
          "  --sms-code CODE  every SMS code sent is CODE (4 to 8 digits) instead of a random one; it is\n"
          "               still logged and keeps its rules (its number and purpose only, %d minutes, one\n"
          "               use, %d wrong tries, %d s between codes to a number at an address, %zu an hour\n"
          "               to a number at an address and %zu in all, %zu an hour from an address).\n"
          "               For scripts; off by default\n"
          "  --step-seconds S  every timed step of the store is S seconds apart (1 to 600): an order is\n"
          "               shipped S after payment and delivered 2S after, an after-sales application is\n"
          "               handled S after it was made and decided 2S after. For scripts; off by default\n"
          "               (1 and 2 minutes for an order, 20 s and 60 s for an application)\n"
          "  --log FILE   the log goes to FILE instead of standard error, FILE.1 to FILE.%d keeping what\n"
          "               came before it (a new file each %zu MB)\n"
          "Stops on Ctrl-C or SIGTERM. One line per request goes to the log (standard error); of the\n"
          "refusals of one address, a few lines a second are logged and the others counted.\n",
          kUsage, sample::Store::defaultDataDir().c_str(), sample::Store::kDefaultHashCost, sample::Store::kMaxHashCost,
          static_cast<int>(Captchas::kLifetime.count()), Captchas::kMaxWrongTries,
          static_cast<int>(Captchas::kResendGap.count()), Captchas::kCodesPerNumber, Captchas::kCodesPerNumberInAll,
          Captchas::kCodesPerAddress, sample::RotatingLogFile::kDefaultFiles - 1,
          sample::RotatingLogFile::kDefaultBytes >> 20);
      return 0;
    }
    if (a != "--port" && a != "--host" && a != "--data" && a != "--hash-cost" && a != "--sms-code" &&
        a != "--step-seconds" && a != "--log")
      return usageError("unknown option " + a);
    if (i + 1 >= argc) return usageError(a + " needs a value");
    const char* value = argv[++i];
    if (a == "--port") {
      if (!parseNumber(value, 0, 65535, port)) return usageError(std::string("bad port ") + value + " (0 to 65535)");
    } else if (a == "--hash-cost") {
      if (!parseNumber(value, 1, sample::Store::kMaxHashCost, hashCost))
        return usageError(std::string("bad hash cost ") + value + " (1 to " +
                          std::to_string(sample::Store::kMaxHashCost) + ")");
    } else if (a == "--sms-code") {
      int ignored = 0;
      const std::size_t digits = std::strlen(value);
      if (digits < 4 || digits > 8 || !parseNumber(value, 0, 99999999, ignored))
        return usageError(std::string("bad SMS code ") + value + " (4 to 8 digits)");
      development.smsCode = value;
    } else if (a == "--step-seconds") {
      if (!parseNumber(value, 1, 600, development.stepSeconds))
        return usageError(std::string("bad step seconds ") + value + " (1 to 600)");
    } else if (a == "--host") {
      host = value;
    } else if (a == "--log") {
      logPath = value;
    } else {
      data = value;
    }
  }
  if (!std::filesystem::is_directory(data)) {
    std::fprintf(stderr, "sample-store: no data folder at %s\n", data.c_str());
    return 1;
  }

  // The log file, rotated at its size; the sink goes before the file does.
  std::unique_ptr<sample::RotatingLogFile> logFile;
  if (!logPath.empty()) {
    logFile = std::make_unique<sample::RotatingLogFile>(logPath);
    if (!logFile->isOpen()) {
      std::fprintf(stderr, "sample-store: cannot write the log file %s\n", logPath.c_str());
      return 1;
    }
    fnd::setLogSink([file = logFile.get()](std::string_view line) { file->write(line); });
  }
  struct SinkReset {
    bool set;
    ~SinkReset() {
      if (set) fnd::setLogSink({});
    }
  } sinkReset{logFile != nullptr};

  // SIGINT and SIGTERM stop the server from a thread of their own.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

  sample::Store store(data, {}, hashCost);
  store.setDevelopmentOptions(development);
  sample::Server server(store);
  int bound = server.bind(host, port);
  if (bound < 0) {
    std::fprintf(stderr,
                 "sample-store: cannot listen on %s:%d (the port is in use, or the address is not this machine's)\n",
                 host.c_str(), port);
    return 1;
  }
  // The payment service's key pair (made in the data folder on the first start) before serving;
  // a busy port is refused first, without touching the folder.
  try {
    store.payments();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "sample-store: %s\n", e.what());
    return 1;
  }
  // Every store opened (and seeded on the first start) and the large replies made before the
  // address is printed: no request waits for them.
  try {
    store.prepare();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "sample-store: %s\n", e.what());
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

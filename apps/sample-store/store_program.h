#pragma once
// The sample store program run as a child process, for the tests and benchmarks that need a real
// store (a restart, the Release build under load): started on a free loopback port (--port 0),
// its address read from the first line it prints, stopped with SIGTERM when the object goes.
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include <sys/types.h>

namespace sample {

// Copies the data folder `from` to `to` for a store of its own, leaving out the member database and
// its journal files (the copy's store makes a fresh one): a store running on `from` may be writing
// them, and a copy taken mid-write is a damaged database. The payment service's key pair is left out
// too: the copy's store makes its own.
void copyStoreData(const std::filesystem::path& from, const std::filesystem::path& to, std::error_code& ec);

// Copies the data folder `from` to `to` (as copyStoreData does) and lets `program` seed the copy:
// the store starts on it with `arguments` added and is stopped once it listens, which leaves the
// catalogue, the sample member and the payment service's key pair in the copy's files. A program
// that starts many stores copies such a folder whole instead of having each store seed again.
// False with the reason in `error` when the store did not start or did not end cleanly.
bool seedStoreData(const std::filesystem::path& program, const std::filesystem::path& from,
                   const std::filesystem::path& to, const std::vector<std::string>& arguments, std::string& error);

class StoreProgram {
 public:
  // Starts `program` with `--port 0` and `arguments` (e.g. --data DIR, --hash-cost N); its standard
  // error (the request log) goes to `logFile`, or nowhere when it is empty. Waits at most
  // `seconds` for the address line.
  StoreProgram(const std::filesystem::path& program, const std::vector<std::string>& arguments,
               const std::filesystem::path& logFile = {}, double seconds = 60);
  ~StoreProgram();
  StoreProgram(const StoreProgram&) = delete;
  StoreProgram& operator=(const StoreProgram&) = delete;

  // "http://127.0.0.1:PORT"; empty when the program did not start or did not name its address.
  const std::string& url() const { return url_; }
  // The program's process id; -1 when it is not running.
  pid_t pid() const { return pid_; }
  // Sends SIGTERM and waits for the end (SIGKILL after 10 s); the exit code, -1 when it did not
  // exit on its own (or was not running).
  int stop();

 private:
  pid_t pid_ = -1;
  std::string url_;
};

}  // namespace sample

#pragma once
// What keeps the store's log bounded: refusals repeated by one address are summarised, and the
// log file is rotated at a size.
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <string_view>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace sample {

// The lines of refusals, summarised by the client's address. In a second, an address gets the
// lines of its first kLinesPerAddress refusals of different kinds (a kind names what it was
// refused: the method and path, the status and message); the refusals after them are counted, of
// those kinds each with its kind and of any other kind together, and the counts are written as a
// line each once the second is over. Whatever an address varies (the path, the method), its lines
// in a second stay bounded. Addresses past kMaxAddresses in the table are counted together.
class RefusalSummary {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::size_t kLinesPerAddress = 4;
  static constexpr std::size_t kMaxAddresses = 4096;

  explicit RefusalSummary(Clock::duration every = std::chrono::seconds(1)) : every_(every) {}
  // Whether the line of a refusal of that kind to that address is to be written now; false when it
  // was counted. `kind` names the address too, as its summary line shows it.
  bool admit(const std::string& address, const std::string& kind, Clock::time_point now);
  // The summaries of the seconds that are over ("<kind>: N more in the last second", "sample-store:
  // <address>: N more refusals of other kinds in the last second"); their addresses are forgotten
  // (those whose refusals were all written, silently).
  std::vector<std::string> due(Clock::time_point now);
  // Whether anything is being counted (a later due() has something to say or forget).
  bool counting() const;

 private:
  struct Kind {
    std::string kind;
    std::size_t more = 0;
  };
  struct Address {
    Clock::time_point since;
    std::vector<Kind> kinds;  // those written in its second, kLinesPerAddress at most
    std::size_t others = 0;   // refusals of other kinds, counted
  };
  // The summary lines of an address's second.
  static void summarise(const std::string& address, const Address& counts, std::vector<std::string>& lines);

  const Clock::duration every_;
  mutable std::mutex mu_;
  std::map<std::string, Address> addresses_;
  std::size_t unlisted_ = 0;  // refusals to addresses past kMaxAddresses, since unlistedSince_
  Clock::time_point unlistedSince_;
  std::vector<std::string> ended_;  // summaries of seconds that ended as a refusal of their address came
};

// The store's log file (made readable by its owner only), rotated as it passes `maxBytes`: FILE
// becomes FILE.1 (FILE.1 FILE.2, and so on), the oldest of `files` in all is deleted, and a new
// FILE is begun. When FILE cannot be opened, its lines are dropped, told once on standard error,
// and the open is tried again at each line; nothing rotates until it opens. Not thread-safe: the
// log's sink calls it under the log's lock.
class RotatingLogFile {
 public:
  static constexpr std::size_t kDefaultBytes = 16 * 1024 * 1024;
  static constexpr int kDefaultFiles = 4;

  RotatingLogFile(std::filesystem::path path, std::size_t maxBytes = kDefaultBytes, int files = kDefaultFiles);
  ~RotatingLogFile();
  RotatingLogFile(const RotatingLogFile&) = delete;
  RotatingLogFile& operator=(const RotatingLogFile&) = delete;

  // Whether the file could be opened.
  bool isOpen() const { return file_ != nullptr; }
  // Writes one line (a line feed is added), rotating first when it would pass the size.
  void write(std::string_view line);

 private:
  void open();
  void rotate();

  const std::filesystem::path path_;
  const std::size_t maxBytes_;
  const int files_;
  std::FILE* file_ = nullptr;
  std::size_t size_ = 0;
  bool losing_ = false;  // lines are being dropped, and that was told
};

}  // namespace sample

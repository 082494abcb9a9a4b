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

// The lines of refusals, summarised: of the same refusal (its kind names the client's address and
// what it was refused) the first in a second is written and those after it are counted, to be
// written as one line with their count once the second is over.
class RefusalSummary {
 public:
  using Clock = std::chrono::steady_clock;
  // The kinds counted at once; past this many, lines are written as they come.
  static constexpr std::size_t kMaxKinds = 4096;

  explicit RefusalSummary(Clock::duration every = std::chrono::seconds(1)) : every_(every) {}
  // Whether the line of a refusal of that kind is to be written now; false when it was counted.
  bool admit(const std::string& kind, Clock::time_point now);
  // The summaries of the seconds that are over ("<kind>: N more in the last second"); their kinds
  // are forgotten (those that came only once, silently).
  std::vector<std::string> due(Clock::time_point now);
  // Whether a kind is being counted (a later due() has something to say or forget).
  bool counting() const;

 private:
  struct Count {
    Clock::time_point since;
    std::size_t more = 0;
  };
  static std::string summaryOf(const std::string& kind, std::size_t more);

  const Clock::duration every_;
  mutable std::mutex mu_;
  std::map<std::string, Count> kinds_;
  std::vector<std::string> ended_;  // summaries of seconds that ended as a line of their kind came
};

// The store's log file, rotated as it passes `maxBytes`: FILE becomes FILE.1 (FILE.1 FILE.2, and
// so on), the oldest of `files` in all is deleted, and a new FILE is begun. Not thread-safe: the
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
};

}  // namespace sample

#include "log_limits.h"

#include <algorithm>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sample {

bool RefusalSummary::admit(const std::string& address, const std::string& kind, RefusalSummary::Clock::time_point now) {
  std::lock_guard lock(mu_);
  auto it = addresses_.find(address);
  if (it != addresses_.end() && now - it->second.since >= every_) {
    // Its second is over: its counts are told, and a new second begins with this refusal.
    summarise(it->first, it->second, ended_);
    it->second = RefusalSummary::Address{now, {}, 0};
  }
  if (it == addresses_.end()) {
    // A full table first lets go of the addresses whose second is over (their counts told), so
    // that those refused once long ago never crowd out a new one.
    if (addresses_.size() >= kMaxAddresses)
      std::erase_if(addresses_, [&](const auto& entry) {
        if (now - entry.second.since < every_) return false;
        summarise(entry.first, entry.second, ended_);
        return true;
      });
    if (addresses_.size() >= kMaxAddresses) {
      if (unlisted_++ == 0) unlistedSince_ = now;
      return false;
    }
    it = addresses_.emplace(address, RefusalSummary::Address{now, {}, 0}).first;
  }
  RefusalSummary::Address& counts = it->second;
  for (Kind& k : counts.kinds)
    if (k.kind == kind) {
      ++k.more;
      return false;
    }
  if (counts.kinds.size() < kLinesPerAddress) {
    counts.kinds.push_back({kind, 0});
    return true;
  }
  ++counts.others;
  return false;
}

std::vector<std::string> RefusalSummary::due(RefusalSummary::Clock::time_point now) {
  std::lock_guard lock(mu_);
  std::vector<std::string> lines = std::move(ended_);
  ended_.clear();
  for (auto it = addresses_.begin(); it != addresses_.end();) {
    if (now - it->second.since < every_) {
      ++it;
      continue;
    }
    summarise(it->first, it->second, lines);
    it = addresses_.erase(it);
  }
  if (unlisted_ > 0 && now - unlistedSince_ >= every_) {
    lines.push_back("sample-store: " + std::to_string(unlisted_) +
                    " more refusals to further addresses in the last second");
    unlisted_ = 0;
  }
  return lines;
}

void RefusalSummary::summarise(const std::string& address, const RefusalSummary::Address& counts,
                               std::vector<std::string>& lines) {
  for (const Kind& k : counts.kinds)
    if (k.more > 0) lines.push_back(k.kind + ": " + std::to_string(k.more) + " more in the last second");
  if (counts.others > 0)
    lines.push_back("sample-store: " + address + ": " + std::to_string(counts.others) +
                    " more refusals of other kinds in the last second");
}

bool RefusalSummary::counting() const {
  std::lock_guard lock(mu_);
  return !addresses_.empty() || !ended_.empty() || unlisted_ > 0;
}

RotatingLogFile::RotatingLogFile(std::filesystem::path path, std::size_t maxBytes, int files)
    : path_(std::move(path)), maxBytes_(std::max<std::size_t>(1, maxBytes)), files_(std::max(1, files)) {
  open();
}

RotatingLogFile::~RotatingLogFile() {
  if (file_) std::fclose(file_);
}

void RotatingLogFile::open() {
  // Readable by the store's user only: the log holds the SMS codes.
  const int fd = ::open(path_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return;
  struct stat st {};
  file_ = ::fstat(fd, &st) == 0 ? ::fdopen(fd, "a") : nullptr;
  if (!file_) {
    ::close(fd);
    return;
  }
  // A log file an earlier run left readable by others is made the owner's only (a device or pipe
  // named as the log is left as it is).
  if (S_ISREG(st.st_mode) && (st.st_mode & 077) != 0) ::fchmod(fd, st.st_mode & 0700);
  size_ = std::size_t(st.st_size);
}

void RotatingLogFile::rotate() {
  if (file_) std::fclose(file_);
  file_ = nullptr;
  std::error_code ec;
  const auto numbered = [&](int n) { return std::filesystem::path(path_.string() + "." + std::to_string(n)); };
  std::filesystem::remove(files_ > 1 ? numbered(files_ - 1) : path_, ec);
  for (int n = files_ - 2; n >= 1; --n) std::filesystem::rename(numbered(n), numbered(n + 1), ec);
  if (files_ > 1) std::filesystem::rename(path_, numbered(1), ec);
  open();
}

void RotatingLogFile::write(std::string_view line) {
  // A file that could not be opened is tried again at each line, and nothing rotates until one is
  // open: the kept files stay as they were.
  if (!file_) open();
  else if (size_ > 0 && size_ + line.size() + 1 > maxBytes_) rotate();
  if (!file_) {
    if (!losing_) {
      const std::string notice =
          "sample-store: cannot open the log file " + path_.string() + ": its lines are lost until it opens again\n";
      std::fwrite(notice.data(), 1, notice.size(), stderr);
    }
    losing_ = true;
    return;
  }
  losing_ = false;
  std::fwrite(line.data(), 1, line.size(), file_);
  std::fputc('\n', file_);
  std::fflush(file_);
  size_ += line.size() + 1;
}

}  // namespace sample

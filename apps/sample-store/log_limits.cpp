#include "log_limits.h"

#include <algorithm>

namespace sample {

bool RefusalSummary::admit(const std::string& kind, RefusalSummary::Clock::time_point now) {
  std::lock_guard lock(mu_);
  auto it = kinds_.find(kind);
  if (it == kinds_.end()) {
    if (kinds_.size() < kMaxKinds) kinds_.emplace(kind, Count{now, 0});
    return true;
  }
  if (now - it->second.since < every_) {
    ++it->second.more;
    return false;
  }
  // Its second is over: its count is told, and a new second begins with this line.
  if (it->second.more > 0) ended_.push_back(summaryOf(it->first, it->second.more));
  it->second = Count{now, 0};
  return true;
}

std::vector<std::string> RefusalSummary::due(RefusalSummary::Clock::time_point now) {
  std::lock_guard lock(mu_);
  std::vector<std::string> lines = std::move(ended_);
  ended_.clear();
  for (auto it = kinds_.begin(); it != kinds_.end();) {
    if (now - it->second.since < every_) {
      ++it;
      continue;
    }
    if (it->second.more > 0) lines.push_back(summaryOf(it->first, it->second.more));
    it = kinds_.erase(it);
  }
  return lines;
}

std::string RefusalSummary::summaryOf(const std::string& kind, std::size_t more) {
  return kind + ": " + std::to_string(more) + " more in the last second";
}

bool RefusalSummary::counting() const {
  std::lock_guard lock(mu_);
  return !kinds_.empty() || !ended_.empty();
}

RotatingLogFile::RotatingLogFile(std::filesystem::path path, std::size_t maxBytes, int files)
    : path_(std::move(path)), maxBytes_(std::max<std::size_t>(1, maxBytes)), files_(std::max(1, files)) {
  open();
}

RotatingLogFile::~RotatingLogFile() {
  if (file_) std::fclose(file_);
}

void RotatingLogFile::open() {
  file_ = std::fopen(path_.c_str(), "a");
  if (!file_) return;
  std::error_code ec;
  const auto size = std::filesystem::file_size(path_, ec);
  size_ = ec ? 0 : std::size_t(size);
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
  if (size_ > 0 && size_ + line.size() + 1 > maxBytes_) rotate();
  if (!file_) return;
  std::fwrite(line.data(), 1, line.size(), file_);
  std::fputc('\n', file_);
  std::fflush(file_);
  size_ += line.size() + 1;
}

}  // namespace sample

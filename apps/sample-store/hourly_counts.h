#pragma once
// What each key (a client address, a number, a member) did in the last hour, on the store's clock:
// whether it has room for one more under its hourly bound, and when it will. The SMS codes' and the
// posts' hourly bounds count through it. Not locked: its owner's lock guards it.
#include <algorithm>
#include <chrono>
#include <cstddef>
#include <deque>
#include <iterator>
#include <map>
#include <string>
#include <utility>

namespace sample {

class HourlyCounts {
 public:
  using TimePoint = std::chrono::steady_clock::time_point;
  static constexpr std::chrono::hours kWindow{1};

  // When the key has room for one more under `limit`: `now` while its hour holds fewer, else when
  // enough of them have left the hour.
  TimePoint roomAt(const std::string& key, std::size_t limit, TimePoint now) {
    auto it = times_.find(key);
    if (it == times_.end() || dropEnded(it->second, now).size() < limit) return now;
    return it->second[it->second.size() - limit] + kWindow;
  }
  // Counts one at `at`. A key goes once its hour has passed (what was added an hour ago is looked
  // at as more is added, each once), so the table stays as small as the last hour's keys.
  void add(const std::string& key, TimePoint at) {
    while (!added_.empty() && at - added_.front().first >= kWindow) {
      if (auto it = times_.find(added_.front().second); it != times_.end() && dropEnded(it->second, at).empty())
        times_.erase(it);
      added_.pop_front();
    }
    times_[key].push_back(at);
    added_.emplace_back(at, key);
  }
  // Takes back one counted at `at` (nothing once its hour has passed).
  void remove(const std::string& key, TimePoint at) {
    if (auto it = times_.find(key); it != times_.end())
      if (auto time = std::find(it->second.rbegin(), it->second.rend(), at); time != it->second.rend())
        it->second.erase(std::next(time).base());
  }
  // How many keys it remembers.
  std::size_t keys() const { return times_.size(); }

 private:
  // The times left once those whose hour has passed are dropped.
  static std::deque<TimePoint>& dropEnded(std::deque<TimePoint>& times, TimePoint now) {
    while (!times.empty() && now - times.front() >= kWindow) times.pop_front();
    return times;
  }
  std::map<std::string, std::deque<TimePoint>> times_;
  std::deque<std::pair<TimePoint, std::string>> added_;  // what was counted, oldest first
};

}  // namespace sample

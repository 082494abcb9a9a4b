#pragma once
// What each key (a client address, a number, a member) did in the last hour (or another window it
// is made with), on the store's clock: how many, whether it has room for one more under its bound,
// and when it will. The SMS codes', the posts' and the wrong login passwords' hourly bounds count
// through it, and the password hashes of each client address in the last minute. Not locked: its
// owner's lock guards it.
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
  using Duration = std::chrono::steady_clock::duration;
  static constexpr std::chrono::hours kWindow{1};

  explicit HourlyCounts(Duration window = kWindow) : window_(window) {}

  // How many the key has in the window up to `now`.
  std::size_t count(const std::string& key, TimePoint now) {
    auto it = times_.find(key);
    return it == times_.end() ? 0 : dropEnded(it->second, now).size();
  }
  // When the key has room for one more under `limit`: `now` while its hour holds fewer, else when
  // enough of them have left the hour.
  TimePoint roomAt(const std::string& key, std::size_t limit, TimePoint now) {
    auto it = times_.find(key);
    if (it == times_.end() || dropEnded(it->second, now).size() < limit) return now;
    return it->second[it->second.size() - limit] + window_;
  }
  // Counts one at `at`. A key goes once its hour has passed (what was added an hour ago is looked
  // at as more is added, each once), so the table stays as small as the last hour's keys.
  void add(const std::string& key, TimePoint at) {
    while (!added_.empty() && at - added_.front().first >= window_) {
      if (auto it = times_.find(added_.front().second); it != times_.end() && dropEnded(it->second, at).empty())
        times_.erase(it);
      added_.pop_front();
    }
    times_[key].push_back(at);
    added_.emplace_back(at, key);
  }
  // Takes back one counted at `at` (nothing once its hour has passed), leaving no trace of it: a
  // key counted and taken back again and again keeps nothing for the rest of the hour. (What is
  // taken back is nearly always among the last counted, where it is looked for first.)
  void remove(const std::string& key, TimePoint at) {
    auto it = times_.find(key);
    if (it == times_.end()) return;
    auto time = std::find(it->second.rbegin(), it->second.rend(), at);
    if (time == it->second.rend()) return;
    it->second.erase(std::next(time).base());
    if (it->second.empty()) times_.erase(it);
    const auto entry = std::find(added_.rbegin(), added_.rend(), std::pair(at, key));
    if (entry != added_.rend()) added_.erase(std::next(entry).base());
  }
  // How many keys it remembers.
  std::size_t keys() const { return times_.size(); }

 private:
  // The times left once those whose hour has passed are dropped.
  std::deque<TimePoint>& dropEnded(std::deque<TimePoint>& times, TimePoint now) const {
    while (!times.empty() && now - times.front() >= window_) times.pop_front();
    return times;
  }
  Duration window_;
  std::map<std::string, std::deque<TimePoint>> times_;
  std::deque<std::pair<TimePoint, std::string>> added_;  // what was counted, oldest first
};

}  // namespace sample

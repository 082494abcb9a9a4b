#pragma once
// Index paths and the reuse queues tables and collections share: views registered by
// identifier (a code factory), parked off screen when they leave, and handed back on dequeue,
// the one last shown at the same index path first.

#include <compare>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace ui {

struct IndexPath {
  int section = 0;
  int row = 0;
  int item() const { return row; }
  static IndexPath forRow(int row, int section) { return {section, row}; }
  static IndexPath forItem(int item, int section) { return {section, item}; }
  auto operator<=>(const IndexPath&) const = default;
};

// An update that does not match what the data source answers afterwards (the platform raises
// the same).
class InconsistencyError : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

template <class V>
class ReuseQueue {
 public:
  using Factory = std::function<std::shared_ptr<V>(const std::string& identifier)>;

  void registerFactory(const std::string& identifier, Factory f) { factories_[identifier] = std::move(f); }
  bool isRegistered(const std::string& identifier) const { return factories_.count(identifier) != 0; }
  // Parks a view that left the screen.
  void put(const std::string& identifier, std::shared_ptr<V> v, std::optional<IndexPath> lastPath) {
    parked_[identifier].push_back({std::move(v), lastPath});
  }
  // A parked view (the one last at `prefer` first), else nullptr.
  std::shared_ptr<V> take(const std::string& identifier, std::optional<IndexPath> prefer) {
    auto it = parked_.find(identifier);
    if (it == parked_.end() || it->second.empty()) return nullptr;
    auto& list = it->second;
    std::size_t pick = list.size() - 1;
    if (prefer)
      for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].second == prefer) pick = i;
    auto v = list[pick].first;
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(pick));
    return v;
  }
  // A parked view, else a new one from the registered factory; nullptr when neither.
  std::shared_ptr<V> dequeueOrMake(const std::string& identifier, std::optional<IndexPath> prefer) {
    if (auto v = take(identifier, prefer)) return v;
    auto f = factories_.find(identifier);
    return f == factories_.end() ? nullptr : f->second(identifier);
  }
  std::size_t parkedCount() const {
    std::size_t n = 0;
    for (auto& [id, list] : parked_) n += list.size();
    return n;
  }

 private:
  std::map<std::string, Factory> factories_;
  std::map<std::string, std::vector<std::pair<std::shared_ptr<V>, std::optional<IndexPath>>>> parked_;
};

}  // namespace ui

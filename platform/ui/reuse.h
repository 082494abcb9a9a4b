#pragma once
// Index paths and the reuse queues tables and collections share: views registered by
// identifier (a code factory), parked off screen when they leave, and handed back on dequeue,
// the one last shown at the same index path first.

#include <algorithm>
#include <compare>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "ui/view.h"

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
  // A parked view made ready for reuse, else a new one from the registered factory; throws
  // std::logic_error when the identifier is unknown.
  std::shared_ptr<V> dequeueForPath(const std::string& identifier, IndexPath path) {
    if (auto v = take(identifier, path)) {
      v->prepareForReuse();
      return v;
    }
    auto f = factories_.find(identifier);
    if (f == factories_.end()) throw std::logic_error("nothing registered for identifier " + identifier);
    return f->second(identifier);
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

// The order a table or collection reads its shown subviews in: `places` holds each one's place
// along the scrolling axis and what it is there (kHeaderPlace, kItemPlace, kFooterPlace,
// kOtherPlace), in drawing order; the result lists their positions by place, then by kind, those
// alike in drawing order.
inline constexpr int kHeaderPlace = 0, kItemPlace = 1, kFooterPlace = 2, kOtherPlace = 3;
inline std::vector<std::size_t> orderByPlace(const std::vector<std::pair<double, int>>& places) {
  std::vector<std::size_t> order(places.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return places[a] < places[b]; });
  return order;
}

// The views on screen by index path (cells of a table or collection).
template <class V>
class OnScreen : public std::map<IndexPath, std::shared_ptr<V>> {
 public:
  std::shared_ptr<V> at(IndexPath p) const {
    auto it = this->find(p);
    return it == this->end() ? nullptr : it->second;
  }
  std::optional<IndexPath> pathOf(const V& v) const {
    for (auto& [p, x] : *this)
      if (x.get() == &v) return p;
    return std::nullopt;
  }
  std::vector<std::shared_ptr<V>> views() const {
    std::vector<std::shared_ptr<V>> out;
    for (auto& [p, x] : *this) out.push_back(x);
    return out;
  }
  std::vector<IndexPath> paths() const {
    std::vector<IndexPath> out;
    for (auto& [p, x] : *this) out.push_back(p);
    return out;
  }
  // Hands the views whose paths are not wanted to `park(view, path)`.
  template <class Wanted, class Park>
  void keepOnly(const Wanted& wanted, Park park) {
    for (auto it = this->begin(); it != this->end();) {
      bool keep = std::any_of(wanted.begin(), wanted.end(), [&](auto& w) { return w.first == it->first; });
      if (keep) {
        ++it;
        continue;
      }
      auto v = it->second;
      auto p = it->first;
      it = this->erase(it);
      park(v, p);
    }
  }
  // Orders the views among `parent`'s subviews by path, from subview index `first`.
  void stackInOrder(View& parent, std::size_t first) {
    for (auto& [p, v] : *this)
      if (v->superview() == &parent) parent.insertSubview(v, first++);
  }
};

}  // namespace ui

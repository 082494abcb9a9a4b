#pragma once
// Records kept in memory for tests and the terminal (what was shown, calls made, fetches started).
// A client is left open for days: such a record keeps the latest entries, not every one.

#include <cstddef>
#include <iterator>
#include <utility>
#include <vector>

namespace fnd {

// Appends `item`, oldest first. Once `records` holds `limit` entries the older ones go, so that
// the latest limit / 2 remain before it (one move for every limit / 2 appends).
template <class T>
void appendRecent(std::vector<T>& records, T item, std::size_t limit) {
  if (limit > 1 && records.size() >= limit)
    records.erase(records.begin(), records.end() - static_cast<std::ptrdiff_t>(limit / 2));
  records.push_back(std::move(item));
}

}  // namespace fnd

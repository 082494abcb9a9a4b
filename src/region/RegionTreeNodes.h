#pragma once
// Reading the dictionary nodes of the region file ({"id", "regionName", "parentId", "childs"})
// for the region lists: a node's children, name and id, and the row of an id in a level.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/value.h"

namespace mall {

// The node's "childs" when it is an array, else an empty array.
inline const fnd::Value& regionChilds(const fnd::Value& node) {
  static const fnd::Value none = fnd::Value::array();
  if (!node.is_object()) return none;
  auto it = node.find("childs");
  return it != node.end() && it->is_array() ? *it : none;
}

inline std::string regionNodeName(const fnd::Value& node) { return fnd::textForm(node, "regionName"); }

// The node's "id" as stored (null when missing).
inline fnd::Value regionNodeId(const fnd::Value& node) {
  auto it = node.is_object() ? node.find("id") : node.end();
  return it == node.end() ? fnd::Value() : *it;
}

inline bool isRegionRow(const fnd::Value& nodes, long long row) {
  return row >= 0 && static_cast<std::size_t>(row) < nodes.size();
}

// The first row whose node's id has the text form `id`.
inline std::optional<int> rowWithRegionId(const fnd::Value& nodes, std::string_view id) {
  for (std::size_t i = 0; i < nodes.size(); ++i)
    if (fnd::textForm(regionNodeId(nodes[i])) == id) return static_cast<int>(i);
  return std::nullopt;
}

}  // namespace mall

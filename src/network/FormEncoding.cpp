/*
 * Flattens a nested dictionary into an ordered list of pairs with a depth-first walk that
 * lengthens the bracketed name on the way down.
 */
#include "network/FormEncoding.h"

#include <algorithm>
#include <string>
#include <vector>

namespace mall {

namespace {

void appendFormPairs(const std::string& key, const fnd::Value& value, fnd::HttpPairs& out) {
  if (value.is_object()) {
    std::vector<std::string> keys;
    for (auto it = value.begin(); it != value.end(); ++it) keys.push_back(it.key());
    std::sort(keys.begin(), keys.end());
    // {"b":{"y":1},"a":[2,3]} gives a[]=2, a[]=3, b[y]=1; an empty dictionary or list adds no
    // pair.
    for (const std::string& k : keys) appendFormPairs(key.empty() ? k : key + "[" + k + "]", value[k], out);
  } else if (value.is_array()) {
    for (const fnd::Value& e : value) appendFormPairs(key + "[]", e, out);
  } else if (!key.empty()) {
    out.emplace_back(key, fnd::textForm(value));
  }
}

}  // namespace

fnd::HttpPairs formPairs(const fnd::Value& parameters) {
  fnd::HttpPairs out;
  if (parameters.is_object()) appendFormPairs({}, parameters, out);
  return out;
}

}  // namespace mall

#include "core/DictionaryExtensions.h"

#include <cmath>
#include <vector>

namespace mall {

namespace {
// Whether JSON can carry every value below `v` (walked without recursion: replies may be deep).
bool isJsonExpressible(const fnd::Value& v) {
  std::vector<const fnd::Value*> pending{&v};
  while (!pending.empty()) {
    const fnd::Value* item = pending.back();
    pending.pop_back();
    if (item->is_binary()) return false;
    if (item->is_number_float() && !std::isfinite(item->get<double>())) return false;
    if (item->is_structured())
      for (const auto& child : *item) pending.push_back(&child);
  }
  return true;
}
}  // namespace

std::optional<std::string> convertToJsonString(const fnd::Value& dict) {
  if (!dict.is_structured() || !isJsonExpressible(dict)) return std::nullopt;
  // Texts that are not UTF-8 can't be written as JSON: nothing, rather than replaced characters.
  try {
    return dict.dump(-1, ' ', false, fnd::Value::error_handler_t::strict);
  } catch (const fnd::Value::type_error&) {
    return std::nullopt;
  }
}

std::optional<fnd::Value> dictionaryWithJsonString(std::optional<std::string_view> text) {
  if (!text) return std::nullopt;
  auto parsed = fnd::parseJson(*text);
  if (!parsed || !parsed->is_structured()) return std::nullopt;
  return parsed;
}

void replaceNullsWithEmptyText(fnd::Value& collection) {
  // Walked with an explicit stack: a parsed reply may nest deeper than the call stack allows.
  std::vector<fnd::Value*> pending{&collection};
  while (!pending.empty()) {
    fnd::Value* c = pending.back();
    pending.pop_back();
    if (!c->is_structured()) continue;
    for (auto& item : *c) {
      if (item.is_null()) item = "";
      else if (item.is_structured()) pending.push_back(&item);
    }
  }
}

fnd::Value dictWithNSObject(const Fielded& record) {
  fnd::Value dict = fnd::Value::object();
  for (const FieldInfo& field : record.ownFields()) {
    fnd::Value v = field.get(record.fieldSelf());
    if (v.is_null() || (v.is_string() && v.get_ref<const std::string&>().empty())) continue;
    dict[std::string(field.name)] = std::move(v);
  }
  return dict;
}

}  // namespace mall

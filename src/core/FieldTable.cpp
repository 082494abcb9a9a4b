/*
 * Moves values between records and dictionaries by walking a field table and calling each entry's
 * accessors on the record's own address. The lenient path, fill, skips absent keys and clears on
 * null-like values; the strict one, takeObject, stops at the first field that is missing or of the
 * wrong kind.
 */
#include "core/FieldTable.h"

#include <algorithm>
#include <cmath>

namespace mall {

const FieldInfo* Fielded::field(std::string_view name) const {
  for (const FieldInfo& f : ownFields())
    if (f.name == name) return &f;
  return nullptr;
}

fnd::Value Fielded::outPutDic() const {
  fnd::Value dic = fnd::Value::object();
  const void* self = fieldSelf();
  for (const FieldInfo& f : ownFields()) {
    // Relations get no key at all, rather than a null one.
    if (f.kind == FieldKind::Relation) continue;
    dic[std::string(f.name)] = f.get(self);
  }
  return dic;
}

std::string Fielded::outPutJson() const { return fnd::toJson(outPutDic()); }

void Fielded::safeSetValuesForKeysWithDictionary(const fnd::Value& dict) {
  if (!dict.is_object()) return;
  fields_detail::fill(ownFields(), fieldSelf(), dict);
  // Runs last, so values derived from other fields see the whole fill.
  didFillFromDictionary();
}

namespace fields_detail {

void setText(std::string& out, const fnd::Value& v) {
  if (v.is_null()) out.clear();
  else if (v.is_string()) out = v.get<std::string>();
  else out = fnd::textForm(v);
}

fnd::Value Traits<Date>::get(const Date& v) {
  if (!v) return nullptr;
  // Fractions survive: 1.5 seconds after the epoch gives 1.5.
  return std::chrono::duration<double>(v->time_since_epoch()).count();
}

void Traits<Date>::set(Date& out, const fnd::Value& v) {
  if (v.is_number()) {
    out = std::chrono::system_clock::time_point(std::chrono::duration_cast<std::chrono::system_clock::duration>(
        std::chrono::duration<double>(v.get<double>())));
  } else {
    // A text clears the date too, even a numeric one such as "1700000000".
    out.reset();
  }
}

void Traits<std::vector<std::string>>::set(std::vector<std::string>& out, const fnd::Value& v) {
  out.clear();
  if (!v.is_array()) return;
  out.reserve(v.size());
  for (const fnd::Value& e : v) out.push_back(e.is_string() ? e.get<std::string>() : fnd::textForm(e));
}

bool isScalar(const fnd::Value& v) { return v.is_string() || v.is_number() || v.is_boolean(); }

bool takeText(std::string& out, const fnd::Value& v, std::string& why) {
  // The comma expression stores the reason and returns false, leaving the field untouched. Null is
  // not a scalar, so it is refused.
  if (!isScalar(v)) return why = "a text is expected", false;
  setText(out, v);
  return true;
}

bool takeObject(const FieldTable& table, std::span<const std::string_view> optional, void* self, const fnd::Value& dict,
                std::string& why) {
  if (!dict.is_object()) return why = "a dictionary is expected", false;
  for (const FieldInfo& f : table) {
    if (f.kind == FieldKind::Relation) continue;
    auto it = dict.find(f.name);
    // Null counts as missing: an optional field then keeps its current value, a required one ends
    // the fill.
    if (it == dict.end() || it->is_null()) {
      if (std::find(optional.begin(), optional.end(), f.name) != optional.end()) continue;
      why = "the required field \"" + std::string(f.name) + "\" is missing";
      return false;
    }
    if (!f.take(self, *it, why)) {
      // Each level puts its own name in front, so a nested failure reads like: field "childs":
      // element 0: the required field "id" is missing.
      why = "field \"" + std::string(f.name) + "\": " + why;
      return false;
    }
  }
  return true;
}

void fill(const FieldTable& table, void* self, const fnd::Value& dict) {
  if (!dict.is_object()) return;
  for (const FieldInfo& f : table) {
    auto it = dict.find(f.name);
    if (it == dict.end()) continue;
    const fnd::Value& v = *it;
    // Text fields get empty text and other kinds get null, which empties a list or a date; a
    // nested object ignores it and keeps its fields.
    if (v.is_null() ||
        (v.is_string() && (v.get_ref<const std::string&>().empty() || v.get_ref<const std::string&>() == "<null>")))
      f.set(self, f.kind == FieldKind::Text ? fnd::Value("") : fnd::Value());
    else f.set(self, v);
  }
}

}  // namespace fields_detail
}  // namespace mall

#include "storage/VTUserDefaults.h"

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/plist.h"
#include "foundation/user_defaults.h"

namespace mall {

namespace {

// The archive: a marker and the CBOR form of the array, which keeps every value kind (null,
// data and dates included).
constexpr std::string_view kArchiveMarker = "VTArchive1:";

std::string archive(const fnd::Value& array) {
  std::string out(kArchiveMarker);
  fnd::Value::to_cbor(array, out);
  return out;
}

std::optional<fnd::Value> unarchive(std::string_view bytes) {
  if (!bytes.starts_with(kArchiveMarker)) return std::nullopt;
  bytes.remove_prefix(kArchiveMarker.size());
  return fnd::parseCbor(bytes);
}

// Stores the value in memory; whether there is anything to write. A value equal to the stored
// one changes nothing: the file holds it already, or a write pending does (a value stored
// behind), and the caller does not wait for that write. `behind`: a value the next launch makes
// again, which a quit does not wait for (UserDefaults::setObjectWrittenBehind).
bool store(fnd::UserDefaults& defaults, const std::optional<fnd::Value>& value, std::string_view key,
           bool behind = false) {
  if (!value || value->is_null()) return defaults.removeObject(key);
  const fnd::Value stored = value->is_array() ? fnd::plist::makeData(archive(*value)) : *value;
  if (!value->is_array() && defaults.holds(key, stored)) return false;
  return behind ? defaults.setObjectWrittenBehind(key, stored) : defaults.setObject(key, stored);
}

}  // namespace

void VTUserDefaults::setValue(const std::optional<fnd::Value>& value, std::string_view key) {
  auto& defaults = fnd::UserDefaults::standardUserDefaults();
  // On disk before the call returns.
  if (store(defaults, value, key)) defaults.synchronize();
}

void VTUserDefaults::setValueWrittenBehind(const std::optional<fnd::Value>& value, std::string_view key) {
  auto& defaults = fnd::UserDefaults::standardUserDefaults();
  store(defaults, value, key, true);
}

std::optional<fnd::Value> VTUserDefaults::getValueWithKey(std::string_view key) {
  return fnd::UserDefaults::standardUserDefaults().objectForKey(key);
}

std::optional<fnd::Value> VTUserDefaults::getMutArrayWithKey(std::string_view key) {
  auto stored = getValueWithKey(key);
  if (!stored) return std::nullopt;
  if (fnd::plist::isData(*stored))
    if (auto array = unarchive(fnd::plist::dataBytes(*stored)); array && array->is_array() && !array->empty())
      return array;
  return fnd::Value::array();
}

}  // namespace mall

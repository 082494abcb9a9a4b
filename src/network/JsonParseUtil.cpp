/*
 * Turns reply text into JSON values and values back into text, with parse failures packed by
 * errorWithCode.
 */
#include "network/JsonParseUtil.h"

namespace mall {

std::optional<fnd::Value> JsonParseUtil::parseJSONData(std::string_view text, fnd::Error* error) {
  std::string reason;
  std::optional<fnd::Value> v = fnd::parseJson(text, &reason);
  // A bare scalar such as 42 is dropped even when the reader accepts it, and then fails like
  // malformed text.
  if (v && !v->is_object() && !v->is_array()) {
    v.reset();
    reason = "JSON text did not start with an array or an object";
  }
  if (!v && error) {
    *error = errorWithCode(200, {{"error", reason}, {kLocalizedDescriptionKey, std::string("Data parse error")}});
  }
  return v;
}

fnd::Error JsonParseUtil::errorWithCode(std::int64_t code, fnd::AnyMap userInfo) {
  fnd::Error e;
  e.domain = kVantoloResponseErrorDomain;
  e.code = static_cast<long>(code);
  // Has to run before userInfo is moved from below; without a text under this key,
  // localizedDescription keeps its default.
  if (auto description = userInfo.get<std::string>(kLocalizedDescriptionKey)) e.localizedDescription = *description;
  e.userInfo = std::move(userInfo);
  return e;
}

std::string JsonParseUtil::convertDicToJsonString(const fnd::Value& dic) { return fnd::toJson(dic); }

}  // namespace mall

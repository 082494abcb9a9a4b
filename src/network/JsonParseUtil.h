#pragma once
// Reply text to JSON, with parse failures reported as errors of the reply domain.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/error.h"
#include "foundation/value.h"

namespace mall {

inline constexpr const char* kVantoloResponseErrorDomain = "VantoloResponseErrorDomain";
// The user-info key of an error's description text.
inline constexpr const char* kLocalizedDescriptionKey = "NSLocalizedDescription";

class JsonParseUtil {
 public:
  // Strict JSON whose top level is an object or an array. On failure nothing is returned and
  // `error` (when given) receives code 200 with the user info {"error": the reader's reason,
  // NSLocalizedDescription: "Data parse error"}.
  static std::optional<fnd::Value> parseJSONData(std::string_view text, fnd::Error* error = nullptr);
  static fnd::Error errorWithCode(std::int64_t code, fnd::AnyMap userInfo);
  // Compact JSON text.
  static std::string convertDicToJsonString(const fnd::Value& dic);
};

}  // namespace mall

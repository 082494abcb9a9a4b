/*
 * Wraps a rejection reason in the mapper's error, with empty third member.
 */
#include "core/JsonModel.h"

namespace mall {

fnd::Error jsonModelError(const std::string& reason) {
  return fnd::Error{kJSONModelErrorDomain, kJSONModelErrorInvalidData, {}, "Invalid JSON data: " + reason};
}

}  // namespace mall

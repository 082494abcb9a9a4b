#pragma once
// Dictionary and JSON text, and a record's fields as a dictionary.

#include <optional>
#include <string>
#include <string_view>

#include "foundation/value.h"
#include "core/FieldTable.h"

namespace mall {

// The dictionary (or array) as compact JSON text; nothing when it holds something JSON can't
// express (raw data, dates, non-finite numbers, texts or keys that are not UTF-8) or is not a
// collection.
std::optional<std::string> convertToJsonString(const fnd::Value& dict);

// The text parsed as JSON; nothing for no text, for text that is not JSON and for a root that is
// neither a dictionary nor an array. Every container of the result may be changed.
std::optional<fnd::Value> dictionaryWithJsonString(std::optional<std::string_view> text);

// Replaces every null value inside the dictionaries and arrays of `collection`, at any depth, by
// the empty text (a parsed reply read with "null" meaning "").
void replaceNullsWithEmptyText(fnd::Value& collection);

// One entry per field the record's own class declares, under the field's name; fields without a
// value (null, empty text) are left out.
fnd::Value dictWithNSObject(const Fielded& record);

}  // namespace mall

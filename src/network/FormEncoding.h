#pragma once
// Request parameters as name/value pairs for a query or a form body, the standard way: names in
// ascending order, nested dictionaries as "key[sub]", list elements as "key[]", scalars by their
// text form (50 -> "50", true -> "1").
#include "foundation/http_client.h"
#include "foundation/value.h"

namespace mall {

// Pairs of a parameter dictionary; none for anything that is not a dictionary.
fnd::HttpPairs formPairs(const fnd::Value& parameters);

}  // namespace mall

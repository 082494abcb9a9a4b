#pragma once
// What the session-style clients share (the community home client, the session client and the
// photo upload): the HTTP client's standard form encoding of parameters and its JSON reply
// handling.
#include <any>
#include <cstddef>
#include <functional>
#include <string>
#include <variant>

#include "foundation/error.h"
#include "foundation/http_client.h"
#include "foundation/value.h"

namespace mall {

// Parameters as form pairs: keys in ascending order, nested dictionaries as "key[sub]", array
// elements as "key[]", scalars by their text form; none for anything that is not a dictionary.
fnd::HttpPairs formPairs(const fnd::Value& parameters);

// The reply as JSON: a 2xx status, then (for a body that is not empty) one of the accepted content
// types "text/plain", "text/javascript", "application/json" and "text/html", and a body that parses
// as a JSON object or array. An empty body gives null. Anything else gives an error: the transport
// error, -1011 for the status, -1016 for the content type, the parse error.
std::variant<fnd::Value, fnd::Error> readJsonReply(const fnd::HttpResponse& response);

// Replies of at least this many bytes are parsed off the main loop, on every request path, by the
// HTTP client's decode step (so that a cancel still stops them and they complete in order). The
// region tree (about 220 KB) stays below it: screens read its file as soon as they open, and a
// busy pool must not hold it back.
inline constexpr std::size_t kLargeReplyBytes = 1u << 20;
using JsonReply = std::variant<fnd::Value, fnd::Error>;
// A decode step for replies of kLargeReplyBytes or more: `read` makes what the completion takes
// from the response; when it makes something, that is kept as the response's decoded value and
// the body is let go there, not on the main loop (nothing made: the response stays as it came).
fnd::HttpDecode largeReplyDecode(std::function<std::any(const fnd::HttpResponse&)> read);
// The decode step that reads a large reply as readJsonReply does, leaving the result in the
// response (its body let go of there, not on the main loop).
fnd::HttpDecode jsonReplyDecode();
// readJsonReply's result: the one the decode step left, else read now.
JsonReply takeJsonReply(fnd::HttpResponse& response);

}  // namespace mall

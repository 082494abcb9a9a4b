#pragma once
// The pieces of an HTTP request as the store's handlers read them: decoded components, form
// fields and the parts of a multipart form.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sample_store.h"

namespace sample {

// Decodes "%XX" escapes and, with `plusAsSpace`, "+" as a blank; a text with a malformed escape or
// that does not decode to UTF-8 stays as written.
std::string decodeComponent(std::string_view text, bool plusAsSpace);

// The text fields one request may carry (its query, form body and multipart text parts
// together), and the longest name or value of one. A full cart's ids in the query, the largest
// that clients send, are some hundreds of short fields.
inline constexpr std::size_t kMaxTextFields = 1024;
inline constexpr std::size_t kMaxTextFieldBytes = 64 * 1024;

// Appends the pairs of "a=1&b=x+y" (a query or a form body), decoded, in order. A piece without
// "=" is a name with an empty value; empty pieces are skipped. Stops once `out` holds more than
// kMaxTextFields pairs or the pair it appended is too long (textFieldsBeyondBounds tells).
void appendFormPairs(std::string_view text, Pairs& out);

// How the text fields break the bounds above, for the log; none when they keep within them.
std::optional<std::string> textFieldsBeyondBounds(const Pairs& fields);

// The parts of a multipart form whose content type (with its boundary) is `contentType`: text
// fields to `fields`, parts with a file name to `files`, in order. False (with nothing appended)
// for a body that is not such a form or that has more than kMaxMultipartParts parts.
inline constexpr std::size_t kMaxMultipartParts = 1024;
bool parseMultipart(std::string_view contentType, std::string_view body, Pairs& fields,
                    std::vector<Request::File>& files);

}  // namespace sample

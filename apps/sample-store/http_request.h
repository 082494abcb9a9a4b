#pragma once
// The pieces of an HTTP request as the store's handlers read them: decoded components, form
// fields and the parts of a multipart form.
#include <string>
#include <string_view>
#include <vector>

#include "sample_store.h"

namespace sample {

// Decodes "%XX" escapes and, with `plusAsSpace`, "+" as a blank; a text with a malformed escape or
// that does not decode to UTF-8 stays as written.
std::string decodeComponent(std::string_view text, bool plusAsSpace);

// Appends the pairs of "a=1&b=x+y" (a query or a form body), decoded, in order. A piece without
// "=" is a name with an empty value; empty pieces are skipped.
void appendFormPairs(std::string_view text, Pairs& out);

// The parts of a multipart form whose content type (with its boundary) is `contentType`: text
// fields to `fields`, parts with a file name to `files`, in order. False (with nothing appended)
// for a body that is not such a form or that has more than kMaxMultipartParts parts.
inline constexpr std::size_t kMaxMultipartParts = 1024;
bool parseMultipart(std::string_view contentType, std::string_view body, Pairs& fields,
                    std::vector<Request::File>& files);

}  // namespace sample

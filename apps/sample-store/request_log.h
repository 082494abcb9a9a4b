#pragma once
// The store's request log: one line per request, its secrets (passwords, tokens, codes) and the
// members' personal fields (mobile numbers, addresses, names and nicknames, invoice titles,
// e-mail) masked wherever they stand.
#include <string>
#include <string_view>

#include "sample_store.h"

namespace sample {

// A mobile number as the log shows it: its first three and last four digits ("138****8000"); any
// other text "***".
std::string maskedMobile(std::string_view mobile);
// "METHOD target[ form: k=v ...] -> status (N ms)" with the fields of a form body (`form`), each
// value of a secret or personal field masked, in the target also where it stands elsewhere (a
// path segment). Control characters are escaped, and a form's names and values cut to 200 bytes.
std::string requestLogLine(const Request& request, const Pairs& form, int status, long milliseconds);

}  // namespace sample

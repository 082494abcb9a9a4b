#include "foundation/transliterate.h"

#include <memory>

#include <unicode/translit.h>

#include "foundation/icu_text.h"

namespace fnd {

namespace {
std::unique_ptr<icu::Transliterator> makeTransliterator(const char* id) {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::Transliterator> t(
      icu::Transliterator::createInstance(icu::UnicodeString::fromUTF8(id), UTRANS_FORWARD, status));
  return U_SUCCESS(status) ? std::move(t) : nullptr;
}
}  // namespace

std::string hanToLatin(std::string_view text) {
  // One pair per thread: an ICU transliterator is not safe to share while it runs.
  thread_local auto toLatin = makeTransliterator("Han-Latin");
  thread_local auto plain = makeTransliterator("NFD; [:Nonspacing Mark:] Remove; NFC; Lower");
  icu::UnicodeString u = icu_text::toUnicode(text);
  if (!toLatin || !plain) return std::string(text);
  toLatin->transliterate(u);
  // ü with or without its tone mark becomes v before the marks go.
  for (const char* umlaut : {"ü", "ǖ", "ǘ", "ǚ", "ǜ", "Ü"}) u.findAndReplace(icu::UnicodeString::fromUTF8(umlaut), "v");
  plain->transliterate(u);
  return icu_text::toUtf8(u);
}

}  // namespace fnd

// XML and binary property lists as the app reads its files: the user-defaults file and the crash
// log (a dictionary at the root), the region file (an array). No input faults; a value read is a
// property list that writes in both forms and reads back the same.
#include "foundation/plist.h"
#include "fuzz_target.h"

namespace {
// Whether every text and key below `v` is UTF-8.
bool textsAreUtf8(const fnd::Value& v) {
  try {
    (void)v.dump(-1, ' ', false, fnd::Value::error_handler_t::strict);
    return true;
  } catch (const fnd::Value::type_error&) {
    return false;
  }
}
}  // namespace

TARVOMALL_FUZZ_TARGET(plist_file) {
  auto value = fnd::plist::read(fuzzText(data, size));
  if (!value) return 0;
  if (!fnd::plist::isPropertyList(*value)) return 0;  // e.g. a lone null is refused on write
  // Binary carries every property list of UTF-8 texts exactly. XML may refuse what it cannot hold
  // (control characters, dates outside the years 1 to 9999) and keeps dates to whole seconds, so
  // what it gives back must come back the same from a second trip. Texts that are not UTF-8 are
  // refused by both.
  const bool utf8 = textsAreUtf8(*value);
  auto binary = fnd::plist::write(*value, fnd::plist::Format::Binary);
  fuzzCheck(binary.has_value() == utf8, "binary writes every UTF-8 list");
  if (binary) {
    auto again = fnd::plist::read(*binary);
    fuzzCheck(again.has_value(), "a written property list reads again");
    fuzzCheck(fuzzSame(*again, *value), "a binary property list reads back the same");
  }
  if (auto xml = fnd::plist::write(*value, fnd::plist::Format::Xml)) {
    auto once = fnd::plist::read(*xml);
    fuzzCheck(once.has_value(), "a written XML property list reads again");
    auto xml2 = fnd::plist::write(*once, fnd::plist::Format::Xml);
    fuzzCheck(xml2.has_value(), "what XML gave back writes as XML again");
    auto twice = fnd::plist::read(*xml2);
    fuzzCheck(twice && fuzzSame(*twice, *once), "an XML property list is stable over a second trip");
  }
  return 0;
}

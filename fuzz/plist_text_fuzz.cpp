// The old-style text property-list parser (the reply caches). Any input parses or is refused
// without a fault; whatever parses writes back and reads again to the same value.
#include "foundation/plist.h"
#include "fuzz_target.h"

TARVOMALL_FUZZ_TARGET(plist_text) {
  auto value = fnd::plist::readText(fuzzText(data, size));
  if (!value) return 0;
  auto written = fnd::plist::writeText(*value);
  fuzzCheck(written.has_value(), "a parsed value writes");
  auto again = fnd::plist::readText(*written);
  fuzzCheck(again && fuzzSame(*again, *value), "what the writer writes, the reader reads back");
  return 0;
}

// libFuzzer target for the old-style text property-list parser. Any input must parse or be
// refused without a fault; whatever parses must write back and read again to the same value.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "foundation/plist.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  auto value = fnd::plist::readText(text);
  if (!value) return 0;
  auto written = fnd::plist::writeText(*value);
  if (!written) std::abort();
  auto again = fnd::plist::readText(*written);
  if (!again || *again != *value) std::abort();
  return 0;
}

// libFuzzer target for the XML and binary property-list readers. Any input must be read or
// refused without a fault; whatever is read must write back as binary and read again to the same
// bytes, and XML may refuse it but must not fault.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "foundation/plist.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  auto value = fnd::plist::read(bytes);
  if (!value) return 0;
  auto binary = fnd::plist::write(*value, fnd::plist::Format::Binary);
  if (!binary) std::abort();
  auto again = fnd::plist::read(*binary);
  if (!again || fnd::plist::write(*again, fnd::plist::Format::Binary) != binary) std::abort();
  (void)fnd::plist::write(*value, fnd::plist::Format::Xml);
  return 0;
}

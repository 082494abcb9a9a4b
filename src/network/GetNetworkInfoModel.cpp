/*
 * Reduces route flags to a status and then to a network type, by tests in a fixed order where the
 * first match decides.
 */
#include "network/GetNetworkInfoModel.h"

#include "foundation/reachability.h"

namespace mall {

namespace {
constexpr std::uint32_t kTransientConnection = 0x1;
constexpr std::uint32_t kReachable = 0x2;
constexpr std::uint32_t kConnectionRequired = 0x4;
constexpr std::uint32_t kIsLocalAddress = 0x10000;
constexpr std::uint32_t kIsDirect = 0x20000;
constexpr std::uint32_t kIsWWAN = 0x40000;
}  // namespace

std::int32_t GetNetworkInfoModel::networkStatusForFlags(std::uint32_t flags) {
  if (!(flags & kReachable)) return 0;
  if (flags & kIsWWAN) return 1;
  const std::uint32_t rest = flags & ~(kReachable | kIsLocalAddress | kIsDirect);
  // 0x10007 leaves 0x5 once the masked bits are gone and counts as unreachable, while 0x3 leaves
  // 0x1, passes on and gives 2.
  if (rest == (kTransientConnection | kConnectionRequired)) return 0;
  if (flags & kTransientConnection) return 2;
  if (rest == 0) return 2;
  if (flags & kConnectionRequired) return 2;
  return 0;
}

std::int32_t GetNetworkInfoModel::networkTypeForFlags(std::uint32_t flags) {
  switch (networkStatusForFlags(flags)) {
    case 2:
      return 1;
    case 1:
      // 0x40007 gives 2 and 0x40002 gives 3.
      return (flags & 0x7) == 0x7 ? 2 : 3;
    default:
      return 0;
  }
}

std::int32_t GetNetworkInfoModel::getNetworkType() { return networkTypeForFlags(fnd::Reachability::anyRouteFlags()); }

}  // namespace mall

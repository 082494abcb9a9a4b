#pragma once
// Whether, and how, the device can reach the internet, from the reachability flags of the
// "any address" route.
#include <cstdint>

namespace mall {

class GetNetworkInfoModel {
 public:
  // 0 no network path; 1 Wi-Fi or another non-cellular path; 2 cellular on a transient path that
  // needs a connection set up; 3 cellular otherwise. Callers test only for 0.
  static std::int32_t getNetworkType();
  // 0 not reachable, 1 reachable through the cellular network, 2 reachable otherwise.
  static std::int32_t networkStatusForFlags(std::uint32_t flags);
  // The network type the flags give.
  static std::int32_t networkTypeForFlags(std::uint32_t flags);
};

}  // namespace mall

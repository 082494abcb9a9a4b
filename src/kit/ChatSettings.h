#pragma once
// The customer-service chat service's settings: its flash-server address is the path
// "/t2d/func/getflashserver.php" on the host of the Info.plist setting "ChatServiceHost".
#include <string>

namespace mall {

inline constexpr const char* kChatServiceHostKey = "ChatServiceHost";
inline constexpr const char* kChatFlashServerPath = "/t2d/func/getflashserver.php";
// The reception group the chat entry opens.
inline constexpr const char* kChatSettingId = "kf_3172_1502846630195";

// The flash-server address; "" (and a log line) when the host is not set.
std::string chatFlashServerUrl();

}  // namespace mall

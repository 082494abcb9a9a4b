/*
 * Joins the configured host and the fixed path as plain text with nothing put between them, so the
 * setting must not end in a slash.
 */
#include "kit/ChatSettings.h"

#include "foundation/bundle.h"
#include "foundation/log.h"

namespace mall {

std::string chatFlashServerUrl() {
  const fnd::Value host = fnd::Bundle::mainBundle().objectForInfoDictionaryKey(kChatServiceHostKey);
  if (!host.is_string() || host.get<std::string>().empty()) {
    fnd::log(std::string("chat: the Info.plist setting ") + kChatServiceHostKey + " is missing");
    return {};
  }
  return host.get<std::string>() + kChatFlashServerPath;
}

}  // namespace mall

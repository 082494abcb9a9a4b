#pragma once
// Stand-in for the customer-service chat component: its set-up, the member it has been told about
// (a member login with an id, a name and a level, or a logout) and every such call in order. It talks to no
// service; a test or the terminal reads what the app told it. Main thread only.

#include <optional>
#include <string>
#include <vector>

namespace sdk {

struct ChatMember {
  std::string userId, userName, level;
  bool operator==(const ChatMember&) const = default;
};

// How the app set the chat component up at launch.
struct ChatSetup {
  std::string serverAddress;
  std::string siteId;
  std::string sdkKey;
  bool initialised = false;
  bool linkCards = true;
};

class CustomerServiceChat {
 public:
  // The chat service's server address, then the component's set-up with the site and its key.
  static void setServerAddress(const std::string& address);
  static void initSDK(const std::string& siteId, const std::string& sdkKey);
  // Whether goods and order links are shown as cards.
  static void setLinkCardsEnabled(bool enabled);
  static const ChatSetup& setup();

  // The app's member is now this one (replaces any earlier member).
  static void loginMember(const std::string& userId, const std::string& userName, const std::string& level);
  // No member any more.
  static void logoutMember();
  // The member last logged in and not logged out.
  static std::optional<ChatMember> currentMember();
  // The calls, oldest first: "login <id> <name> <level>" and "logout".
  static const std::vector<std::string>& calls();
  // No member and no calls (tests; also run by the test fixture's resets).
  static void reset();
};

}  // namespace sdk

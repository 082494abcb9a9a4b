#pragma once
// Stand-in for the customer-service chat component: its set-up, the member it has been told about
// (a member login with an id, a name and a level, or a logout), the goods views reported to its
// core, and its chat window, which shows the settings it was given and closes with "关闭". Every
// call is recorded in order. It talks to no service; a test or the terminal reads what the app
// told it. Main thread only.

#include <optional>
#include <string>
#include <vector>

#include "ui/view_controller.h"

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

// The goods a chat is about.
struct ChatGoodsInfo {
  std::string goodsId, goodsTitle, goodsPrice, goodsImage, goodsAddress;
  std::string appGoodsInfoType, clientGoodsInfoType;  // the goods card's kinds ("1": a goods card)
};

// The component's chat window, configured before it is shown.
class ChatWindowController : public ui::ViewController {
 public:
  ChatGoodsInfo productInfo;
  std::string settingId;  // the chat setting (reception group) id
  std::string erpParam;   // the flash-server address
  std::string kefuId;     // a customer-service agent, or empty
  std::string isSingle;   // "0": any agent of the group
  std::string pageURLString, pageTitle;
  bool pushOrPresent = false;  // NO: the window was presented

  void viewDidLoad() override;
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
  // A goods view reported to the core: "goods <title> <seller> <order id> <order price> <vip> <address>"
  // (empty values as "-").
  static void goodsDetail(const std::string& title, const std::string& sellerId, const std::string& orderId,
                          const std::string& orderPrice, const std::string& vipFlag, const std::string& goodsAddress);
  // The calls, oldest first: "login <id> <name> <level>", "logout", "goods ..." and "window <setting id>"
  // (a chat window was shown).
  static const std::vector<std::string>& calls();
  // No member and no calls (tests; also run by the test fixture's resets).
  static void reset();
};

}  // namespace sdk

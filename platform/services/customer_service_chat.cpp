#include "services/customer_service_chat.h"

#include "foundation/lifetime.h"

namespace sdk {

namespace {
struct ChatState {
  ChatSetup setup;
  std::optional<ChatMember> member;
  std::vector<std::string> calls;
};
ChatState& chatState() { return fnd::processState<ChatState>(); }
}  // namespace

void CustomerServiceChat::setServerAddress(const std::string& address) { chatState().setup.serverAddress = address; }

void CustomerServiceChat::initSDK(const std::string& siteId, const std::string& sdkKey) {
  chatState().setup.siteId = siteId;
  chatState().setup.sdkKey = sdkKey;
  chatState().setup.initialised = true;
}

void CustomerServiceChat::setLinkCardsEnabled(bool enabled) { chatState().setup.linkCards = enabled; }

const ChatSetup& CustomerServiceChat::setup() { return chatState().setup; }

void CustomerServiceChat::loginMember(const std::string& userId, const std::string& userName, const std::string& level) {
  chatState().member = ChatMember{userId, userName, level};
  chatState().calls.push_back("login " + userId + " " + userName + " " + level);
}

void CustomerServiceChat::logoutMember() {
  chatState().member.reset();
  chatState().calls.push_back("logout");
}

std::optional<ChatMember> CustomerServiceChat::currentMember() { return chatState().member; }

const std::vector<std::string>& CustomerServiceChat::calls() { return chatState().calls; }

void CustomerServiceChat::reset() { chatState() = ChatState{}; }

}  // namespace sdk

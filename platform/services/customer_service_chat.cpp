#include "services/customer_service_chat.h"

#include "foundation/lifetime.h"

namespace sdk {

namespace {
struct ChatState {
  std::optional<ChatMember> member;
  std::vector<std::string> calls;
};
ChatState& chatState() {
  static ChatState* s = [] {
    auto* created = new ChatState();
    fnd::registerTestReset([created] { *created = ChatState{}; });
    return created;
  }();
  return *s;
}
}  // namespace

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

/*
 * Holds the chat component's set-up, member and call log in one shared state that both the static
 * functions and the chat window write to. Each login, logout, goods report and opened window
 * appends a line to the log, while set-up calls change only the settings. Fill in a window's
 * fields before its view loads, since viewDidLoad reads them once to build the page.
 */
#include "services/customer_service_chat.h"

#include "foundation/lifetime.h"
#include "ui/controls.h"
#include "ui/navigation.h"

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

void CustomerServiceChat::loginMember(const std::string& userId, const std::string& userName,
                                      const std::string& level) {
  chatState().member = ChatMember{userId, userName, level};
  chatState().calls.push_back("login " + userId + " " + userName + " " + level);
}

void CustomerServiceChat::goodsDetail(const std::string& title, const std::string& sellerId, const std::string& orderId,
                                      const std::string& orderPrice, const std::string& vipFlag,
                                      const std::string& goodsAddress) {
  // Empty parts become "-", so each value keeps its place: title "Tea", order "5" and vip "0" with
  // the rest empty give "goods Tea - 5 - 0 -".
  std::string line = "goods";
  for (const auto* part : {&title, &sellerId, &orderId, &orderPrice, &vipFlag, &goodsAddress})
    line += " " + (part->empty() ? std::string("-") : *part);
  chatState().calls.push_back(std::move(line));
}

void ChatWindowController::viewDidLoad() {
  chatState().calls.push_back("window " + settingId);
  setTitle(pageTitle.empty() ? "在线客服" : pageTitle);
  view()->setBackgroundColor(ui::Color::whiteColor());
  auto goods = ui::make<ui::Label>(ui::Rect(15, 84, ui::Screen::main().bounds().width() - 30, 24));
  goods->setText(productInfo.goodsTitle.empty() ? "客服会话" : "咨询：" + productInfo.goodsTitle);
  view()->addSubview(goods);
  // The button's handler holds the window weakly, because a strong pointer stored in the window's
  // own navigation item would keep the window alive.
  std::weak_ptr<ChatWindowController> weak = self<ChatWindowController>();
  navigationItem().setLeftBarButtonItem(ui::BarButtonItem::withTitle("关闭", [weak](ui::BarButtonItem&) {
    if (auto window = weak.lock()) window->dismissViewControllerAnimated(true);
  }));
}

void CustomerServiceChat::logoutMember() {
  chatState().member.reset();
  chatState().calls.push_back("logout");
}

std::optional<ChatMember> CustomerServiceChat::currentMember() { return chatState().member; }

const std::vector<std::string>& CustomerServiceChat::calls() { return chatState().calls; }

// Replaces the whole state, so the set-up returns to its defaults along with the member and the
// log.
void CustomerServiceChat::reset() { chatState() = ChatState{}; }

}  // namespace sdk

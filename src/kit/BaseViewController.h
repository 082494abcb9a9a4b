#pragma once
// The base of the app's pushed screens: a white bar with a "返回" back button and a bold title
// label, the content height below the bars, a prompt over the whole window, the login check, the
// customer-service chat entry, a drop-down more-menu (search, cart, home), the search entry and
// date texts.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "foundation/lifetime.h"
#include "foundation/value.h"
#include "kit/NavigationExtensions.h"
#include "services/customer_service_chat.h"
#include "ui/controls.h"
#include "ui/view_controller.h"

namespace mall {

// Told to close a prompt whose screen leaves it to its delegate (bagViewAction).
class conditionRemoveDelegate {
 public:
  virtual ~conditionRemoveDelegate() = default;
  virtual void conditionRemove() = 0;
};

// The window's top down to the bottom of `page`'s navigation bar (the status bar and the bar), which
// a spinner over the window leaves in reach; empty when the page shows no bar.
ui::Rect navigationBarArea(const ui::ViewController& page);

// The 44 × 44 "返回" button with "Back Chevron" of the pushed screens' bars, without its action.
std::shared_ptr<ui::Button> backChevronButton();
// backChevronButton() after a fixed space of 4 as the page's left bar items, running `action` when
// tapped (the action should hold the page weakly).
void setBackChevronItems(ui::ViewController& page, std::function<void(ui::Control& sender)> action);

// Presents the login page (LoginRoute) from `presenter` in a new navigation controller, animated.
void presentLoginPage(ui::ViewController& presenter);

class BaseViewController : public ui::ViewController {
 public:
  // The more-menu's buttons carry 370 + their row: 370 search, 371 cart, 372 home.
  static constexpr long kMoreSearchTag = 370, kMoreCartTag = 371, kMoreHomeTag = 372;

  float viewH = 0;                    // screen height − 64, set when the view loads
  std::shared_ptr<ui::View> bagView;  // the last prompt's dimming cover
  bool bagViewAction = false;         // the prompt's confirm asks `delegate` to close it
  std::weak_ptr<conditionRemoveDelegate> delegate;
  std::shared_ptr<ui::View> moreView;  // the more-menu, built on first use

  // Content below the bars, the back button, a white bar and viewH.
  void viewDidLoad() override;
  // Shows the bar's hairline again; covers the page while it waits (startWaiting).
  void viewWillAppear(bool animated) override;
  // Takes the page's cover away (showCover).
  void viewWillDisappear(bool animated) override;

  // A cover over the whole window while the page waits for the store: the shared spinner
  // (PPHudView), or any cover given by what takes it away. It goes with hideCover(), when the page
  // leaves the screen or with the page, so that it never outlives the page; a later cover
  // replaces it, and a spinner shown since for someone else stays. The shared spinner leaves the
  // page's bar (barArea) to touches: the person can go back while the store is slow.
  void showCover();
  void showCover(fnd::Subscription cover) { cover_ = std::move(cover); }
  void hideCover() { cover_.end(); }
  ui::Rect barArea() const { return navigationBarArea(*this); }

  // A request the person's tap started and the page waits for (a payment prepared, a card or a
  // code checked): from the first started until the last ended the page is
  // covered (showCover, again when it shows again meanwhile) and isWaiting() holds, so that a
  // second tap on a slow store starts nothing more.
  void startWaiting();
  void endWaiting();
  bool isWaiting() const { return waiting_ > 0; }

  // A 44 × 44 "返回" button with "Back Chevron" after a fixed space of 4, for a screen that is not
  // the first of its stack.
  void setupBackButton();
  // Dismisses the shared full-screen spinner, then pops when the stack holds 2 or more screens.
  virtual void backAction(ui::Control* sender);
  // A label sized to the text in the bold system font of 17, colour "2e3033", as the title view.
  void setNavigationBarTitle(const std::string& title);
  void hiddenNavigationBarLine(bool hidden);
  // A dimmed cover over the whole window with the "CustomAlertView" card ("title", "content").
  void addPromptView(const fnd::Value& dictionary);
  // The card's confirm: asks the delegate (bagViewAction) or takes the cover away.
  void removeBagView();
  // True when a member is logged in; otherwise loginMethod and false.
  bool isLoginStat();
  // Presents the login page (LoginRoute) in a new navigation controller.
  virtual void loginMethod();
  // After the login check, the chat window about the goods (the title is not used).
  void invokeChat(sdk::ChatGoodsInfo goods, const std::string& title);
  // Presents the chat window about the goods in a new navigation controller.
  void pushChat(sdk::ChatGoodsInfo goods);
  // Reports a goods view to the chat component's core.
  void goodsDetail(const std::string& title, const sdk::ChatGoodsInfo& goods);
  // Shows the more-menu: one row per image name and text (the shorter list counts); a menu built
  // earlier is shown again as it was.
  void showMore(const std::vector<std::string>& imageNames, const std::vector<std::string>& texts);
  void moreDiscoloration(ui::Button& button);
  void moreAction(ui::Button& button);
  void dismissMore();
  // The search page; a chosen keyword reaches `completion` 0.1 s after the page has gone.
  void showSearchView(const std::optional<std::string>& keyword, SearchBlock completion);
  // Seconds since 1970 in the device's time zone: type 0 "yyyy-MM-dd HH:mm", 1 "yyyy-MM-dd",
  // 3 "yyyy-MM-dd HH:mm:ss"; the empty text for no value or another type.
  std::string timeConverSion(const std::optional<fnd::Value>& seconds, std::int32_t type) const;

 private:
  fnd::Subscription cover_;
  int waiting_ = 0;
};

}  // namespace mall

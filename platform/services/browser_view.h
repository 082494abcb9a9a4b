#pragma once
// The web engine stand-in: a small browser core in one view. Pages come over the HTTP client;
// an HTML5 parser gives the title, text, links, buttons and forms; a script engine of the page
// runs its inline and linked scripts and the user scripts (document start and end) with the page
// surface store pages use: document.title, location.href (assigning it navigates), setTimeout,
// console, alert/confirm/prompt (answered through the delegate's panels; the page's script waits
// for a confirm's or a prompt's answer while the app goes on), and
// window.webkit.messageHandlers.NAME.postMessage(body) for every registered handler name.
//
// Every navigation asks the delegate first, with its navigation type and frame: a tapped link
// (LinkActivated), a submitted form (FormSubmitted), a reload, the engine's own back (BackForward)
// and a script's or the owner's load (Other). Load events: start, commit (the page is parsed and
// shown; its scripts may run), finish (its scripts have run), failure (transport error; -999 when
// a new navigation cancels one in flight), progress from 0 to 1.
//
// A page cannot hold the app: the page is parsed off the main loop, and one past the size or
// nesting bounds shows a short refusal in its place; linked scripts arrive through the HTTP client
// while the page shows, and run in document order; the page's scripts and timers take a bounded
// share of the time (less while the page is out of sight, whose timers wake once a second at
// most) and end with the page; its dialogs come one at a time, and a page that asks for more than
// a few in a row gets no more; its console and error lines are rate-limited. A script stopped for
// its time navigates nowhere; a page whose scripts were stopped kMaxStoppedScripts times in a row
// of loads it asked for itself runs no scripts until it is loaded again by the app or a person.
//
// The page shows as text: its title, its text blocks, and its links, buttons and fields as
// controls (a tap on a link follows it; typing into a field fills the form). Main thread only.

#include <cstdint>
#include <deque>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "foundation/error.h"
#include "foundation/http_client.h"
#include "foundation/value.h"
#include "services/html_document.h"
#include "services/script_context.h"
#include "ui/controls.h"
#include "ui/scroll_view.h"
#include "ui/view.h"

namespace sdk {

// Bounds of what a page's scripts may take.
// Linked scripts fetched for one page (the rest are left out), and the time all of them may take
// to arrive (they load together); each may be as large as a page (fnd::kMaxPageBytes).
inline constexpr std::size_t kMaxLinkedScripts = 16;
inline constexpr double kLinkedScriptsSeconds = 15;
// Seconds of script a page may run per second of wall time (both on the loop's clock), shown and
// out of sight. A page's queued scripts (its own, then its timers) run in turns of
// kScriptSliceSeconds at most (a single script may run to the script engine's time limit), each
// turn followed by the rest that keeps the page within its share.
inline constexpr double kScriptShareShown = 0.2;
inline constexpr double kScriptShareHidden = 0.01;
inline constexpr double kScriptSliceSeconds = 0.1;
// A page out of sight wakes for its timers once in this many seconds at most.
inline constexpr double kHiddenTimerSeconds = 1;
// Timers a page may have waiting; later ones are dropped.
inline constexpr std::size_t kMaxPendingTimers = 1000;
// Dialogs (alert, confirm, prompt) come one at a time; one asked while another is open, or within
// kDialogRowSeconds of the last one's end, is in a row with it. A page that asks for more than
// kMaxDialogsInRow in a row gets no more dialogs (alert returns, confirm is false, prompt null).
inline constexpr int kMaxDialogsInRow = 3;
inline constexpr double kDialogRowSeconds = 1;
// Pages whose scripts were stopped for their time, one after another without a load by the app
// or a person in between, after which the view runs no page scripts until such a load.
inline constexpr int kMaxStoppedScripts = 3;
// Console and script error lines a page may write per second; the rest are counted, not written.
inline constexpr int kMaxLogLinesPerSecond = 20;
// Messages a page may post to the app's handlers per second; the rest are counted and dropped.
inline constexpr int kMaxMessagesPerSecond = 20;

enum class NavigationType : int {
  LinkActivated = 0,
  FormSubmitted = 1,
  BackForward = 2,
  Reload = 3,
  FormResubmitted = 4,
  Other = -1,
};

struct NavigationAction {
  fnd::HttpRequest request;
  std::string mainDocumentURL;  // the main frame's address: equal to the request's for a main-frame load
  NavigationType navigationType = NavigationType::Other;
  bool targetIsMainFrame = true;
};

struct ScriptMessage {
  std::string name;       // the handler name the page posted to
  fnd::Value body;        // the posted value as JSON
  std::string frameURL;   // the address of the page that posted it
  bool isMainFrame = true;
};

class BrowserView;

class BrowserViewDelegate {
 public:
  virtual ~BrowserViewDelegate() = default;
  virtual bool decidePolicyForNavigationAction(BrowserView&, const NavigationAction&) { return true; }
  virtual void didStartProvisionalNavigation(BrowserView&) {}
  virtual void didCommitNavigation(BrowserView&) {}
  virtual void didFinishNavigation(BrowserView&) {}
  virtual void didFailNavigation(BrowserView&, const fnd::Error&) {}
  virtual void estimatedProgressChanged(BrowserView&, double) {}
  // Script panels. The page's script waits for the answer of a confirm or a prompt (given at once
  // or later; the app goes on meanwhile); a panel that goes away unanswered answers "no" (confirm
  // false, prompt null). A page that goes away while its panel shows gets no answer.
  virtual void runJavaScriptAlertPanel(BrowserView&, const std::string& /*message*/, std::function<void()> done) {
    done();
  }
  virtual void runJavaScriptConfirmPanel(BrowserView&, const std::string& /*message*/,
                                         std::function<void(bool)> done) {
    done(false);
  }
  virtual void runJavaScriptTextInputPanel(BrowserView&, const std::string& /*prompt*/,
                                           const std::string& /*defaultText*/,
                                           std::function<void(std::optional<std::string>)> done) {
    done(std::nullopt);
  }
  // A message posted to a registered handler (delivered on the main loop, after the posting script).
  virtual void didReceiveScriptMessage(BrowserView&, const ScriptMessage&) {}
};

class BrowserView : public ui::View {
 public:
  struct UserScript {
    std::string source;
    bool atDocumentStart = true;
    bool forMainFrameOnly = true;
  };
  using EvaluationDone = std::function<void(const fnd::Value& result, const std::optional<fnd::Error>& error)>;

  explicit BrowserView(ui::Rect frame = {});
  ~BrowserView() override;

  void setDelegate(std::weak_ptr<BrowserViewDelegate> delegate) { delegate_ = std::move(delegate); }
  void addUserScript(UserScript script) { userScripts_.push_back(std::move(script)); }
  void addScriptMessageHandler(std::string name);
  void setCustomUserAgent(std::string agent) { userAgent_ = std::move(agent); }
  const std::string& customUserAgent() const { return userAgent_; }

  // Starts a navigation of type Other (after the delegate's decision).
  void loadRequest(fnd::HttpRequest request);
  // Shows `html` as the page at `baseURL` (a navigation of type Other, decided like any other).
  void loadHTMLString(std::string html, std::string baseURL);
  void reload();
  void stopLoading();
  bool canGoBack() const { return historyIndex_ > 0; }
  void goBack();

  // The page's address (the committed one), or none before the first commit.
  std::optional<std::string> URL() const { return url_; }
  // The page's document.title as its scripts left it.
  std::string title() const;
  double estimatedProgress() const { return progress_; }
  // From the start of a navigation until its page's own scripts have run.
  bool isLoading() const { return inFlight_ != 0 || parsing_ || !documentDone_; }
  const HtmlDocument& document() const { return document_; }

  // Runs a script in the page; the completion gets the result as JSON, or an error (script error,
  // no page, or the page's scripts stopped): before this returns, or once a panel the script
  // waits for is answered. Never when the page goes away first.
  void evaluateJavaScript(const std::string& script, EvaluationDone done = {});

  // A person's tap on the page's n-th link (0-based, in reading order); false when there is none.
  bool tapLink(std::size_t n);

  // The address `href` names when read on a page at `base` (an absolute URL); empty when it names none.
  static std::string resolveURL(const std::string& base, const std::string& href);

  // Whether the page is in a window and nothing over it in the view tree is hidden (a screen under
  // a full-screen presentation is): its timers run at full pace then.
  bool isShown() const;

  std::string_view kindName() const override { return "WebPage"; }
  std::optional<std::string> renderText() const override;
  void layoutSubviews() override;
  void didMoveToWindow() override;

 private:
  struct PageScript {
    enum class State { Waiting, Ready, Skipped };
    State state = State::Ready;
    std::string source;
    fnd::HttpClient::Handle fetch = 0;
  };

  bool decide(const fnd::HttpRequest& request, NavigationType type);
  void startNavigation(fnd::HttpRequest request, NavigationType type);
  // A navigation asked by a script of the page of `generation` (a reload when it names no
  // address), started once the script has run; a later ask replaces it, as in a browser, so a
  // script asking in a loop starts one.
  void navigateAfterScript(std::uint64_t generation, std::optional<std::string> target);
  // The page's reply arrived: parsed off the main loop, then committed.
  void receive(std::string url, NavigationType type, fnd::HttpResponse response);
  void commit(const std::string& url, NavigationType type, HtmlDocument document);
  void loadLinkedScripts();
  void finishDocument();
  void unloadPage();
  void installPageSurface();
  // Runs one of the page's queued scripts or timers in its turn, adding the time it took to
  // `seconds`; false when it waits for a panel (it ends in a turn of its own).
  bool runPageScript(std::string source, double& seconds);
  // Runs a script that may wait for a panel (taps, the owner's evaluations, the page's turns);
  // `then` follows its end unless the page went away first. One that waited schedules the page's
  // next turn after `then`.
  void runScript(std::string source, std::function<void(BrowserView&, const ScriptContext::Result&)> then);
  // Runs a script at once that cannot wait (the page surface, user scripts, the document's end).
  ScriptContext::Result runNow(const std::string& source);
  // After every script: its error in the page's log; a script stopped for its time ends the
  // page's scripting and its asked navigation, and counts towards kMaxStoppedScripts.
  void scriptEnded(const ScriptContext::Result& result);
  // Runs the page's queued scripts and due timers for one turn, then rests.
  void pump();
  void scheduleWake();
  // A script of the page's own is next and can run (or all have run and the document may finish).
  bool hasQueuedScript() const;
  // All the page's own scripts have run and the document has not finished yet.
  bool finishDue() const;
  bool addTimer(std::int64_t id, double seconds);
  void clearTimer(std::int64_t id);
  // Counts a dialog the page asks for; false when the page gets no more dialogs.
  bool admitDialog(std::uint64_t generation);
  void showAlert(const std::string& message);
  void dialogClosed(std::uint64_t generation);
  struct DialogEnd;
  struct PanelAnswer;
  // Writes a line of the page's own to the log, within the page's rate.
  void pageLog(const std::string& line);
  void setProgress(double value);
  void rebuildContent();
  void activateBlock(std::size_t index);
  // Follows a tapped link or button once its onclick has run.
  void followBlock(const HtmlBlock& block);
  void submitForm(int form);
  std::shared_ptr<BrowserViewDelegate> delegate() const { return delegate_.lock(); }

  std::weak_ptr<BrowserViewDelegate> delegate_;
  std::vector<UserScript> userScripts_;
  std::vector<std::string> handlerNames_;
  std::string userAgent_;
  std::optional<std::string> url_;
  HtmlDocument document_;
  std::unique_ptr<ScriptContext> scripts_;
  fnd::HttpClient::Handle inFlight_ = 0;
  bool parsing_ = false;
  std::uint64_t navigation_ = 0;  // bumps when a navigation starts or stops: late replies of older ones do nothing
  double progress_ = 0;
  // The page's own scripts in document order, the next to run, and whether all have run.
  std::vector<PageScript> pageScripts_;
  std::size_t nextScript_ = 0;
  bool documentDone_ = true;
  // Waiting timers: due time on the loop's clock, and id (ids grow, so equal times keep their order).
  std::set<std::pair<double, std::int64_t>> timers_;
  std::unordered_map<std::int64_t, double> timerDue_;
  bool timersFull_ = false;
  double restUntil_ = 0;  // the page's queued scripts wait until then (loop time)
  double lastHiddenWake_ = -std::numeric_limits<double>::infinity();
  std::uint64_t wakeTimer_ = 0;  // the loop's id of the scheduled turn, if any
  double wakeAt_ = 0;
  bool wakePosted_ = false;
  std::uint64_t wakeToken_ = 0;  // a posted or scheduled turn runs only while it is the latest
  // Dialogs of the page shown now.
  bool dialogOpen_ = false;
  std::deque<std::string> queuedAlerts_;  // alerts asked while a dialog was open, shown in turn
  int dialogsInRow_ = 0;
  double lastDialogEnd_ = -std::numeric_limits<double>::infinity();
  bool dialogsSuppressed_ = false;
  // What a page may do so many times a second: the rest is counted, and the count logged once a
  // later second admits again.
  struct PerSecond {
    double second = -std::numeric_limits<double>::infinity();
    int used = 0;
    int dropped = 0;
    // True while the current second (loop time) has room; `dropped` names what is left out.
    bool admit(int limit, const char* droppedText);
  };
  PerSecond logLines_, messages_;
  std::vector<std::string> history_;
  std::size_t historyIndex_ = 0;
  std::shared_ptr<ui::ScrollView> content_;
  std::vector<std::pair<std::size_t, std::shared_ptr<ui::View>>> blockViews_;  // block index, its view
  std::uint64_t generation_ = 0;  // bumps at every commit; late timers of an old page do nothing
  struct ScriptNavigation {
    std::uint64_t generation = 0;
    std::optional<std::string> target;  // none: a reload
  };
  std::optional<ScriptNavigation> scriptNavigation_;  // the last one asked, until started
  bool scriptNavigationPosted_ = false;
  bool navigationByPage_ = false;  // the navigation starting now was asked by a script
  int stoppedScripts_ = 0;         // pages with a script stopped since the last load by the app or a person
  bool scriptsBarred_ = false;     // kMaxStoppedScripts reached: pages load without scripts
  bool stopCounted_ = false;       // the page shown now was stopped, and counted in stoppedScripts_
  double scriptWaited_ = 0;        // loop time scripts spent waiting for panels, in all
};

}  // namespace sdk

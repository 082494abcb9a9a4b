#pragma once
// The web engine stand-in: a small browser core in one view. Pages come over the HTTP client;
// an HTML5 parser gives the title, text, links, buttons and forms; a script engine of the page
// runs its inline and linked scripts and the user scripts (document start and end) with the page
// surface store pages use: document.title, location.href (assigning it navigates), setTimeout,
// console, alert/confirm/prompt (answered through the delegate's panels), and
// window.webkit.messageHandlers.NAME.postMessage(body) for every registered handler name.
//
// Every navigation asks the delegate first, with its navigation type and frame: a tapped link
// (LinkActivated), a submitted form (FormSubmitted), a reload, the engine's own back (BackForward)
// and a script's or the owner's load (Other). Load events: start, commit (the page is parsed and
// its scripts may run), finish (its scripts have run), failure (transport error; -999 when a new
// navigation cancels one in flight), progress from 0 to 1.
//
// The page shows as text: its title, its text blocks, and its links, buttons and fields as
// controls (a tap on a link follows it; typing into a field fills the form). Main thread only.

#include <functional>
#include <memory>
#include <optional>
#include <string>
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
  // Script panels. A panel answered before the call returns gives the page that answer; one
  // answered later can no longer reach the page, which then took "no" (confirm false, prompt null).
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
  void reload();
  void stopLoading();
  bool canGoBack() const { return historyIndex_ > 0; }
  void goBack();

  // The page's address (the committed one), or none before the first commit.
  std::optional<std::string> URL() const { return url_; }
  // The page's document.title as its scripts left it.
  std::string title() const;
  double estimatedProgress() const { return progress_; }
  bool isLoading() const { return inFlight_ != 0; }
  const HtmlDocument& document() const { return document_; }

  // Runs a script in the page; the completion gets the result as JSON, or an error (script error,
  // no page, or the page's scripts stopped), before this returns.
  void evaluateJavaScript(const std::string& script, EvaluationDone done = {});

  // A person's tap on the page's n-th link (0-based, in reading order); false when there is none.
  bool tapLink(std::size_t n);

  // The address `href` names when read on a page at `base` (an absolute URL); empty when it names none.
  static std::string resolveURL(const std::string& base, const std::string& href);

  std::string kindName() const override { return "WebPage"; }
  std::optional<std::string> renderText() const override;
  void layoutSubviews() override;

 private:
  void startNavigation(fnd::HttpRequest request, NavigationType type);
  void commit(const fnd::HttpRequest& request, const fnd::HttpResponse& response, NavigationType type);
  void finishDocument();
  void installPageSurface();
  void runPageScript(const std::string& source);
  void setProgress(double value);
  void rebuildContent();
  void activateBlock(std::size_t index);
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
  std::optional<fnd::HttpRequest> pending_;  // the request in flight
  NavigationType pendingType_ = NavigationType::Other;
  double progress_ = 0;
  std::vector<std::string> history_;
  std::size_t historyIndex_ = 0;
  std::shared_ptr<ui::ScrollView> content_;
  std::vector<std::pair<std::size_t, std::shared_ptr<ui::View>>> blockViews_;  // block index, its view
  std::uint64_t generation_ = 0;  // bumps at every commit; late timers of an old page do nothing
};

}  // namespace sdk

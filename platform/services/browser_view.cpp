/*
 * Loads web pages, shows them as a column of simple views and runs their scripts in turns on the
 * main loop. A navigation is put to the delegate, fetched, parsed in the background and committed;
 * commit replaces the old page, installs the script surface and queues the page's scripts. From
 * there pump runs queued scripts and due timers in short slices, and scheduleWake plans the next
 * turn. navigation_ numbers the loads and generation_ the committed pages; late callbacks compare
 * the number they captured and drop out when it is stale.
 */
#include "services/browser_view.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include "foundation/log.h"
#include "foundation/run_loop.h"
#include "foundation/url.h"
#include "ui/render.h"

namespace sdk {

namespace {

// Used by layoutSubviews: the least height of a text block, the height of fields and buttons, and
// the border around the column.
constexpr double kLineHeight = 20;
constexpr double kControlHeight = 30;
constexpr double kPageMargin = 8;

// The page surface every page gets before its own scripts run. `__native` is the one way out.
constexpr const char* kPageSurface = R"JS(
(function (g, title, handlerNames) {
  var N = g.__native;
  g.window = g;
  g.self = g;
  var timers = {}, nextTimer = 1;
  g.setTimeout = function (f, ms) {
    var id = nextTimer++;
    timers[id] = f;
    if (N('timer', id, +ms || 0) === false) delete timers[id];
    return id;
  };
  g.clearTimeout = function (id) {
    if (timers[id] === undefined) return;
    delete timers[id];
    N('clearTimer', +id);
  };
  g.__runTimer = function (id) {
    var f = timers[id];
    delete timers[id];
    if (typeof f === 'function') f(); else if (typeof f === 'string') (0, eval)(f);
  };
  g.alert = function (m) { N('alert', m === undefined ? '' : String(m)); };
  g.confirm = function (m) { return N('confirm', m === undefined ? '' : String(m)) === true; };
  g.prompt = function (m, d) {
    var r = N('prompt', m === undefined ? '' : String(m), d === undefined || d === null ? '' : String(d));
    return typeof r === 'string' ? r : null;
  };
  var log = function () { N('console', Array.prototype.join.call(arguments, ' ')); };
  g.console = { log: log, info: log, warn: log, error: log, debug: log };
  var location = {};
  Object.defineProperty(location, 'href', {
    get: function () { return N('url'); },
    set: function (u) { N('navigate', String(u)); }
  });
  location.assign = location.replace = function (u) { N('navigate', String(u)); };
  location.reload = function () { N('reload'); };
  location.toString = function () { return N('url'); };
  var document = { title: title, readyState: 'loading' };
  g.document = document;
  var locationAccess = { get: function () { return location; }, set: function (u) { N('navigate', String(u)); } };
  Object.defineProperty(g, 'location', locationAccess);
  Object.defineProperty(document, 'location', locationAccess);
  g.open = function (u) { if (u !== undefined) N('navigate', String(u)); return null; };
  var handlers = {};
  handlerNames.forEach(function (name) {
    handlers[name] = { postMessage: function (body) { N('post', name, body); } };
  });
  g.webkit = { messageHandlers: handlers };
})
)JS";

// True when a colon follows a leading letter and nothing but letters, digits, "+", "-" or ".".
// "mailto:x" has a scheme; "a/b:c" has none, as the slash comes first.
bool hasScheme(const std::string& href) {
  if (href.empty() || !std::isalpha(static_cast<unsigned char>(href[0]))) return false;
  for (char c : href) {
    if (c == ':') return true;
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') return false;
  }
  return false;
}

// Bytes a URL may not hold as they are (blanks, non-ASCII, quotes) become escapes.
std::string escapedHref(const std::string& href) {
  std::string out;
  static const char* hex = "0123456789ABCDEF";
  for (unsigned char c : href) {
    // "%" is not in this list, so escapes already in the link stay as they are: "a b%20c" becomes
    // "a%20b%20c". A non-ASCII character gets one escape for each of its bytes.
    if (c <= 0x20 || c >= 0x7f || c == '"' || c == '<' || c == '>' || c == '\\' || c == '^' || c == '`' ||
        c == '{' || c == '|' || c == '}') {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

// "/a/./b/../c" -> "/a/c".
std::string withoutDotSegments(const std::string& path) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  // "<=" gives a path that ends in a slash one last empty part, which keeps that slash in the
  // result.
  while (start <= path.size()) {
    const std::size_t slash = path.find('/', start);
    const std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    if (part == "..") {
      // The first part is the empty one before the leading slash. Keeping it stops ".." at the
      // root: "/../a" gives "/a".
      if (parts.size() > 1) parts.pop_back();
    } else if (part != ".") {
      parts.push_back(part);
    }
    if (slash == std::string::npos) {
      // A path ending in a dot segment names a directory, so an empty part is added for the
      // closing slash: "/a/b/.." gives "/a/".
      if (part == "." || part == "..") parts.emplace_back();
      break;
    }
    start = slash + 1;
  }
  std::string out;
  for (std::size_t i = 0; i < parts.size(); ++i) out += (i ? "/" : "") + parts[i];
  return out.empty() || out[0] != '/' ? "/" + out : out;
}

// Without a "#", find gives npos and the whole URL is returned.
std::string withoutFragment(const std::string& url) { return url.substr(0, url.find('#')); }

// Decides what may be fetched, for pages and linked scripts alike. A URL that does not parse, such
// as the empty one resolveURL gives on failure, is not a web URL.
bool isWebScheme(const std::string& url) {
  auto parsed = fnd::URL::parse(url);
  return parsed && (parsed->scheme() == "http" || parsed->scheme() == "https");
}

}  // namespace

// The end of one dialog of the page, answered or not: when the page's answer callback is called,
// or when the last copy of it goes uncalled.
struct BrowserView::DialogEnd {
  std::weak_ptr<BrowserView> view;
  std::uint64_t generation = 0;
  bool ended = false;
  DialogEnd(std::weak_ptr<BrowserView> v, std::uint64_t g) : view(std::move(v)), generation(g) {}
  DialogEnd(const DialogEnd&) = delete;
  DialogEnd& operator=(const DialogEnd&) = delete;
  ~DialogEnd() { end(); }
  // Can be reached through the answer callback and again from the destructor; the flag lets one of
  // them through. The generation goes along so that a dialog of a replaced page does not count as
  // the end of one on the new page.
  void end() {
    if (ended) return;
    ended = true;
    if (auto v = view.lock()) v->dialogClosed(generation);
  }
};

// The answer of a confirm or prompt panel to the script waiting for it: given at once when the
// panel answers before the page's call returns, else from a task of its own once it answers
// (the rest of the script runs there). A panel that goes away unanswered answers `no`. The time
// the panel shows is no time the script took.
struct BrowserView::PanelAnswer {
  std::weak_ptr<BrowserView> view;
  ScriptContext::Resume resume;
  fnd::Value no;
  double shownAt = 0;
  bool inCall = true;  // the page's call has not returned yet
  bool given = false;
  DialogEnd end;
  PanelAnswer(std::weak_ptr<BrowserView> v, std::uint64_t generation, ScriptContext::Resume r, fnd::Value n)
      : view(v), resume(std::move(r)), no(std::move(n)), shownAt(fnd::RunLoop::main().now()), end(std::move(v), generation) {}
  PanelAnswer(const PanelAnswer&) = delete;
  PanelAnswer& operator=(const PanelAnswer&) = delete;
  // The delegate's callback shares ownership of this object, so dropping the callback unused ends
  // here. After a real answer, give returns at once.
  ~PanelAnswer() { give(no); }
  void give(fnd::Value answer) {
    if (given) return;
    given = true;
    // Closes the dialog before the script goes on, since the script may ask for its next dialog
    // right away.
    end.end();
    if (inCall) return resume(std::move(answer));
    auto page = view.lock();
    if (!page) return;  // its script went with it
    // A panel shown at 10.0 and answered at 14.5 adds 4.5 seconds, which runPageScript takes off
    // the script's measured time.
    page->scriptWaited_ += fnd::RunLoop::main().now() - shownAt;
    // Posted, so the rest of the script does not run inside the panel's own callback or inside
    // this object's destructor.
    fnd::dispatch::main([weak = view, resume = std::move(resume), answer = std::move(answer)] {
      if (auto keep = weak.lock()) resume(answer);
    });
  }
};

BrowserView::BrowserView(ui::Rect frame) : ui::View(frame) {
  content_ = ui::make<ui::ScrollView>(ui::Rect{0, 0, frame.size.width, frame.size.height});
  addSubview(content_);
}

BrowserView::~BrowserView() {
  // The callbacks hold weak references and would find the view gone; cancelling ends transfers and
  // a timer that nobody needs any more.
  if (inFlight_) fnd::HttpClient::shared().cancel(inFlight_);
  for (const auto& script : pageScripts_)
    if (script.fetch) fnd::HttpClient::shared().cancel(script.fetch);
  if (wakeTimer_) fnd::RunLoop::main().cancel(wakeTimer_);
}

void BrowserView::addScriptMessageHandler(std::string name) {
  // A repeated name is ignored. The names are read when a page's surface is installed, so one
  // added later reaches the next page, not the one shown.
  for (const auto& n : handlerNames_)
    if (n == name) return;
  handlerNames_.push_back(std::move(name));
}

// Turns a link into an absolute URL by testing the forms a link can take, from the most to the
// least specific. For a page at /a/b.html, "c.html" gives /a/c.html, "/c.html" gives /c.html and
// "?x=1" gives /a/b.html?x=1. The result is empty when the link has no scheme and the base gives
// none.
std::string BrowserView::resolveURL(const std::string& base, const std::string& rawHref) {
  std::string href = rawHref;
  while (!href.empty() && std::isspace(static_cast<unsigned char>(href.front()))) href.erase(href.begin());
  while (!href.empty() && std::isspace(static_cast<unsigned char>(href.back()))) href.pop_back();
  href = escapedHref(href);
  if (hasScheme(href)) return href;
  auto parsed = fnd::URL::parse(base);
  if (!parsed || parsed->scheme().empty()) return {};
  std::string origin = parsed->scheme() + "://" + parsed->host();
  if (parsed->port()) origin += ":" + std::to_string(*parsed->port());
  const std::string path = parsed->percentEncodedPath().empty() ? "/" : parsed->percentEncodedPath();
  const std::string query = parsed->query() ? "?" + *parsed->query() : "";
  if (href.empty()) return withoutFragment(base);
  // A link starting with "//" names its own host and borrows just the scheme. It must be tested
  // before the single slash below, which would match it too.
  if (href.rfind("//", 0) == 0) return parsed->scheme() + ":" + href;
  if (href[0] == '#') return withoutFragment(base) + href;
  if (href[0] == '?') return origin + path + href;
  // The query and fragment are set aside, so dots and slashes inside them are not taken for path
  // segments, as in "x?p=../y".
  std::string rest = href, suffix;
  if (const std::size_t cut = rest.find_first_of("?#"); cut != std::string::npos) {
    suffix = rest.substr(cut);
    rest.resize(cut);
  }
  if (rest[0] == '/') return origin + withoutDotSegments(rest) + suffix;
  // Everything up to and including the last slash: "/a/b.html" gives "/a/".
  const std::string directory = path.substr(0, path.rfind('/') + 1);
  return origin + withoutDotSegments(directory + rest) + suffix;
}

void BrowserView::loadRequest(fnd::HttpRequest request) { startNavigation(std::move(request), NavigationType::Other); }

void BrowserView::loadHTMLString(std::string html, std::string baseURL) {
  // Delegate calls below may release the last outside reference to the view; this one lets the
  // method finish.
  auto keep = std::static_pointer_cast<BrowserView>(shared_from_this());
  if (!decide(fnd::HttpRequest("GET", baseURL), NavigationType::Other)) return;
  // Clears the record of stopped scripts for loads that the page did not ask for itself.
  // navigationByPage_ is set while navigateAfterScript's task runs.
  if (!navigationByPage_) {
    stoppedScripts_ = 0;
    scriptsBarred_ = false;
  }
  stopLoading();
  // stopLoading counts up just when something was under way, so a new number is taken here in any
  // case.
  ++navigation_;
  // The string is dressed as a fetched reply, so it takes the same way through receive and commit
  // as a page from the network.
  fnd::HttpResponse page;
  page.status = 200;
  page.contentType = "text/html";
  page.body = std::move(html);
  if (auto d = delegate()) d->didStartProvisionalNavigation(*this);
  setProgress(0.1);
  receive(std::move(baseURL), NavigationType::Other, std::move(page));
}

void BrowserView::reload() {
  if (!url_) return;
  // A plain GET of the current URL, also when the page first came as the answer to a posted form.
  fnd::HttpRequest request("GET", *url_);
  startNavigation(std::move(request), NavigationType::Reload);
}

void BrowserView::stopLoading() {
  // With nothing under way there is nothing to cancel, and the delegate hears of no failure.
  if (!inFlight_ && !parsing_) return;
  if (inFlight_) fnd::HttpClient::shared().cancel(inFlight_);
  inFlight_ = 0;
  parsing_ = false;
  // A background parse is not interrupted; its result finds a newer number and is dropped.
  ++navigation_;
  if (auto d = delegate()) d->didFailNavigation(*this, fnd::Error::url(fnd::URLError::Cancelled, "cancelled"));
}

void BrowserView::goBack() {
  if (!canGoBack()) return;
  // historyIndex_ moves in commit, not here, so a load that is refused or fails leaves the place
  // in the history as it was.
  startNavigation(fnd::HttpRequest("GET", history_[historyIndex_ - 1]), NavigationType::BackForward);
}

bool BrowserView::decide(const fnd::HttpRequest& request, NavigationType type) {
  NavigationAction action;
  action.request = request;
  action.mainDocumentURL = request.url;
  action.navigationType = type;
  auto d = delegate();
  // Without a delegate every navigation is allowed.
  return !d || d->decidePolicyForNavigationAction(*this, action);
}

// The common way in for requests, reloads, going back, links, forms and scripts. The delegate
// decides first; a refusal leaves the page shown and any load under way untouched.
void BrowserView::startNavigation(fnd::HttpRequest request, NavigationType type) {
  auto keep = std::static_pointer_cast<BrowserView>(shared_from_this());
  if (!decide(request, type)) return;
  if (!navigationByPage_) {  // loaded by the app or a person: the page may script again
    stoppedScripts_ = 0;
    scriptsBarred_ = false;
  }
  // A link to another place of the page shown moves within it: nothing is fetched.
  if (url_ && type != NavigationType::Reload && request.method == "GET" && request.url.find('#') != std::string::npos &&
      withoutFragment(request.url) == withoutFragment(*url_)) {
    // The page, its scripts and its timers stay, and the history gets no entry.
    url_ = request.url;
    return;
  }
  stopLoading();
  if (!isWebScheme(request.url)) {
    if (request.url == "about:blank") {
      ++navigation_;
      // Commits an empty document directly, with no fetch and no parse, but still as a page of its
      // own with a history entry.
      commit("about:blank", type, HtmlDocument{});
      return;
    }
    if (auto d = delegate()) d->didFailNavigation(*this, fnd::Error::url(fnd::URLError::UnsupportedURL, "unsupported URL"));
    return;
  }
  if (!userAgent_.empty()) request.setHeader("User-Agent", userAgent_);
  // A longer page comes back as the DataLengthExceedsMaximum error, which the callback below turns
  // into a refusal page.
  request.maxResponseBytes = fnd::kMaxPageBytes;
  // The callback keeps this number. Once another load starts or this one is stopped, the numbers
  // differ and the reply is ignored.
  const std::uint64_t navigation = ++navigation_;
  std::weak_ptr<BrowserView> weak = keep;
  inFlight_ = fnd::HttpClient::shared().send(request, [weak, navigation, type, url = request.url](fnd::HttpResponse response) {
    auto self = weak.lock();
    if (!self || self->navigation_ != navigation) return;
    self->inFlight_ = 0;
    if (response.error && response.error->code == fnd::URLError::DataLengthExceedsMaximum) {
      fnd::log("web page: the page is larger than " + std::to_string(fnd::kMaxPageBytes >> 20) +
               " MB; a refusal shows in its place");
      // Committed like any page, not reported as a failure, so the refusal replaces the old page
      // and enters the history.
      self->commit(response.url.empty() ? url : response.url, type, HtmlDocument::refused(HtmlRefusal::TooLarge));
      return;
    }
    if (response.error) {
      // On other errors the old page stays on show; just the progress falls back to zero before
      // the delegate is told.
      self->setProgress(0);
      if (auto d = self->delegate()) d->didFailNavigation(*self, *response.error);
      return;
    }
    self->receive(url, type, std::move(response));
  });
  if (auto d = delegate()) d->didStartProvisionalNavigation(*this);
  setProgress(0.1);
}

void BrowserView::receive(std::string url, NavigationType type, fnd::HttpResponse response) {
  // After a redirect the reply's own URL counts, since relative links must resolve against it.
  if (!response.url.empty()) url = response.url;
  parsing_ = true;
  const std::uint64_t navigation = navigation_;
  std::weak_ptr<BrowserView> weak = std::static_pointer_cast<BrowserView>(shared_from_this());
  // Shared, so that the background task can be copied without copying the page's text.
  auto reply = std::make_shared<fnd::HttpResponse>(std::move(response));
  fnd::dispatch::background<HtmlDocument>(
      [reply] { return HtmlDocument::parse(reply->text()); },
      [weak, navigation, type, url = std::move(url)](HtmlDocument document) {
        auto self = weak.lock();
        // Back on the main loop, the result counts only if this load is still the newest and was
        // not stopped while the parse ran.
        if (!self || self->navigation_ != navigation || !self->parsing_) return;
        self->parsing_ = false;
        if (document.refusal == HtmlRefusal::TooLarge)
          fnd::log("web page: the page needs more memory than a page may take; a refusal shows in its place");
        else if (document.refusal == HtmlRefusal::TooDeep)
          fnd::log("web page: the page nests deeper than " + std::to_string(fnd::kMaxNestingDepth) +
                   " levels or takes too long to read; a refusal shows in its place");
        self->commit(url, type, std::move(document));
      });
}

// Makes the parsed document the page shown. The order matters: the old page's work is cleared
// first, the generation changes before views and natives capture it, and the page's own scripts
// are queued last, after the surface and the early user scripts.
void BrowserView::commit(const std::string& url, NavigationType type, HtmlDocument document) {
  auto keep = std::static_pointer_cast<BrowserView>(shared_from_this());
  unloadPage();
  url_ = url;
  if (type == NavigationType::BackForward && historyIndex_ > 0) {
    --historyIndex_;
  } else if (type != NavigationType::Reload) {
    // A new page cuts off whatever lay ahead: with a, b, c and the index at b, loading d leaves a,
    // b, d.
    if (!history_.empty()) history_.resize(historyIndex_ + 1);
    history_.push_back(*url_);
    historyIndex_ = history_.size() - 1;
  }
  ++generation_;
  const std::uint64_t generation = generation_;
  document_ = std::move(document);
  documentDone_ = false;
  // A refused page runs nothing.
  if (document_.refusal == HtmlRefusal::None && !scriptsBarred_) {
    // Each page gets a fresh script context, so no global, timer function or changed title carries
    // over from the page before.
    scripts_ = std::make_unique<ScriptContext>(ScriptContext::defaultLimits());
    stopCounted_ = false;
    installPageSurface();
  } else {
    // With no context, runScript and runNow answer "no page" and title falls back to the parsed
    // one.
    scripts_.reset();
  }
  rebuildContent();
  setProgress(0.5);
  // These run before any script of the page, because the page's own are queued further down and
  // run in pump.
  if (scripts_)
    for (const auto& script : userScripts_)
      if (script.atDocumentStart) runNow(script.source);
  if (auto d = delegate()) d->didCommitNavigation(*this);
  if (generation != generation_) return;  // the page was replaced meanwhile
  if (document_.shortened) pageLog("web page: the page has more than it may show or run; the rest is left out");
  loadLinkedScripts();
  scheduleWake();
}

// Drops all that belongs to the page being replaced: fetches, queued scripts, timers, wakes and
// dialog counts. restUntil_ is left as it is, so a page cannot escape its rest by loading itself
// again.
void BrowserView::unloadPage() {
  for (auto& script : pageScripts_)
    if (script.fetch) fnd::HttpClient::shared().cancel(script.fetch);
  pageScripts_.clear();
  nextScript_ = 0;
  // Keeps finishDue and hasQueuedScript false until commit opens the next document.
  documentDone_ = true;
  timers_.clear();
  timerDue_.clear();
  timersFull_ = false;
  if (wakeTimer_) fnd::RunLoop::main().cancel(wakeTimer_);
  wakeTimer_ = 0;
  wakePosted_ = false;
  // A posted wake cannot be taken back; with a new token it does nothing when it arrives.
  ++wakeToken_;
  dialogOpen_ = false;
  queuedAlerts_.clear();
  dialogsInRow_ = 0;
  // Minus infinity puts the last dialog endlessly far back, so a new page's first one starts a new
  // row.
  lastDialogEnd_ = -std::numeric_limits<double>::infinity();
  dialogsSuppressed_ = false;
}

// Queues the scripts in document order. Linked ones are all requested now but hold their places as
// Waiting, so a script that arrives early still runs after those before it.
void BrowserView::loadLinkedScripts() {
  std::weak_ptr<BrowserView> weak = std::static_pointer_cast<BrowserView>(shared_from_this());
  const std::uint64_t generation = generation_;
  std::size_t linked = 0;
  bool leftOut = false;
  for (const auto& script : document_.scripts) {
    if (script.src.empty()) {
      pageScripts_.push_back({PageScript::State::Ready, script.source, 0});
      continue;
    }
    const std::string address = resolveURL(*url_, script.src);
    // A link that cannot be fetched is passed over and does not count towards the limit.
    if (!isWebScheme(address)) continue;
    // The limit applies to linked scripts; inline ones after it are still queued.
    if (linked == kMaxLinkedScripts) {
      if (!leftOut) pageLog("web page: more than " + std::to_string(kMaxLinkedScripts) + " linked scripts; the rest are left out");
      leftOut = true;
      continue;
    }
    ++linked;
    // The callback keeps an index and not a reference, as later push_backs may move the entries.
    const std::size_t index = pageScripts_.size();
    pageScripts_.push_back({PageScript::State::Waiting, {}, 0});
    fnd::HttpRequest fetch("GET", address);
    fetch.timeoutSeconds = kLinkedScriptsSeconds;
    fetch.maxResponseBytes = fnd::kMaxPageBytes;
    // Linked scripts are asked for under the same user agent as the page.
    if (!userAgent_.empty()) fetch.setHeader("User-Agent", userAgent_);
    pageScripts_[index].fetch =
        fnd::HttpClient::shared().send(std::move(fetch), [weak, generation, index](fnd::HttpResponse response) {
          auto self = weak.lock();
          if (!self || self->generation_ != generation || index >= self->pageScripts_.size()) return;
          PageScript& arrived = self->pageScripts_[index];
          arrived.fetch = 0;
          if (response.isSuccess()) {
            arrived.source = response.text();
            arrived.state = PageScript::State::Ready;
          } else {
            // A failed script gives up its place, so that those behind it are not held up for
            // good.
            arrived.state = PageScript::State::Skipped;
            self->pageLog("web page: a linked script did not load (" +
                          std::to_string(response.error ? response.error->code : response.status) + ")");
          }
          // If this was the script the queue stood at, the page can now go on.
          self->scheduleWake();
        });
  }
}

// True when the queue can move: the next script has arrived or was skipped, or the list is used up
// and just the document's end is left. pump tests finishDue first and so does not index past the
// list.
bool BrowserView::hasQueuedScript() const {
  return !documentDone_ &&
         (nextScript_ >= pageScripts_.size() || pageScripts_[nextScript_].state != PageScript::State::Waiting);
}

bool BrowserView::finishDue() const { return !documentDone_ && nextScript_ >= pageScripts_.size(); }

// One turn of the page: finishes the document if that is due, then runs queued scripts, then due
// timers, until the slice is used up, a script stops to wait for a panel or nothing is due. It
// then sets the rest the page owes and plans the next turn.
void BrowserView::pump() {
  auto keep = std::static_pointer_cast<BrowserView>(shared_from_this());
  auto& loop = fnd::RunLoop::main();
  if (wakeTimer_) loop.cancel(wakeTimer_);
  wakeTimer_ = 0;
  wakePosted_ = false;
  if (scripts_ && scripts_->waiting()) return;  // its end gives the next turn
  const double start = loop.now();
  if (start < restUntil_ && !finishDue()) return scheduleWake();
  // Any script or delegate call in the loop may bring in another page; the loop ends as soon as
  // the generation moves.
  const std::uint64_t generation = generation_;
  const bool shown = isShown();
  double spent = 0;
  bool ranTimers = false;
  while (generation == generation_) {
    // The end of the document is no script of the page's: it does not wait for the page's rest.
    if (finishDue()) {
      finishDocument();
      continue;
    }
    // The second test matters when the turn came during the page's rest just to finish the
    // document: no script may run then.
    if (spent >= kScriptSliceSeconds || start < restUntil_) break;
    if (hasQueuedScript()) {
      // The index moves on before the script runs, so a turn entered from inside it would not run
      // the same script again.
      PageScript& script = pageScripts_[nextScript_++];
      // Taking the source out frees its text once the script is done. False means the script now
      // waits for a panel, and its end brings the next turn.
      if (script.state == PageScript::State::Ready && !runPageScript(std::exchange(script.source, {}), spent)) break;
      continue;
    }
    // A stopped context runs nothing more, so its timers would only wake the page in vain.
    if (scripts_ && !scripts_->alive()) {
      timers_.clear();
      timerDue_.clear();
    }
    // The set is ordered by due time and then by id, so timers due at the same moment run in the
    // order they were made.
    if (timers_.empty() || timers_.begin()->first > loop.now()) break;
    // A hidden page gets one round of timers in each kHiddenTimerSeconds.
    if (!shown && start < lastHiddenWake_ + kHiddenTimerSeconds) break;
    const std::int64_t id = timers_.begin()->second;
    // Removed before it runs, so that clearing its own id from inside the timer finds nothing.
    timers_.erase(timers_.begin());
    timerDue_.erase(id);
    ranTimers = true;
    if (!runPageScript("__runTimer(" + std::to_string(id) + ")", spent)) break;
  }
  if (generation != generation_) return;  // a new page has its own turns
  if (ranTimers && !shown) lastHiddenWake_ = start;
  if (spent > 0) {
    const double share = ranTimers && !shown ? kScriptShareHidden : kScriptShareShown;
    // Spreads the time spent so that scripts take no more than their share. With a share of 0.25,
    // 0.1 seconds of script is followed by 0.1 * (4 - 1) = 0.3 seconds of rest: a quarter of the
    // 0.4 in all. max keeps a longer rest already set.
    restUntil_ = std::max(restUntil_, loop.now() + spent * (1 / share - 1));
  }
  scheduleWake();
}

// Finds the earliest moment at which pump has something to do and arranges one wake for it. Called
// after every change that can bring that moment nearer: a script arrived, a timer was added, a
// waiting script ended or the view came on screen.
void BrowserView::scheduleWake() {
  auto& loop = fnd::RunLoop::main();
  const double now = loop.now();
  double when = 0;
  if (finishDue()) {
    when = now;
  } else if (hasQueuedScript()) {
    when = std::max(now, restUntil_);
  } else if (!timers_.empty()) {
    // Reached also while a linked script is still loading, so timers set by earlier scripts do not
    // wait for it.
    when = std::max(timers_.begin()->first, restUntil_);
    if (!isShown()) when = std::max(when, lastHiddenWake_ + kHiddenTimerSeconds);
  } else {
    // Nothing can run yet; a script's arrival or a new timer calls this again.
    return;
  }
  if (wakePosted_) return;  // a turn comes as soon as the loop is free anyway
  std::weak_ptr<BrowserView> weak = std::static_pointer_cast<BrowserView>(shared_from_this());
  if (when <= now) {
    if (wakeTimer_) loop.cancel(wakeTimer_);
    wakeTimer_ = 0;
    wakePosted_ = true;
    // The token is raised when the wake is made, which turns any wake made earlier into one that
    // does nothing.
    fnd::dispatch::main([weak, token = ++wakeToken_] {
      if (auto self = weak.lock(); self && self->wakeToken_ == token) self->pump();
    });
    return;
  }
  // A timer that fires too early does no harm: pump finds nothing due and plans again. One that
  // fires too late must be replaced.
  if (wakeTimer_ && wakeAt_ <= when) return;
  if (wakeTimer_) loop.cancel(wakeTimer_);
  wakeAt_ = when;
  wakeTimer_ = loop.scheduleAt(when, [weak, token = ++wakeToken_] {
    if (auto self = weak.lock(); self && self->wakeToken_ == token) {
      // The timer has fired, so its handle is forgotten before pump would try to cancel it.
      self->wakeTimer_ = 0;
      self->pump();
    }
  });
}

// Being in a window is not enough: one hidden view anywhere above this one hides the page too.
bool BrowserView::isShown() const {
  if (!window()) return false;
  for (const ui::View* v = this; v; v = v->superview())
    if (v->isHidden()) return false;
  return true;
}

void BrowserView::didMoveToWindow() {
  ui::View::didMoveToWindow();
  if (!isShown()) return;
  // Back on screen: timers held back for a hidden page run at the usual pace from now on.
  if (wakeTimer_) fnd::RunLoop::main().cancel(wakeTimer_);
  wakeTimer_ = 0;
  scheduleWake();
}

void BrowserView::finishDocument() {
  // Set before anything runs, so a script or delegate call below cannot bring about a second
  // finish.
  documentDone_ = true;
  if (scripts_) runNow("document.readyState = 'complete';");
  for (const auto& script : userScripts_)
    if (!script.atDocumentStart && scripts_) runNow(script.source);
  setProgress(1.0);
  if (auto d = delegate()) d->didFinishNavigation(*this);
}

// Returns false when the timer is refused; the page's setTimeout then forgets the function it had
// stored. The functions stay in the script, and the view knows just their ids and times.
bool BrowserView::addTimer(std::int64_t id, double seconds) {
  if (timers_.size() >= kMaxPendingTimers) {
    if (!timersFull_)
      pageLog("web page: more than " + std::to_string(kMaxPendingTimers) + " timers waiting; later ones are dropped");
    // Keeps the log to one line for each page, however many timers are refused.
    timersFull_ = true;
    return false;
  }
  const double due = fnd::RunLoop::main().now() + seconds;
  // Kept twice: the set gives the next timer due, and the map gives the due time needed to find a
  // timer's entry in the set by id. Both must change together.
  timers_.insert({due, id});
  timerDue_[id] = due;
  scheduleWake();
  return true;
}

void BrowserView::clearTimer(std::int64_t id) {
  const auto found = timerDue_.find(id);
  // An id that has run, was cleared or was refused is ignored.
  if (found == timerDue_.end()) return;
  timers_.erase({found->second, id});
  timerDue_.erase(found);
}

bool BrowserView::admitDialog(std::uint64_t generation) {
  if (generation != generation_ || dialogsSuppressed_) return false;
  const double now = fnd::RunLoop::main().now();
  // A dialog belongs to the row if another is open or queued, or if the last one closed at most
  // kDialogRowSeconds ago. After a longer pause the count starts again at 1.
  const bool inRow = dialogOpen_ || !queuedAlerts_.empty() || now - lastDialogEnd_ <= kDialogRowSeconds;
  dialogsInRow_ = inRow ? dialogsInRow_ + 1 : 1;
  if (dialogsInRow_ <= kMaxDialogsInRow) return true;
  // Stays set until unloadPage, so a pause does not win the page its dialogs back.
  dialogsSuppressed_ = true;
  pageLog("web page: the page asked for more than " + std::to_string(kMaxDialogsInRow) +
          " dialogs in a row; its further dialogs are suppressed");
  return false;
}

void BrowserView::showAlert(const std::string& message) {
  auto d = delegate();
  if (!d) return;
  // Set before the delegate is called, because it may answer within the call. Set afterwards, it
  // would undo that answer and leave the page with a dialog that never closes.
  dialogOpen_ = true;
  // Shared by all copies of the callback: the alert ends at the first call, or when the last copy
  // is let go.
  auto end = std::make_shared<DialogEnd>(std::static_pointer_cast<BrowserView>(shared_from_this()), generation_);
  d->runJavaScriptAlertPanel(*this, message, [end] { end->end(); });
}

void BrowserView::dialogClosed(std::uint64_t generation) {
  if (generation != generation_) return;
  dialogOpen_ = false;
  lastDialogEnd_ = fnd::RunLoop::main().now();
  if (queuedAlerts_.empty()) return;
  // The next alert shows once the one that ended has left.
  std::weak_ptr<BrowserView> weak = std::static_pointer_cast<BrowserView>(shared_from_this());
  fnd::dispatch::main([weak, generation] {
    auto self = weak.lock();
    // Checked again because the page may have opened another dialog before this task ran; that
    // one's end then brings the queue on.
    if (!self || self->generation_ != generation || self->dialogOpen_ || self->queuedAlerts_.empty()) return;
    std::string message = std::move(self->queuedAlerts_.front());
    self->queuedAlerts_.pop_front();
    self->showAlert(message);
  });
}

// Allows `limit` calls in a window that opens with the first call a second or more after the last
// window opened. With a limit of 50 and 80 calls, 50 pass and 30 are counted; the next window's
// first call logs the 30.
bool BrowserView::PerSecond::admit(int limit, const char* droppedText) {
  const double now = fnd::RunLoop::main().now();
  if (now - second >= 1) {
    if (dropped > 0) fnd::log("web page: " + std::to_string(dropped) + " more " + droppedText + " left out");
    second = now;
    used = 0;
    dropped = 0;
  }
  if (used >= limit) {
    ++dropped;
    return false;
  }
  ++used;
  return true;
}

void BrowserView::pageLog(const std::string& line) {
  // For lines a page can cause at will. Lines bounded by the view's own logic go straight to
  // fnd::log.
  if (logLines_.admit(kMaxLogLinesPerSecond, "log lines of the page")) fnd::log(line);
}

// Puts off a navigation or reload asked for by a script until that script has returned, since
// commit destroys the context it runs in. An empty target means reload.
void BrowserView::navigateAfterScript(std::uint64_t generation, std::optional<std::string> target) {
  // A later request overwrites an earlier one, so a script that sets the location twice goes to
  // the second address, with a single task posted.
  scriptNavigation_ = ScriptNavigation{generation, std::move(target)};
  if (scriptNavigationPosted_) return;
  scriptNavigationPosted_ = true;
  fnd::dispatch::main([weak = std::weak_ptr<BrowserView>(std::static_pointer_cast<BrowserView>(shared_from_this()))] {
    auto page = weak.lock();
    if (!page) return;
    // Cleared first, so that a request made during this navigation posts a task of its own.
    page->scriptNavigationPosted_ = false;
    auto asked = std::exchange(page->scriptNavigation_, std::nullopt);
    if (!asked || asked->generation != page->generation_) return;  // asked by a page since replaced
    // Tells startNavigation that the page asked, so it does not lift the bar on a page whose
    // scripts were stopped too often.
    page->navigationByPage_ = true;
    if (asked->target) page->startNavigation(fnd::HttpRequest("GET", *asked->target), NavigationType::Other);
    else page->reload();
    page->navigationByPage_ = false;
  });
}

// Defines the natives behind the surface's `__native`, then runs the surface itself. The natives
// hold the view weakly, because the view owns the context that owns them. Most also keep the
// generation, so that calls left over from a replaced page have no effect.
void BrowserView::installPageSurface() {
  std::weak_ptr<BrowserView> weak = std::static_pointer_cast<BrowserView>(shared_from_this());
  const std::uint64_t generation = generation_;
  auto& s = *scripts_;
  // A missing argument or one that is no string reads as empty text.
  auto text = [](const std::vector<fnd::Value>& args, std::size_t i) {
    return args.size() > i && args[i].is_string() ? args[i].get<std::string>() : std::string();
  };
  s.defineNative("url", [weak](const std::vector<fnd::Value>&) -> fnd::Value {
    auto self = weak.lock();
    return self && self->url_ ? fnd::Value(*self->url_) : fnd::Value("");
  });
  s.defineNative("navigate", [weak, generation](const std::vector<fnd::Value>& args) -> fnd::Value {
    auto self = weak.lock();
    if (!self || args.empty() || !args[0].is_string() || !self->url_) return nullptr;
    // Resolved now, against the address at the time of the call, not when the task runs.
    self->navigateAfterScript(generation, resolveURL(*self->url_, args[0].get<std::string>()));
    return nullptr;
  });
  s.defineNative("reload", [weak, generation](const std::vector<fnd::Value>&) -> fnd::Value {
    if (auto self = weak.lock()) self->navigateAfterScript(generation, std::nullopt);
    return nullptr;
  });
  s.defineNative("timer", [weak, generation](const std::vector<fnd::Value>& args) -> fnd::Value {
    auto self = weak.lock();
    if (!self || self->generation_ != generation || args.size() < 2 || !args[0].is_number()) return false;
    // Milliseconds to seconds: 250 gives 0.25. Negative delays and values that are no number count
    // as zero.
    const double seconds = args[1].is_number() ? std::max(0.0, args[1].get<double>() / 1000.0) : 0.0;
    return self->addTimer(args[0].get<std::int64_t>(), seconds);
  });
  s.defineNative("clearTimer", [weak, generation](const std::vector<fnd::Value>& args) -> fnd::Value {
    auto self = weak.lock();
    if (self && self->generation_ == generation && !args.empty() && args[0].is_number())
      self->clearTimer(args[0].get<std::int64_t>());
    return nullptr;
  });
  s.defineNative("console", [weak, text](const std::vector<fnd::Value>& args) -> fnd::Value {
    if (auto self = weak.lock()) self->pageLog("web console: " + text(args, 0));
    return nullptr;
  });
  s.defineNative("alert", [weak, generation, text](const std::vector<fnd::Value>& args) -> fnd::Value {
    auto self = weak.lock();
    // Admitted before it is queued, so alerts waiting their turn count towards the row as well.
    if (!self || !self->delegate() || !self->admitDialog(generation)) return nullptr;
    // An alert does not hold the script: the call returns at once, and later alerts show one after
    // another.
    if (self->dialogOpen_) self->queuedAlerts_.push_back(text(args, 0));
    else self->showAlert(text(args, 0));
    return nullptr;
  });
  // A confirm or prompt asked while another dialog is open is answered no at once, and so is one
  // from a script that cannot wait (a user script, the page's title).
  auto panel = [weak, generation](fnd::Value no, ScriptContext::Resume& resume) -> std::shared_ptr<PanelAnswer> {
    auto self = weak.lock();
    // dialogOpen_ is tested last on purpose of order: a panel asked while another dialog is open
    // has by then been counted by admitDialog.
    if (!self || !self->delegate() || !self->scripts_ || !self->scripts_->canWait() || !self->admitDialog(generation) ||
        self->dialogOpen_) {
      resume(std::move(no));
      return nullptr;
    }
    // Set before the caller reaches the delegate, which may answer at once.
    self->dialogOpen_ = true;
    return std::make_shared<PanelAnswer>(weak, generation, std::move(resume), std::move(no));
  };
  s.defineWaitingNative("confirm", [weak, text, panel](const std::vector<fnd::Value>& args, ScriptContext::Resume resume) {
    auto answer = panel(false, resume);
    if (!answer) return;
    auto self = weak.lock();
    self->delegate()->runJavaScriptConfirmPanel(*self, text(args, 0), [answer](bool yes) { answer->give(yes); });
    // From here on an answer is posted as a task. If the delegate has already dropped its
    // callback, the local `answer` is the last owner, and its release on return gives "no" by that
    // way.
    answer->inCall = false;
  });
  s.defineWaitingNative("prompt", [weak, text, panel](const std::vector<fnd::Value>& args, ScriptContext::Resume resume) {
    auto answer = panel(nullptr, resume);
    // An empty pointer means the script already has its answer, null in this case.
    if (!answer) return;
    auto self = weak.lock();
    self->delegate()->runJavaScriptTextInputPanel(*self, text(args, 0), text(args, 1),
                                                  [answer](std::optional<std::string> reply) {
                                                    answer->give(reply ? fnd::Value(*reply) : fnd::Value(nullptr));
                                                  });
    answer->inCall = false;
  });
  s.defineNative("post", [weak, generation](const std::vector<fnd::Value>& args) -> fnd::Value {
    auto self = weak.lock();
    if (!self || args.empty() || !args[0].is_string()) return nullptr;
    // A page posting in a loop would queue work for the main loop without end.
    if (!self->messages_.admit(kMaxMessagesPerSecond, "messages of the page to the app")) return nullptr;
    ScriptMessage message{args[0].get<std::string>(), args.size() > 1 ? args[1] : fnd::Value(nullptr),
                          self->url_.value_or(""), true};
    // Handled after the script has returned, and dropped if the page was replaced in between.
    fnd::dispatch::main([weak, generation, message = std::move(message)] {
      auto page = weak.lock();
      if (!page || page->generation_ != generation) return;
      if (auto d = page->delegate()) d->didReceiveScriptMessage(*page, message);
    });
    return nullptr;
  });
  fnd::Value names = fnd::Value::array();
  for (const auto& n : handlerNames_) names.push_back(n);
  // dump writes the title and names as JSON, quotes and backslashes escaped, so a title holding a
  // quote cannot break out of the argument list.
  runNow(std::string(kPageSurface) + "(this, " + fnd::Value(document_.title).dump() + ", " + names.dump() + ");");
}

// Runs one script for pump and adds the time it took to `seconds`. Returns false when the script
// stopped to wait for a panel; it then adds nothing here, and its time is settled when it ends.
bool BrowserView::runPageScript(std::string source, double& seconds) {
  // Measured on the loop's clock, like every time the page is given, less the time it waited for
  // a panel. A script runs no longer than the engine lets it: more on the clock is the machine
  // asleep, no time the page took.
  struct Turn {
    bool inCall = true;
    double took = 0;
  };
  auto turn = std::make_shared<Turn>();
  const double start = fnd::RunLoop::main().now();
  const double waitedBefore = scriptWaited_;
  const double limit = scripts_ ? scripts_->timeLimit() : 0;
  const std::uint64_t generation = generation_;
  runScript(std::move(source), [turn, start, waitedBefore, limit, generation](BrowserView& page, const ScriptContext::Result&) {
    // Started at 100.0, ended at 104.2 with 4.0 seconds spent on a panel: 0.2 is charged.
    const double took = std::clamp(fnd::RunLoop::main().now() - start - (page.scriptWaited_ - waitedBefore), 0.0, limit);
    if (turn->inCall) {
      turn->took = took;
      return;
    }
    // It waited: its end is a turn of its own, followed by the rest that keeps the page in its share
    // (the next turn is scheduled once this returns).
    if (page.generation_ != generation) return;
    page.restUntil_ = std::max(page.restUntil_, fnd::RunLoop::main().now() + took * (1 / kScriptShareShown - 1));
  });
  const bool ended = !scripts_ || !scripts_->waiting();
  // Set after the script returned or began to wait, so an end that comes later takes the second
  // way in the callback.
  turn->inCall = false;
  seconds += turn->took;
  return ended;
}

// Starts a script that may wait for a panel, so `then` can run before this returns or much later.
// It is not called if the view is gone by then.
void BrowserView::runScript(std::string source, std::function<void(BrowserView&, const ScriptContext::Result&)> then) {
  if (!scripts_) {
    if (then) then(*this, {nullptr, "no page"});
    return;
  }
  std::weak_ptr<BrowserView> weak = std::static_pointer_cast<BrowserView>(shared_from_this());
  auto inCall = std::make_shared<bool>(true);
  scripts_->start(std::move(source), [weak, inCall, then = std::move(then)](ScriptContext::Result result) {
    auto self = weak.lock();
    if (!self) return;
    // First of all, so that `then` already sees whether the page's scripts were stopped.
    self->scriptEnded(result);
    if (then) then(*self, result);
    // A script that waited held the page's turns back (pump returns while it waits), whoever
    // started it: its end gives the page its next turn.
    if (!*inCall) self->scheduleWake();
  });
  *inCall = false;
}

// For the view's own short scripts and the user scripts, which need an answer at once and so
// cannot wait for a panel.
ScriptContext::Result BrowserView::runNow(const std::string& source) {
  if (!scripts_) return {nullptr, "no page"};
  auto result = scripts_->evaluate(source);
  scriptEnded(result);
  return result;
}

void BrowserView::scriptEnded(const ScriptContext::Result& result) {
  if (result.error) pageLog("web page script error: " + *result.error);
  // A page counts once: the scripts asked of it after it was stopped are refused, and stop nothing.
  if (!scripts_ || scripts_->alive() || stopCounted_) return;
  stopCounted_ = true;
  // The page was stopped mid-script: what it asked for is left undone.
  if (scriptNavigation_ && scriptNavigation_->generation == generation_) scriptNavigation_.reset();
  // The count runs on across pages that the page's own scripts load; a load by the app or a person
  // clears it. With a limit of 3, the third stopped page bars the scripts.
  if (scriptsBarred_ || ++stoppedScripts_ < kMaxStoppedScripts) return;
  scriptsBarred_ = true;
  fnd::log("web page: the page's scripts were stopped " + std::to_string(kMaxStoppedScripts) +
           " times; its pages run no scripts until it is loaded again");
}

std::string BrowserView::title() const {
  if (!scripts_ || !scripts_->alive()) return document_.title;
  // Asks the page, since scripts may have changed the title. It bypasses runNow, so an error here
  // is neither logged nor counted and the parsed title is used.
  const auto result = scripts_->evaluate("String(document.title)");
  return !result.error && result.value.is_string() ? result.value.get<std::string>() : document_.title;
}

// `done` gets either a value or an error: code 1 when there is no page to run in, code 4 when the
// script failed. If the script waits for a panel, it is called after the answer.
void BrowserView::evaluateJavaScript(const std::string& script, EvaluationDone done) {
  if (!scripts_) {
    if (done) done(nullptr, fnd::Error{"WKErrorDomain", 1, {}, "no page"});
    return;
  }
  runScript(script, [done = std::move(done)](BrowserView&, const ScriptContext::Result& result) {
    if (!done) return;
    if (result.error) done(nullptr, fnd::Error{"WKErrorDomain", 4, {}, *result.error});
    else done(result.value, std::nullopt);
  });
}

// The steps a load goes through: 0.1 once started, 0.5 once committed, 1.0 when finished, and 0
// after a failed fetch.
void BrowserView::setProgress(double value) {
  progress_ = value;
  if (auto d = delegate()) d->estimatedProgressChanged(*this, value);
}

// `n` counts links from zero and skips other blocks: in text, link, button, link, n = 1 is the
// block at index 3. False if there are fewer links.
bool BrowserView::tapLink(std::size_t n) {
  std::size_t seen = 0;
  for (std::size_t i = 0; i < document_.blocks.size(); ++i) {
    if (document_.blocks[i].kind != HtmlBlock::Kind::Link) continue;
    if (seen++ == n) {
      activateBlock(i);
      return true;
    }
  }
  return false;
}

void BrowserView::activateBlock(std::size_t index) {
  if (index >= document_.blocks.size() || !url_) return;
  HtmlBlock block = document_.blocks[index];  // the page may change under the script
  // Without a script of its own, the block is followed directly.
  if (block.onclick.empty()) return followBlock(block);
  const std::uint64_t generation = generation_;
  std::string onclick = std::move(block.onclick);
  runScript(std::move(onclick), [generation, block = std::move(block)](BrowserView& page, const ScriptContext::Result&) {
    // Followed once the onclick has ended, after any panel it opened, unless the page was replaced
    // meanwhile.
    if (page.generation_ == generation) page.followBlock(block);
  });
}

void BrowserView::followBlock(const HtmlBlock& block) {
  if (!url_) return;
  if (block.kind == HtmlBlock::Kind::Link && !block.href.empty()) {
    if (block.href.rfind("javascript:", 0) == 0) {
      // 11 is the length of "javascript:"; the rest runs in the page and nothing is loaded.
      runScript(block.href.substr(11), {});
      return;
    }
    startNavigation(fnd::HttpRequest("GET", resolveURL(*url_, block.href)), NavigationType::LinkActivated);
  } else if (block.kind == HtmlBlock::Kind::Button && block.form >= 0) {
    submitForm(block.form);
  }
}

void BrowserView::submitForm(int formIndex) {
  if (formIndex < 0 || static_cast<std::size_t>(formIndex) >= document_.forms.size() || !url_) return;
  // A copy, so the typed values go into the request and the document keeps its initial ones.
  HtmlForm form = document_.forms[static_cast<std::size_t>(formIndex)];
  // The text comes from the views, matched to their fields through the block index stored with
  // each.
  for (const auto& [blockIndex, view] : blockViews_) {
    const HtmlBlock& block = document_.blocks[blockIndex];
    if (block.kind != HtmlBlock::Kind::Field || block.form != formIndex) continue;
    if (auto* field = dynamic_cast<ui::TextField*>(view.get()))
      form.fields[static_cast<std::size_t>(block.field)].value = field->text();
  }
  // A form without an action goes back to the page it is on.
  const std::string action = resolveURL(*url_, form.action.empty() ? *url_ : form.action);
  fnd::HttpRequest request(form.method, action);
  for (const auto& field : form.fields) {
    if (form.method == "POST") request.addForm(field.name, field.value);
    else request.addQuery(field.name, field.value);
  }
  // The fields become part of the URL itself, so the history and a later reload carry them too.
  if (form.method == "GET") request = fnd::HttpRequest("GET", request.fullUrl());
  startNavigation(std::move(request), NavigationType::FormSubmitted);
}

// Makes one view for each block, in document order: a label for text, a text field for a field, a
// button for the rest. blockViews_ keeps the block's index beside its view for submitForm.
void BrowserView::rebuildContent() {
  for (auto& [index, view] : blockViews_) view->removeFromSuperview();
  blockViews_.clear();
  std::weak_ptr<BrowserView> weak = std::static_pointer_cast<BrowserView>(shared_from_this());
  for (std::size_t i = 0; i < document_.blocks.size(); ++i) {
    const HtmlBlock& block = document_.blocks[i];
    std::shared_ptr<ui::View> view;
    if (block.kind == HtmlBlock::Kind::Text) {
      auto label = ui::make<ui::Label>();
      label->setText(block.text);
      label->setNumberOfLines(0);
      view = label;
    } else if (block.kind == HtmlBlock::Kind::Field) {
      auto field = ui::make<ui::TextField>();
      field->setPlaceholder(block.text);
      const auto& form = document_.forms[static_cast<std::size_t>(block.form)];
      field->setText(form.fields[static_cast<std::size_t>(block.field)].value);
      view = field;
    } else {
      auto button = ui::Button::withType(ui::ButtonType::Custom);
      button->setTitle(block.text, ui::ControlState::Normal);
      // The posted tap may run after another page was committed, when index i would mean a
      // different block.
      const std::uint64_t generation = generation_;
      button->addTarget(this, [weak, i, generation](ui::Control&) {
        // Runs after the tap's own handling, as a browser's event dispatch would.
        fnd::dispatch::main([weak, i, generation] {
          auto page = weak.lock();
          if (page && page->generation_ == generation) page->activateBlock(i);
        });
      }, ui::ControlEvent::TouchUpInside);
      view = button;
    }
    content_->addSubview(view);
    blockViews_.emplace_back(i, std::move(view));
  }
  setNeedsLayout();
}

// Stacks the views from top to bottom at full width less the margins. At a width of 320 they are
// 304 wide; a first button at 8, 30 high, puts the next view at 8 + 30 + 4 = 42.
void BrowserView::layoutSubviews() {
  ui::View::layoutSubviews();
  const double width = bounds().size.width;
  content_->setFrame({0, 0, width, bounds().size.height});
  double y = kPageMargin;
  // Not below zero when the view is narrower than its two margins.
  const double inner = std::max(0.0, width - 2 * kPageMargin);
  for (auto& [index, view] : blockViews_) {
    double height = kControlHeight;
    if (auto* label = dynamic_cast<ui::Label*>(view.get()))
      height = std::max(kLineHeight, label->sizeThatFits({inner, 100000}).height);
    view->setFrame({kPageMargin, y, inner, height});
    y += height + 4;
  }
  content_->setContentSize({width, y + kPageMargin});
}

// Gives the page's current title in quotes, or nothing when no page is loaded or its title is
// empty.
std::optional<std::string> BrowserView::renderText() const {
  if (!url_) return std::nullopt;
  const std::string shown = title();
  return shown.empty() ? std::nullopt : std::optional<std::string>(ui::quotedText(shown));
}

}  // namespace sdk

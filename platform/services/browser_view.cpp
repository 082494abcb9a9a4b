#include "services/browser_view.h"

#include <cctype>

#include "foundation/log.h"
#include "foundation/run_loop.h"
#include "foundation/url.h"
#include "ui/render.h"

namespace sdk {

namespace {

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
  g.setTimeout = function (f, ms) { var id = nextTimer++; timers[id] = f; N('timer', id, +ms || 0); return id; };
  g.clearTimeout = function (id) { delete timers[id]; };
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
  while (start <= path.size()) {
    const std::size_t slash = path.find('/', start);
    const std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    if (part == "..") {
      if (parts.size() > 1) parts.pop_back();
    } else if (part != ".") {
      parts.push_back(part);
    }
    if (slash == std::string::npos) {
      if (part == "." || part == "..") parts.emplace_back();
      break;
    }
    start = slash + 1;
  }
  std::string out;
  for (std::size_t i = 0; i < parts.size(); ++i) out += (i ? "/" : "") + parts[i];
  return out.empty() || out[0] != '/' ? "/" + out : out;
}

std::string withoutFragment(const std::string& url) { return url.substr(0, url.find('#')); }

bool isWebScheme(const std::string& url) {
  auto parsed = fnd::URL::parse(url);
  return parsed && (parsed->scheme() == "http" || parsed->scheme() == "https");
}

}  // namespace

BrowserView::BrowserView(ui::Rect frame) : ui::View(frame) {
  content_ = ui::make<ui::ScrollView>(ui::Rect{0, 0, frame.size.width, frame.size.height});
  addSubview(content_);
}

BrowserView::~BrowserView() {
  if (inFlight_) fnd::HttpClient::shared().cancel(inFlight_);
}

void BrowserView::addScriptMessageHandler(std::string name) {
  for (const auto& n : handlerNames_)
    if (n == name) return;
  handlerNames_.push_back(std::move(name));
}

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
  if (href.rfind("//", 0) == 0) return parsed->scheme() + ":" + href;
  if (href[0] == '#') return withoutFragment(base) + href;
  if (href[0] == '?') return origin + path + href;
  std::string rest = href, suffix;
  if (const std::size_t cut = rest.find_first_of("?#"); cut != std::string::npos) {
    suffix = rest.substr(cut);
    rest.resize(cut);
  }
  if (rest[0] == '/') return origin + withoutDotSegments(rest) + suffix;
  const std::string directory = path.substr(0, path.rfind('/') + 1);
  return origin + withoutDotSegments(directory + rest) + suffix;
}

void BrowserView::loadRequest(fnd::HttpRequest request) { startNavigation(std::move(request), NavigationType::Other); }

void BrowserView::reload() {
  if (!url_) return;
  fnd::HttpRequest request("GET", *url_);
  startNavigation(std::move(request), NavigationType::Reload);
}

void BrowserView::stopLoading() {
  if (!inFlight_) return;
  fnd::HttpClient::shared().cancel(inFlight_);
  inFlight_ = 0;
  pending_.reset();
  if (auto d = delegate()) d->didFailNavigation(*this, fnd::Error::url(fnd::URLError::Cancelled, "cancelled"));
}

void BrowserView::goBack() {
  if (!canGoBack()) return;
  startNavigation(fnd::HttpRequest("GET", history_[historyIndex_ - 1]), NavigationType::BackForward);
}

void BrowserView::startNavigation(fnd::HttpRequest request, NavigationType type) {
  NavigationAction action;
  action.request = request;
  action.mainDocumentURL = request.url;
  action.navigationType = type;
  auto keep = std::static_pointer_cast<BrowserView>(shared_from_this());
  if (auto d = delegate(); d && !d->decidePolicyForNavigationAction(*this, action)) return;
  // A link to another place of the page shown moves within it: nothing is fetched.
  if (url_ && type != NavigationType::Reload && request.method == "GET" && request.url.find('#') != std::string::npos &&
      withoutFragment(request.url) == withoutFragment(*url_)) {
    url_ = request.url;
    return;
  }
  stopLoading();
  if (!isWebScheme(request.url)) {
    if (request.url == "about:blank") {
      commit(request, fnd::HttpResponse{200, {}, "text/html", "", "", "about:blank", 0, std::nullopt}, type);
      return;
    }
    if (auto d = delegate()) d->didFailNavigation(*this, fnd::Error::url(fnd::URLError::UnsupportedURL, "unsupported URL"));
    return;
  }
  if (!userAgent_.empty()) request.setHeader("User-Agent", userAgent_);
  pending_ = request;
  pendingType_ = type;
  std::weak_ptr<BrowserView> weak = keep;
  inFlight_ = fnd::HttpClient::shared().send(request, [weak](fnd::HttpResponse response) {
    auto self = weak.lock();
    if (!self || !self->pending_) return;
    self->inFlight_ = 0;
    const fnd::HttpRequest sent = *self->pending_;
    self->pending_.reset();
    if (response.error) {
      self->setProgress(0);
      if (auto d = self->delegate()) d->didFailNavigation(*self, *response.error);
      return;
    }
    self->commit(sent, response, self->pendingType_);
  });
  if (auto d = delegate()) d->didStartProvisionalNavigation(*this);
  setProgress(0.1);
}

void BrowserView::commit(const fnd::HttpRequest& request, const fnd::HttpResponse& response, NavigationType type) {
  auto keep = std::static_pointer_cast<BrowserView>(shared_from_this());
  url_ = response.url.empty() ? request.url : response.url;
  if (type == NavigationType::BackForward && historyIndex_ > 0) {
    --historyIndex_;
  } else if (type != NavigationType::Reload) {
    if (!history_.empty()) history_.resize(historyIndex_ + 1);
    history_.push_back(*url_);
    historyIndex_ = history_.size() - 1;
  }
  ++generation_;
  document_ = HtmlDocument::parse(response.text());
  scripts_ = std::make_unique<ScriptContext>(ScriptContext::defaultLimits());
  installPageSurface();
  rebuildContent();
  setProgress(0.5);
  for (const auto& script : userScripts_)
    if (script.atDocumentStart) runPageScript(script.source);
  if (auto d = delegate()) d->didCommitNavigation(*this);
  const std::uint64_t generation = generation_;
  for (const auto& script : document_.scripts) {
    if (generation != generation_) return;  // the page was replaced meanwhile
    if (!script.src.empty()) {
      const std::string address = resolveURL(*url_, script.src);
      if (!isWebScheme(address)) continue;
      fnd::HttpRequest fetch("GET", address);
      fetch.timeoutSeconds = 10;
      if (!userAgent_.empty()) fetch.setHeader("User-Agent", userAgent_);
      const fnd::HttpResponse linked = fnd::HttpClient::shared().sendSync(fetch);
      if (linked.isSuccess()) runPageScript(linked.text());
      else fnd::log("web page: a linked script did not load (" + std::to_string(linked.status) + ")");
    } else {
      runPageScript(script.source);
    }
  }
  if (generation != generation_) return;
  finishDocument();
}

void BrowserView::finishDocument() {
  if (scripts_) scripts_->evaluate("document.readyState = 'complete';");
  for (const auto& script : userScripts_)
    if (!script.atDocumentStart) runPageScript(script.source);
  setProgress(1.0);
  if (auto d = delegate()) d->didFinishNavigation(*this);
}

void BrowserView::installPageSurface() {
  std::weak_ptr<BrowserView> weak = std::static_pointer_cast<BrowserView>(shared_from_this());
  const std::uint64_t generation = generation_;
  auto& s = *scripts_;
  s.defineNative("url", [weak](const std::vector<fnd::Value>&) -> fnd::Value {
    auto self = weak.lock();
    return self && self->url_ ? fnd::Value(*self->url_) : fnd::Value("");
  });
  s.defineNative("navigate", [weak, generation](const std::vector<fnd::Value>& args) -> fnd::Value {
    auto self = weak.lock();
    if (!self || args.empty() || !args[0].is_string() || !self->url_) return nullptr;
    const std::string target = resolveURL(*self->url_, args[0].get<std::string>());
    // A script's navigation starts once the script has run, as a browser does.
    fnd::dispatch::main([weak, generation, target] {
      auto page = weak.lock();
      if (page && page->generation_ == generation) page->startNavigation(fnd::HttpRequest("GET", target), NavigationType::Other);
    });
    return nullptr;
  });
  s.defineNative("reload", [weak, generation](const std::vector<fnd::Value>&) -> fnd::Value {
    fnd::dispatch::main([weak, generation] {
      auto page = weak.lock();
      if (page && page->generation_ == generation) page->reload();
    });
    return nullptr;
  });
  s.defineNative("timer", [weak, generation](const std::vector<fnd::Value>& args) -> fnd::Value {
    if (args.size() < 2 || !args[0].is_number()) return nullptr;
    const auto id = args[0].get<std::int64_t>();
    const double seconds = args[1].is_number() ? std::max(0.0, args[1].get<double>() / 1000.0) : 0.0;
    auto run = [weak, generation, id] {
      auto page = weak.lock();
      if (page && page->generation_ == generation) page->runPageScript("__runTimer(" + std::to_string(id) + ")");
    };
    if (seconds <= 0) fnd::dispatch::main(run);
    else fnd::dispatch::after(seconds, run);
    return nullptr;
  });
  s.defineNative("console", [](const std::vector<fnd::Value>& args) -> fnd::Value {
    fnd::log("web console: " + (args.empty() || !args[0].is_string() ? std::string() : args[0].get<std::string>()));
    return nullptr;
  });
  s.defineNative("alert", [weak](const std::vector<fnd::Value>& args) -> fnd::Value {
    auto self = weak.lock();
    if (auto d = self ? self->delegate() : nullptr)
      d->runJavaScriptAlertPanel(*self, args.empty() || !args[0].is_string() ? "" : args[0].get<std::string>(), [] {});
    return nullptr;
  });
  s.defineNative("confirm", [weak](const std::vector<fnd::Value>& args) -> fnd::Value {
    auto self = weak.lock();
    auto answer = std::make_shared<std::optional<bool>>();
    auto open = std::make_shared<bool>(true);
    if (auto d = self ? self->delegate() : nullptr)
      d->runJavaScriptConfirmPanel(*self, args.empty() || !args[0].is_string() ? "" : args[0].get<std::string>(),
                                   [answer, open](bool yes) {
                                     if (*open) *answer = yes;
                                   });
    *open = false;
    return answer->value_or(false);
  });
  s.defineNative("prompt", [weak](const std::vector<fnd::Value>& args) -> fnd::Value {
    auto self = weak.lock();
    auto answer = std::make_shared<std::optional<std::string>>();
    auto open = std::make_shared<bool>(true);
    auto text = [&args](std::size_t i) { return args.size() > i && args[i].is_string() ? args[i].get<std::string>() : ""; };
    if (auto d = self ? self->delegate() : nullptr)
      d->runJavaScriptTextInputPanel(*self, text(0), text(1), [answer, open](std::optional<std::string> reply) {
        if (*open) *answer = std::move(reply);
      });
    *open = false;
    return *answer ? fnd::Value(**answer) : fnd::Value(nullptr);
  });
  s.defineNative("post", [weak, generation](const std::vector<fnd::Value>& args) -> fnd::Value {
    auto self = weak.lock();
    if (!self || args.empty() || !args[0].is_string()) return nullptr;
    ScriptMessage message{args[0].get<std::string>(), args.size() > 1 ? args[1] : fnd::Value(nullptr),
                          self->url_.value_or(""), true};
    fnd::dispatch::main([weak, generation, message = std::move(message)] {
      auto page = weak.lock();
      if (!page || page->generation_ != generation) return;
      if (auto d = page->delegate()) d->didReceiveScriptMessage(*page, message);
    });
    return nullptr;
  });
  fnd::Value names = fnd::Value::array();
  for (const auto& n : handlerNames_) names.push_back(n);
  runPageScript(std::string(kPageSurface) + "(this, " + fnd::Value(document_.title).dump() + ", " + names.dump() + ");");
}

void BrowserView::runPageScript(const std::string& source) {
  if (!scripts_) return;
  const auto result = scripts_->evaluate(source);
  if (result.error) fnd::log("web page script error: " + *result.error);
}

std::string BrowserView::title() const {
  if (!scripts_ || !scripts_->alive()) return document_.title;
  const auto result = scripts_->evaluate("String(document.title)");
  return !result.error && result.value.is_string() ? result.value.get<std::string>() : document_.title;
}

void BrowserView::evaluateJavaScript(const std::string& script, EvaluationDone done) {
  if (!scripts_) {
    if (done) done(nullptr, fnd::Error{"WKErrorDomain", 1, {}, "no page"});
    return;
  }
  const auto result = scripts_->evaluate(script);
  if (result.error) fnd::log("web page script error: " + *result.error);
  if (!done) return;
  if (result.error) done(nullptr, fnd::Error{"WKErrorDomain", 4, {}, *result.error});
  else done(result.value, std::nullopt);
}

void BrowserView::setProgress(double value) {
  progress_ = value;
  if (auto d = delegate()) d->estimatedProgressChanged(*this, value);
}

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
  const HtmlBlock block = document_.blocks[index];  // the page may change under the script
  const std::uint64_t generation = generation_;
  if (!block.onclick.empty()) runPageScript(block.onclick);
  if (generation != generation_) return;
  if (block.kind == HtmlBlock::Kind::Link && !block.href.empty()) {
    if (block.href.rfind("javascript:", 0) == 0) {
      runPageScript(block.href.substr(11));
      return;
    }
    startNavigation(fnd::HttpRequest("GET", resolveURL(*url_, block.href)), NavigationType::LinkActivated);
  } else if (block.kind == HtmlBlock::Kind::Button && block.form >= 0) {
    submitForm(block.form);
  }
}

void BrowserView::submitForm(int formIndex) {
  if (formIndex < 0 || static_cast<std::size_t>(formIndex) >= document_.forms.size() || !url_) return;
  HtmlForm form = document_.forms[static_cast<std::size_t>(formIndex)];
  for (const auto& [blockIndex, view] : blockViews_) {
    const HtmlBlock& block = document_.blocks[blockIndex];
    if (block.kind != HtmlBlock::Kind::Field || block.form != formIndex) continue;
    if (auto* field = dynamic_cast<ui::TextField*>(view.get()))
      form.fields[static_cast<std::size_t>(block.field)].value = field->text();
  }
  const std::string action = resolveURL(*url_, form.action.empty() ? *url_ : form.action);
  fnd::HttpRequest request(form.method, action);
  for (const auto& field : form.fields) {
    if (form.method == "POST") request.addForm(field.name, field.value);
    else request.addQuery(field.name, field.value);
  }
  if (form.method == "GET") request = fnd::HttpRequest("GET", request.fullUrl());
  startNavigation(std::move(request), NavigationType::FormSubmitted);
}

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

void BrowserView::layoutSubviews() {
  ui::View::layoutSubviews();
  const double width = bounds().size.width;
  content_->setFrame({0, 0, width, bounds().size.height});
  double y = kPageMargin;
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

std::optional<std::string> BrowserView::renderText() const {
  if (!url_) return std::nullopt;
  const std::string shown = title();
  return shown.empty() ? std::nullopt : std::optional<std::string>(ui::quotedText(shown));
}

}  // namespace sdk

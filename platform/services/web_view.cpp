/*
 * Keeps page loads in one growing list and turns the HTML of the last one into plain text.
 * loadRequest adds an address entry, raises the loading flag and, when page fetching is on, sends
 * the address to the shared HTTP client; the reply fills that entry's HTML and ends the load
 * through finishLoad or failLoad, which tell the delegate. loadHTMLString stores its text directly
 * and calls no delegate. A new load cancels the fetch in progress, and a reply carries its entry's
 * index so that a superseded one is dropped.
 */
#include "services/web_view.h"

#include <atomic>
#include <cctype>

#include "foundation/run_loop.h"
#include "foundation/http_client.h"
#include "ui/render.h"

namespace sdk {

namespace {

std::string lower(std::string s) {
  // tolower is undefined for negative values, so a byte above 127 must pass through unsigned char
  // first.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// The tag's name in lower case ("p", "/p", "br").
std::string tagName(const std::string& tag) {
  // A slash counts only as the first character: "/P" gives "/p", "br/" gives "br", and "!--" gives
  // an empty name.
  std::size_t end = 0;
  while (end < tag.size() && (std::isalnum(static_cast<unsigned char>(tag[end])) || (end == 0 && tag[end] == '/')))
    ++end;
  return lower(tag.substr(0, end));
}

bool isBlockTag(const std::string& name) {
  const std::string bare = !name.empty() && name[0] == '/' ? name.substr(1) : name;
  for (const char* block : {"p", "br", "div", "h1", "h2", "h3", "h4", "li", "tr", "title"})
    if (bare == block) return true;
  return false;
}

// Blanks are collapsed against the end of `out`, not within `text`, so a run split by a tag still
// becomes one: "a <b> b</b>" gives "a b". A blank at the start of the output or of a line is
// dropped.
void appendText(std::string& out, const std::string& text) {
  static const std::pair<const char*, const char*> entities[] = {{"&nbsp;", " "},  {"&lt;", "<"},  {"&gt;", ">"},
                                                                 {"&quot;", "\""}, {"&#39;", "'"}, {"&amp;", "&"}};
  for (std::size_t i = 0; i < text.size();) {
    bool decoded = false;
    if (text[i] == '&') {
      for (const auto& [entity, character] : entities) {
        if (text.compare(i, std::char_traits<char>::length(entity), entity) == 0) {
          out += character;
          // Skipping the whole entity means its result is not decoded again: "&amp;lt;" becomes
          // the text "&lt;", not "<".
          i += std::char_traits<char>::length(entity);
          decoded = true;
          break;
        }
      }
    }
    if (decoded) continue;
    const char c = text[i++];
    const bool blank = c == ' ' || c == '\t' || c == '\r' || c == '\n';
    if (!blank) out += c;
    else if (!out.empty() && out.back() != ' ' && out.back() != '\n') out += ' ';
  }
}

std::atomic<bool>& fetchesPages() {
  static std::atomic<bool> on{false};
  return on;
}

}  // namespace

WebView::~WebView() { stopFetching(); }

void WebView::setFetchesPages(bool on) { fetchesPages() = on; }

void WebView::stopFetching() {
  // Zero means no fetch is under way.
  if (fetching_) fnd::HttpClient::shared().cancel(fetching_);
  fetching_ = 0;
}

void WebView::fetch(std::size_t loadIndex) {
  // Web addresses only: anything else fails as the platform's web view fails it.
  const std::string scheme = lower(loads_[loadIndex].url.substr(0, loads_[loadIndex].url.find(':')));
  if (scheme != "http" && scheme != "https") {
    std::weak_ptr<WebView> weak = std::static_pointer_cast<WebView>(shared());
    // Queued on the main loop, not called here, because loadRequest tells the delegate of the
    // start only after fetch returns. By then a newer load or a scripted end may have come, hence
    // the index and loading checks.
    fnd::dispatch::main([weak, loadIndex] {
      if (auto view = weak.lock(); view && loadIndex + 1 == view->loads_.size() && view->loading_)
        view->failLoad(fnd::Error::url(fnd::URLError::UnsupportedURL, "unsupported URL"));
    });
    return;
  }
  fnd::HttpRequest request("GET", loads_[loadIndex].url);
  request.timeoutSeconds = kFetchTimeoutSeconds;
  std::weak_ptr<WebView> weak = std::static_pointer_cast<WebView>(shared());
  // The weak pointer keeps a pending request from holding the view alive.
  fetching_ = fnd::HttpClient::shared().send(std::move(request), [weak, loadIndex](fnd::HttpResponse response) {
    auto view = weak.lock();
    if (!view) return;
    view->fetching_ = 0;
    // A later load replaced this one: its end is that load's.
    if (loadIndex + 1 != view->loads_.size()) return;
    if (response.error) return view->failLoad(*response.error);
    view->loads_[loadIndex].html = response.text();
    view->loads_[loadIndex].baseURL = response.url.empty() ? view->loads_[loadIndex].url : response.url;
    view->setNeedsDisplay();
    view->finishLoad();
  });
}

void WebView::loadHTMLString(std::string html, std::string baseURL) {
  stopFetching();
  loads_.push_back({std::move(html), std::move(baseURL), {}});
  setNeedsDisplay();
}

void WebView::loadRequest(std::string url) {
  stopFetching();
  loads_.push_back({{}, {}, std::move(url)});
  setNeedsDisplay();
  loading_ = true;
  const std::size_t index = loads_.size() - 1;
  // fetch takes weak pointers from the view's shared owner, so a view not held by a shared_ptr
  // records the load without fetching.
  if (fetchesPages() && weak_from_this().lock()) fetch(index);
  if (auto d = delegate_.lock()) d->webViewDidStartLoad(*this);
}

std::vector<std::string> WebView::requests() const {
  std::vector<std::string> urls;
  for (const auto& load : loads_)
    if (!load.url.empty()) urls.push_back(load.url);
  return urls;
}

void WebView::finishLoad() {
  // Cleared before the delegate is told, so a load the delegate starts from its callback keeps its
  // own loading flag.
  loading_ = false;
  if (auto d = delegate_.lock()) d->webViewDidFinishLoad(*this);
}

void WebView::failLoad(const fnd::Error& error) {
  loading_ = false;
  if (auto d = delegate_.lock()) d->didFailLoadWithError(*this, error);
}

std::string WebView::pageText() const {
  if (loads_.empty()) return {};
  const std::string& html = loads_.back().html;
  std::string out;
  std::string skipUntil;  // the closing tag of a head, style or script being skipped
  // Text runs up to the next '<' and a tag up to the next '>'; a tag without an end swallows the
  // rest of the page.
  for (std::size_t i = 0; i < html.size();) {
    if (html[i] != '<') {
      const std::size_t next = html.find('<', i);
      if (skipUntil.empty()) appendText(out, html.substr(i, next == std::string::npos ? std::string::npos : next - i));
      i = next == std::string::npos ? html.size() : next;
      continue;
    }
    const std::size_t close = html.find('>', i);
    const std::string name =
        tagName(html.substr(i + 1, close == std::string::npos ? std::string::npos : close - i - 1));
    i = close == std::string::npos ? html.size() : close + 1;
    if (!skipUntil.empty()) {
      if (name == skipUntil) skipUntil.clear();
      continue;
    }
    if (name == "head" || name == "style" || name == "script") {
      skipUntil = "/" + name;
      continue;
    }
    if (isBlockTag(name)) {
      while (!out.empty() && out.back() == ' ') out.pop_back();
      // An opening and a closing block tag both break the line, but a break already there is not
      // doubled: "<p>a</p><p>b</p>" gives "a", one break, "b".
      if (!out.empty() && out.back() != '\n') out += '\n';
    }
  }
  while (!out.empty() && (out.back() == ' ' || out.back() == '\n')) out.pop_back();
  return out;
}

std::optional<std::string> WebView::renderText() const {
  if (loads_.empty()) return std::nullopt;
  // An address load shows its address until the fetched HTML arrives.
  if (loads_.back().html.empty()) return "page " + loads_.back().url;
  return ui::quotedText(pageText());
}

}  // namespace sdk

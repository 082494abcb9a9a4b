#pragma once
// Stand-in for the platform's classic web view: it keeps what it was asked to load (an HTML text
// with its base address, or an address) and shows the text of the HTML it holds, tags removed,
// in the screen's text form. An address load tells the delegate it started; a test scripts its
// end (finishLoad, or failLoad with an error), unless page fetching is on (the terminal client
// turns it on): then the address is fetched over the HTTP client and the load ends by itself,
// with the page's text or with the transport error. It runs no script. Main thread only.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/error.h"
#include "ui/view.h"

namespace sdk {

class WebView;

class WebViewDelegate {
 public:
  virtual ~WebViewDelegate() = default;
  virtual void webViewDidStartLoad(WebView&) {}
  virtual void webViewDidFinishLoad(WebView&) {}
  virtual void didFailLoadWithError(WebView&, const fnd::Error&) {}
};

class WebView : public ui::View {
 public:
  struct Load {
    std::string html;     // empty for an address load
    std::string baseURL;  // the HTML's base address
    std::string url;      // an address load (its html is the fetched page, once it came)
  };

  explicit WebView(ui::Rect frame = {}) : ui::View(frame) {}
  ~WebView() override;

  // Whether address loads are fetched (off by default). Affects loads started afterwards.
  static void setFetchesPages(bool on);
  static constexpr double kFetchTimeoutSeconds = 30;

  void setDelegate(std::weak_ptr<WebViewDelegate> delegate) { delegate_ = std::move(delegate); }
  void loadHTMLString(std::string html, std::string baseURL);
  // Starts loading an address: recorded, then the delegate hears of the start.
  void loadRequest(std::string url);
  // The addresses asked for, oldest first.
  std::vector<std::string> requests() const;
  bool isLoading() const { return loading_; }
  // Scripted ends of the current address load.
  void finishLoad();
  void failLoad(const fnd::Error& error);
  // Every load, oldest first.
  const std::vector<Load>& loads() const { return loads_; }
  // The text of the last HTML loaded: no tags, no head, style or script, the common entities
  // decoded, blanks collapsed, one line per block.
  std::string pageText() const;

  std::string kindName() const override { return "WebView"; }
  std::optional<std::string> renderText() const override;

 private:
  void fetch(std::size_t loadIndex);
  void stopFetching();

  std::vector<Load> loads_;
  std::weak_ptr<WebViewDelegate> delegate_;
  bool loading_ = false;
  std::uint64_t fetching_ = 0;  // the HTTP client's handle of the page being fetched
};

// The older web view's names, one stand-in for both.
using ClassicWebView = WebView;
using ClassicWebViewDelegate = WebViewDelegate;

}  // namespace sdk

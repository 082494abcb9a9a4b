#pragma once
// Stand-in for the platform's classic web view: it keeps what it was asked to load (an HTML text
// with its base address, or an address) and shows the text of the HTML it holds, tags removed,
// in the screen's text form. An address load tells the delegate it started; a test or the
// terminal scripts its end (finishLoad, or failLoad with an error). It runs no script and fetches
// nothing. Main thread only.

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
    std::string url;      // an address load
  };

  explicit WebView(ui::Rect frame = {}) : ui::View(frame) {}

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
  std::vector<Load> loads_;
  std::weak_ptr<WebViewDelegate> delegate_;
  bool loading_ = false;
};

// The older web view's names, one stand-in for both.
using ClassicWebView = WebView;
using ClassicWebViewDelegate = WebViewDelegate;

}  // namespace sdk

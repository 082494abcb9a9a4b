#pragma once
// Stand-in for the platform's older web view: it records the pages it was asked to load and
// tells its delegate when a load starts; a test or the terminal scripts the end of the load
// (finishLoad, or failLoad with an error). It never loads anything itself. Main thread only.
#include <memory>
#include <string>
#include <vector>

#include "foundation/error.h"
#include "ui/view.h"

namespace sdk {

class ClassicWebView;

class ClassicWebViewDelegate {
 public:
  virtual ~ClassicWebViewDelegate() = default;
  virtual void webViewDidStartLoad(ClassicWebView&) {}
  virtual void webViewDidFinishLoad(ClassicWebView&) {}
  virtual void didFailLoadWithError(ClassicWebView&, const fnd::Error&) {}
};

class ClassicWebView : public ui::View {
 public:
  explicit ClassicWebView(ui::Rect frame = {}) : ui::View(frame) {}
  void setDelegate(std::weak_ptr<ClassicWebViewDelegate> delegate) { delegate_ = std::move(delegate); }
  // Starts loading `url` (a plain request): recorded, then the delegate hears of the start.
  void loadRequest(const std::string& url);
  const std::vector<std::string>& requests() const { return requests_; }
  bool isLoading() const { return loading_; }
  // Scripted ends of the current load.
  void finishLoad();
  void failLoad(const fnd::Error& error);
  std::string kindName() const override { return "WebView"; }
  std::optional<std::string> renderText() const override;

 private:
  std::weak_ptr<ClassicWebViewDelegate> delegate_;
  std::vector<std::string> requests_;
  bool loading_ = false;
};

}  // namespace sdk

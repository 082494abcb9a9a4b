#pragma once
// The web container's screen, as far as the tab root needs it: the page address it shows
// (setUrl / url) and its title. When its view loads while the session mirror is empty but a member
// is logged in, the mirror takes the stored member.
#include <string>

#include "kit/BaseViewController.h"

namespace mall {

class WebViewController : public BaseViewController {
 public:
  void setUrl(std::string url) { url_ = std::move(url); }
  const std::string& url() const { return url_; }
  // The title the page falls back on, and whether the share button shows.
  void setOriginTitle(std::string title) { originTitle_ = std::move(title); }
  const std::string& originTitle() const { return originTitle_; }
  void setShowShare(bool show) { showShare_ = show; }
  bool showShare() const { return showShare_; }

  void viewDidLoad() override;

 private:
  std::string url_, originTitle_;
  bool showShare_ = false;
};

// Registers the web screens by class name ("WebViewController", parameters "url" and "title").
void registerWebScreens();

}  // namespace mall

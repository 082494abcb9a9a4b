#pragma once
// Stand-in for the platform's classic web view: it keeps what it was asked to load (an HTML text
// with its base address, or an address) and shows the text of the HTML it holds, tags removed,
// in the screen's text form. It runs no script and fetches nothing. Main thread only.

#include <optional>
#include <string>
#include <vector>

#include "ui/view.h"

namespace sdk {

class WebView : public ui::View {
 public:
  struct Load {
    std::string html;     // empty for an address load
    std::string baseURL;  // the HTML's base address
    std::string url;      // an address load
  };

  explicit WebView(ui::Rect frame = {}) : ui::View(frame) {}

  void loadHTMLString(std::string html, std::string baseURL);
  void loadRequest(std::string url);
  // Every load, oldest first.
  const std::vector<Load>& loads() const { return loads_; }
  // The text of the last HTML loaded: no tags, no head, style or script, the common entities
  // decoded, blanks collapsed, one line per block.
  std::string pageText() const;

  std::string kindName() const override { return "WebView"; }
  std::optional<std::string> renderText() const override;

 private:
  std::vector<Load> loads_;
};

}  // namespace sdk

/*
 * Records each requested address and flips a loading flag; the flag changes before the weakly held
 * delegate is called, so a delegate reading isLoading sees the new state, and a delegate already
 * gone is skipped.
 */
#include "services/classic_web_view.h"

namespace sdk {

void ClassicWebView::loadRequest(const std::string& url) {
  requests_.push_back(url);
  loading_ = true;
  if (auto d = delegate_.lock()) d->webViewDidStartLoad(*this);
}

void ClassicWebView::finishLoad() {
  loading_ = false;
  if (auto d = delegate_.lock()) d->webViewDidFinishLoad(*this);
}

void ClassicWebView::failLoad(const fnd::Error& error) {
  loading_ = false;
  if (auto d = delegate_.lock()) d->didFailLoadWithError(*this, error);
}

std::optional<std::string> ClassicWebView::renderText() const {
  if (requests_.empty()) return std::nullopt;
  return requests_.back();
}

}  // namespace sdk

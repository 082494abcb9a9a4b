/*
 * Keeps one process-wide hook: install() fills it, and show() fetches it per message, calling the
 * function it holds or logging the text when there is none.
 */
#include "network/MessagePresenter.h"

#include <string>

#include "core/Hook.h"
#include "foundation/log.h"

namespace mall {

namespace {
Hook<void(std::string_view)>& presenter() {
  static Hook<void(std::string_view)> hook;
  return hook;
}
}  // namespace

void MessagePresenter::install(Present present) { presenter().install(std::move(present)); }

void MessagePresenter::show(std::string_view message) {
  if (auto p = presenter().get()) p(message);
  else fnd::log("message: " + std::string(message));
}

}  // namespace mall

/*
 * Holds the one process-wide log behind the three functions below, which append, read and clear
 * it.
 */
#include "services/presentation.h"

#include "foundation/lifetime.h"

namespace sdk {

namespace {
std::vector<PresentationEvent>& eventLog() {
  // Allocated once and not deleted, so the pointer held by the reset hook stays valid.
  static std::vector<PresentationEvent>* log = [] {
    auto* l = new std::vector<PresentationEvent>();
    fnd::registerTestReset([l] { l->clear(); });
    return l;
  }();
  return *log;
}
}  // namespace

const std::vector<PresentationEvent>& presentationLog() { return eventLog(); }
void logPresentation(PresentationEvent event) { eventLog().push_back(std::move(event)); }
void clearPresentationLog() { eventLog().clear(); }

}  // namespace sdk

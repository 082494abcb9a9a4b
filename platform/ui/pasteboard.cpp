/*
 * Gets the app's one pasteboard from the process-wide state store.
 */
#include "ui/pasteboard.h"

#include "foundation/lifetime.h"

namespace ui {

Pasteboard& Pasteboard::generalPasteboard() { return fnd::processState<Pasteboard>(); }

}  // namespace ui

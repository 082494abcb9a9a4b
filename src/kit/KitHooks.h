#pragma once
// Connects the lower layers to the kit: the request paths' messages become toasts.
namespace mall {
void installKitHooks();
}

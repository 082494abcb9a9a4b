#pragma once
// Connects the lower layers to the kit: the request paths' messages become toasts, a stored member
// logs into the customer-service chat, and the app's system font replaces the platform's.
namespace mall {
void installKitHooks();
}

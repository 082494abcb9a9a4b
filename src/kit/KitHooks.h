#pragma once
// Connects the lower layers to the kit: the request paths' messages become toasts, a stored member
// logs into the customer-service chat, the app's system font replaces the platform's, and the
// nib "CustomAlertView" is registered.
namespace mall {
void installKitHooks();
}

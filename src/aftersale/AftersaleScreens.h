#pragma once
// The after-sales pages: their storyboard scenes, the list's route (ServiceRoute) and the class
// names other features open them by.

namespace mall {

void registerAftersaleScreens();

}  // namespace mall

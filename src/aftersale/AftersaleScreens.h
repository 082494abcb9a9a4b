#pragma once
// The after-sales pages: their storyboard scenes and the class names other features open them by.

namespace mall {

void registerAftersaleScreens();

}  // namespace mall

#pragma once
// The gift-card pages other features open by class name, with their storyboard scene and nib.

namespace mall {

void registerGiftCardScreens();

}  // namespace mall

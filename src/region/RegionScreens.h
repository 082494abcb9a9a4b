#pragma once
namespace mall {
// Implements the address book's route (AddressInfoRoute); registers with the screen registry the
// address editor ("EditAddressViewController"), the address
// pages ("AddressViewController", "MyAddressViewController") and the city chooser; and the nib
// "AddressType".
void registerRegionScreens();
}  // namespace mall

#pragma once
namespace mall {
// Implements the address book's and the address editor's routes (AddressInfoRoute,
// AddressEditorRoute); registers with the screen registry the address pages
// ("AddressViewController", "MyAddressViewController", which the terminal client's demo opens) and
// the city chooser; and the nib "AddressType".
void registerRegionScreens();
}  // namespace mall

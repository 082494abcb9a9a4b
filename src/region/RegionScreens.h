#pragma once
namespace mall {
// Registers with the screen registry the address book ("AddressInfoCtr", parameter
// "addressList": an AddressList), the address editor ("EditAddressViewController"), the address
// pages ("AddressViewController", "MyAddressViewController") and the city chooser; and the nib
// "AddressType".
void registerRegionScreens();
}  // namespace mall

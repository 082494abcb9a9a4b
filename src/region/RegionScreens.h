#pragma once
namespace mall {
// Registers the address book ("AddressInfoCtr", parameter "addressList": an AddressList) and the
// address editor ("EditAddressViewController") with the screen registry.
void registerRegionScreens();
}  // namespace mall

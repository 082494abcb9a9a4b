#pragma once
// A new delivery address (from the order page when the member has none yet).
namespace mall {

struct AddressEditorRoute {};

}  // namespace mall

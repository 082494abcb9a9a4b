#pragma once
// The member's delivery addresses: the address record, the reply model of the address list and
// the five address requests on the main request path. Adding and updating check the input first
// (toasts, in a fixed order). Every successful change is announced with
// "OperatingAddressSuccess" before the caller's completion runs, so observers (the address book,
// checkout) are up to date when it does. Completions run on the main loop; a failed input check
// runs it at once.
#include "core/NotificationNames.h"
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/FieldTable.h"
#include "network/BaseData.h"
#include "network/RIAWebRequestLib.h"

namespace mall {

inline constexpr const char* kAddressObjKey = "AddressObj";
inline constexpr const char* kAddressTypeKey = "addressType";

// What succeeded; "addressType" carries the number as text ("0" to "3").
enum AddressOperationType : std::uint32_t {
  AddressOperationSetDefault = 0,
  AddressOperationDelete = 1,
  AddressOperationUpdate = 2,
  AddressOperationAdd = 3,
};

// One delivery address. Filled from replies by field name: numbers become their text, the empty
// forms the empty text.
class AddressSingleData : public Fielded {
 public:
  std::string id;                            // sent as "addrId"
  std::string memberId;                      // empty in records built here
  std::string consignee;                     // the receiver's name
  std::string provinceId, cityId, regionId;  // regionId: the district
  std::string streetId;                      // empty in records built here
  std::string regionName;                    // province, city and district names joined by single blanks
  std::string address;                       // street, building, room
  std::string mobile;                        // sent as "mobileNum"
  std::string isDefault;                     // "1" for the default address
  MALL_FIELDS(AddressSingleData, id, memberId, consignee, provinceId, cityId, regionId, streetId, regionName, address,
              mobile, isDefault)

  bool isDefaultAddress() const { return isDefault == "1"; }
  // Takes what the address editor changes (receiver, region, street, phone) from `edited`; the
  // id, the member and the default mark stay.
  void takeEdits(const AddressSingleData& edited) {
    consignee = edited.consignee;
    provinceId = edited.provinceId;
    cityId = edited.cityId;
    regionId = edited.regionId;
    regionName = edited.regionName;
    address = edited.address;
    mobile = edited.mobile;
  }
};

using AddressList = std::vector<std::shared_ptr<AddressSingleData>>;

// The reply model of the address list: its "data" as records, in order.
class AddressData : public BaseData {
 public:
  void setResponseModelFromDic(const fnd::Value& dic) override;
  AddressList data;
};

class AddressModel {
 public:
  using Handle = RIAWebRequestLib::Handle;
  using Block = std::function<void(bool success)>;
  // (success, the addresses; none for an empty list or a failure).
  using ListBlock = std::function<void(bool success, std::optional<AddressList> addresses)>;

  // A change's success posts OperatingAddressSuccess before its block runs, unless the member who
  // was stored when it was sent is no longer the stored one: then it posts nothing.

  // Checks, then adds an address. `isdefault` is true when the member already has an address:
  // the new record's flag is then "0", else "1". Failure: "收货地址添加失败".
  static Handle commitInputAddress(const std::string& name, const std::string& tel, const std::string& address,
                                   const std::string& provinceId, const std::string& cityId,
                                   const std::string& regionId, const std::string& regionName, bool isdefault,
                                   Block block);
  // Failure: "收货地址获取失败".
  static Handle getAddressList(ListBlock block);
  // The record itself is not changed. Failure: "默认地址设置失败".
  static Handle setDefaultAddress(const std::shared_ptr<AddressSingleData>& address, Block block);
  // Failure: "删除地址失败".
  static Handle deleteAddress(const std::shared_ptr<AddressSingleData>& address, Block block);
  // Trims the record's name and detailed address in place, checks, then updates. No record:
  // "地址修改失败" and false.
  static Handle editAddressForProduct(const std::shared_ptr<AddressSingleData>& address, Block block);
  // Whether a change (add, update, set default, delete) is with the store and not yet answered:
  // until it is, the member's default address may be about to change.
  static bool changesOut();
  // Posts OperatingAddressSuccess; a type above 3 is sent as "0".
  static void sendOperatingAddressBroadcast(const std::shared_ptr<AddressSingleData>& address, std::uint32_t type);

  // The input checks, in their order; the text of the first that fails, or none. The name and
  // the detailed address are checked trimmed of blanks and tabs, lengths in UTF-16 units.
  static std::optional<std::string> checkContact(std::string_view name, std::string_view mobile,
                                                 std::string_view regionName);
  static std::optional<std::string> checkDetailedAddress(std::string_view address);
  // Blanks and tabs off both ends (line breaks stay).
  static std::string trimmedInput(std::string_view text);
};

}  // namespace mall

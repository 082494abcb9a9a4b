/*
 * Checks, sends and announces changes to a member's addresses, and fetches the list. Adding and
 * editing validate the input first and stop with a toast at the first problem; accepted changes go
 * through send, which counts them as outstanding until their answer is handled. On success a
 * change is broadcast to observers, provided the member who sent it is still the stored one, and
 * after that the caller's block runs. Fetching the list bypasses send, so it is neither counted
 * nor broadcast.
 */
#include "region/AddressModel.h"

#include <utility>

#include "foundation/lifetime.h"
#include "foundation/notification_center.h"
#include "foundation/text.h"
#include "kit/Tools.h"
#include "kit/WSAlertCenter.h"
#include "network/LoginModel.h"
#include "network/RequestModel.h"
#include "network/ServerEnvironment.h"
#include "network/UrlEncoder.h"

namespace mall {

namespace {

// Returned when the input is refused and nothing was sent.
constexpr AddressModel::Handle kNoRequest{};

// An address value counts as empty when it is "" or the text "<null>".
bool isBlankAddressText(std::string_view text) { return text.empty() || text == "<null>"; }

void toast(std::string_view text) { WSAlertCenter::defaultCenter().postAlertWithMessage(text); }

// The changes sent and not yet answered.
struct ChangesWithStore {
  // Shared by the whole process, so it covers changes sent from different pages.
  int out = 0;
};

// One change counted as out from its sending until its answer has been handled, or until its
// completion is dropped unanswered.
class ChangeOut {
 public:
  ChangeOut() { ++fnd::processState<ChangesWithStore>().out; }
  ~ChangeOut() { end(); }
  ChangeOut(const ChangeOut&) = delete;
  ChangeOut& operator=(const ChangeOut&) = delete;
  void end() {
    // Runs its body once: send ends the count explicitly after the answer, and the destructor then
    // finds it ended. With one change out, the count goes 1, 0 and stays 0.
    if (std::exchange(ended_, true)) return;
    auto& changes = fnd::processState<ChangesWithStore>();
    if (changes.out > 0) --changes.out;
  }

 private:
  bool ended_ = false;
};

// Sends a change whose reply needs nothing beyond its status.
AddressModel::Handle send(const RequestModel& request, std::function<void(bool ok, const BaseData&)> done) {
  // Shared, because std::function needs a copyable callable and ChangeOut can't be copied. Copies
  // of the completion hold the same count, and if they are destroyed without an answer the last
  // one ends it.
  auto out = std::make_shared<ChangeOut>();
  return RIAWebRequestLib::riaWebRequestLib().fetchDataFromNet<BaseData>(
      request, [done = std::move(done), out](std::shared_ptr<BaseData> reply) {
        // The count ends after `done`, so changesOut() is still true while the broadcast's
        // observers and the caller's block run.
        done(reply->responseStatusCode == ResponseStatusSuccess, *reply);
        out->end();
      });
}

// Tells the observers of the address book of a change made for member `mid` (the stored member
// when the request went) while that member is still the stored one: the answer of a member who
// logged out since reaches neither the next member's book nor an order page of theirs.
void broadcastFor(const std::string& mid, const std::shared_ptr<AddressSingleData>& address, std::uint32_t type) {
  if (LoginModel::isStoredMember(mid)) AddressModel::sendOperatingAddressBroadcast(address, type);
}

}  // namespace

void AddressData::setResponseModelFromDic(const fnd::Value& dic) {
  // The base has to parse first, since the typed list is built from the raw value it stores.
  BaseData::setResponseModelFromDic(dic);
  data = Tools::arrayToClass<AddressSingleData>(BaseData::data());
}

std::string AddressModel::trimmedInput(std::string_view text) { return fnd::trimBlanksAndTabs(text); }

// Returns the message for the first problem found, in the order name, mobile, region, or nullopt
// when all three pass. The name is trimmed here before it is judged; mobile and region are judged
// as given.
std::optional<std::string> AddressModel::checkContact(std::string_view name, std::string_view mobile,
                                                      std::string_view regionName) {
  const std::string trimmed = trimmedInput(name);
  const std::size_t length = fnd::utf16Length(trimmed);
  // Blank is tested before length, so an empty name is asked for rather than called too short. The
  // text "<null>" is 6 units long and would pass both length limits.
  if (isBlankAddressText(trimmed)) return "请输入联系人姓名";
  // Length is in UTF-16 units, not bytes, and 2 to 15 are accepted. Two common Chinese characters
  // count 2 and pass, though they take 6 bytes in UTF-8.
  if (length < 2) return "联系人姓名太短";
  if (length > 15) return "联系人姓名太长";
  if (isBlankAddressText(mobile)) return "请输入手机号码";
  if (!Tools::validateMobile(mobile)) return "请输入正确的手机号码";
  if (isBlankAddressText(regionName)) return "请选择省市区";
  return std::nullopt;
}

// Accepts 5 to 200 UTF-16 units after trimming, both ends included; returns nullopt when the text
// passes.
std::optional<std::string> AddressModel::checkDetailedAddress(std::string_view address) {
  const std::string trimmed = trimmedInput(address);
  const std::size_t length = fnd::utf16Length(trimmed);
  if (isBlankAddressText(trimmed)) return "请输入详细的收货地址";
  if (length < 5) return "收货地址太短";
  if (length > 200) return "收货地址太长";
  return std::nullopt;
}

AddressModel::Handle AddressModel::commitInputAddress(const std::string& name, const std::string& tel,
                                                      const std::string& address, const std::string& provinceId,
                                                      const std::string& cityId, const std::string& regionId,
                                                      const std::string& regionName, bool isdefault, Block block) {
  auto problem = checkContact(name, tel, regionName);
  if (!problem) problem = checkDetailedAddress(address);
  // A refusal calls the block before this method returns, so the caller must be ready for `false`
  // before it holds the handle.
  if (problem) {
    toast(*problem);
    if (block) block(false);
    return kNoRequest;
  }
  // Built from the trimmed texts before sending, so that the broadcast can hand observers a
  // complete address without loading the list again.
  auto record = std::make_shared<AddressSingleData>();
  record->consignee = trimmedInput(name);
  record->mobile = tel;
  record->address = trimmedInput(address);
  record->provinceId = provinceId;
  record->cityId = cityId;
  record->regionId = regionId;
  record->regionName = regionName;
  // The flag is inverted: "0" marks the default address and "1" any other.
  record->isDefault = isdefault ? "0" : "1";
  fnd::Value params = {{"consignee", record->consignee}, {"mobileNum", tel}, {"address", record->address},
                       {"provinceId", provinceId},       {"cityId", cityId}, {"regionId", regionId},
                       {"regionName", regionName}};
  // The member id is read at sending time; broadcastFor later compares it with whoever is stored
  // when the answer arrives.
  return send(RequestModel(ServerEnvironment::apiUrl("memberAddress/addAddr.json"), params, RequestMethodPost),
              [record, mid = LoginModel::storedMemberId(), block = std::move(block)](bool ok, const BaseData& reply) {
                if (!ok) {
                  toast("收货地址添加失败");
                  if (block) block(false);
                  return;
                }
                // The new address gets its id from the reply, which has to happen before the
                // broadcast so that observers receive it with the id set.
                record->id = textUnlessBlank(reply.data());
                broadcastFor(mid, record, AddressOperationAdd);
                if (block) block(true);
              });
}

AddressModel::Handle AddressModel::getAddressList(ListBlock block) {
  RequestModel request(ServerEnvironment::apiUrl("memberAddress/showAddrList.json"), fnd::Value::object(),
                       RequestMethodGet);
  return RIAWebRequestLib::riaWebRequestLib().fetchDataFromNet<AddressData>(
      request, [block = std::move(block)](std::shared_ptr<AddressData> reply) {
        if (reply->responseStatusCode != ResponseStatusSuccess) {
          toast("收货地址获取失败");
          if (block) block(false, std::nullopt);
          return;
        }
        if (!block) return;
        // An empty list is a success without a value: (true, nullopt). A failed fetch gives
        // (false, nullopt), so callers must look at the flag to tell the two apart.
        if (reply->data.empty()) block(true, std::nullopt);
        else block(true, std::move(reply->data));
      });
}

// A null address is sent as an empty addrId instead of being dereferenced. The block gets the
// store's result even when the member has changed meanwhile; the broadcast alone is held back
// then.
AddressModel::Handle AddressModel::setDefaultAddress(const std::shared_ptr<AddressSingleData>& address, Block block) {
  fnd::Value params = {{"addrId", address ? address->id : std::string()}};
  return send(RequestModel(ServerEnvironment::apiUrl("memberAddress/setDefaultAddr.json"), params, RequestMethodPost),
              [address, mid = LoginModel::storedMemberId(), block = std::move(block)](bool ok, const BaseData&) {
                if (!ok) toast("默认地址设置失败");
                else broadcastFor(mid, address, AddressOperationSetDefault);
                if (block) block(ok);
              });
}

AddressModel::Handle AddressModel::deleteAddress(const std::shared_ptr<AddressSingleData>& address, Block block) {
  // The id travels in the query, percent-encoded.
  const std::string url = ServerEnvironment::apiUrl("memberAddress/deleteAddr.json") +
                          "?addrId=" + UrlEncoder::encodeToPercentEscapeString(address ? address->id : std::string());
  // The body is an empty object, as the id is already in the URL. Observers hear of the deletion
  // before the caller's block runs.
  return send(RequestModel(url, fnd::Value::object(), RequestMethodDelete),
              [address, mid = LoginModel::storedMemberId(), block = std::move(block)](bool ok, const BaseData&) {
                if (!ok) toast("删除地址失败");
                else broadcastFor(mid, address, AddressOperationDelete);
                if (block) block(ok);
              });
}

// Works on the caller's own record, not a copy: the trimmed texts are written into it and stay
// there even if a check or the request fails.
AddressModel::Handle AddressModel::editAddressForProduct(const std::shared_ptr<AddressSingleData>& address,
                                                         Block block) {
  if (!address) {
    toast("地址修改失败");
    if (block) block(false);
    return kNoRequest;
  }
  address->consignee = trimmedInput(address->consignee);
  auto problem = checkContact(address->consignee, address->mobile, address->regionName);
  // The detailed address is trimmed and checked once the contact has passed, so a wrong mobile
  // number leaves it as typed.
  if (!problem) {
    address->address = trimmedInput(address->address);
    problem = checkDetailedAddress(address->address);
  }
  if (problem) {
    toast(*problem);
    if (block) block(false);
    return kNoRequest;
  }
  // Read from the record after trimming, so the store gets the same texts that were checked.
  fnd::Value params = {
      {"addrId", address->id},        {"consignee", address->consignee}, {"provinceId", address->provinceId},
      {"cityId", address->cityId},    {"regionId", address->regionId},   {"regionName", address->regionName},
      {"mobileNum", address->mobile}, {"address", address->address}};
  return send(RequestModel(ServerEnvironment::apiUrl("memberAddress/updateAddr.json"), params, RequestMethodPost),
              [address, mid = LoginModel::storedMemberId(), block = std::move(block)](bool ok, const BaseData&) {
                // Unlike adding or deleting, a refusal by the store shows no toast here; the
                // block's `false` is how the caller learns of it.
                if (ok) broadcastFor(mid, address, AddressOperationUpdate);
                if (block) block(ok);
              });
}

// True from the sending of an add, edit, delete or set-default until its answer has been handled
// or its completion dropped.
bool AddressModel::changesOut() { return fnd::processState<ChangesWithStore>().out > 0; }

void AddressModel::sendOperatingAddressBroadcast(const std::shared_ptr<AddressSingleData>& address,
                                                 std::uint32_t type) {
  // The operation travels as decimal text; a type outside the range from Delete to Add is sent as
  // "0".
  const std::string code = type >= AddressOperationDelete && type <= AddressOperationAdd ? std::to_string(type) : "0";
  fnd::AnyMap info;
  info.set(kAddressObjKey, address);
  info.set(kAddressTypeKey, code);
  fnd::NotificationCenter::defaultCenter().post(kOperatingAddressSuccess, {}, std::move(info));
}

}  // namespace mall

// The member's delivery addresses, kept in the member database; every call needs the member's
// token in "Authorization".
#include <optional>
#include <string>

#include "foundation/text.h"
#include "handlers/envelope.h"
#include "member_store.h"

namespace sample {

namespace {

// Turns address requests into calls on the member store and its answers into JSON replies. The
// five handlers share one order: the token gives the member id, a request without a member ends
// there, and only then are parameters read. Adding and updating also pass the fields through one
// validator before the store is called. The member id passed to the store comes from the token,
// not from a parameter.
std::optional<std::int64_t> signedInMember(Store& store, const Request& request) {
  return store.members().memberForToken(memberToken(request));
}

// The address fields of a request, or the reason they can't be taken.
std::optional<std::string> addressFromRequest(const Request& r, Address& a) {
  // The fields are copied before any check, so after a refusal the address is partly unchecked and
  // must not be stored. Its id is not touched here.
  a.consignee = fnd::trimBlanksAndTabs(r.param("consignee"));
  a.mobile = r.param("mobileNum");
  a.provinceId = r.param("provinceId");
  a.cityId = r.param("cityId");
  a.regionId = r.param("regionId");
  a.regionName = r.param("regionName");
  a.address = fnd::trimBlanksAndTabs(r.param("address"));
  // Lengths are in UTF-16 units of the trimmed text: a character outside the basic plane counts as
  // two, so a name of eight such characters measures 16 and is refused.
  const std::size_t name = fnd::utf16Length(a.consignee), detail = fnd::utf16Length(a.address);
  if (name == 0 || name > 15) return "请输入正确的联系人姓名";
  if (a.mobile.size() != 11 || !isDigits(a.mobile) || a.mobile[0] != '1') return "请输入正确的手机号码";
  // Only the district id may be empty; the region's name is required even then.
  if (!isDigits(a.provinceId) || !isDigits(a.cityId) || (!a.regionId.empty() && !isDigits(a.regionId)) ||
      a.regionName.empty() || fnd::utf16Length(a.regionName) > 100)
    return "请选择省市区";
  if (detail < 5 || detail > 200) return "请输入正确的收货地址";
  return std::nullopt;
}

std::optional<std::int64_t> addressId(const Request& r) {
  const std::string id = r.param("addrId");
  return isDigits(id) ? std::optional<std::int64_t>(std::stoll(id)) : std::nullopt;
}

// Without an argument the reply still carries "data", as null.
Reply done(fnd::Value data = nullptr) {
  return Reply::json({{"success", 1}, {"message", ""}, {"data", std::move(data)}});
}

}  // namespace

static Reply getMemberAddressShowAddrList(Store& store, const Request& r) {
  return guarded("address list", [&] {
    auto mid = signedInMember(store, r);
    if (!mid) return notLoggedIn();
    fnd::Value list = fnd::Value::array();
    for (const Address& a : store.members().addresses(*mid)) list.push_back(MemberStore::addressData(*mid, a));
    return done(std::move(list));
  });
}

static Reply postMemberAddressAddAddr(Store& store, const Request& r) {
  return guarded("add address", [&] {
    auto mid = signedInMember(store, r);
    if (!mid) return notLoggedIn();
    Address a;
    if (auto problem = addressFromRequest(r, a)) return Reply::failure(*problem);
    // An empty result is answered as the address limit being reached; otherwise the value it holds
    // becomes the reply's "data".
    const auto added = store.members().addAddress(*mid, a);
    if (!added)
      return Reply::failure("最多只能保存" + std::to_string(MemberStore::kMaxAddresses) +
                            "个收货地址，请删除不用的地址后再添加");
    return done(*added);
  });
}

static Reply postMemberAddressUpdateAddr(Store& store, const Request& r) {
  return guarded("update address", [&] {
    auto mid = signedInMember(store, r);
    if (!mid) return notLoggedIn();
    Address a;
    auto id = addressId(r);
    // The id is checked before the fields, so a request wrong in both is told that the address
    // does not exist.
    if (!id) return Reply::failure("地址不存在");
    a.id = *id;
    if (auto problem = addressFromRequest(r, a)) return Reply::failure(*problem);
    return store.members().updateAddress(*mid, a) ? done() : Reply::failure("地址不存在");
  });
}

static Reply postMemberAddressSetDefaultAddr(Store& store, const Request& r) {
  return guarded("default address", [&] {
    auto mid = signedInMember(store, r);
    if (!mid) return notLoggedIn();
    auto id = addressId(r);
    // A malformed id short-circuits before the store call and gets the same answer as an id the
    // store turns down.
    return id && store.members().setDefaultAddress(*mid, *id) ? done() : Reply::failure("地址不存在");
  });
}

static Reply deleteMemberAddressDeleteAddr(Store& store, const Request& r) {
  return guarded("delete address", [&] {
    auto mid = signedInMember(store, r);
    if (!mid) return notLoggedIn();
    auto id = addressId(r);
    return id && store.members().deleteAddress(*mid, *id) ? done() : Reply::failure("地址不存在");
  });
}

void addAddressesRoutes(Routes& routes) {
  routes.add("GET", "/api/app/100/memberAddress/showAddrList.json", getMemberAddressShowAddrList);
  routes.add("POST", "/api/app/100/memberAddress/addAddr.json", postMemberAddressAddAddr);
  routes.add("POST", "/api/app/100/memberAddress/updateAddr.json", postMemberAddressUpdateAddr);
  routes.add("POST", "/api/app/100/memberAddress/setDefaultAddr.json", postMemberAddressSetDefaultAddr);
  routes.add("DELETE", "/api/app/100/memberAddress/deleteAddr.json", deleteMemberAddressDeleteAddr);
}

}  // namespace sample

#pragma once
// The app's wrapper over the standard user defaults: keys as texts, arrays kept as an archive
// (read back with getMutArrayWithKey), every write on disk before the call returns (the store's
// writer writes it at once) unless it is asked to be written behind. A value equal to the stored
// one writes nothing and waits for nothing.
#include <optional>
#include <string_view>

#include "foundation/value.h"

namespace mall {

// Keys kept through VTUserDefaults.
namespace UserDefaultsKey {
inline constexpr std::string_view APITOKEN = "APITOKEN";                        // text
inline constexpr std::string_view Is_ThirdParty_Login = "Is_ThirdParty_Login";  // "1" social, "2" password
inline constexpr std::string_view ShoppingCartProductTotalKey = "ShoppingCartProductTotalKey";  // text
inline constexpr std::string_view UPDATA_VERSION_ALERTVIEW = "UPDATA_VERSION_ALERTVIEW";        // whole seconds, text
inline constexpr std::string_view LoadingPage_Info = "LoadingPage_Info";                        // array
inline constexpr std::string_view userLocationKey = "userLocationKey";                          // region dictionary
inline constexpr std::string_view kUserHistoryRegionsFirst = "kUserHistoryRegionsFirst";        // region dictionary
inline constexpr std::string_view kUserHistoryRegionsSecond = "kUserHistoryRegionsSecond";
// The member id of a logout sent and not answered yet (the process may end first).
inline constexpr std::string_view logoutUnanswered = "logoutUnanswered";  // text
// The member id of a member row left behind by an ended session (the device refused its deletion):
// read as no row, and deleted at the next launch.
inline constexpr std::string_view memberRowDropped = "memberRowDropped";  // text

// Keys written to fnd::UserDefaults directly. The login password is never stored.
inline constexpr std::string_view FirLaunch = "FirLaunch";                      // boolean
inline constexpr std::string_view firstRun = "firstRun";                        // "no"
inline constexpr std::string_view key_login_user_info = "key_login_user_info";  // dictionary
inline constexpr std::string_view key_login_user_name = "key_login_user_name";  // text
inline constexpr std::string_view key_login_time = "key_login_time";            // date
inline constexpr std::string_view key_token = "key_token";                      // text
inline constexpr std::string_view key_address_area = "key_address_area";        // array of regions
}  // namespace UserDefaultsKey

class VTUserDefaults {
 public:
  // Stores `value` under `key`, an array as its archive; nothing or null removes the key. Values
  // that are not property lists are not stored.
  static void setValue(const std::optional<fnd::Value>& value, std::string_view key);
  // setValue without waiting for the disk, for a value whose loss costs nothing (one the next
  // launch fetches again): it is read back at once and written in the background within the
  // commit interval; a quit before then does not wait for it, unless a value set otherwise is in
  // the same write.
  static void setValueWrittenBehind(const std::optional<fnd::Value>& value, std::string_view key);
  // The stored value as stored (an array's archive bytes as data); nothing when absent.
  static std::optional<fnd::Value> getValueWithKey(std::string_view key);
  // Nothing when the key is absent; the archived array; an empty array when the array is empty
  // or the stored value is no archive.
  static std::optional<fnd::Value> getMutArrayWithKey(std::string_view key);
};

}  // namespace mall

#pragma once
// What the handlers of the community and platform interfaces share: their reply envelope
// ("success", "totalCount", "message", "errorCode", "data"), addresses of this store's pictures
// and the member token of the "Authorization" header.
#include <algorithm>
#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/log.h"
#include "foundation/text.h"
#include "member_store.h"
#include "sample_store.h"

namespace sample {

inline Reply envelope(fnd::Value data, std::int64_t totalCount = 0) {
  return Reply::json(
      {{"success", 1}, {"totalCount", totalCount}, {"message", ""}, {"errorCode", ""}, {"data", std::move(data)}});
}

inline Reply refusal(std::string_view errorCode, std::string_view message) {
  return Reply::json(
      {{"success", 0}, {"totalCount", 0}, {"message", message}, {"errorCode", errorCode}, {"data", nullptr}});
}

// A member interface's answer to a request without a valid member token: none, unknown, expired, or
// ended by a logout or a password change. The client takes the "errorCode" 401 of a request that
// carried its member's token as the end of its session.
inline Reply notLoggedIn() { return refusal("401", "请先登录"); }

inline std::string headerOf(const Request& request, std::string_view name) {
  for (const auto& [k, v] : request.headers)
    if (fnd::lowercase(k) == fnd::lowercase(name)) return v;
  return {};
}

// A path of this store ("/images/photo-1.png") as the address the client reached it by.
inline std::string storeAddress(const Request& request, const std::string& path) {
  if (path.empty() || path.front() != '/') return path;
  std::string host = headerOf(request, "Host");
  return host.empty() ? path : "http://" + host + path;
}

// "Bearer <application token> <member token>": the member token, "" when there is none.
inline std::string memberToken(const Request& request) {
  std::string value = headerOf(request, "Authorization");
  if (value.rfind("Bearer", 0) != 0) return {};
  std::string rest = value.substr(6);
  if (!rest.empty() && rest.front() == ' ') rest.erase(0, 1);
  auto blank = rest.find(' ');
  return blank == std::string::npos ? std::string() : fnd::trimBlanksAndTabs(rest.substr(blank + 1));
}

// The member of the bearer header's member token; none without a token or for an unknown one.
inline std::optional<std::int64_t> tokenMember(Store& store, const Request& request) {
  const std::string token = memberToken(request);
  if (token.empty()) return std::nullopt;
  return store.members().memberForToken(token);
}

// A handler whose store fails answers like a server in trouble, without details; one whose store
// is too busy now (StoreBusy) answers busy.
template <class F>
Reply guarded(const char* what, F f) {
  try {
    return f();
  } catch (const StoreBusy&) {
    return Reply::busy();
  } catch (const std::exception& e) {
    fnd::log(std::string("sample-store: ") + what + ": " + e.what());
    return Reply::failure("服务器繁忙，请稍后再试", 500);
  }
}

inline bool isDigits(std::string_view text) {
  if (text.empty() || text.size() > 18) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

// The id of a path whose last segment is "<id><suffix>" ("/api/app/100/item/1001.json"); none
// when that segment is not digits followed by the suffix.
inline std::optional<std::int64_t> pathId(const Request& request, std::string_view suffix = ".json") {
  std::string_view last(request.path);
  last.remove_prefix(last.rfind('/') + 1);
  if (last.size() <= suffix.size() || last.substr(last.size() - suffix.size()) != suffix) return std::nullopt;
  last.remove_suffix(suffix.size());
  if (!isDigits(last)) return std::nullopt;
  return std::stoll(std::string(last));
}

// Every value of a parameter that may repeat ("productIds=1&productIds=2"), in order.
inline std::vector<std::string> paramValues(const Request& request, std::string_view key) {
  std::vector<std::string> out;
  for (const auto& [k, v] : request.params)
    if (k == key) out.push_back(v);
  return out;
}

// A whole-number parameter; `fallback` when it is missing or not a number.
inline long numberParam(const Request& request, std::string_view key, long fallback) {
  std::string v = request.param(key);
  return isDigits(v) ? std::stol(v) : fallback;
}

// The highest page number a list interface serves (later pages are empty anyway), which keeps a
// page's offset far from overflowing.
inline constexpr long kMaxPageNumber = 1000000;
// A page number parameter from `first` up to kMaxPageNumber; `first` when it is missing or not a
// number.
inline long pageParam(const Request& request, std::string_view key, long first) {
  return std::clamp(numberParam(request, key, first), first, kMaxPageNumber);
}

}  // namespace sample

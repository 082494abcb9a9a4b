#pragma once
// The base of every reply model of the main request path. It keeps the whole reply dictionary,
// takes the envelope's "success", "errorCode" and "message", decides the status and shows the
// server's message when a request fails. A reply model overrides setResponseModelFromDic, calls
// the base first, then takes its payload from "data":
//
//   struct StockData : BaseData {
//     std::string stockFlag;
//     void setResponseModelFromDic(const fnd::Value& dic) override {
//       BaseData::setResponseModelFromDic(dic);
//       stockFlag = fnd::textForm(data(), "stockFlag");
//     }
//   };
#include <cstdint>
#include <optional>
#include <string>

#include "foundation/error.h"
#include "foundation/value.h"

namespace mall {

enum ResponseStatus : std::int32_t {
  ResponseStatusSuccess = 0,     // "success" is "1"
  ResponseStatusNoNetwork = -1,  // empty or unsuccessful reply without a network path
  ResponseStatusFailure = -2,    // empty, unusable or unsuccessful reply with the network present
};

// The store's refusal that means a list has no entries: a failure shown without a toast.
inline constexpr const char* kNoOrdersMessage = "暂无订单";

class BaseData {
 public:
  BaseData() = default;
  virtual ~BaseData() = default;

  // Keeps `dic` as returnDic, takes the envelope, sets the status and shows the failure message:
  // an empty reply gives -2 (network present) or -1 with "网络不给力呀" (no network); "success"
  // "1" gives 0; otherwise -2 with the message as a toast (not "暂无订单") or, without a network,
  // -1 and nothing shown.
  virtual void setResponseModelFromDic(const fnd::Value& dic);
  // The same, taking the dictionary over without a copy.
  void takeResponseDic(fnd::Value&& dic);

  void setResponseStatusCode(std::int32_t status) { responseStatusCode = status; }
  // The dictionary the model was filled from.
  const fnd::Value& returnDic() const { return returnDic_; }
  // returnDic's "data", or null.
  const fnd::Value& data() const;

  std::int32_t responseStatusCode = ResponseStatusSuccess;
  std::string success;  // text forms of the envelope's members ("" when missing)
  std::string errorCode;
  std::string message;
  // No reply came: the transport's error (-1011 for an HTTP status outside 200 to 299). None when
  // the store answered, whatever it answered.
  std::optional<fnd::Error> transportError;

 private:
  fnd::Value returnDic_;
};

}  // namespace mall

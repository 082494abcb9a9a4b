#pragma once
// The reply envelope of the community and platform interfaces ("success", "totalCount",
// "message", "errorCode", "data") and the converted "data" an interface call hands over.
#include <any>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "foundation/value.h"

namespace mall {

// An interface call's "data": nothing, one record of the call's return class, a list of such
// records, or a JSON value as it came (a text, a number, a dictionary, a list).
class InterfaceData {
 public:
  InterfaceData() = default;
  static InterfaceData value(fnd::Value v) { return InterfaceData(std::any(std::move(v))); }
  template <class T>
  static InterfaceData record(std::shared_ptr<T> r) {
    return InterfaceData(std::any(std::move(r)));
  }
  template <class T>
  static InterfaceData records(std::vector<std::shared_ptr<T>> r) {
    return InterfaceData(std::any(std::move(r)));
  }

  // False for nothing.
  bool hasValue() const { return value_.has_value(); }
  // The JSON value, when the data is one.
  const fnd::Value* json() const { return std::any_cast<fnd::Value>(&value_); }
  // The record, when the data is one T.
  template <class T>
  std::shared_ptr<T> record() const {
    const auto* p = std::any_cast<std::shared_ptr<T>>(&value_);
    return p ? *p : nullptr;
  }
  // The records, when the data is a list of T.
  template <class T>
  const std::vector<std::shared_ptr<T>>* records() const {
    return std::any_cast<std::vector<std::shared_ptr<T>>>(&value_);
  }

 private:
  explicit InterfaceData(std::any v) : value_(std::move(v)) {}
  std::any value_;
};

class ResponseModel {
 public:
  InterfaceData data;                    // "data" after conversion
  std::int64_t success = 0;              // integer value of "success"; not 0 means success
  std::optional<std::string> errorCode;  // "errorCode" as it came (numbers by their text form)
  std::optional<std::string> message;    // "message" as it came
  std::int64_t totalCount = 0;           // "totalCount" when it came as a number, else 0
};

}  // namespace mall

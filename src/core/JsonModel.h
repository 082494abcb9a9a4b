#pragma once
// The JSON-to-model mapper: reply records filled from dictionaries by field name, through each
// class's own field table. Unlike the lenient fill of safeSetValuesForKeysWithDictionary, the
// mapper rejects a dictionary that lacks a required field (or holds null for it) or holds a
// value of a kind its field cannot take (a list for a number, a text for a list of records);
// every field is required unless the class names it optional:
//
//   struct BrandModel : JSONModel {
//     int id = 0;
//     std::string brandName, brandLogo;
//     MALL_FIELDS(BrandModel, id, brandName, brandLogo)
//     MALL_OPTIONAL_FIELDS(BrandModel, brandLogo)
//   };
//
//   fnd::Error error;
//   auto brand = initWithDictionary<BrandModel>(dict, &error);        // null when rejected
//   auto brands = arrayOfModelsFromDictionaries<BrandModel>(list, &error);  // nothing when any element is
//
// Texts take texts, numbers and booleans (by their text form); number fields take numbers,
// booleans and texts (read as the platform reads them); keys that name no field are ignored.
// Fields holding records or lists of records are mapped by the same rules.
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/error.h"
#include "foundation/value.h"
#include "core/FieldTable.h"

namespace mall {

inline constexpr const char* kJSONModelErrorDomain = "JSONModelErrorDomain";
inline constexpr long kJSONModelErrorInvalidData = 1;

// The base of the mapper's records.
class JSONModel : public Fielded {};

// The mapper's error: its domain, code 1 and the reason as the description.
fnd::Error jsonModelError(const std::string& reason);

// A new T from a dictionary by the rules above; null, with `error` set when given, when rejected.
template <class T>
std::shared_ptr<T> initWithDictionary(const fnd::Value& dict, fnd::Error* error = nullptr) {
  auto model = std::make_shared<T>();
  std::string why;
  if (fields_detail::Traits<T>::take(*model, dict, why)) return model;
  if (error) *error = jsonModelError(std::string(T::className) + ": " + why);
  return nullptr;
}

// One T per element of a list, in order; nothing, with `error` set, when the value is not a list
// or any element is rejected.
template <class T>
std::optional<std::vector<std::shared_ptr<T>>> arrayOfModelsFromDictionaries(const fnd::Value& list,
                                                                             fnd::Error* error = nullptr) {
  std::vector<std::shared_ptr<T>> models;
  std::string why;
  if (fields_detail::Traits<std::vector<std::shared_ptr<T>>>::take(models, list, why)) return models;
  if (error) *error = jsonModelError(std::string(T::className) + ": " + why);
  return std::nullopt;
}

// MALL_OPTIONAL_FIELDS(Class, field...): the fields of Class (declared with MALL_FIELDS) that a
// dictionary may lack. Naming a field the class does not have fails to compile.
#define MALL_OPTIONAL_EACH(C, ...) __VA_OPT__(MALL_FIELDS_EXPAND(MALL_OPTIONAL_EACH_HELPER(C, __VA_ARGS__)))
#define MALL_OPTIONAL_EACH_HELPER(C, f, ...)        \
  (static_cast<void>(&C::f), std::string_view(#f)), \
      __VA_OPT__(MALL_OPTIONAL_EACH_AGAIN MALL_FIELDS_PARENS(C, __VA_ARGS__))
#define MALL_OPTIONAL_EACH_AGAIN() MALL_OPTIONAL_EACH_HELPER

#define MALL_OPTIONAL_FIELDS(Class, ...)                                                  \
 public:                                                                                  \
  static std::span<const std::string_view> jsonOptionalFields() {                         \
    static constexpr std::string_view names[] = {MALL_OPTIONAL_EACH(Class, __VA_ARGS__)}; \
    return names;                                                                         \
  }

}  // namespace mall

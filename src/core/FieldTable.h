#pragma once
// Record field tables: each record class declares its own fields once, in declaration order,
// with their kinds, and everything that converts records (the database layer, the JSON model
// conversion) reads that one table. Nothing here knows about SQL.
//
//   struct TZShoppingCartProduct : VTDaoModelBase {
//     std::string id, productId;
//     MALL_FIELDS(TZShoppingCartProduct, id, productId)
//   };
//
// MALL_FIELDS(Class, field...) gives the class
//   - static const FieldTable& fieldTable()      the class's own fields (never inherited ones);
//   - static constexpr std::string_view className  the class name ("TZShoppingCartProduct");
//   - the Fielded overrides below, so a record reached through a base reference still reports
//     its own class's table and can be read and written through it.
// A subclass of a record class lists only what it declares itself; it must use MALL_FIELDS too
// (possibly with no fields) so that it does not report its parent's table.
//
// Each FieldInfo has the field's name, its FieldKind, the declared type name the platform's
// reflection reported for it ("NSString", "int", "double", "UIImage", ...) and accessors:
//   get(self) -> fnd::Value   the dictionary form of the value: text, number (bool as 1/0), the
//                             fnd::Value itself, a nested object's dictionary form, a date as
//                             seconds since 1970 (null when unset); data and pictures give null
//                             (their bytes are reached through address());
//   set(self, v)              assigns from a dictionary value (texts and numbers convert both ways
//                             the way key-value assignment does; null clears the field);
//   address(self)             the member itself, for the kinds that are not plain values: cast by
//                             kind to Date*, Bytes* (Data and Picture) or Fielded* (Object);
//   take(self, v, why)        the JSON model's strict assignment (core/JsonModel.h): false, with
//                             the reason in `why`, when the value is of a kind the field cannot
//                             take (a list for a number, a text for a list of records, a record
//                             missing a required field).
// `self` is the object's fieldSelf() (a pointer to the class that declared the table).
//
// Kinds and their member types: see FieldKind. fields_detail::fill(table, self, dict) fills an
// object from a dictionary by field name ("<null>", "" and null become empty text), ignoring
// other keys; outPutDic() gives the dictionary form. Further member types are added as
// fields_detail::Traits specialisations.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "foundation/value.h"

namespace mall {

enum class FieldKind {
  Text,      // std::string                       "NSString"
  Int,       // int                               "int"
  Float,     // float                             "float"
  Double,    // double                            "double"
  Long,      // long (a 32-bit long on the phone)  "long"
  Char,      // signed char                       "char"
  Short,     // short                             "short"
  Bool,      // bool                              "char" (the platform's BOOL)
  Json,      // fnd::Value: array or dictionary   "NSMutableArray" / "NSMutableDictionary" per field
  Date,      // mall::Date                        "NSDate"
  Data,      // mall::Bytes (raw bytes)           "NSData"
  Picture,   // mall::Picture (encoded picture)   "UIImage"
  Object,    // a nested Fielded class            its class name
  Relation,  // VTDaoOneToManyBase / VTDaoManyToManyBase: described, never stored
};

// A date field; empty when unset.
using Date = std::optional<std::chrono::system_clock::time_point>;

// Raw bytes of a data field; empty (no value) when unset.
struct Bytes {
  std::optional<std::string> bytes;
  bool operator==(const Bytes&) const = default;
};
// A picture field holds the picture's encoded file bytes (PNG or JPEG); empty when unset.
struct Picture {
  std::optional<std::string> encoded;
  bool operator==(const Picture&) const = default;
};

struct FieldInfo {
  std::string_view name;
  FieldKind kind;
  std::string_view typeName;
  fnd::Value (*get)(const void* self);
  void (*set)(void* self, const fnd::Value& v);
  void* (*address)(void* self);
  bool (*take)(void* self, const fnd::Value& v, std::string& why);
};

using FieldTable = std::span<const FieldInfo>;

// What a class with a field table offers through a base reference.
class Fielded {
 public:
  // How a field holding an object of this class is treated (relation descriptors override it).
  static constexpr FieldKind fieldKind = FieldKind::Object;

  virtual ~Fielded() = default;
  virtual const FieldTable& ownFields() const = 0;
  virtual std::string_view ownClassName() const = 0;
  // The object as the class that declared the table (what the accessors take).
  virtual const void* fieldAddress() const = 0;
  const void* fieldSelf() const { return fieldAddress(); }
  void* fieldSelf() { return const_cast<void*>(fieldAddress()); }

  // The field of that name in the class's own table, or null.
  const FieldInfo* field(std::string_view name) const;
  // The dictionary form of the own fields, in declaration order.
  fnd::Value outPutDic() const;
  // Its compact JSON text.
  std::string outPutJson() const;
  // Fills the own fields from a dictionary by field name (fields_detail::fill); anything that is
  // not a dictionary changes nothing.
  void safeSetValuesForKeysWithDictionary(const fnd::Value& dict);
  // Runs after every fill from a dictionary (safeSetValuesForKeysWithDictionary and the objects
  // made from dictionaries) and after a record is read from a database row, whose columns are set
  // into the fields directly: a class whose fields derive from others sets them here.
  virtual void didFillFromDictionary() {}
};

// Marker base of objects kept inside a record field (stored as the JSON text of their fields).
class VTDaoObjInModelBase : public Fielded {};

namespace fields_detail {

template <class T, class = void>
struct Traits;  // no mapping for this field type: declare it differently

template <class T>
fnd::Value getNumber(const T& v) {
  return v;
}

void setText(std::string& out, const fnd::Value& v);
// Strict assignment of scalars: a text field takes a text, a number or a boolean (by its text
// form); number and boolean fields take the same kinds (isScalar).
bool isScalar(const fnd::Value& v);
bool takeText(std::string& out, const fnd::Value& v, std::string& why);
// Numbers and numeric texts the way the platform reads them into a field of that type: texts
// through intValue / longLongValue / doubleValue, and out-of-range values saturated at the
// type's limits rather than wrapped.
template <class T>
void setNumber(T& out, const fnd::Value& v) {
  if constexpr (std::is_floating_point_v<T>) {
    out = static_cast<T>(fnd::doubleValue(v));
  } else {
    const std::int64_t n = sizeof(T) > sizeof(std::int32_t) ? fnd::longLongValue(v) : fnd::intValue(v);
    out = static_cast<T>(std::clamp<std::int64_t>(n, std::numeric_limits<T>::min(), std::numeric_limits<T>::max()));
  }
}

template <>
struct Traits<std::string> {
  static constexpr FieldKind kind = FieldKind::Text;
  static constexpr std::string_view typeName = "NSString";
  static fnd::Value get(const std::string& v) { return v; }
  static void set(std::string& out, const fnd::Value& v) { setText(out, v); }
  static bool take(std::string& out, const fnd::Value& v, std::string& why) { return takeText(out, v, why); }
};

#define MALL_FIELD_NUMBER(T, K, N)                                      \
  template <>                                                           \
  struct Traits<T> {                                                    \
    static constexpr FieldKind kind = FieldKind::K;                     \
    static constexpr std::string_view typeName = N;                     \
    static fnd::Value get(const T& v) { return getNumber(v); }          \
    static void set(T& out, const fnd::Value& v) { setNumber(out, v); } \
    static bool take(T& out, const fnd::Value& v, std::string& why) {   \
      if (!isScalar(v)) return why = "a number is expected", false;     \
      return setNumber(out, v), true;                                   \
    }                                                                   \
  };
MALL_FIELD_NUMBER(int, Int, "int")
MALL_FIELD_NUMBER(float, Float, "float")
MALL_FIELD_NUMBER(double, Double, "double")
MALL_FIELD_NUMBER(long, Long, "long")
MALL_FIELD_NUMBER(signed char, Char, "char")
MALL_FIELD_NUMBER(short, Short, "short")
#undef MALL_FIELD_NUMBER

template <>
struct Traits<bool> {
  static constexpr FieldKind kind = FieldKind::Bool;
  static constexpr std::string_view typeName = "char";
  static fnd::Value get(const bool& v) { return v ? 1 : 0; }
  static void set(bool& out, const fnd::Value& v) { out = fnd::boolValue(v); }
  static bool take(bool& out, const fnd::Value& v, std::string& why) {
    if (!isScalar(v)) return why = "a boolean is expected", false;
    return out = fnd::boolValue(v), true;
  }
};

template <>
struct Traits<fnd::Value> {
  static constexpr FieldKind kind = FieldKind::Json;
  static constexpr std::string_view typeName = "NSMutableArray";
  static fnd::Value get(const fnd::Value& v) { return v; }
  static void set(fnd::Value& out, const fnd::Value& v) { out = v; }
};

template <>
struct Traits<Date> {
  static constexpr FieldKind kind = FieldKind::Date;
  static constexpr std::string_view typeName = "NSDate";
  static fnd::Value get(const Date& v);             // seconds since 1970, or null
  static void set(Date& out, const fnd::Value& v);  // from seconds since 1970; anything else clears
};

template <>
struct Traits<Bytes> {
  static constexpr FieldKind kind = FieldKind::Data;
  static constexpr std::string_view typeName = "NSData";
  static fnd::Value get(const Bytes&) { return nullptr; }
  static void set(Bytes& out, const fnd::Value& v) {
    if (v.is_null()) out.bytes.reset();
  }
};

template <>
struct Traits<Picture> {
  static constexpr FieldKind kind = FieldKind::Picture;
  static constexpr std::string_view typeName = "UIImage";
  static fnd::Value get(const Picture&) { return nullptr; }
  static void set(Picture& out, const fnd::Value& v) {
    if (v.is_null()) out.encoded.reset();
  }
};

// The fields a JSON model may lack (MALL_OPTIONAL_FIELDS, core/JsonModel.h); none for other classes.
template <class T>
std::span<const std::string_view> optionalFieldsOf() {
  if constexpr (requires { T::jsonOptionalFields(); }) return T::jsonOptionalFields();
  else return {};
}

// The JSON model's strict fill of `self` from a dictionary: every field not named optional must
// be present and not null, and every present value must be of a kind its field can take. False,
// with the reason in `why`, otherwise (fields already taken keep their new values).
bool takeObject(const FieldTable& table, std::span<const std::string_view> optional, void* self, const fnd::Value& dict,
                std::string& why);
// Nested objects with a field table of their own.
template <class T>
struct Traits<T, std::enable_if_t<std::is_base_of_v<Fielded, T>>> {
  static constexpr FieldKind kind = T::fieldKind;
  static constexpr std::string_view typeName = T::className;
  static fnd::Value get(const T& v) { return kind == FieldKind::Relation ? fnd::Value() : v.outPutDic(); }
  static void set(T& out, const fnd::Value& v);
  static bool take(T& out, const fnd::Value& v, std::string& why) {
    if constexpr (kind == FieldKind::Relation) {
      return true;
    } else {
      if (!v.is_object()) return why = "a dictionary is expected", false;
      return takeObject(T::fieldTable(), optionalFieldsOf<T>(), out.fieldSelf(), v, why);
    }
  }
};

// Fills `self`'s fields (of `table`) from a dictionary, by field name; other keys are ignored.
void fill(const FieldTable& table, void* self, const fnd::Value& dict);

template <class T>
void Traits<T, std::enable_if_t<std::is_base_of_v<Fielded, T>>>::set(T& out, const fnd::Value& v) {
  if (kind == FieldKind::Relation) return;
  if (v.is_object()) fill(out.ownFields(), out.fieldSelf(), v);
}

// A new T filled from a dictionary; null for any other value.
template <class T>
std::shared_ptr<T> makeFilled(const fnd::Value& v) {
  if (!v.is_object()) return nullptr;
  auto object = std::make_shared<T>();
  object->safeSetValuesForKeysWithDictionary(v);
  return object;
}

// The elements of an array that are dictionaries, each as a new T; other elements are skipped.
template <class T>
std::vector<std::shared_ptr<T>> makeFilledArray(const fnd::Value& v) {
  std::vector<std::shared_ptr<T>> out;
  if (!v.is_array()) return out;
  out.reserve(v.size());
  for (const fnd::Value& e : v)
    if (auto object = makeFilled<T>(e)) out.push_back(std::move(object));
  return out;
}

// Arrays of nested objects: an array of their dictionary forms; filled from the dictionaries of
// an array.
template <class T>
struct Traits<std::vector<std::shared_ptr<T>>, std::enable_if_t<std::is_base_of_v<Fielded, T>>> {
  static constexpr FieldKind kind = FieldKind::Json;
  static constexpr std::string_view typeName = "NSMutableArray";
  static fnd::Value get(const std::vector<std::shared_ptr<T>>& v) {
    fnd::Value out = fnd::Value::array();
    for (const auto& e : v) out.push_back(e ? e->outPutDic() : fnd::Value());
    return out;
  }
  static void set(std::vector<std::shared_ptr<T>>& out, const fnd::Value& v) { out = makeFilledArray<T>(v); }
  // Every element must become a record.
  static bool take(std::vector<std::shared_ptr<T>>& out, const fnd::Value& v, std::string& why) {
    if (!v.is_array()) return why = "a list is expected", false;
    std::vector<std::shared_ptr<T>> records;
    records.reserve(v.size());
    for (const fnd::Value& e : v) {
      auto record = std::make_shared<T>();
      if (!Traits<T>::take(*record, e, why))
        return why = "element " + std::to_string(records.size()) + ": " + why, false;
      records.push_back(std::move(record));
    }
    out = std::move(records);
    return true;
  }
};

// Arrays of texts: texts as they are, other scalars by their text form.
template <>
struct Traits<std::vector<std::string>> {
  static constexpr FieldKind kind = FieldKind::Json;
  static constexpr std::string_view typeName = "NSMutableArray";
  static fnd::Value get(const std::vector<std::string>& v) { return fnd::Value(v); }
  static void set(std::vector<std::string>& out, const fnd::Value& v);
  static bool take(std::vector<std::string>& out, const fnd::Value& v, std::string& why) {
    if (!v.is_array()) return why = "a list is expected", false;
    for (const fnd::Value& e : v)
      if (!isScalar(e)) return why = "a list of texts is expected", false;
    set(out, v);
    return true;
  }
};

template <class C, auto M>
struct Accessor {
  using F = std::remove_cvref_t<decltype(std::declval<C&>().*M)>;
  static fnd::Value get(const void* self) { return Traits<F>::get(static_cast<const C*>(self)->*M); }
  static void set(void* self, const fnd::Value& v) { Traits<F>::set(static_cast<C*>(self)->*M, v); }
  static void* address(void* self) { return &(static_cast<C*>(self)->*M); }
  static bool take(void* self, const fnd::Value& v, std::string& why) {
    F& out = static_cast<C*>(self)->*M;
    if constexpr (requires { Traits<F>::take(out, v, why); }) return Traits<F>::take(out, v, why);
    else return Traits<F>::set(out, v), true;
  }
  static constexpr FieldInfo info(std::string_view name) {
    return FieldInfo{name, Traits<F>::kind, Traits<F>::typeName, &get, &set, &address, &take};
  }
};

}  // namespace fields_detail

// Field-list expansion (up to 40 fields).
#define MALL_FIELDS_PARENS ()
#define MALL_FIELDS_EXPAND(...) \
  MALL_FIELDS_EXPAND4(MALL_FIELDS_EXPAND4(MALL_FIELDS_EXPAND4(MALL_FIELDS_EXPAND4(__VA_ARGS__))))
#define MALL_FIELDS_EXPAND4(...) \
  MALL_FIELDS_EXPAND3(MALL_FIELDS_EXPAND3(MALL_FIELDS_EXPAND3(MALL_FIELDS_EXPAND3(__VA_ARGS__))))
#define MALL_FIELDS_EXPAND3(...) \
  MALL_FIELDS_EXPAND2(MALL_FIELDS_EXPAND2(MALL_FIELDS_EXPAND2(MALL_FIELDS_EXPAND2(__VA_ARGS__))))
#define MALL_FIELDS_EXPAND2(...) __VA_ARGS__
#define MALL_FIELDS_EACH(C, ...) __VA_OPT__(MALL_FIELDS_EXPAND(MALL_FIELDS_EACH_HELPER(C, __VA_ARGS__)))
#define MALL_FIELDS_EACH_HELPER(C, f, ...)             \
  ::mall::fields_detail::Accessor<C, &C::f>::info(#f), \
      __VA_OPT__(MALL_FIELDS_EACH_AGAIN MALL_FIELDS_PARENS(C, __VA_ARGS__))
#define MALL_FIELDS_EACH_AGAIN() MALL_FIELDS_EACH_HELPER

#define MALL_FIELDS(Class, ...)                                                                         \
 public:                                                                                                \
  static constexpr std::string_view className = #Class;                                                 \
  static const ::mall::FieldTable& fieldTable() {                                                       \
    static const ::mall::FieldInfo infos[] = {MALL_FIELDS_EACH(Class, __VA_ARGS__)::mall::FieldInfo{}}; \
    static const ::mall::FieldTable table(infos, std::size(infos) - 1);                                 \
    return table;                                                                                       \
  }                                                                                                     \
  const ::mall::FieldTable& ownFields() const override { return fieldTable(); }                         \
  std::string_view ownClassName() const override { return className; }                                  \
  const void* fieldAddress() const override { return static_cast<const Class*>(this); }

}  // namespace mall

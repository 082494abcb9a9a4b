#pragma once
// A record field declared as text that keeps the reply's value as it came: a JSON number stays a
// number and a text stays a text, so that an ordering can compare numbers as numbers. Null and
// "<null>" become the empty text (the record filler's rule for texts); lists and dictionaries
// are kept as their text form.
//
//   struct GoodsInfo : Fielded {
//     ReplyText price;
//     MALL_FIELDS(GoodsInfo, price)
//   };
//   goods.price.text();   // "2999.5" for 2999.5 and for "2999.5"
#include <string>

#include "core/FieldTable.h"
#include "foundation/value.h"

namespace mall {

struct ReplyText {
  fnd::Value value = "";

  ReplyText() = default;
  ReplyText(fnd::Value v) { assign(v); }  // NOLINT: a value converts as the record filler would
  ReplyText(const char* text) : value(text ? text : "") {}

  // The platform's text form of the value ("" for the empty text, "50" for 50).
  std::string text() const { return fnd::textForm(value); }
  bool isNumber() const { return value.is_number(); }
  bool operator==(const ReplyText&) const = default;

  void assign(const fnd::Value& v) {
    if (v.is_null() || (v.is_string() && v.get_ref<const std::string&>() == "<null>")) value = "";
    else if (v.is_string() || v.is_number() || v.is_boolean()) value = v;
    else value = fnd::textForm(v);
  }
};

namespace fields_detail {
template <>
struct Traits<ReplyText> {
  static constexpr FieldKind kind = FieldKind::Text;
  static constexpr std::string_view typeName = "NSString";
  static fnd::Value get(const ReplyText& v) { return v.value; }
  static void set(ReplyText& out, const fnd::Value& v) { out.assign(v); }
  static bool take(ReplyText& out, const fnd::Value& v, std::string& why) {
    if (!isScalar(v)) return why = "a text is expected", false;
    out.assign(v);
    return true;
  }
};
}  // namespace fields_detail

}  // namespace mall

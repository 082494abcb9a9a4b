/*
 * Checks the conversion between model structs and JSON-like values in both directions. The structs
 * name their fields through MALL_FIELDS, and that list drives both writing a dictionary and
 * filling an object from one. The tests pin what is lenient in filling: text turns into numbers
 * and flags, unknown keys are ignored, and numbers that do not fit stop at the type's limits. A
 * source that is not a dictionary leaves an existing object alone and yields no new one.
 */
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/NSObject_ABJsonConverter.h"

namespace {

using mall::Fielded;

struct Inner : Fielded {
  std::string name;
  int count = 0;
  MALL_FIELDS(Inner, name, count)
};

struct Base : Fielded {
  std::string baseField = "kept";
  MALL_FIELDS(Base, baseField)
};

// Has one field of each supported shape. It lists its own fields without baseField, which is how
// the tests show that inherited fields stay out of the conversion.
struct Outer : Base {
  std::string first, second;
  bool flag = false;
  double price = 0;
  Inner inner;
  std::vector<std::shared_ptr<Inner>> items;
  std::vector<std::string> tags;
  fnd::Value extra;
  MALL_FIELDS(Outer, first, second, flag, price, inner, items, tags, extra)
};

TEST(ModelConversion, DictionaryFormHasOwnFieldsOnlyInOrder) {
  Outer o;
  o.first = "A";
  o.flag = true;
  o.price = 12.5;
  o.inner.name = "in";
  // The null item must come out as null, so that positions in the written array match those in the
  // vector.
  o.items = {std::make_shared<Inner>(), nullptr};
  o.items[0]->count = 3;
  o.tags = {"x", "y"};
  fnd::Value dic = o.outPutDic();
  EXPECT_EQ(dic, fnd::Value::parse(R"({"first":"A","second":"","flag":1,"price":12.5,
      "inner":{"name":"in","count":0},"items":[{"name":"","count":3},null],"tags":["x","y"],"extra":null})"));
  EXPECT_FALSE(dic.contains("baseField"));
  EXPECT_TRUE(dic["price"].is_number_float());
  // Compares the start of the text itself, which pins the order of the fields as declared.
  EXPECT_EQ(o.outPutJson().substr(0, 30), R"({"first":"A","second":"","flag)");
  EXPECT_EQ(mall::safeSetObjectToDictionary(o), dic);
}

TEST(ModelConversion, FillingFromDictionary) {
  // The text "<null>" reads as empty, and "1" as true. The items entry that is not a record is
  // dropped, leaving two of three, while the number 3 in tags is turned into text.
  auto o = mall::customClassWithProperties<Outer>(fnd::Value::parse(R"({
      "first":"<null>", "second":"two", "flag":"1", "price":"1299.9", "unknown":5,
      "baseField":"ignored", "inner":{"name":"n","count":"7"},
      "items":[{"name":"a"}, "not a record", {"count":2}], "tags":["t", 3], "extra":{"k":[1]}})"));
  ASSERT_TRUE(o);
  EXPECT_EQ(o->first, "");
  EXPECT_EQ(o->second, "two");
  EXPECT_TRUE(o->flag);
  EXPECT_DOUBLE_EQ(o->price, 1299.9);
  EXPECT_EQ(o->baseField, "kept");
  EXPECT_EQ(o->inner.count, 7);
  ASSERT_EQ(o->items.size(), 2u);
  EXPECT_EQ(o->items[0]->name, "a");
  EXPECT_EQ(o->items[1]->count, 2);
  EXPECT_EQ(o->tags, (std::vector<std::string>{"t", "3"}));
  EXPECT_EQ(o->extra, fnd::Value::parse(R"({"k":[1]})"));

  // Empty forms clear; nothing, null or a non-dictionary change nothing.
  o->safeSetValuesForKeysWithDictionary({{"second", nullptr}, {"price", ""}});
  EXPECT_EQ(o->second, "");
  EXPECT_EQ(o->price, 0);
  for (const fnd::Value& v : {fnd::Value(), fnd::Value("text"), fnd::Value::array({1})}) {
    o->safeSetValuesForKeysWithDictionary(v);
    EXPECT_EQ(o->inner.name, "n");
  }
}

TEST(ModelConversion, NumbersOutOfRangeSaturateAtTheFieldsLimits) {
  struct Case {
    const char* json;
    int count;
  };
  // Whole numbers given as text or as JSON numbers stop at the limits of int. " 12.7" shows that a
  // leading blank is skipped and the fraction is cut, not rounded.
  const Case cases[] = {
      {R"({"count":"3000000000"})", std::numeric_limits<int>::max()},
      {R"({"count":"-3000000000"})", std::numeric_limits<int>::min()},
      {R"({"count":1e20})", std::numeric_limits<int>::max()},
      {R"({"count":-5000000000})", std::numeric_limits<int>::min()},
      {R"({"count":" 12.7"})", 12},
  };
  for (const Case& c : cases) {
    auto inner = mall::customClassWithProperties<Inner>(fnd::Value::parse(c.json));
    ASSERT_TRUE(inner);
    EXPECT_EQ(inner->count, c.count) << c.json;
  }
}

TEST(ModelConversion, CustomClassWithPropertiesOfOtherValues) {
  for (const fnd::Value& v : {fnd::Value::array(), fnd::Value("x"), fnd::Value(3), fnd::Value()})
    EXPECT_EQ(mall::customClassWithProperties<Inner>(v), nullptr) << v;
  auto inner = std::make_shared<Inner>();
  // An object passed through its base pointer comes back as the same object if it is of the
  // requested class, and as null otherwise.
  std::shared_ptr<Fielded> asBase = inner;
  EXPECT_EQ(mall::customClassWithProperties<Inner>(asBase), inner);
  EXPECT_EQ(mall::customClassWithProperties<Outer>(asBase), nullptr);
  EXPECT_EQ(mall::outPutArray(std::vector<std::shared_ptr<Inner>>{inner}),
            fnd::Value::parse(R"([{"name":"","count":0}])"));
}

}  // namespace

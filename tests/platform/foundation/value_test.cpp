/*
 * Checks how a loosely typed value is read as text, number or truth value, and how it passes
 * through JSON and CBOR. The readings never fail: text without a leading number gives 0, and
 * numbers out of range stop at the nearest limit. The parsers are strict instead, returning
 * nothing and a reason for malformed or too deeply nested input. A separate map keeps C++ objects
 * under their own types.
 */
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "foundation/value.h"
#include "support/nesting.h"

using fnd::Value;

TEST(ValueTest, TextFormFollowsThePlatformDescription) {
  struct Case {
    Value v;
    const char* text;
  } cases[] = {
      {Value(50), "50"},
      {Value(12.5), "12.5"},
      {Value(1.0), "1"},
      {Value(1e21), "1e+21"},
      {Value(-0.0), "-0"},
      {Value(0.1), "0.1"},
      {Value(true), "1"},
      {Value(false), "0"},
      {Value(nullptr), "<null>"},
      {Value("abc"), "abc"},
      {Value(""), ""},
      {Value(-7), "-7"},
      {Value(1234567890123.0), "1234567890123"},
      {Value(std::uint64_t(18446744073709551615ull)), "18446744073709551615"},
      {Value::parse("[1,\"a\"]"), "[1,\"a\"]"},
  };
  // Whole doubles print without a fraction, true and false print as 1 and 0, and the largest
  // 64-bit unsigned number must not turn negative.
  for (auto& c : cases) EXPECT_EQ(fnd::textForm(c.v), c.text) << c.v.dump();
}

TEST(ValueTest, TextFormOfAKeyTellsMissingFromNull) {
  Value obj = Value::parse(R"({"a":null,"b":3,"c":"x"})");
  EXPECT_EQ(fnd::textForm(obj, "a"), "<null>");
  EXPECT_EQ(fnd::textForm(obj, "b"), "3");
  // A missing key reads as empty text, just as a stored empty string would; textFormIfPresent is
  // the form that tells them apart.
  EXPECT_EQ(fnd::textForm(obj, "missing"), "");
  EXPECT_FALSE(fnd::textFormIfPresent(obj, "missing").has_value());
  EXPECT_FALSE(fnd::textFormIfPresent(Value::array(), "a").has_value());
  EXPECT_EQ(fnd::textFormIfPresent(obj, "c"), "x");
}

// Reading skips leading blanks, takes the longest numeric start and ignores the rest. For "
// -0.5e1x" the integer readings stop at the point and give 0, while the double reading takes the
// exponent too and gives -5. 9999999999 is cut to 2147483647 as a 32-bit integer but fits whole in
// 64 bits.
TEST(ValueTest, TextReadingsFollowFoundation) {
  struct Case {
    const char* text;
    std::int32_t i;
    std::int64_t ll;
    double d;
    bool b;
  } cases[] = {
      {" 42abc", 42, 42, 42, true},
      {"2017-08-01", 2017, 2017, 2017, true},
      {"-7", -7, -7, -7, false},
      {"+3", 3, 3, 3, true},
      {"", 0, 0, 0, false},
      {"abc", 0, 0, 0, false},
      {"9999999999", 2147483647, 9999999999LL, 9999999999.0, true},
      {"-9999999999", -2147483648, -9999999999LL, -9999999999.0, false},
      {"99999999999999999999", 2147483647, INT64_MAX, 1e20, true},
      {"12.9", 12, 12, 12.9, true},
      {"  -0.5e1x", 0, 0, -5, false},
      {"\t\n 8", 8, 8, 8, true},
  };
  for (auto& c : cases) {
    EXPECT_EQ(fnd::intValue(std::string_view(c.text)), c.i) << c.text;
    EXPECT_EQ(fnd::longLongValue(std::string_view(c.text)), c.ll) << c.text;
    EXPECT_DOUBLE_EQ(fnd::doubleValue(std::string_view(c.text)), c.d) << c.text;
  }
}

// Leading blanks, a sign and zeros don't decide the result; what follows them does. So "-0009" is
// true because of its 9, while "00" runs out of characters and is false.
TEST(ValueTest, BoolValueOfTexts) {
  struct Case {
    const char* text;
    bool b;
  } cases[] = {
      {"YES", true},  {"no", false},    {"0", false}, {"01", true},    {"t", true}, {" 1", true},
      {"true", true}, {"false", false}, {"y", true},  {"-0009", true}, {"", false}, {"00", false},
  };
  for (auto& c : cases) EXPECT_EQ(fnd::boolValue(std::string_view(c.text)), c.b) << c.text;
}

TEST(ValueTest, ReadingsOfValues) {
  EXPECT_EQ(fnd::intValue(Value(true)), 1);
  EXPECT_EQ(fnd::intValue(Value(nullptr)), 0);
  EXPECT_EQ(fnd::intValue(Value(12.99)), 12);
  // The limit has to be applied before the cast, because converting a double that is out of the
  // integer's range is undefined in C++.
  EXPECT_EQ(fnd::intValue(Value(1e12)), 2147483647);
  EXPECT_EQ(fnd::intValue(Value(std::int64_t(-5000000000))), -2147483648);
  EXPECT_EQ(fnd::intValue(Value("2017-08-01")), 2017);
  EXPECT_EQ(fnd::longLongValue(Value(1e30)), INT64_MAX);
  EXPECT_DOUBLE_EQ(fnd::doubleValue(Value("12.5")), 12.5);
  EXPECT_TRUE(fnd::boolValue(Value("YES")));
  EXPECT_FALSE(fnd::boolValue(Value(0)));
  EXPECT_TRUE(fnd::boolValue(Value(2)));
  EXPECT_FALSE(fnd::boolValue(Value::object()));
}

TEST(ValueTest, JsonParsingIsStrictAndKeepsKeyOrder) {
  auto v = fnd::parseJson(R"({"z":1,"a":{"y":[1,2.5,"中文"],"b":null}})");
  ASSERT_TRUE(v);
  EXPECT_EQ(fnd::toJson(*v), R"({"z":1,"a":{"y":[1,2.5,"中文"],"b":null}})");
  EXPECT_EQ(fnd::toJson(Value::parse(R"({"a":[1]})"), true), "{\n  \"a\": [\n    1\n  ]\n}");
  std::string err;
  for (const char* bad : {"{", "{'a':1}", "[1,]", "{\"a\":1} x", "// c\n1", ""}) {
    EXPECT_FALSE(fnd::parseJson(bad, &err)) << bad;
  }
  EXPECT_FALSE(err.empty());
  // Invalid UTF-8 in a value is replaced when written, not thrown.
  EXPECT_NO_THROW(fnd::toJson(Value(std::string("\xff"))));
}

// Arrays and objects nest at most kMaxNestingDepth deep in JSON and CBOR; deeper input, a million
// levels included, is a parse error found before the reader goes deeper.
TEST(ValueTest, JsonAndCborRefuseNestingDeeperThanTheLimit) {
  using nesting::wrapped;
  for (std::size_t depth : {nesting::kLimit, nesting::kLimit + 1, nesting::kMillion}) {
    SCOPED_TRACE(depth);
    const bool fits = depth <= nesting::kLimit;
    // Each form nests exactly depth levels. The mixed one adds two per pair, plus an outer array
    // when depth is odd: for 5, two pairs make 4 and the outer array the fifth. The CBOR
    // containers state their length up front, so they need no closing bytes.
    const std::string forms[] = {
        wrapped("[", "1", "]", depth),
        wrapped(R"({"a":)", "1", "}", depth),
        (depth % 2 ? "[" : "") + wrapped(R"([{"a":)", "1", "}]", depth / 2) + (depth % 2 ? "]" : ""),
        std::string(depth, '\x81') + '\x01',                // CBOR: one-element arrays
        nesting::repeated("\xa1\x61\x61", depth) + '\x01',  // CBOR: {"a": ...}
    };
    for (std::size_t i = 0; i < std::size(forms); ++i) {
      std::string error;
      // The order of the forms matters: the first three are JSON, the rest CBOR.
      const auto v = i < 3 ? fnd::parseJson(forms[i], &error) : fnd::parseCbor(forms[i], &error);
      EXPECT_EQ(v.has_value(), fits) << "form " << i;
      if (v) {
        const Value copy = *v;  // copies, compares and prints one call per level
        EXPECT_EQ(copy, *v);
        // Only the JSON forms can be compared with their input; they contain no spaces, so compact
        // output matches them exactly.
        if (i < 3) {
          EXPECT_EQ(fnd::toJson(copy), forms[i]);
        }
      } else {
        // The reason must name the nesting, so that a refusal for some other syntax error doesn't
        // pass.
        EXPECT_NE(error.find("nested deeper than"), std::string::npos) << error;
      }
    }
  }
}

// A lookup must name the stored type: 3 is held as an int and isn't converted to a string. A wrong
// type and a missing key both give an empty result. The shared pointer is itself the stored value,
// hence the * before the ->.
TEST(ValueTest, AnyMapHoldsTypedObjects) {
  struct Rec {
    int n;
  };
  fnd::AnyMap m{{"count", 3}};
  m.set("rec", std::make_shared<Rec>(Rec{7}));
  EXPECT_EQ(m.get<int>("count"), 3);
  EXPECT_FALSE(m.get<std::string>("count"));
  EXPECT_EQ((*m.get<std::shared_ptr<Rec>>("rec"))->n, 7);
  EXPECT_FALSE(m.get<int>("none"));
}

#include "foundation/plist.h"
#include "foundation/sandbox.h"
#include "support/app_test.h"

namespace plist = fnd::plist;
using fnd::Value;

namespace {
const std::vector<std::string> kAwkward = {
    "",          "plain",          "two words",         "\"quoted\"",       "semi;colon",     "{braces}",
    "(parens)",  "back\\slash",    "line\nbreak\r\n",   "tab\there",        "冰箱 ¥1,299.90", "a = b;",
    "<null>",    "<0a0b>",         "//not a comment",   "/*neither*/",      "emoji 😀",       "\x01\x1f\x7f",
    "trailing\\", "1.5",           "-",                 "$x:y/z.w_v",      "'single'",        "\\U4e2d",
};
}  // namespace

TEST(PlistText, AwkwardStringsRoundTripAsKeysAndValues) {
  Value dict = Value::object();
  Value arr = Value::array();
  for (std::size_t i = 0; i < kAwkward.size(); ++i) {
    dict[kAwkward[i]] = kAwkward[kAwkward.size() - 1 - i];
    arr.push_back(kAwkward[i]);
  }
  dict["nested"] = {{"list", arr}, {"empty", Value::object()}, {"none", Value::array()}};
  auto text = plist::writeText(dict);
  ASSERT_TRUE(text);
  std::string error;
  auto back = plist::readText(*text, &error);
  ASSERT_TRUE(back) << error << "\n" << *text;
  EXPECT_EQ(*back, dict) << *text;
  // Each scalar alone, as a root.
  for (const auto& s : kAwkward) EXPECT_EQ(plist::readText(*plist::writeText(s)), Value(s)) << s;
}

TEST(PlistText, ScalarsComeBackAsTextAndTheLayoutIsThePlatformDescription) {
  Value dict = {{"count", 3}, {"flag", true}, {"name", "冰箱"}, {"none", nullptr}, {"price", 12.5},
                {"list", {1, false}}};
  auto text = plist::writeText(dict);
  ASSERT_TRUE(text);
  EXPECT_EQ(*text,
            "{\n    count = 3;\n    flag = 1;\n    name = \"冰箱\";\n    none = \"<null>\";\n    price = 12.5;\n"
            "    list = (\n        1,\n        0\n    );\n}");
  Value expected = {{"count", "3"}, {"flag", "1"}, {"name", "冰箱"}, {"none", "<null>"}, {"price", "12.5"},
                    {"list", {"1", "0"}}};
  EXPECT_EQ(plist::readText(*text), expected);
}

TEST(PlistText, ReadsTheNotationsOtherWritersUse) {
  const std::vector<std::pair<std::string, Value>> cases = {
      {"{a=1;b=\"x y\";}", {{"a", "1"}, {"b", "x y"}}},
      {"// comment\n{ /* c */ a = (1, 2,); }", {{"a", {"1", "2"}}}},
      {"{ \"k\" = \"\\U51b0\\U7bb1\\n\\101\"; }", {{"k", "冰箱\nA"}}},
      {"{ e = \"\\Ud83d\\Ude00\"; }", {{"e", "😀"}}},
      {"( )", Value::array()},
      {"{}", Value::object()},
      {"{ d = <0001 ff>; }", {{"d", plist::makeData(std::string("\x00\x01\xff", 3))}}},
      {"{ a = 1; a = 2; }", {{"a", "2"}}},
  };
  for (const auto& [text, expected] : cases) {
    std::string error;
    auto v = plist::readText(text, &error);
    ASSERT_TRUE(v) << text << ": " << error;
    EXPECT_EQ(*v, expected) << text;
  }
}

TEST(PlistText, RejectsMalformedText) {
  for (std::string bad : std::vector<std::string>{"", "{", "{a=1}", "{a 1;}", "{a=;}", "(1 2)", "\"open", "<0>", "<zz>", "{a=1;} x", "=",
                          "{(1)=2;}", std::string(2000, '(')}) {
    std::string error;
    EXPECT_FALSE(plist::readText(bad, &error)) << bad;
    EXPECT_FALSE(error.empty()) << bad;
  }
}

TEST(PlistBinaryAndXml, EveryKindRoundTripsInBothForms) {
  Value v = {{"text", "冰箱 \"<&>\""}, {"int", 42}, {"negative", -7}, {"big", 9007199254740993LL},
             {"real", 1.25}, {"yes", true}, {"no", false}, {"date", plist::makeDate(1480001234.0)},
             {"data", plist::makeData(std::string("\0\xff", 2))}, {"list", {1, "two", Value::object()}},
             {"empty", ""}};
  for (auto format : {plist::Format::Xml, plist::Format::Binary}) {
    auto bytes = plist::write(v, format);
    ASSERT_TRUE(bytes);
    auto back = plist::read(*bytes);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, v) << static_cast<int>(format);
    EXPECT_EQ(plist::dateSeconds((*back)["date"]), 1480001234.0);
  }
  auto xml = *plist::write(Value{{"date", plist::makeDate(1480001234.0)}});
  EXPECT_NE(xml.find("<date>2016-11-24T15:27:14Z</date>"), std::string::npos) << xml;
}

TEST(PlistBinaryAndXml, NullIsNotAPropertyListAndNothingIsWritten) {
  Value withNull = Value::array({"a", nullptr});
  EXPECT_FALSE(plist::isPropertyList(withNull));
  EXPECT_FALSE(plist::write(withNull));
  EXPECT_FALSE(plist::read("not a plist"));
  EXPECT_FALSE(plist::read(""));
}

using PlistFile = AppTest;
TEST_F(PlistFile, FileWriteReplacesWholeOrNotAtAll) {
  auto path = fnd::Sandbox::documents() / "T_Z_1_0_0/regions.plist";
  ASSERT_TRUE(plist::writeFile(path, Value::array({"a", "b", "c"})));
  EXPECT_FALSE(plist::writeFile(path, Value::array({nullptr})));
  EXPECT_EQ(plist::readFile(path), Value::array({"a", "b", "c"}));
  ASSERT_TRUE(plist::writeFile(path, Value{{"k", "v"}}));
  EXPECT_EQ(plist::readFile(path), (Value{{"k", "v"}}));
}

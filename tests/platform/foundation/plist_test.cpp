/*
 * Exercises property lists in their text, XML and binary forms, mostly by writing a value, reading
 * it back and comparing. The text form turns scalars into strings, so its tests compare with a
 * converted value, while XML and binary must keep the kinds. Input that the project's own writers
 * would not produce is assembled by hand, with bplist() and nestedArraysBplist() laying out binary
 * documents byte by byte. Malformed input must give an empty result and a reason. The last test
 * exchanges files with Python's plistlib, and both sides describe what they read as tagged JSON so
 * that the descriptions can be compared.
 */
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <limits>

#include "foundation/plist.h"
#include "foundation/sandbox.h"
#include "support/app_test.h"
#include "support/nesting.h"

namespace plist = fnd::plist;
using fnd::Value;

namespace {
// Strings that collide with the syntax of the text form: delimiters, quotes, comment openers, and
// texts that look like data, a number or an escape. The last one is a backslash followed by U4e2d,
// so the writer must escape the backslash or the reader would turn it into a single character.
const std::vector<std::string> kAwkward = {
    "",
    "plain",
    "two words",
    "\"quoted\"",
    "semi;colon",
    "{braces}",
    "(parens)",
    "back\\slash",
    "line\nbreak\r\n",
    "tab\there",
    "冰箱 ¥1,299.90",
    "a = b;",
    "<null>",
    "<0a0b>",
    "//not a comment",
    "/*neither*/",
    "emoji 😀",
    "\x01\x1f\x7f",
    "trailing\\",
    "1.5",
    "-",
    "$x:y/z.w_v",
    "'single'",
    "\\U4e2d",
};
}  // namespace

TEST(PlistText, AwkwardStringsRoundTripAsKeysAndValues) {
  Value dict = Value::object();
  Value arr = Value::array();
  for (std::size_t i = 0; i < kAwkward.size(); ++i) {
    // Pairs the list with its own reverse, so each string serves once as a key and once as a
    // value: the empty string at index 0 becomes the key of the last entry, and the last entry the
    // key of the empty string.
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
  // What the reply caches answer from memory is what their file reads back.
  EXPECT_EQ(plist::readBackText(dict), *back);
}

TEST(PlistText, ScalarsComeBackAsTextAndTheLayoutIsThePlatformDescription) {
  Value dict = {{"count", 3},      {"flag", true},  {"name", "冰箱"},
                {"none", nullptr}, {"price", 12.5}, {"list", {1, false}}};
  auto text = plist::writeText(dict);
  ASSERT_TRUE(text);
  // Booleans are written as 1 and 0. The null becomes a quoted "<null>", since a bare < would open
  // a data value, and a text outside ASCII is quoted too.
  EXPECT_EQ(
      *text,
      "{\n    count = 3;\n    flag = 1;\n    name = \"冰箱\";\n    none = \"<null>\";\n    price = 12.5;\n"
      "    list = (\n        1,\n        0\n    );\n}");
  // The text carries no kinds, so 3, true and 12.5 come back as "3", "1" and "12.5", and
  // readBackText() must predict exactly that without parsing.
  Value expected = {{"count", "3"},     {"flag", "1"},     {"name", "冰箱"},
                    {"none", "<null>"}, {"price", "12.5"}, {"list", {"1", "0"}}};
  EXPECT_EQ(plist::readText(*text), expected);
  EXPECT_EQ(plist::readBackText(dict), expected);
}

TEST(PlistText, ReadsTheNotationsOtherWritersUse) {
  // \U takes four hexadecimal digits and a plain backslash up to three octal ones: \101 is 65, the
  // letter A. Two \U escapes that form a surrogate pair give one character: 0x10000 + (0x3D << 10)
  // + 0x200 = 0x1F600. A comma may follow the last array item, spaces may split the digits of
  // data, and the later value of a repeated key wins.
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

TEST(PlistText, NonAsciiIsWrittenAsUtf8ThatReadsBack) {
  for (const std::string text : {"冰箱", "é", "😀", "שלום \xEF\xBF\xBF"}) {
    // The comparison takes in the quotes and the raw bytes, so writing a \U escape instead of
    // UTF-8 would fail here even though it reads back the same.
    EXPECT_EQ(plist::writeText(text), "\"" + text + "\"") << text;
    EXPECT_EQ(plist::readText("\"" + text + "\""), Value(text)) << text;
  }
  // Dates, data, reals and null each have their own textual form, so readBackText() must match the
  // real write and read for all of them.
  const Value dated = {{"at", plist::makeDate(0)}, {"bytes", plist::makeData("\x01")}, {"n", {1.5, nullptr}}};
  EXPECT_EQ(plist::readBackText(dated), plist::readText(*plist::writeText(dated)));
  // Text that is not UTF-8, and dates without a four-digit year, have no faithful form.
  for (const Value& bad : {Value{{"k", "\xff"}}, Value{{"\xc3", 1}}, Value::array({plist::makeDate(253402300800.0)})}) {
    // dump() throws by default on text that is not UTF-8, so the failure message asks for
    // replacement characters instead.
    EXPECT_FALSE(plist::writeText(bad)) << bad.dump(-1, ' ', false, Value::error_handler_t::replace);
    EXPECT_FALSE(plist::readBackText(bad));
  }
  // The year is padded to four digits, and the negative count of seconds reaches back to the first
  // second of year 1.
  EXPECT_EQ(plist::writeText(plist::makeDate(-62135596800.0)), "\"0001-01-01 00:00:00 +0000\"");
}

TEST(PlistText, RejectsMalformedText) {
  // Most rows break one rule: a missing semicolon in {a=1}, a missing comma in (1 2), half a byte
  // in <0>, something after the root in {a=1;} x. The 2000 opening brackets must end in an error
  // and not exhaust the stack.
  for (std::string bad : std::vector<std::string>{"", "{", "{a=1}", "{a 1;}", "{a=;}", "(1 2)", "\"open", "<0>", "<zz>",
                                                  "{a=1;} x", "=", "{(1)=2;}", "\"\xff\"", std::string(2000, '(')}) {
    std::string error;
    EXPECT_FALSE(plist::readText(bad, &error)) << bad;
    EXPECT_FALSE(error.empty()) << bad;
  }
}

TEST(PlistBinaryAndXml, EveryKindRoundTripsInBothForms) {
  // 9007199254740993 is 2^53 + 1, which a double cannot hold, so an integer that passed through
  // floating point would come back one lower. The data value is built with an explicit length
  // because its first byte is zero and would otherwise end the literal.
  Value v = {{"text", "冰箱 \"<&>\""},
             {"int", 42},
             {"negative", -7},
             {"big", 9007199254740993LL},
             {"real", 1.25},
             {"yes", true},
             {"no", false},
             {"date", plist::makeDate(1480001234.0)},
             {"data", plist::makeData(std::string("\0\xff", 2))},
             {"list", {1, "two", Value::object()}},
             {"empty", ""}};
  for (auto format : {plist::Format::Xml, plist::Format::Binary}) {
    auto bytes = plist::write(v, format);
    ASSERT_TRUE(bytes);
    auto back = plist::read(*bytes);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, v) << static_cast<int>(format);
    // Checked apart from the equality above, so that dateSeconds() is shown to recognise a date
    // that came from a file and not just one made in memory.
    EXPECT_EQ(plist::dateSeconds((*back)["date"]), 1480001234.0);
  }
  // No format is given here, and the search for a <date> element below relies on XML being the
  // default.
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
  // The refused write comes between two good ones: the file must still hold the three strings
  // afterwards, neither emptied nor cut short.
  EXPECT_FALSE(plist::writeFile(path, Value::array({nullptr})));
  EXPECT_EQ(plist::readFile(path), Value::array({"a", "b", "c"}));
  ASSERT_TRUE(plist::writeFile(path, Value{{"k", "v"}}));
  EXPECT_EQ(plist::readFile(path), (Value{{"k", "v"}}));
}

namespace {
// The first and last seconds whose year has four digits and is not zero. The tests step one second
// outside them to reach dates that XML must refuse.
constexpr double kYear1 = -62135596800.0;     // 0001-01-01T00:00:00Z
constexpr double kYear9999 = 253402300799.0;  // 9999-12-31T23:59:59Z

// A binary property list of the given encoded objects, object 0 on top, one-byte references.
std::string bplist(const std::vector<std::string>& objects) {
  std::string out = "bplist00";
  std::vector<std::size_t> offsets;
  for (const auto& o : objects) {
    // Offsets count from the start of the document, so the first object stands at 8, right after
    // the header.
    offsets.push_back(out.size());
    out += o;
  }
  std::size_t table = out.size();
  // The objects all start before the table, so if the table's own position fits in one byte, so do
  // their offsets; larger documents use four bytes for each.
  int width = table < 0x100 ? 1 : 4;
  auto bigEndian = [&](std::uint64_t v, int n) {
    // Writes the highest byte first: for v = 0x1234 and n = 2, i = 1 gives 0x12 and i = 0 gives
    // 0x34.
    for (int i = n - 1; i >= 0; --i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  for (auto offset : offsets) bigEndian(offset, width);
  // Starts the 32-byte trailer: six unused bytes, the width of an offset, the width of a
  // reference, then the object count, the index of the top object and the position of the offset
  // table in eight bytes each. The malformed-input test counts back from the end of the document
  // and depends on this layout.
  out.append(6, '\0');
  out += static_cast<char>(width);
  out += '\1';
  bigEndian(objects.size(), 8);
  bigEndian(0, 8);
  bigEndian(table, 8);
  return out;
}
}  // namespace

namespace {
// A binary property list of `depth` one-element arrays around true, with four-byte references.
std::string nestedArraysBplist(std::size_t depth) {
  std::string out = "bplist00";
  auto bigEndian = [&](std::uint64_t v, int n) {
    for (int i = n - 1; i >= 0; --i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  // Each level is a five-byte object: the marker of a one-element array and a four-byte reference
  // to the object after it. One-byte references would run out after 256 objects, far short of the
  // million levels needed here.
  for (std::size_t i = 0; i < depth; ++i) {
    out += '\xa1';
    bigEndian(i + 1, 4);
  }
  out += '\x09';
  const std::size_t table = out.size();
  // Object i starts at 8 + 5 * i, so the table needs no list of recorded offsets: depth 2 gives 8,
  // 13 and 18. The loop includes depth itself, which is the index of the innermost true.
  for (std::size_t i = 0; i <= depth; ++i) bigEndian(8 + 5 * i, 4);
  out.append(6, '\0');
  // Both widths are four, for the offsets in the table and for the references inside the arrays.
  out += "\4\4";
  bigEndian(depth + 1, 8);
  bigEndian(0, 8);
  bigEndian(table, 8);
  return out;
}
}  // namespace

// Arrays and dictionaries nested to the limit are read and written in every form; one level more
// and a million levels are refused by every reader and writer.
TEST(PlistNesting, EveryFormTakesTheLimitAndRefusesDeeper) {
  using nesting::wrapped;
  for (std::size_t depth : {nesting::kLimit, nesting::kLimit + 1, nesting::kMillion}) {
    SCOPED_TRACE(depth);
    const bool fits = depth <= nesting::kLimit;
    // For the writers: one level over the limit shows they refuse without going deeper.
    const Value arrays = nesting::deepValue(std::min(depth, nesting::kLimit + 1));
    // Builds the expected value only for a depth that fits; otherwise make is not called, which
    // spares building values a million levels deep that no reader is going to return.
    auto when = [fits](auto make) { return fits ? make() : Value(); };
    struct Form {
      std::string name, bytes;
      Value expected;  // what a reader gives when the form fits
    };
    // The text rows wrap "x" and expect the string "x", while the XML and binary rows wrap true
    // and expect a boolean, because the text form has no booleans.
    const Form forms[] = {
        {"XML arrays", wrapped("<array>", "<true/>", "</array>", depth), when([&] { return arrays; })},
        {"XML dictionaries", wrapped("<dict><key>k</key>", "<true/>", "</dict>", depth),
         when([&] { return nesting::deepValue(depth, true, "k"); })},
        {"binary arrays", nestedArraysBplist(depth), when([&] { return arrays; })},
        {"text arrays", wrapped("(", "x", ")", depth), when([&] { return nesting::deepValue(depth, "x"); })},
        {"text dictionaries", wrapped("{k=", "x", ";}", depth),
         when([&] { return nesting::deepValue(depth, "x", "k"); })},
    };
    for (const Form& form : forms) {
      std::string error;
      // The row's name picks the reader, so a new text row must have a name that begins with
      // "text" or it goes to the XML and binary reader.
      const bool text = form.name.starts_with("text");
      auto v = text ? plist::readText(form.bytes, &error) : plist::read(form.bytes, &error);
      EXPECT_EQ(v.has_value(), fits) << form.name;
      if (v) {
        EXPECT_EQ(*v, form.expected) << form.name;
      } else {
        // The reason is checked too: these inputs are well formed apart from their depth, and any
        // other error would mean the reader stumbled over something else.
        EXPECT_NE(error.find("nested too deeply"), std::string::npos) << form.name << ": " << error;
      }
    }
    // The writers take what the readers take.
    for (auto format : {plist::Format::Xml, plist::Format::Binary}) {
      auto bytes = plist::write(arrays, format);
      EXPECT_EQ(bytes.has_value(), fits);
      if (bytes) {
        EXPECT_EQ(plist::read(*bytes), arrays);
      }
    }
    auto written = plist::writeText(arrays);
    EXPECT_EQ(written.has_value(), fits);
    if (written) {
      // The innermost true is written as 1 and comes back as the string "1", so the result is
      // compared with a newly built value and not with arrays.
      EXPECT_EQ(plist::readText(*written), nesting::deepValue(depth, "1"));  // scalars come back as text
    }
  }
}

// Each row failed before: a changed sign, a date outside 1933..2069, a text cut at U+0000, XML
// that no XML reader accepts, a lost carriage return or sign of zero.
TEST(PlistBinaryAndXml, AwkwardValuesRoundTripOrXmlRefusesThem) {
  struct Case {
    const char* name;
    Value value;
    bool xml;  // false: XML cannot carry it and refuses with a reason; binary always carries it
  };
  // Texts with U+0000 are given an explicit length, since a plain literal would stop at the zero.
  // XML 1.0 has no way to carry that character, most other control characters, U+FFFE or U+FFFF,
  // but it does allow delete. An XML reader turns a raw carriage return into a line feed, so the
  // writer must put it in as a character reference for "a\r\nb\rc" to survive.
  const std::vector<Case> cases = {
      {"largest unsigned", std::numeric_limits<std::uint64_t>::max(), true},
      {"2^63", std::uint64_t{1} << 63, true},
      {"smallest signed", std::numeric_limits<std::int64_t>::min(), true},
      {"date in year 1", plist::makeDate(kYear1), true},
      {"date in 1900", plist::makeDate(-2208988800.0), true},
      {"date in 1969", plist::makeDate(-1.0), true},
      {"date in 2100", plist::makeDate(4102444800.0), true},
      {"last second of 9999", plist::makeDate(kYear9999), true},
      {"date before year 1", plist::makeDate(kYear1 - 1), false},
      {"date in year 10000", plist::makeDate(kYear9999 + 1), false},
      {"U+0000 in a text", std::string("a\0b", 3), false},
      {"U+0000 in a key", Value{{std::string("\xC3\xA9\0", 3), "v"}}, false},
      {"control characters", "\x01\x1f", false},
      {"U+FFFF", "\xEF\xBF\xBF", false},
      {"U+FFFE", "\xEF\xBF\xBE", false},
      {"delete", "\x7f", true},
      {"carriage returns", "a\r\nb\rc", true},
      {"negative zero", -0.0, true},
      {"markup and entities", "<a>&amp;]]>\"'", true},
      {"blank text", " \n\t ", true},
      {"CJK, emoji, right to left", "冰箱 😀 שלום عالم", true},
  };
  for (const auto& c : cases) {
    auto binary = plist::write(c.value, plist::Format::Binary);
    ASSERT_TRUE(binary) << c.name;
    EXPECT_EQ(plist::read(*binary), c.value) << c.name;
    std::string error;
    auto xml = plist::write(c.value, plist::Format::Xml, &error);
    // A row fails both when XML refuses a value it can carry and when it accepts one it cannot;
    // the second would leave a file that other readers reject.
    ASSERT_EQ(xml.has_value(), c.xml) << c.name << ": " << error;
    if (!xml) {
      EXPECT_FALSE(error.empty()) << c.name;
      continue;
    }
    auto back = plist::read(*xml, &error);
    ASSERT_TRUE(back) << c.name << ": " << error << "\n" << *xml;
    EXPECT_EQ(*back, c.value) << c.name << "\n" << *xml;
    if (c.value.is_number_float()) {
      // -0.0 == 0.0 holds, so the equality above would not notice a lost sign; signbit() does.
      EXPECT_EQ(std::signbit(back->get<double>()), std::signbit(c.value.get<double>())) << c.name;
    }
  }
  // XML keeps whole seconds (the one a time falls in); binary keeps the time as it is.
  Value fraction = plist::makeDate(-0.25);
  // -0.25 lies in the second that runs from -1 to 0, so the time is rounded down to -1. Cutting
  // off the fraction would give 0, which is the following second.
  EXPECT_EQ(plist::read(*plist::write(fraction)), plist::makeDate(-1.0));
  EXPECT_EQ(plist::read(*plist::write(fraction, plist::Format::Binary)), fraction);
  EXPECT_FALSE(plist::write(Value::array({"ok", "\xff"}), plist::Format::Binary)) << "not UTF-8";
  // NaN is no point in time, so even the binary form refuses it although it could store the bits.
  EXPECT_FALSE(plist::write(plist::makeDate(std::nan("")), plist::Format::Binary));
}

TEST(PlistBinaryAndXml, ReadsWhatOtherWritersWrite) {
  // Hand-made documents in notations that other programs use. The 16-byte integers cover a value
  // above the signed 64-bit range and a negative one extended with 0xff bytes. In the XML text,
  // a\r keeps its carriage return because it is written as &#13;, while the raw \r\n and \r of
  // "lines" both become \n; the literal is split there to put those exact bytes in. Spaces around
  // an integer, hexadecimal digits, CDATA and Base64 broken over two lines must be accepted as
  // well.
  const std::vector<std::pair<std::string, Value>> cases = {
      // U+0000 in a UTF-16 key (this used to end the process).
      {bplist({"\xd1\x01\x02", std::string("\x62\x00\xe9\x00\x00", 5), "\x51\x76"}),
       Value{{std::string("\xC3\xA9\0", 3), "v"}}},
      {bplist({std::string("\x14\0\0\0\0\0\0\0\0", 9) + std::string(8, '\xff')}),
       std::numeric_limits<std::uint64_t>::max()},
      {bplist({std::string("\x14", 1) + std::string(8, '\xff') + std::string("\xff\xff\xff\xff\xff\xff\xff\xfe", 8)}),
       -2},
      {bplist({std::string("\x13\x80\0\0\0\0\0\0\0", 9)}), std::numeric_limits<std::int64_t>::min()},
      // 1900-01-01 and 2100-01-01.
      {bplist({"\xa2\x01\x02", std::string("\x33\xc1\xe7\xbf\x48\xe0\0\0\0", 9),
               std::string("\x33\x41\xe7\x46\xd1\xd0\0\0\0", 9)}),
       Value::array({plist::makeDate(-2208988800.0), plist::makeDate(4102444800.0)})},
      {bplist({std::string("\x53\x61\0\x62", 4)}), std::string("a\0b", 3)},
      {R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//x//DTD PLIST 1.0//EN" "http://example.com/PropertyList-1.0.dtd">
<plist version="1.0"><!-- a comment -->
<dict>
	<key>big</key><integer>18446744073709551615</integer>
	<key>min</key><integer> -9223372036854775808 </integer>
	<key>hex</key><integer>0x1F</integer>
	<key>d</key><date>0001-01-01T00:00:00Z</date>
	<key>r</key><real>-0.0</real>
	<key>s</key><string>a&#13;&#x1F600;<![CDATA[<&>]]>&lt;&amp;&quot;&apos;</string>
	<key>lines</key><string>a)"
       "\r\n"
       R"(b)"
       "\r"
       R"(c</string>
	<key>e</key><string/>
	<key>t</key><true></true>
	<key>data</key><data>
	AAH+
	/w==
	</data>
</dict>
</plist>
)",
       Value{{"big", std::numeric_limits<std::uint64_t>::max()},
             {"min", std::numeric_limits<std::int64_t>::min()},
             {"hex", 31},
             {"d", plist::makeDate(kYear1)},
             {"r", -0.0},
             {"s", "a\r😀<&><&\"'"},
             {"lines", "a\nb\nc"},
             {"e", ""},
             {"t", true},
             {"data", plist::makeData(std::string("\0\x01\xfe\xff", 4))}}},
      // A bare value without the <plist> element.
      {"<array><integer>1</integer><string>x</string></array>", Value::array({1, "x"})},
      // Control characters as the earlier XML writer left them in files.
      {"<plist><string>a\x01\x1f</string></plist>", "a\x01\x1f"},
  };
  for (const auto& [bytes, expected] : cases) {
    std::string error;
    auto v = plist::read(bytes, &error);
    ASSERT_TRUE(v) << error << "\n" << bytes;
    EXPECT_EQ(*v, expected) << bytes;
  }
}

TEST(PlistBinaryAndXml, DictionariesKeepKeyOrderAndTheLastValueOfARepeatedKey) {
  std::string xml = "<dict>";
  // Object 0 is the dictionary itself, but its bytes hold references that are known only after the
  // loops, so an empty entry keeps its place until then.
  std::vector<std::string> objects = {""};
  std::string dictHeader = "\xdf\x10";  // a dictionary with its count in an integer that follows
  std::string keyRefs, valueRefs;
  Value expected = Value::object();
  for (int i = 0; i < 30; ++i) {
    // 7 and 30 share no factor, so the 30 steps give each of k0 to k29 exactly once, in the order
    // k0, k7, k14, k21, k28, k5 and so on.
    std::string key = "k" + std::to_string((i * 7) % 30);  // an order that is not sorted
    xml += "<key>" + key + "</key><integer>" + std::to_string(i) + "</integer>";
    expected[key] = i;
    // The size before the push is the index the next object will get, so this line must come
    // before the push_back: the first key is object 1 and its value object 2.
    keyRefs += static_cast<char>(objects.size());
    // The high half of the byte marks an ASCII text and the low half holds its length, so "k7"
    // starts with 0x52. This works for lengths below 15, and the keys here have two or three
    // characters.
    objects.push_back(std::string(1, static_cast<char>(0x50 | key.size())) + key);
    valueRefs += static_cast<char>(objects.size());
    objects.push_back(std::string("\x10", 1) + static_cast<char>(i));
  }
  // "k7" (first at index 1) and "k0" come again.
  for (auto [key, v] : {std::pair<std::string, int>{"k7", 100}, {"k0", 101}}) {
    xml += "<key>" + key + "</key><integer>" + std::to_string(v) + "</integer>";
    // Assigning to a key that exists changes its value and leaves it in its first position, which
    // is the behaviour the readers are held to.
    expected[key] = v;
    keyRefs += static_cast<char>(objects.size());
    objects.push_back(std::string(1, static_cast<char>(0x50 | key.size())) + key);
    valueRefs += static_cast<char>(objects.size());
    objects.push_back(std::string("\x10", 1) + static_cast<char>(v));
  }
  xml += "</dict>";
  // The count of 32 is the 30 keys and the two repeats, too many for the four bits in the marker.
  // The references to all the keys come first, followed by those to the values in the same order.
  objects[0] = dictHeader + static_cast<char>(32) + keyRefs + valueRefs;
  for (const auto& bytes : {xml, bplist(objects)}) {
    auto v = plist::read(bytes);
    ASSERT_TRUE(v) << bytes;
    EXPECT_EQ(v->dump(), expected.dump());  // dump() compares the order too
  }
  std::string text = "{";
  for (const auto& [key, item] : expected.items()) text += key + " = " + std::to_string(item.get<int>()) + ";";
  // The text form gets its own repeat of k7: the value must change to "again" while the key stays
  // second, after k0.
  text += "k7 = again; }";
  auto fromText = plist::readText(text);
  ASSERT_TRUE(fromText);
  EXPECT_EQ(fromText->begin().key(), "k0");
  EXPECT_EQ(std::next(fromText->begin()).key(), "k7");
  EXPECT_EQ((*fromText)["k7"], "again");
}

TEST(PlistBinaryAndXml, MalformedInputIsAReadErrorNeverAFault) {
  std::string bigText = std::string("\x5f\x11\x10\x00", 4) + std::string(4096, 'x');  // a 4 KiB ASCII text
  std::vector<std::string> unfolding;  // 40 levels of [next, next]: 2^40 copies of the text
  // Array i - 1 refers to object i twice, and the last array refers to the text. A document of a
  // little over 4 KiB thus describes 2^52 bytes of text, so a reader that simply copies shared
  // objects would run out of memory before it could refuse.
  for (int i = 1; i <= 40; ++i) unfolding.push_back(std::string("\xa2") + static_cast<char>(i) + static_cast<char>(i));
  unfolding.push_back(bigText);
  // An array holding true, the smallest document with a reference in it. It takes 45 bytes: 8 of
  // header, 3 of objects, 2 of offset table and 32 of trailer.
  std::string valid = bplist({"\xa1\x01", "\x09"});
  auto damaged = [&](std::size_t at, char byte) {
    std::string b = valid;
    b[at] = byte;
    return b;
  };
  // The damaged rows count from the end: size - 26 is the width of an offset, size - 9 the low
  // byte of the top object's index and size - 1 the low byte of the table's position. The edited
  // byte 12 is the second entry of the offset table, which starts at 11. The lengths and counts of
  // 0x7fffffffffffffff would overflow if they were added to a position before being compared with
  // the size.
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"header only", "bplist00"},
      {"offsets of zero bytes", damaged(valid.size() - 26, '\0')},
      {"top object out of range", damaged(valid.size() - 9, '\5')},
      {"offset table past the end", damaged(valid.size() - 1, '\x7f')},
      {"reference out of range", bplist({"\xa1\x05", "\x09"})},
      {"offset into the trailer", bplist({"\xa1\x01", "\x09"}).replace(12, 1, "\x30")},
      {"array holding itself", bplist({std::string("\xa1\x00", 2)})},
      {"shared objects unfolding", bplist(unfolding)},
      {"integer beyond 64 bits", bplist({std::string("\x14\0\0\0\0\0\0\0\x01", 9) + std::string(8, '\0')})},
      {"unpaired surrogate", bplist({std::string("\x61\xd8\x3d", 3)})},
      {"byte above 0x7F in ASCII text", bplist({"\x51\xe9"})},
      {"length past the end", bplist({"\x5f\x13\x7f\xff\xff\xff\xff\xff\xff\xff"})},
      {"count past the end", bplist({"\xaf\x13\x7f\xff\xff\xff\xff\xff\xff\xff"})},
      {"null", bplist({std::string("\0", 1)})},
      {"set", bplist({"\xc1\x01", "\x09"})},
      {"key that is not a text", bplist({"\xd1\x01\x01", "\x09"})},
      {"date that is not a number", bplist({std::string("\x33\x7f\xf8\0\0\0\0\0\0", 9)})},
      {"XML integer beyond 64 bits", "<integer>18446744073709551616</integer>"},
      {"XML integer below 64 bits", "<integer>-9223372036854775809</integer>"},
      {"XML malformed integer", "<integer>12x</integer>"},
      {"XML malformed real", "<real>1.5.5</real>"},
      {"XML U+0000 reference", "<string>a&#0;b</string>"},
      {"XML raw U+0000", std::string("<string>a\0b</string>", 20)},
      {"XML text not UTF-8", "<string>\xff</string>"},
      {"XML month 13", "<date>2016-13-01T00:00:00Z</date>"},
      {"XML year 0", "<date>0000-12-31T00:00:00Z</date>"},
      {"XML 30 February", "<date>2016-02-30T00:00:00Z</date>"},
      {"XML malformed Base64", "<data>!!</data>"},
      {"XML key without value", "<dict><key>a</key></dict>"},
      {"XML value without key", "<dict><string>x</string></dict>"},
      {"XML key outside a dictionary", "<key>k</key>"},
      {"XML unknown element", "<plist><nil/></plist>"},
      {"XML mismatched end", "<array><string>x</array>"},
      {"XML element in a text", "<string>a<b/></string>"},
      {"XML unknown entity", "<string>&nbsp;</string>"},
      {"XML empty plist", "<plist></plist>"},
      {"XML unterminated", "<plist><dict><key>a</key><string>b"},
      {"XML text after the end", "<plist><true/></plist>x"},
      {"XML nested too deeply",
       [] {
         std::string s;
         for (int i = 0; i < 2000; ++i) s += "<array>";
         return s;
       }()},
  };
  for (const auto& [name, bytes] : cases) {
    std::string error;
    EXPECT_FALSE(plist::read(bytes, &error)) << name;
    EXPECT_FALSE(error.empty()) << name;
  }
  // Every cut and every damaged byte of a document is read or refused, never a fault.
  Value sample = {{"text", "冰箱"},
                  {"n", -5},
                  {"list", {1.5, true, plist::makeData("ab")}},
                  {"date", plist::makeDate(0)},
                  {"big", std::numeric_limits<std::uint64_t>::max()}};
  for (auto format : {plist::Format::Binary, plist::Format::Xml}) {
    // This must succeed for the loops to mean anything, so the sample holds no null and nothing
    // that XML refuses.
    std::string doc = *plist::write(sample, format);
    for (std::size_t i = 0; i < doc.size(); ++i) {
      (void)plist::read(std::string_view(doc).substr(0, i));
      // Some of these bytes upset binary markers, counts and offsets, the last two upset XML
      // markup. The result is dropped because a changed byte can still leave a valid document, for
      // example inside a text; what counts is that the call returns.
      for (char byte : {'\0', '\x01', '\x7f', '\xff', '<', '&'}) {
        std::string b = doc;
        b[i] = byte;
        (void)plist::read(b);
      }
    }
  }
}

namespace {
// The description of a value that both sides print as JSON: reals, dates and data tagged.
Value described(const Value& v) {
  // Dates and data are asked about before the general kinds, so they come out tagged and not as
  // whatever Value stores them in. JSON has neither, and without tags a date could not be told
  // from a number or data from a text.
  if (auto seconds = plist::dateSeconds(v)) return {{"date", *seconds}};
  if (plist::isData(v)) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string hex;
    // The high four bits give the first digit, so 0xfe becomes "fe". The byte must be unsigned,
    // since a negative char would index in front of the table.
    for (unsigned char c : plist::dataBytes(v)) (hex += kHex[c >> 4]) += kHex[c & 15];
    return {{"data", hex}};
  }
  // The tag keeps a real apart from an integer of the same value, as a bare 100000.0 and 100000
  // compare equal as numbers.
  if (v.is_number_float()) return {{"real", v}};
  if (!v.is_structured()) return v;
  Value out = v.is_array() ? Value::array() : Value::object();
  // For an array, items() gives the index as the key; it is not needed, because push_back() keeps
  // the order.
  for (const auto& [key, item] : v.items()) {
    if (v.is_array()) out.push_back(described(item));
    else out[key] = described(item);
  }
  return out;
}

// Reads each ours.* file with plistlib and describes it in ours.*.json; writes a set of awkward
// values of its own as theirs.xml / theirs.bin and describes what plistlib reads back from them.
constexpr const char* kPlistlibScript = R"(import datetime, json, pathlib, plistlib, sys

folder = pathlib.Path(sys.argv[1])
epoch = datetime.datetime(1970, 1, 1)

def described(v):
    if isinstance(v, (bool, int, str)):
        return v
    if isinstance(v, float):
        return {"real": v}
    if isinstance(v, datetime.datetime):
        return {"date": (v.replace(tzinfo=None) - epoch) / datetime.timedelta(seconds=1)}
    if isinstance(v, bytes):
        return {"data": v.hex()}
    if isinstance(v, list):
        return [described(x) for x in v]
    if isinstance(v, dict):
        return {k: described(x) for k, x in v.items()}
    raise TypeError(type(v))

def describe(name):
    v = plistlib.loads((folder / name).read_bytes())
    (folder / (name + ".json")).write_text(json.dumps(described(v)))

for name in ("ours.xml", "ours.bin"):
    describe(name)

common = {
    "largest unsigned": 2**64 - 1, "2^63": 2**63, "smallest signed": -2**63, "negative": -7,
    "dates": [datetime.datetime(1, 1, 1), datetime.datetime(1900, 1, 1), datetime.datetime(1969, 12, 31, 23, 59, 59),
              datetime.datetime(2100, 1, 1, 12, 30, 15), datetime.datetime(9999, 12, 31, 23, 59, 59)],
    "reals": [-0.0, 1e100, 0.1, 5e-324, 12.5, 1e5],
    "texts": ["冰箱 ¥1,299.90", "emoji 😀", "שלום عالم", "<null>", "1e+05", "a&b<c>]]>", "  blank  ",
              "tab\tline\nreturn\r\nend", ""],
    "data": b"\x00\x01\xfe\xff", "empty data": b"",
    "empty": {"list": [], "dict": {}},
    "nested": {"冰箱": {"k": [1, [2, [3, {"deep": True}]]]}},
    "flags": [True, False],
}
only_binary = {"U+0000": "a\0b", "é\0": "v", "controls": "\x01\x1f\x7f", "U+FFFF": "\uffff",
               "fraction": datetime.datetime(2016, 11, 24, 15, 27, 14, 500000)}
(folder / "theirs.xml").write_bytes(plistlib.dumps(common))
(folder / "theirs.bin").write_bytes(plistlib.dumps({**common, **only_binary}, fmt=plistlib.FMT_BINARY))
describe("theirs.xml")
describe("theirs.bin")
)";
}  // namespace

using PlistInterop = AppTest;
// Our XML and binary output as another implementation (Python's plistlib) reads it, and its
// output as we read it.
TEST_F(PlistInterop, PythonPlistlibReadsOurFormsAndWeReadItsForms) {
  // Without an interpreter there is nothing to compare with, so the test is reported as skipped
  // and not as failed.
  if (std::system("command -v python3 >/dev/null 2>&1") != 0) GTEST_SKIP() << "python3 is not installed";
  auto folder = home() / "interop";
  std::filesystem::create_directories(folder);
  Value common = {
      {"largest unsigned", std::numeric_limits<std::uint64_t>::max()},
      {"2^63", std::uint64_t{1} << 63},
      {"smallest signed", std::numeric_limits<std::int64_t>::min()},
      {"dates",
       {plist::makeDate(kYear1), plist::makeDate(-2208988800.0), plist::makeDate(-1.0), plist::makeDate(4102444800.0),
        plist::makeDate(kYear9999)}},
      {"reals", {-0.0, 1e100, 0.1, 5e-324, 12.5, 1e5}},
      {"texts",
       {"冰箱 ¥1,299.90", "emoji 😀", "שלום عالم", "<null>", "1e+05", "a&b<c>]]>", "  blank  ",
        "tab\tline\nreturn\r\nend\rx", "", "\x7f"}},
      {"data", plist::makeData(std::string("\0\x01\xfe\xff", 4))},
      {"empty", {{"list", Value::array()}, {"dict", Value::object()}, {"data", plist::makeData("")}}},
      {"nested", {{"冰箱", {{"k", {1, {2, {3, {{"deep", true}}}}}}}}}},
  };
  // The binary file carries everything in common and the entries that XML would refuse, together
  // with a date on a half second, which XML would round down.
  Value binary = common;
  binary["U+0000"] = std::string("a\0b", 3);
  binary[std::string("\xC3\xA9\0", 3)] = "v";
  binary["controls"] = "\x01\x1f";
  binary["U+FFFF"] = "\xEF\xBF\xBF";
  binary["fraction"] = plist::makeDate(1480001234.5);
  ASSERT_TRUE(plist::writeFile(folder / "ours.xml", common, plist::Format::Xml));
  ASSERT_TRUE(plist::writeFile(folder / "ours.bin", binary, plist::Format::Binary));
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // script before Python is started.
  std::ofstream(folder / "check.py") << kPlistlibScript;

  // The quotes keep a path with spaces in one piece, the time limit stops a hanging interpreter
  // from blocking the whole run, and the error output goes to a file so that the check on the
  // status can print it.
  std::string command = "timeout 60 python3 '" + (folder / "check.py").string() + "' '" + folder.string() + "' 2>'" +
                        (folder / "errors.txt").string() + "'";
  int status = std::system(command.c_str());
  ASSERT_EQ(status, 0) << fnd::Sandbox::readFile(folder / "errors.txt").value_or("");

  auto described_by_python = [&](const char* name) {
    auto json = fnd::parseJson(fnd::Sandbox::readFile(folder / (std::string(name) + ".json")).value_or(""));
    // A missing or unreadable description becomes a null, which fails the comparison with the
    // file's content instead of reading an empty optional.
    return json ? *json : Value();
  };
  EXPECT_EQ(described_by_python("ours.xml"), described(common));
  EXPECT_EQ(described_by_python("ours.bin"), described(binary));
  for (const char* name : {"theirs.xml", "theirs.bin"}) {
    std::string error;
    // A file that cannot be read counts as empty input, which read() refuses, so the assertion
    // below reports it by name.
    auto v = plist::read(fnd::Sandbox::readFile(folder / name).value_or(""), &error);
    ASSERT_TRUE(v) << name << ": " << error;
    // Here Python wrote both the file and its description, so a difference points to our reader;
    // in the two checks before the loop it points to our writer.
    EXPECT_EQ(described(*v), described_by_python(name)) << name;
  }
}

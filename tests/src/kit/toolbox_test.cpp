// GlobalUtil and the text, dictionary and Base64 extensions.
#include <filesystem>
#include <fstream>

#include "cart/TZShoppingCartProduct.h"
#include "kit/WSAlertCenter.h"
#include "foundation/sandbox.h"
#include "core/Base64.h"
#include "core/DictionaryExtensions.h"
#include "kit/GlobalUtil.h"
#include "core/StringExtensions.h"
#include "support/app_test.h"

using fnd::Value;
using namespace mall;

namespace {

// Five codes have a text of their own or share one (-1002 and -1000); the rest, such as -1004,
// -1008, 0 and the HTTP status 404, fall back to one general text.
TEST(GlobalUtilTest, NetworkErrorTextsByCode) {
  const std::pair<std::int64_t, const char*> table[] = {
      {-1009, "连接网络失败,请检查网络"},
      {-1005, "网络连接丢失"},
      {-1003, "找不到服务器"},
      {-1002, "服务器地址请求出错"},
      {-1000, "服务器地址请求出错"},
      {-1001, "你的网速不给力呀"},
      {-1004, "服务器请求出错"},
      {-1008, "服务器请求出错"},
      {0, "服务器请求出错"},
      {404, "服务器请求出错"},
  };
  // Streaming the code names the failing row, since the loop gives each row the same source line.
  for (auto [code, text] : table) EXPECT_EQ(GlobalUtil::getNetworkErrorCodeDescription(code), text) << code;
}

// The emptiness test looks at type as well as length: a null value, a number and an unset optional
// count as empty, while a single blank does not, because nothing is trimmed first.
TEST(GlobalUtilTest, TextTests) {
  EXPECT_FALSE(GlobalUtil::isNotEmptyString(""));
  EXPECT_TRUE(GlobalUtil::isNotEmptyString(" "));
  EXPECT_FALSE(GlobalUtil::isNotEmptyString(Value()));
  EXPECT_FALSE(GlobalUtil::isNotEmptyString(Value(5)));
  EXPECT_TRUE(GlobalUtil::isNotEmptyString(Value("x")));
  EXPECT_FALSE(GlobalUtil::isNotEmptyString(std::optional<std::string>()));

  // The first argument is the text looked for, and case is ignored. An empty text on either side
  // gives false, unlike std::string::find, which finds an empty text at position 0.
  EXPECT_TRUE(GlobalUtil::isContainString("FRIDGE", "a big fridge here"));
  EXPECT_FALSE(GlobalUtil::isContainString("", "abc"));
  EXPECT_FALSE(GlobalUtil::isContainString("a", ""));

  // Blanks and tabs go from both ends and inner blanks stay. In the next case the trailing line
  // break is the first character met from the end, so the blank before it survives too.
  EXPECT_EQ(GlobalUtil::trimString(std::string(" \t a b \t")), "a b");
  EXPECT_EQ(GlobalUtil::trimString(std::string("  x \n")), "x \n") << "a line break stops the trim";
  EXPECT_EQ(GlobalUtil::trimString(std::nullopt), std::nullopt);
}

TEST(GlobalUtilTest, SetUrlMergesParametersIntoTheQuery) {
  auto url = fnd::URL::parse("https://m.example.com/page/a.html?a=1&b=2");
  // The key b is in the address already, so its value 2 is replaced by 3; c is new and gets
  // appended. The number 3 is written as text.
  auto merged = GlobalUtil::setURL(*url, Value{{"b", 3}, {"c", "x y"}});
  ASSERT_TRUE(merged);
  EXPECT_EQ(merged->absoluteString().substr(0, merged->absoluteString().find('?')),
            "https://m.example.com/page/a.html");
  // Reading the query back does not undo the escapes, hence the expected "x%20y" rather than "x
  // y".
  auto pairs = GlobalUtil::parseURLQueryParamters(*merged);
  ASSERT_TRUE(pairs);
  EXPECT_EQ(*pairs, (Value{{"a", "1"}, {"b", "3"}, {"c", "x%20y"}}));

  // With no parameters to merge and no query in the address, the question mark is still written.
  auto bare = GlobalUtil::setURL(*fnd::URL::parse("https://m.example.com/x"), Value::object());
  ASSERT_TRUE(bare);
  EXPECT_EQ(bare->absoluteString(), "https://m.example.com/x?");

  // Characters a URL may not hold are escaped, "#" and "%" included; reserved ones stay.
  auto odd = GlobalUtil::setURL(*fnd::URL::parse("https://h/p"), Value{{"q", "冰箱#100%"}, {"u", "a/b:c"}});
  ASSERT_TRUE(odd);
  // Text is escaped byte by byte in UTF-8, so the first character becomes %E5%86%B0. Leaving "#"
  // as it is would start a fragment and cut the query short there.
  EXPECT_EQ(odd->absoluteString(), "https://h/p?q=%E5%86%B0%E7%AE%B1%23100%25&u=a/b:c");

  // The address's own pairs stay as written and in order: an escape is not escaped twice; the
  // fragment stays last.
  const std::vector<std::pair<std::string, std::string>> kept = {
      {"https://h/p?n=a%20b&z=1", "https://h/p?n=a%20b&z=1&userCode=7"},
      {"https://h/p?z=1&userCode=3&a=%2F#top", "https://h/p?z=1&userCode=7&a=%2F#top"},
      {"https://h/p?flag&x=1", "https://h/p?flag&x=1&userCode=7"},
  };
  // Replacing happens in place: userCode=3 becomes userCode=7 between its neighbours, and a name
  // without "=" is kept. Escaping the old pairs again would turn %2F into %252F.
  for (const auto& [address, want] : kept)
    EXPECT_EQ(GlobalUtil::setURL(*fnd::URL::parse(address), Value{{"userCode", "7"}})->absoluteString(), want);
}

TEST(GlobalUtilTest, ParseQueryKeepsOnlyExactPairs) {
  // A pair needs exactly one "=": b has none and c=2=3 has two, so both are dropped. For the
  // repeated key a the last value, 4, wins.
  auto pairs = GlobalUtil::parseURLQueryParamters(*fnd::URL::parse("https://h/p?a=1&b&c=2=3&a=4"));
  ASSERT_TRUE(pairs);
  EXPECT_EQ(*pairs, (Value{{"a", "4"}}));
  // Callers have to tell two results apart: no query, or an empty one, gives nullopt, while a
  // query without a usable pair gives an empty object.
  EXPECT_EQ(GlobalUtil::parseURLQueryParamters(*fnd::URL::parse("https://h/p")), std::nullopt);
  EXPECT_EQ(GlobalUtil::parseURLQueryParamters(*fnd::URL::parse("https://h/p?")), std::nullopt);
  EXPECT_EQ(GlobalUtil::parseURLQueryParamters(*fnd::URL::parse("https://h/p?x")), Value::object());
  // The fragment is not part of the query, so the "=" in frag=1 yields no pair.
  EXPECT_EQ(*GlobalUtil::parseURLQueryParamters(*fnd::URL::parse("https://h/p?n=%20#frag=1")), (Value{{"n", "%20"}}));
}

// The collection is changed in place. Nulls in objects and arrays become empty texts, and other
// values, 0 included, are left alone.
TEST(GlobalUtilTest, DeepCleanReplacesEveryNull) {
  Value reply = {{"x", nullptr}, {"y", Value::array({1, nullptr, Value{{"z", nullptr}, {"n", 0}}})}, {"s", "t"}};
  GlobalUtil::deepCleanCollection(reply);
  EXPECT_EQ(reply, (Value{{"x", ""}, {"y", Value::array({1, "", Value{{"z", ""}, {"n", 0}}})}, {"s", "t"}}));

  // Deep nesting is walked without recursion.
  Value deep = Value::array();
  Value* cur = &deep;
  // Each array gets a single element, so it does not grow again and cur stays valid while it moves
  // to the newest, innermost array.
  for (int i = 0; i < 50000; ++i) cur = &cur->emplace_back(Value::array());
  cur->push_back(nullptr);
  GlobalUtil::deepCleanCollection(deep);
  // Reading through cur after the call relies on the cleaning keeping the existing arrays;
  // rebuilding them would leave this pointer dangling.
  EXPECT_EQ((*cur)[0], "");
}

// The amount is a whole number of hundredths. Decimals are left out when they are zero (399900
// gives 3999) and otherwise written with both digits (199950 gives 1999.50, 5 gives 0.05).
TEST(GlobalUtilTest, MoneyTextsAreExact) {
  EXPECT_EQ(GlobalUtil::getMoneyString(399900), "￥3999");
  EXPECT_EQ(GlobalUtil::getMoneyString(199950), "￥1999.50");
  EXPECT_EQ(GlobalUtil::getMoneyString(75198), "￥751.98");
  EXPECT_EQ(GlobalUtil::getMoneyString(0), "￥0");
  EXPECT_EQ(GlobalUtil::getMoneyString(5), "￥0.05");
  // The whole part is 2^53 + 1, which a double cannot hold, so a conversion through floating point
  // would change the last digit.
  EXPECT_EQ(GlobalUtil::getMoneyString(900719925474099301), "￥9007199254740993.01");
}

// The pairs sit close to the limits: six password characters pass and five do not, four nickname
// characters pass and three do not. A name may be Chinese or Latin, but the mixed one is refused.
TEST(GlobalUtilTest, Validators) {
  EXPECT_TRUE(GlobalUtil::validateEmail("a.b@shop.cn"));
  EXPECT_FALSE(GlobalUtil::validateEmail("a@b"));
  EXPECT_TRUE(GlobalUtil::validateMobile("13800138000"));
  EXPECT_FALSE(GlobalUtil::validateMobile("23800138000"));
  EXPECT_TRUE(GlobalUtil::validateUserName("张三"));
  EXPECT_TRUE(GlobalUtil::validateUserName("Tom"));
  EXPECT_FALSE(GlobalUtil::validateUserName("Tom张"));
  EXPECT_TRUE(GlobalUtil::validatePassword("abc123"));
  EXPECT_FALSE(GlobalUtil::validatePassword("abc12"));
  EXPECT_TRUE(GlobalUtil::validateNickname("一二三四"));
  EXPECT_FALSE(GlobalUtil::validateNickname("一二三"));
  // Lengths of 18, here with a closing X, and of 15 are accepted; the 16-digit number between them
  // is not.
  EXPECT_TRUE(GlobalUtil::validateIdentityCard("11010519491231002X"));
  EXPECT_TRUE(GlobalUtil::validateIdentityCard("110105491231002"));
  EXPECT_FALSE(GlobalUtil::validateIdentityCard(""));
  EXPECT_FALSE(GlobalUtil::validateIdentityCard("1101054912310021"));
}

TEST(GlobalUtilTest, PercentCoding) {
  // This one is for a single query value, so the separators "&", "=" and "/" are escaped too.
  // changeUrlToUTF below takes a whole address and must leave those that give it its structure.
  EXPECT_EQ(GlobalUtil::encodeToPercentEscapeString("a b&c=d/冰"), "a%20b%26c%3Dd%2F%E5%86%B0");
  EXPECT_EQ(GlobalUtil::changeUrlToUTF("https://h/p?a=冰 #"), "https://h/p?a=%E5%86%B0%20%23");
  // Both "+" and %20 decode to a blank. A malformed escape makes the whole result nullopt instead
  // of being passed through.
  EXPECT_EQ(GlobalUtil::decodeFromPercentEscapeString("a+b%20c%E5%86%B0"), "a b c冰");
  EXPECT_EQ(GlobalUtil::decodeFromPercentEscapeString("%zz"), std::nullopt);
}

class GlobalUtilFiles : public AppTest {};

TEST_F(GlobalUtilFiles, FileAndFolderSizes) {
  auto dir = fnd::Sandbox::documents() / "sizes";
  fnd::Sandbox::createFolder(dir / "sub");
  // The stream is a temporary, so the file is flushed and closed at the end of the statement,
  // before its size is read.
  std::ofstream(dir / "a.bin") << std::string(1048576, 'a');
  std::ofstream(dir / "sub" / "b.bin") << std::string(524288, 'b');
  EXPECT_EQ(GlobalUtil::fileSizeAtPath((dir / "a.bin").string()), 1048576u);
  EXPECT_EQ(GlobalUtil::fileSizeAtPath((dir / "none").string()), 0u);
  // The folder size is in units of 1048576 bytes and includes subfolders: 1048576 + 524288 bytes
  // give 1.5. The file size above is in plain bytes.
  EXPECT_FLOAT_EQ(GlobalUtil::folderSizeAtPath(dir.string()), 1.5f);
  EXPECT_EQ(GlobalUtil::folderSizeAtPath((dir / "none").string()), 0.0f);
}

TEST_F(GlobalUtilFiles, InputChecksReturnTheirMessageInsteadOfShowingIt) {
  const struct {
    std::string text;
    int min, max;
    std::optional<std::string> message;
  } lengths[] = {{"", 0, 20, "密码不能为空"},
                 {"abc", 6, 20, "密码不能少于6位"},
                 {std::string(21, 'a'), 6, 20, "密码不能多于20位"},
                 {"abcdef", 6, 20, std::nullopt}};
  for (const auto& c : lengths)
    EXPECT_EQ(GlobalUtil::checkStringLength(c.text, c.min, c.max, "密码"), c.message) << c.text;
  // The same message covers two causes: a character that is not allowed, and a text of more than
  // 16 characters, even if each of them is allowed.
  EXPECT_EQ(GlobalUtil::checkStringSpecial("a-b", "昵称", true), "昵称不能包含特殊字符");
  EXPECT_EQ(GlobalUtil::checkStringSpecial(std::string(17, 'a'), "昵称", false), "昵称不能包含特殊字符");
  EXPECT_EQ(GlobalUtil::checkStringSpecial(std::string(16, 'a'), "昵称", true), std::nullopt);
  EXPECT_TRUE(WSAlertCenter::defaultCenter().alerts().empty()) << "nothing is shown";
  EXPECT_EQ(GlobalUtil::labelWithFrame({0, 0, 10, 10}, std::nullopt, std::nullopt)->text(), "aLabel");
}

// ---- extensions ----

TEST(StringExtensionsTest, Digests) {
  EXPECT_EQ(MD5Digest("head"), "96e89a298e0a9f469b9ae458d6afae9f");
  EXPECT_EQ(md5("head"), MD5Digest("head"));
  EXPECT_EQ(MD5Digest(""), "d41d8cd98f00b204e9800998ecf8427e");
  EXPECT_EQ(sha1(""), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
  EXPECT_EQ(sha1("abc"), "a9993e364706816aba3e25717850c26c9cd0d89d");
  // The explicit length 9 is needed to get the zero and the text after it into the string; built
  // from the bare literal it would hold "head" alone and prove nothing.
  EXPECT_EQ(MD5Digest(std::string("head\0tail", 9)), MD5Digest("head")) << "a zero character ends the text";
}

TEST(StringExtensionsTest, ChecksAndEncodeUrl) {
  // This free function is stricter than GlobalUtil::validatePassword: "abc123" passes there and
  // fails here.
  EXPECT_TRUE(validatePassword("abcd1234"));
  EXPECT_FALSE(validatePassword("abc123"));
  EXPECT_FALSE(validatePassword("abcd1234!"));
  EXPECT_TRUE(validateMobilePhone("1380013800x"));
  EXPECT_FALSE(validateMobilePhone("138001380"));
  EXPECT_EQ(encodeURL("a-b_c.d~e f:/?#[]@!$&'()*+,;=\"<>%{}|\\^`冰"),
            "a-b_c.d%7Ee%20f%3A%2F%3F%23%5B%5D%40%21%24%26%27%28%29%2A%2B%2C%3B%3D%22%3C%3E%25%7B%7D%7C%5C%5E%60"
            "%E5%86%B0");
  EXPECT_EQ(encodeURL(""), "");
}

TEST(DictionaryExtensionsTest, JsonTextBothWays) {
  EXPECT_EQ(convertToJsonString(Value{{"a", 1}, {"b", Value::array({"x", nullptr})}}), R"({"a":1,"b":["x",null]})");
  EXPECT_EQ(GlobalUtil::dictionaryToJson(Value{{"k", "冰箱"}}), R"({"k":"冰箱"})");
  // Bytes and NaN have no JSON form, so the conversion gives nullopt instead of writing a
  // substitute such as null.
  EXPECT_EQ(convertToJsonString(Value{{"d", Value::binary({1})}}), std::nullopt);
  EXPECT_EQ(convertToJsonString(Value{{"n", std::nan("")}}), std::nullopt);
  // Texts that are not UTF-8, as values or keys, at any depth: nothing, not replaced characters.
  EXPECT_EQ(GlobalUtil::dictionaryToJson(Value{{"k", "bad \xff byte"}}), std::nullopt);
  EXPECT_EQ(GlobalUtil::dictionaryToJson(Value{{"\xc3", 1}}), std::nullopt);
  // These are the first two bytes of a three-byte character, a text cut in the middle.
  EXPECT_EQ(GlobalUtil::dictionaryToJson(Value{{"a", Value::array({"ok", "\xe5\x86"})}}), std::nullopt);

  auto parsed = dictionaryWithJsonString(R"({"a":{"b":[1,{"c":null}]}})");
  ASSERT_TRUE(parsed);
  (*parsed)["a"]["b"][1]["c"] = "changed";  // every level may be changed
  EXPECT_EQ((*parsed)["a"]["b"][1]["c"], "changed");
  // An array at the top level is accepted as well as an object; a bare number is valid JSON but is
  // refused.
  EXPECT_TRUE(dictionaryWithJsonString("[1,2]"));
  EXPECT_EQ(dictionaryWithJsonString("{bad"), std::nullopt);
  EXPECT_EQ(dictionaryWithJsonString("42"), std::nullopt);
  EXPECT_EQ(dictionaryWithJsonString(std::nullopt), std::nullopt);
}

TEST(DictionaryExtensionsTest, RecordFieldsWithoutValuesAreLeftOut) {
  TZShoppingCartProduct row;
  row.productId = "7";
  row.productName = "冰箱";
  Value dict = dictWithNSObject(row);
  EXPECT_EQ(dict["productId"], "7");
  EXPECT_EQ(dict["productName"], "冰箱");
  // A field that was not set gets no key at all, rather than a key with a null or empty value.
  EXPECT_FALSE(dict.contains("productTitle"));
}

TEST(Base64Test, DecodesOrGivesEmptyBytes) {
  EXPECT_EQ(Base64::decodeString("5Yaw566x"), "冰箱");
  // The length is given because the first byte is zero; without it the expected string would be
  // empty.
  EXPECT_EQ(Base64::decodeString("AAEC"), std::string("\0\1\2", 3));
  EXPECT_EQ(Base64::decodeString("not base64!"), "");
  EXPECT_EQ(Base64::decodeString(""), "");
}

}  // namespace

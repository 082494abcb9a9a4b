// The payment result record: status, message and the signed parts of a paid result.
#include <gtest/gtest.h>

#include "pay/XMPayManager.h"

namespace {

using mall::XMPayManager;

// Parses payment result dictionaries into a record and checks its status, message and signed
// parts. The signed parts are expected only with status 9000 and a sign_type in the result text.
// The record then goes to verifySignature, which must reject it, and empty or null input yields no
// record.
TEST(PayResult, TheRecordTakesStatusMessageAndSignedPartsFromTheDictionary) {
  struct Case {
    fnd::Value dic;
    int status;
    fnd::Value message;
    std::optional<std::string> content, type, signature;
  };
  // In the first row the signed content is what precedes &sign_type, so a="1"&b="2", and the key
  // SIGN is matched in upper case. The second lacks a signature but keeps content and type. The
  // third has no sign_type and yields no parts, as does the complete text under status 6001.
  const Case cases[] = {
      {{{"resultStatus", "9000"}, {"memo", ""}, {"result", R"(a="1"&b="2"&sign_type="RSA"&SIGN="c2ln")"}},
       9000,
       "",
       R"(a="1"&b="2")",
       "RSA",
       "c2ln"},
      {{{"resultStatus", 9000}, {"memo", "ok"}, {"result", R"(a="1"&sign_type="RSA")"}},
       9000,
       "ok",
       R"(a="1")",
       "RSA",
       std::nullopt},
      {{{"resultStatus", "9000"}, {"memo", ""}, {"result", R"(a="1"&sign="c2ln")"}},
       9000,
       "",
       std::nullopt,
       std::nullopt,
       std::nullopt},
      {{{"resultStatus", "6001"}, {"memo", "用户中途取消"}, {"result", R"(a="1"&sign_type="RSA"&sign="c2ln")"}},
       6001,
       "用户中途取消",
       std::nullopt,
       std::nullopt,
       std::nullopt},
      // The status is read without a memo too; the message falls back.
      {{{"resultStatus", "9000"}}, 9000, "未知错误。", std::nullopt, std::nullopt, std::nullopt},
      {{{"memo", "处理中"}}, 0, "处理中", std::nullopt, std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(fnd::toJson(c.dic));
    const auto r = XMPayManager::handleOpenDic(c.dic);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->statusCode, c.status);
    EXPECT_EQ(r->statusMessage, c.message);
    EXPECT_EQ(r->signedContent, c.content);
    EXPECT_EQ(r->signType, c.type);
    EXPECT_EQ(r->signature, c.signature);
    // A made-up signature never verifies.
    EXPECT_FALSE(XMPayManager::verifySignature(*r));
  }
  // An empty dictionary and a null value give no record, so callers must test the result before
  // reading it.
  EXPECT_FALSE(XMPayManager::handleOpenDic(fnd::Value::object()));
  EXPECT_FALSE(XMPayManager::handleOpenDic(fnd::Value()));
}

}  // namespace

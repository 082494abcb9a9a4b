#include <string>

#include "foundation/log.h"
#include "support/app_test.h"

class LogTest : public AppTest {};

TEST_F(LogTest, SecretsAreMaskedWhereverTheyAppear) {
  struct Case { const char* in; const char* out; } cases[] = {
      {"GET /a?mobile=138&password=abc123&x=1", "GET /a?mobile=138&password=***&x=1"},
      {"POST form: smsCode=1234&payPassword=99", "POST form: smsCode=***&payPassword=***"},
      {"Authorization: Bearer abc def", "Authorization: ***"},
      {R"({"token":"t-1","name":"x","client_secret":"s"})", R"({"token":"***","name":"x","client_secret":"***"})"},
      {R"({"code":123456,"ok":1})", R"({"code":***,"ok":1})"},
      {"Content-Type: text/plain", "Content-Type: text/plain"},
      {"nothing secret here = fine", "nothing secret here = fine"},
      {R"({"token":"a\"b","n":1})", R"({"token":"***","n":1})"},
  };
  for (auto& c : cases) EXPECT_EQ(fnd::maskSecrets(c.in), c.out) << c.in;
}

TEST_F(LogTest, TheSinkReceivesMaskedLinesOnly) {
  fnd::log("login password=hunter2 user=bob");
  EXPECT_TRUE(console().contains("password=*** user=bob"));
  EXPECT_FALSE(console().contains("hunter2"));
  EXPECT_EQ(fnd::maskedValue("Authorization", "Bearer x"), "***");
  EXPECT_EQ(fnd::maskedValue("mobile", "138"), "138");
}

#include <algorithm>
#include <ctime>
#include <string>
#include <vector>

#include "foundation/log.h"
#include "support/app_test.h"

class LogTest : public AppTest {};

TEST_F(LogTest, SecretsAreMaskedWhereverTheyAppear) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"GET /a?mobile=138&password=abc123&x=1", "GET /a?mobile=***&password=***&x=1"},
      {"POST form: smsCode=1234&payPassword=99", "POST form: smsCode=***&payPassword=***"},
      {"POST form: mobileNum=13800138000&captcha=123456", "POST form: mobileNum=***&captcha=***"},
      {"Authorization: Bearer abc def", "Authorization: ***"},
      {R"({"token":"t-1","name":"x","client_secret":"s"})", R"({"token":"***","name":"x","client_secret":"***"})"},
      {R"({"code":123456,"ok":1})", R"({"code":***,"ok":1})"},
      {"Content-Type: text/plain", "Content-Type: text/plain"},
      {"nothing secret here = fine", "nothing secret here = fine"},
      {R"({"token":"a\"b","n":1})", R"({"token":"***","n":1})"},
      {"GET /a?pass%77ord=hunter2&x=1", "GET /a?pass%77ord=***&x=1"},
      {"GET /a?%54oken=t1&PASS%57ORD=p2", "GET /a?%54oken=***&PASS%57ORD=***"},
      {"GET /a?AccessTOKEN=t1&x=SIGN", "GET /a?AccessTOKEN=***&x=SIGN"},
      // The member's contact data: account names, numbers, e-mail and addresses.
      {R"({"mobile":"13912345678","registerAddress":"鹤山路1号","orderSn":"TM1"})",
       R"({"mobile":"***","registerAddress":"***","orderSn":"TM1"})"},
      {"consignee=李雷&userName=13800138000&email=a@b.cn&page=2", "consignee=***&userName=***&email=***&page=2"},
      {"contact=13800138000&content=%E5%A5%BD", "contact=***&content=%E5%A5%BD"},
      {"GET /a?mobileNum=139&registerPhone=0532", "GET /a?mobileNum=***&registerPhone=***"},
      // Nicknames and the names invoices are made out to.
      {"PUT updateMember.json form: nickName=小李&sex=1", "PUT updateMember.json form: nickName=***&sex=1"},
      {"POST submitOrder.json form: invoiceType=1&invoiceTitle=李雷&invoiceContent=明细",
       "POST submitOrder.json form: invoiceType=1&invoiceTitle=***&invoiceContent=明细"},
      {R"({"nickName":"小李","invoiceTitle":"李雷","productTitle":"冰箱"})",
       R"({"nickName":"***","invoiceTitle":"***","productTitle":"冰箱"})"},
      // A member's birthday, real name, ids and card and taxpayer numbers, and a nickname under
      // another spelling, in a form, a query and a JSON text.
      {"PUT updateMember.json form: birthday=1990-01-02&nick_name=小李&sex=1",
       "PUT updateMember.json form: birthday=***&nick_name=***&sex=1"},
      {"GET /a?userId=77&realName=李雷&idCard=370202199001021234&page=2",
       "GET /a?userId=***&realName=***&idCard=***&page=2"},
      {R"({"bankCardNumber":"6222020200112233","taxpayerId":"91370200","nick":"li","birthday":"1990-01-02","mid":7})",
       R"({"bankCardNumber":"***","taxpayerId":"***","nick":"***","birthday":"***","mid":7})"},
      // A JSON text inside a JSON string (the web bridge's member data), at one level and at two,
      // its values with escaped quotes and backslashes of their own.
      {R"({"osName":"iPhone OS","loginData":"{\"mobile\":\"13800138000\",\"userName\":\"li\\\"lei\",\"mid\":7}"})",
       R"({"osName":"iPhone OS","loginData":"{\"mobile\":\"***\",\"userName\":\"***\",\"mid\":7}"})"},
      {R"({"a":"{\"nickName\":\"back\\\\\",\"code\":123456}"})", R"({"a":"{\"nickName\":\"***\",\"code\":***}"})"},
      {R"("{\"b\":\"{\\\"email\\\":\\\"a@b.cn\\\",\\\"n\\\":1}\"}")",
       R"("{\"b\":\"{\\\"email\\\":\\\"***\\\",\\\"n\\\":1}\"}")"},
      {R"(path\\"token\\" stays)", R"(path\\"token\\" stays)"},
  };
  for (auto& c : cases) EXPECT_EQ(fnd::maskSecrets(c.in), c.out) << c.in;
}

TEST_F(LogTest, TheSinkReceivesMaskedLinesOnly) {
  fnd::log("login password=hunter2 user=bob");
  EXPECT_TRUE(console().contains("password=*** user=bob"));
  EXPECT_FALSE(console().contains("hunter2"));
  EXPECT_EQ(fnd::maskedValue("Authorization", "Bearer x"), "***");
  EXPECT_EQ(fnd::maskedValue("mobile", "138"), "***");
  EXPECT_EQ(fnd::maskedValue("orderSn", "TM1"), "TM1");
}

// What the store or the member sent reaches the terminal with its controls escaped; the line breaks
// of a message of several lines stay, and a secret is masked still.
TEST_F(LogTest, ControlCharactersReachTheSinkEscaped) {
  fnd::log("message: 好\x1B]0;PWNED\x07\x1B[2J\xC2\x9B[5m很安静\r\nsecond line password=\x1B[8m");
  EXPECT_EQ(console().text(), "message: 好\\x1B]0;PWNED\\x07\\x1B[2J\\u009B[5m很安静\\r\nsecond line password=***\n");
}

TEST_F(LogTest, RequestTargetsHideSecretValuesWhereverTheyStand) {
  struct Case {
    const char* target;
    std::vector<std::string> secrets;
    const char* out;
  } cases[] = {
      {"/api/app/100/member/abc123/info.json?token=abc123&page=1",
       {},
       "/api/app/100/member/***/info.json?token=***&page=1"},
      {"/a?pass%77ord=p%40ss&b=p@ss#p%40ss", {}, "/a?pass%77ord=***&b=***#***"},
      {"/reset/s3cr3t/done?x=1", {"s3cr3t"}, "/reset/***/done?x=1"},
      {"/x/a%20b%2Fc?y=a+b/c", {"a b/c"}, "/x/***?y=***"},
      {"/plain?name=bob&code=", {}, "/plain?name=bob&code="},
      {"/no-query", {""}, "/no-query"},
      {"http://127.0.0.1:1/p?sign=xyz&&t=1", {}, "http://127.0.0.1:1/p?sign=***&&t=1"},
      // A short value is masked where it stands whole, never inside a word or in the host.
      {"http://127.0.0.1:8080/a/2/b?code=2&v=127&w=x2", {}, "http://127.0.0.1:8080/a/***/b?code=***&v=127&w=x2"},
      {"/go?to=http%3A%2F%2F127.0.0.1%2F&userCode=1", {}, "/go?to=http%3A%2F%2F127.0.0.1%2F&userCode=***"},
      // Overlapping places of one value are hidden together.
      {"/k/x-y-x-y-x/done", {"x-y-x"}, "/k/***/done"},
  };
  for (const Case& c : cases) EXPECT_EQ(fnd::maskRequestTarget(c.target, c.secrets), c.out) << c.target;
}

double threadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// The values a server masks are the client's to choose: values that stand in a long target at
// thousands of places, each almost whole at thousands more, cost about as much processor time as
// values of the same lengths that stand nowhere (a plain search took the square of the length).
TEST_F(LogTest, HostileValuesCostATargetNoMoreThanPlainOnes) {
  std::string run;
  while (run.size() < 16000) run += "a.";
  const std::string target = "/x?q=" + run;
  std::vector<std::string> hostile, plain;
  for (std::size_t i = 0; i < 32; ++i) {
    hostile.push_back(run.substr(0, 4001 + 2 * i));
    plain.push_back("b" + run.substr(0, 4000 + 2 * i));
  }
  double least[2] = {1e9, 1e9};  // of three runs each, which leaves out a run the machine held up
  for (int round = 0; round < 3; ++round)
    for (int kind = 0; kind < 2; ++kind) {
      const double start = threadSeconds();
      const std::string masked = fnd::maskRequestTarget(target, kind == 0 ? hostile : plain);
      least[kind] = std::min(least[kind], threadSeconds() - start);
      EXPECT_EQ(masked, kind == 0 ? "/x?q=***." : target);
    }
  EXPECT_LT(least[0], least[1] * 8) << "hostile values took " << least[0] << " s, plain ones " << least[1] << " s";
}

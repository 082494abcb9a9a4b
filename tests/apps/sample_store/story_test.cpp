// The sample store's story comments: a member's comment with pictures shows on the story page,
// decoded and escaped, kept in the store's database, under the member of its token; a comment
// without a member's token or without text is refused.
#include <string>

#include "handlers/story_comments.h"
#include "store_fixture.h"

namespace sample_story_test {

class SampleStoryTest : public StoreCopyTest {
 protected:
  fnd::Value comment(const std::string& token, const std::string& storyId, const std::string& text, int pictures,
                     const std::string& userCode = "1", const std::string& toUserName = "") {
    fnd::HttpRequest r("POST", "/community/story/saveComment.html");
    if (!token.empty()) r.addHeader("Authorization", "Bearer api-token " + token);
    r.addForm("storyId", storyId).addForm("userCode", userCode).addForm("inputval", text);
    if (!toUserName.empty()) r.addForm("commentToUserName", toUserName);
    for (int i = 0; i < pictures; ++i) r.files.push_back({"commentImgs", "image1", "image/png", "\xFF\xD8jpeg"});
    r.multipart = true;
    return send(r);
  }
  std::string storyPage(const std::string& storyId) {
    fnd::HttpRequest r("GET", storeUrl_ + "/community/story/quan_tiezi.html?storyId=" + storyId);
    return fnd::HttpClient::shared().sendSync(std::move(r)).text();
  }
};

TEST_F(SampleStoryTest, CommentsShowOnTheStoryPage) {
  const std::string token = memberToken();
  EXPECT_EQ(comment(token, "9101", "%E5%A5%BD%20%3Cb%3E&", 2)["msg"], "success");
  const std::string page = storyPage("9101");
  EXPECT_NE(page.find("好 &lt;b&gt;&amp; [图片2张]"), std::string::npos) << page;
  EXPECT_NE(page.find("commentId: '"), std::string::npos) << "each comment can be answered";
  EXPECT_EQ(storyPage("9102").find("[图片"), std::string::npos) << "another story has none";

  EXPECT_EQ(comment(token, "9101", "", 0)["msg"], "error");
}

// The author comes from the member's token only: no token or a made-up one is refused, and the
// form's member code is not taken (nor written into the page's scripts).
TEST_F(SampleStoryTest, TheAuthorIsTheMemberOfTheToken) {
  for (const std::string& token : {std::string(), std::string("made-up-token"), std::string(64, 'a')}) {
    SCOPED_TRACE(token);
    EXPECT_EQ(comment(token, "9101", "冒名", 0)["msg"], "error");
  }
  const std::string token = memberToken();
  EXPECT_EQ(comment(token, "9101", "本人", 0, "2'});alert(1);//")["msg"], "success");
  const std::string page = storyPage("9101");
  EXPECT_EQ(page.find("冒名"), std::string::npos);
  EXPECT_EQ(page.find("alert(1)"), std::string::npos);
  EXPECT_NE(page.find("commentToId: '1', userName: '会员1'"), std::string::npos) << page;
}

// A comment is at most 500 characters and the name it answers at most 64, counted in characters
// however many bytes they take; the story is named by digits. Nothing refused is kept.
TEST_F(SampleStoryTest, OverlongCommentsAndMalformedStoriesAreRefused) {
  auto times = [](const std::string& piece, std::size_t n) {
    std::string out;
    for (std::size_t i = 0; i < n; ++i) out += piece;
    return out;
  };
  struct Case {
    const char* what;
    std::string storyId, text, toUserName, message;  // message: "" when it is taken
  };
  const Case cases[] = {
      {"500 characters", "9101", times("好", 500), "", ""},
      {"501 characters", "9101", times("好", 501), "", "内容过长"},
      {"a name of 64 characters", "9101", "回复", times("名", 64), ""},
      {"a name of 65 characters", "9101", "回复", times("名", 65), "内容过长"},
      {"a story that is no number", "9101x", "好", "", "参数错误"},
      {"a story of 19 digits", std::string(19, '9'), "好", "", "参数错误"},
  };
  const std::string token = memberToken();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fnd::Value reply = comment(token, c.storyId, c.text, 0, "1", c.toUserName);
    EXPECT_EQ(reply["msg"], c.message.empty() ? "success" : "error") << reply.dump();
    if (!c.message.empty()) {
      EXPECT_EQ(reply["message"], c.message);
    }
  }
  EXPECT_EQ(sample::storyComments(*store_, "9101").size(), 2u);
  EXPECT_TRUE(sample::storyComments(*store_, "9101x").empty());
}

}  // namespace sample_story_test

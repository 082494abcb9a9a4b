// The sample store's story comments: a member's comment with pictures shows on the story page,
// decoded and escaped, kept in the store's database, under the member of its token; a comment
// without a member's token or without text is refused.
#include <string>

#include "store_fixture.h"

namespace sample_story_test {

class SampleStoryTest : public StoreCopyTest {
 protected:
  fnd::Value comment(const std::string& token, const std::string& storyId, const std::string& text, int pictures,
                     const std::string& userCode = "1") {
    fnd::HttpRequest r("POST", "/community/story/saveComment.html");
    if (!token.empty()) r.addHeader("Authorization", "Bearer api-token " + token);
    r.addForm("storyId", storyId).addForm("userCode", userCode).addForm("inputval", text);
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

}  // namespace sample_story_test

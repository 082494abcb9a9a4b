// Story comments: the comment bar's layouts, placeholders, weighted limit, photo tiles and send
// check; the container's side against the loopback store (the target from the page address,
// the bridge's re-aim, the login check, the picker's limit, the upload parts, reload and reset).
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "client_support/session_fixture.h"
#include "network/UserInfoModel.h"
#include "network/UserManager.h"
#include "services/asset_picker.h"
#include "ui/application.h"
#include "ui/navigation.h"
#include "web/CommentTextFieldView.h"
#include "web/WebViewController.h"

namespace story_comments_test {

using mall::CommentStoryRequestModel;
using mall::CommentTextFieldView;
using mall::WebViewController;

// Records what the bar hands on.
class BarListener : public mall::CommentTextFieldViewDelegate {
 public:
  // Both lists grow by one in each call, so the same index in them belongs to the same comment.
  void sendComment(const CommentStoryRequestModel& comment, const std::vector<std::shared_ptr<ui::Image>>& images) override {
    sent.push_back(comment);
    sentImages.push_back(images);
  }
  // Keeps only the number of tiles, which includes the add tile: two photos are recorded as 3.
  void openChooseImage(const std::vector<std::shared_ptr<ui::Image>>& tiles) override { opened.push_back(tiles.size()); }
  std::vector<CommentStoryRequestModel> sent;
  std::vector<std::vector<std::shared_ptr<ui::Image>>> sentImages;
  std::vector<std::size_t> opened;
};

// Tests compare these pictures as shared pointers, so identity counts and not the colour; the
// shade just tells them apart to the eye.
std::shared_ptr<ui::Image> storyPhoto(int shade) {
  return ui::Image::withColor(ui::Color::rgb255(shade, 80, 80), ui::Size(8, 6));
}

class CommentBarTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    host = ui_.push<ui::ViewController>();
    bar = CommentTextFieldView::create();
    listener = std::make_shared<BarListener>();
    bar->delegate = listener;
    host->view()->addSubview(bar);
  }
  // Looks only at the host view's direct subviews. Null means that no dimming view is up, which
  // the tests check as well.
  std::shared_ptr<ui::View> dimmed() {
    for (const auto& v : host->view()->subviews())
      if (v->tag() == CommentTextFieldView::kDimTag) return v;
    return nullptr;
  }
  std::shared_ptr<ui::ViewController> host;
  std::shared_ptr<CommentTextFieldView> bar;
  std::shared_ptr<BarListener> listener;
};

TEST_F(CommentBarTest, WeightedLengthCountsNonZeroUtf16Bytes) {
  struct Case {
    std::string text;
    std::size_t weight;
  };
  // Each UTF-16 unit gives one for each of its two bytes that is not zero. So "abc" is 3, while 中文
  // (4E2D 6587) is 4.
  for (const auto& c : std::vector<Case>{{"", 0},
                                         {"abc", 3},
                                         {"中文", 4},
                                         {"a中", 3},
                                         {"Ā", 1},  // U+0100: its low byte is zero
                                         {"😀", 3},  // two UTF-16 units, D83D and DE00
                                         {std::string(200, 'x'), 200}})
    EXPECT_EQ(CommentTextFieldView::weightedLength(c.text), c.weight) << c.text;

  // Insertions are weighed by the text before them; deletions always pass.
  struct Typing {
    std::string before, insert;
    bool accepted;
  };
  // Typing is refused once the text already there weighs more than 200. Thus 199 takes 中中 and ends
  // at 203, and 200 still takes a letter. 中 with 199 letters is only 200 characters but weighs
  // 201, so it refuses one.
  for (const auto& t : std::vector<Typing>{{std::string(199, 'x'), "中中", true},
                                           {std::string(200, 'x'), "y", true},
                                           {std::string(201, 'x'), "y", false},
                                           {std::string(100, 'x') + std::string(51 * 3, 'x'), "", true},
                                           {"中" + std::string(199, 'x'), "y", false},
                                           {"中" + std::string(199, 'x'), "", true}}) {
    bar->textView->setText(t.before);
    EXPECT_EQ(bar->shouldChangeTextInRange(*bar->textView, {0, 0}, t.insert), t.accepted) << t.before.size();
  }
}

TEST_F(CommentBarTest, LayoutsFollowEditingThePhotoPanelAndTheReplyTarget) {
  EXPECT_EQ(bar->frame(), ui::Rect(0, 667 - 46, 375, 46));
  EXPECT_EQ(bar->textView->frame(), ui::Rect(10, 8, 355, 30));
  EXPECT_EQ(bar->textView->placeholder(), "评论也是一种激励...");
  EXPECT_TRUE(bar->sendCommentButton->isHidden());

  // The target is set before the keyboard comes up, because the placeholder is chosen from it when
  // editing starts.
  bar->commentModel->commentToCode = "77";
  bar->commentModel->commentToUserName = "阿青";
  ASSERT_TRUE(bar->textView->becomeFirstResponder());
  EXPECT_EQ(bar->layout(), CommentTextFieldView::Layout::Editor);
  // The top is 667 - 46 - 84 - 216 = 321 and the height 46 + 84 = 130. The bar therefore ends at
  // 451, leaving the lowest 216 points free.
  EXPECT_EQ(bar->frame(), ui::Rect(0, 667 - 46 - 84 - 216, 375, 130));
  EXPECT_EQ(bar->textView->placeholder(), "回复阿青");
  EXPECT_EQ(bar->sendCommentButton->frame(), ui::Rect(375 - 68, 63, 50, 25));
  ASSERT_TRUE(dimmed());
  // The dimming fades in, so its final alpha can be read only after this time has passed.
  advance(0.3);
  EXPECT_DOUBLE_EQ(dimmed()->alpha(), 0.7);

  ui_.type(bar->textView, "好用");
  bar->cameraAction();
  EXPECT_EQ(bar->layout(), CommentTextFieldView::Layout::PhotoPanel);
  // 346 is the editor's 130 plus the 216 below it: the panel fills the room down to the bottom
  // edge.
  EXPECT_EQ(bar->frame().height(), 346);
  EXPECT_FALSE(bar->imageCollectionView->isHidden());
  // The button shows what the next tap brings: the keyboard while the panel is open, the camera
  // while editing.
  EXPECT_EQ(bar->cameraButton->imageForState(ui::ControlState::Normal)->name(), "keyboard_btn");
  EXPECT_EQ(bar->commentModel->commentToCode, "77") << "the panel keeps the reply target";
  bar->cameraAction();
  EXPECT_EQ(bar->layout(), CommentTextFieldView::Layout::Editor);
  EXPECT_EQ(bar->textView->text(), "好用");
  EXPECT_EQ(bar->cameraButton->imageForState(ui::ControlState::Normal)->name(), "camera_btn");

  ui_.tap(dimmed());  // a tap on the dimmed area hides the keyboard
  EXPECT_EQ(bar->layout(), CommentTextFieldView::Layout::Idle);
  // The dimming view leaves its parent only after fading out, so it is looked for after the wait.
  advance(0.3);
  EXPECT_FALSE(dimmed());
  // Going idle drops the reply target but not the text, so the next comment is aimed at the story
  // again unless a target is set.
  EXPECT_EQ(bar->commentModel->commentToCode, "");
  EXPECT_EQ(bar->textView->text(), "好用") << "text stays";

  struct Case {
    std::string code, name, placeholder;
  };
  // The code decides and not the name: without a code the reply goes to 楼主 even if a name is set.
  // A code without a name gives the bare 回复.
  for (const auto& c : std::vector<Case>{{"", "", "回复楼主"}, {"9", "", "回复"}, {"", "阿青", "回复楼主"}}) {
    bar->commentModel->commentToCode = c.code;
    bar->commentModel->commentToUserName = c.name;
    bar->textView->becomeFirstResponder();
    EXPECT_EQ(bar->textView->placeholder(), c.placeholder);
    // Ends editing, so that the next row starts it afresh and has its placeholder chosen anew.
    bar->hideKeyboardAction();
  }
}

TEST_F(CommentBarTest, TilesKeepNewPhotosFirstAndTheAddTileLast) {
  const auto a = storyPhoto(10), b = storyPhoto(20), c = storyPhoto(30);
  // Each call passes the list so far with one more photo at its end, while the tiles come out
  // newest first: c, b, a.
  bar->setChoosedImageArray({a});
  bar->setChoosedImageArray({a, b});
  bar->setChoosedImageArray({a, b, c});
  EXPECT_EQ(bar->chosenImages(), (std::vector<std::shared_ptr<ui::Image>>{c, b, a}));
  // The add tile is part of tiles() but is left out of chosenImages().
  EXPECT_EQ(bar->tiles().back()->name(), "image_add_btn");

  bar->cameraAction();  // the strip shows in the photo panel
  // A cell can be fetched only once the collection view has laid it out.
  bar->imageCollectionView->layoutIfNeeded();
  auto cell = std::dynamic_pointer_cast<mall::ChooseImageCollectionViewCell>(
      bar->imageCollectionView->cellForItemAtIndexPath(ui::IndexPath::forItem(1, 0)));
  ASSERT_TRUE(cell);
  EXPECT_EQ(cell->imageView->tag(), 100);
  // Item 1 is b, the middle of c, b, a, so c and a remain.
  ui_.tap(cell->deleteButton);
  EXPECT_EQ(bar->chosenImages(), (std::vector<std::shared_ptr<ui::Image>>{c, a}));

  ui_.selectItem(*bar->imageCollectionView, ui::IndexPath::forItem(0, 0));
  EXPECT_TRUE(listener->opened.empty()) << "a photo does nothing";
  // After the deletion the items are c, a and the add tile, so item 2 is the add tile and the
  // delegate is handed three tiles.
  ui_.selectItem(*bar->imageCollectionView, ui::IndexPath::forItem(2, 0));
  EXPECT_EQ(listener->opened, (std::vector<std::size_t>{3}));
}

TEST_F(CommentBarTest, SendChecksTheTextAndEscapesIt) {
  bar->sendAction();  // only the placeholder shows
  ASSERT_EQ(ui_.alerts().size(), 1u);
  EXPECT_EQ(ui_.alerts()[0].message, "评论的内容不能为空");
  EXPECT_TRUE(listener->sent.empty());

  struct Case {
    std::string text, escaped;
  };
  // Blanks alone count as text and are sent. Letters outside ASCII become their UTF-8 bytes, and
  // the percent sign, line break and # are escaped, but &, =, ? and / stay as typed.
  for (const auto& c : std::vector<Case>{{"   ", "%20%20%20"},
                                         {"好 a&b=c?/d", "%E5%A5%BD%20a&b=c?/d"},
                                         {"50%\n#1", "50%25%0A%231"}}) {
    bar->textView->setText(c.text);
    bar->sendAction();
    ASSERT_FALSE(listener->sent.empty());
    EXPECT_EQ(listener->sent.back().inputval, c.escaped) << c.text;
    // Without photos the list is empty: the add tile is not handed on as a picture.
    EXPECT_TRUE(listener->sentImages.back().empty());
  }
}

// ---- The container ----

class StoryContainerTest : public SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    StoreReply r;
    r.contentType = "text/html;charset=UTF-8";
    // The button stands for a reply link in the page. Its script names the comment and the person
    // answered, which the bridge has to carry into the bar's model.
    r.body = "<html><head><title>帖子</title></head><body><p>帖子</p>"
             "<button onclick=\"webkit.messageHandlers.qvk.postMessage({method: 'commentStory', params: "
             "{storyId: '42', commentId: '7', commentToId: '9', userName: '阿青'}})\">回复</button></body></html>";
    store.reply("GET", "/community/story/quan_tiezi.html", r);
  }
  void TearDown() override {
    // The manager is shared by all tests in the process. A member left here would let a later test
    // that expects nobody to be logged in start with one.
    mall::UserManager::shareManager().userInfo = nullptr;
    SessionTest::TearDown();
  }
  // Gives the app both halves of a login: the stored token and the current member. The mid is what
  // the bar later sends as userCode.
  void logIn() {
    openDatabase();
    storeMember("member-token");
    auto member = std::make_shared<mall::UserInfoModel>();
    member->mid = "501";
    member->token = "member-token";
    mall::UserManager::shareManager().saveUserInfo(member);
  }
  std::shared_ptr<WebViewController> open(const std::string& query) {
    auto web = ui::make<WebViewController>();
    web->setUrl(store.url("/community/story/quan_tiezi.html" + query));
    ui_.pushController(web);
    // Waits for the bar as well as for the load, since the callers go straight on to use it.
    EXPECT_TRUE(waitFor([&] { return web->hasDownLoad() && web->commentBar(); }));
    return web;
  }
  // Counts page requests in the store's log, which tells a reload from a page that merely stayed.
  std::size_t pageLoads() {
    std::size_t n = 0;
    for (const auto& r : store.all()) n += r.path == "/community/story/quan_tiezi.html";
    return n;
  }
};

TEST_F(StoryContainerTest, BarIsAimedAtTheStoryThenAtAComment) {
  logIn();
  // The storyId is given twice to show that the first one wins: 42, not 5.
  auto web = open("?a=1&storyId=42&storyId=5");
  auto bar = web->commentBar();
  EXPECT_EQ(bar->tag(), CommentTextFieldView::kTag);
  // At the bottom of the page, on the screen (the page's view starts below the navigation bar).
  EXPECT_EQ(bar->frameInWindow().maxY(), ui_.window()->bounds().height());
  EXPECT_TRUE(ui_.screen().find("TextView placeholder \"评论也是一种激励...\"") != std::string::npos) << ui_.screen();
  EXPECT_EQ(bar->commentModel->storyId, "42");
  EXPECT_EQ(bar->commentModel->userCode, "501");
  EXPECT_EQ(bar->commentModel->commentId, "");

  ui_.tap(ui_.find("回复"));
  // The tap runs the page's script and its message arrives later, so the model is polled.
  ASSERT_TRUE(waitFor([&] { return bar->commentModel->commentId == "7"; }));
  EXPECT_EQ(bar->commentModel->commentToCode, "9");
  EXPECT_EQ(bar->layout(), CommentTextFieldView::Layout::Editor) << "the bar takes the keyboard";
  EXPECT_EQ(bar->textView->placeholder(), "回复阿青");

  auto other = open("");
  EXPECT_EQ(other->commentBar()->commentModel->storyId, "") << "no storyId in the address";
}

TEST_F(StoryContainerTest, TypingNeedsAMember) {
  auto web = open("?storyId=42");
  auto bar = web->commentBar();
  // Without a member the text view refuses the keyboard. The same bar accepts it after logIn(), so
  // the check is made at each attempt and not when the bar is created.
  EXPECT_FALSE(bar->textView->becomeFirstResponder());
  EXPECT_EQ(bar->layout(), CommentTextFieldView::Layout::Idle);
  logIn();
  EXPECT_TRUE(bar->textView->becomeFirstResponder());
}

TEST_F(StoryContainerTest, PickerOffersOnlyWhatIsLeftOfThreePhotos) {
  logIn();
  auto web = open("?storyId=42");
  auto bar = web->commentBar();
  // One photo and the add tile: the add tile does not count, so 3 - 1 = 2 may still be picked.
  web->openChooseImage({storyPhoto(1), bar->tiles().back()});
  ASSERT_EQ(sdk::AssetPickerController::presented().size(), 1u);
  auto picker = web->pickerImageController();
  EXPECT_EQ(picker->maximumNumberOfSelection, 2);
  EXPECT_EQ(picker->assetsFilter, sdk::AssetsFilter::AllPhotos);
  const auto a = storyPhoto(10), b = storyPhoto(20);
  picker->finishPicking({a, b});
  EXPECT_TRUE(sdk::AssetPickerController::presented().empty());
  // The photo passed to openChooseImage() only set the limit and was never on the bar, so just the
  // two picked ones appear, newest first.
  EXPECT_EQ(bar->chosenImages(), (std::vector<std::shared_ptr<ui::Image>>{b, a})) << "handed over one by one";

  web->openChooseImage({a, b, storyPhoto(3), bar->tiles().back()});
  EXPECT_TRUE(sdk::AssetPickerController::presented().empty()) << "three photos: nothing opens";
}

TEST_F(StoryContainerTest, SendUploadsTextAndPhotosThenReloadsOrPrompts) {
  logIn();
  auto web = open("?storyId=42");
  auto bar = web->commentBar();
  bar->setChoosedImageArray({storyPhoto(10), storyPhoto(20)});
  bar->textView->becomeFirstResponder();
  ui_.type(bar->textView, "好 看&");

  store.reply("POST", "/community/story/saveComment.html", R"({"msg":"error"})");
  // Taken before sending, so that both the missing reload and the later single one are measured
  // against it.
  const std::size_t loadsBefore = pageLoads();
  ui_.tap(bar->sendCommentButton);
  ASSERT_TRUE(waitFor([&] { return ui_.exists("上传失败"); }));
  EXPECT_EQ(bar->layout(), CommentTextFieldView::Layout::Idle) << "reset after every attempt";
  // A reload would bring another bar object, so the same pointer shows that the page stayed.
  EXPECT_EQ(web->commentBar(), bar) << "no reload after a failure";
  EXPECT_EQ(pageLoads(), loadsBefore);

  // No page load followed the failed upload, so the last request is the upload itself.
  const auto sent = store.last();
  EXPECT_EQ(sent.header("Authorization").substr(0, 7), "Bearer ");
  EXPECT_NE(sent.header("Authorization").find("member-token"), std::string::npos);
  EXPECT_EQ(sent.form("storyId"), "42");
  EXPECT_EQ(sent.form("userCode"), "501");
  // The text arrives still escaped, just as the bar handed it on.
  EXPECT_EQ(sent.form("inputval"), "%E5%A5%BD%20%E7%9C%8B&");
  // The comment is aimed at the story and its commentId is empty, so that part is left out
  // altogether.
  EXPECT_FALSE(sent.part("commentId"));
  std::vector<const StorePart*> files;
  // Only parts with a file name are photos; the text fields have none.
  for (const auto& part : sent.parts)
    if (!part.fileName.empty()) files.push_back(&part);
  ASSERT_EQ(files.size(), 2u);
  for (const auto* file : files) {
    EXPECT_EQ(file->name, "commentImgs");
    EXPECT_EQ(file->fileName, "image1");
    EXPECT_EQ(file->contentType, "image/png");
    EXPECT_EQ(file->data.substr(0, 2), "\xFF\xD8") << "JPEG bytes";
  }

  store.reply("POST", "/community/story/saveComment.html", R"({"msg":"success"})");
  // Lets the failure prompt go before the next attempt.
  advance(3);
  // The failed attempt left the bar idle, where the send button is hidden, so editing has to start
  // again before the tap.
  bar->textView->becomeFirstResponder();
  ui_.tap(bar->sendCommentButton);
  // Exactly one more page request and a different bar are needed. The test still holds the old
  // bar, so a new one cannot turn up at the same address and be taken for it.
  ASSERT_TRUE(waitFor([&] { return pageLoads() == loadsBefore + 1 && web->commentBar() && web->commentBar() != bar; }));
  EXPECT_TRUE(web->commentBar()->chosenImages().empty()) << "the reloaded page brings a new, empty bar";
  // The reload keeps the address with its query, so the new bar is aimed at the same story.
  EXPECT_EQ(web->commentBar()->commentModel->storyId, "42");
}

}  // namespace story_comments_test

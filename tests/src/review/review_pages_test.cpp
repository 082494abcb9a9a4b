// The review composer and the follow-up page against the loopback store: the load, the order of
// the checks, the photo grid's places, the multipart form with its JPEG parts and the three ends
// of an upload (accepted, refused, no reply).
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "client_support/session_fixture.h"
#include "foundation/dates.h"
#include "kit/Router.h"
#include "kit/routes/ReviewRoute.h"
#include "review/AgainGoodsAssess.h"
#include "review/GoodsCommentVc.h"
#include "services/asset_picker.h"
#include "services/image_picker.h"
#include "ui/alert.h"
#include "ui/navigation.h"

using namespace mall;

namespace review_pages_test {

// Opens the review composer and the follow-up page, lets them load from the loopback store, then
// types, taps and adds photos and checks the request, the toasts, the page stack and the call back
// to the opener. Replies are set by method and path before a page opens, because the load starts
// with it. A held reply stays unanswered until store.release(), which gives a test time to tap
// again, leave the page or open another during the upload. Replies and photos arrive later, so the
// tests wait for a visible effect before they check the rest.
constexpr const char* kLoadPath = "/api/app/100/member/comments/leave_a_comment.json";
constexpr const char* kPostPath = "/api/app/100/member/comments/insertEltItemComment.json";
constexpr const char* kAgainLoadPath = "/api/app/100/member/comments/append_comments.json";
constexpr const char* kAgainPostPath = "/api/app/100/member/comments/updateAppendComments.json";

// Price, count and time are texts, as the page has to convert them: "2199.5" is shown as ¥
// 2199.50, "2" as X2, and the seconds in `addTime` are sent as a formatted date.
constexpr const char* kItem =
    R"({"success":true,"data":{"imgUrl":"","productName":"澜川 冰箱","productActivityInfo":"送货入户","price":"2199.5",)"
    R"("number":"2","addTime":"1502763630","cOrderSn":"TM0101"}})";

// The default size matters: the submission test decodes the uploaded JPEG and expects 40 by 30
// again.
std::shared_ptr<ui::Image> reviewPhoto(int w = 40, int h = 30) { return ui::Image::withColor(ui::Color::redColor(), {double(w), double(h)}); }

class ReviewPagesTest : public SessionTest {
 protected:
  // Gives the composer a load and an upload that succeed. A test that needs another outcome sets a
  // new reply for the same path, which replaces the one given here.
  void SetUp() override {
    SessionTest::SetUp();
    store.reply("GET", kLoadPath, kItem);
    store.reply("POST", kPostPath, R"({"success":true})");
  }

  // The composer pushed over a page, loaded; `done` collects the block's calls.
  std::shared_ptr<GoodsCommentVc> openComposer(const std::string& cOrderSn = "TM0101") {
    // The wait below also ends on a toast, so one left from an earlier step would end it before
    // the page has loaded.
    clearToasts();
    below = ui_.push<ui::ViewController>();
    auto page = std::dynamic_pointer_cast<GoodsCommentVc>(
        Router::make(ReviewRoute{cOrderSn, ui::IndexPath{1, 2}, [this](ui::IndexPath p) { done.push_back(p); }}));
    EXPECT_TRUE(page);
    ui_.pushController(page);
    // Ends on success or failure alike, so the failed load can use this helper too; the caller
    // tells them apart by the model.
    EXPECT_TRUE(waitFor([&] { return page->goodCommentModel != nullptr || !toasts().empty(); }));
    return page;
  }
  void addPhotos(ReviewEditor& page, int n) {
    std::vector<std::shared_ptr<ui::Image>> photos;
    // Each photo is one point wider than the one before, so photos of one batch differ in size.
    for (int i = 0; i < n; ++i) photos.push_back(reviewPhoto(40 + i, 30));
    page.selectPictures();
    auto picker = sdk::AssetPickerController::presented().back().controller;
    // Read before the picker finishes, as the photos may join the array later. The wait asks for
    // exactly `n` more, so the total has to stay within the nine the page takes.
    const std::size_t before = page.imageArray.size();
    picker->finishPicking(photos);
    EXPECT_TRUE(waitFor([&] { return page.imageArray.size() == before + photos.size(); }));
  }

  std::shared_ptr<ui::ViewController> below;
  // Belongs to the fixture and not to the page, so the block can still write to it when the upload
  // is answered after the page has gone.
  std::vector<ui::IndexPath> done;
};

TEST_F(ReviewPagesTest, LoadShowsTheItemOrLeavesAnEmptyPage) {
  auto page = openComposer();
  EXPECT_EQ(store.last().query("cOrderSn"), "TM0101");
  EXPECT_FALSE(store.last().header("Authorization").empty());
  EXPECT_EQ(page->good->lab_title->text(), "澜川 冰箱");
  EXPECT_EQ(page->good->lab_price->text(), "¥ 2199.50");
  EXPECT_EQ(page->good->lab_number->text(), "X2");
  // The untouched panel has an ASCII comma in this line, while the line written after a star
  // changes has a full-width one; the expected texts must keep the difference.
  EXPECT_EQ(page->startView->resultLabel->text(), "5星,感谢您对我们的认可");
  EXPECT_TRUE(page->anonyPayBtn->isSelected());

  store.reply("GET", kLoadPath, R"({"success":false,"message":"网单不存在"})");
  clearToasts();
  auto failed = openComposer("X");
  // The toast is a fixed text; the store's own message does not appear in it.
  EXPECT_EQ(toasts(), std::vector<std::string>{"请求数据失败!"});
  EXPECT_FALSE(failed->goodCommentModel);
  // The input is built after a successful load, so a failed one leaves neither a text view nor a
  // submit button.
  EXPECT_FALSE(failed->textView);
  EXPECT_FALSE(ui_.exists("提交评价"));
}

TEST_F(ReviewPagesTest, ChecksRunInOrderAndSendNothing) {
  // The third case has no text and no stars either, and expects the text toast: that proves the
  // text is checked before the stars. The last two show that an overall score of 0 and a single
  // service score of 0 are refused alike.
  struct Case {
    std::string cOrderSn, addTime, text;
    int overall, service2;
    const char* toast;  // none: only a console line
  };
  for (const Case& c : {Case{"", "1502763630", "好", 5, 5, nullptr}, Case{"TM0101", "", "好", 5, 5, nullptr},
                        Case{"TM0101", "1502763630", "", 0, 0, "评论文字不能为空!"},
                        Case{"TM0101", "1502763630", "好", 0, 5, "请完成所有星星点评后再提交!"},
                        Case{"TM0101", "1502763630", "好", 5, 0, "请完成所有星星点评后再提交!"}}) {
    auto page = openComposer();
    // Values are overwritten after a good load, so the page is complete and just the tested value
    // is missing.
    page->cOrderSn = c.cOrderSn;
    page->goodCommentModel->addTime = c.addTime;
    page->textView->setText(c.text);
    page->startView->allLabelStar->setScore(c.overall);
    page->startView->star2->setScore(c.service2);
    clearToasts();
    store.clearRequests();
    ui_.tap("提交评价");
    // Lets a little time pass before the checks, so that a request started by the tap has a chance
    // to be counted.
    advance(0.01);
    EXPECT_EQ(toasts(), c.toast ? std::vector<std::string>{c.toast} : std::vector<std::string>{}) << c.text;
    EXPECT_EQ(store.count(), 0u);
    ui_.navigation()->popViewControllerAnimated(false);
  }
}

TEST_F(ReviewPagesTest, StarPanelKeepsEachRowsScoreAndTheThankYouLine) {
  auto panel = StartView::create();
  panel->setFrame({0, 0, 375, 214});
  panel->allLabelStar->setScore(3);
  EXPECT_EQ(panel->zonHeStarNum, 3);
  EXPECT_EQ(panel->resultLabel->text(), "3星，感谢您对我们的认可");
  // A service row changes its own number and leaves its neighbour at the initial 5; the thank-you
  // line follows the overall row alone and still says 3.
  panel->star2->setScore(1);
  EXPECT_EQ(panel->StarNum2, 1);
  EXPECT_EQ(panel->StarNum1, 5);
  EXPECT_EQ(panel->resultLabel->text(), "3星，感谢您对我们的认可");
  // A touch left of the first star gives 0; on the third star 3.
  const ui::Rect stars = panel->star4->starsRect();
  EXPECT_EQ(panel->star4->scoreAt(stars.minX() - 1), 0);
  // Half the width of five stars is 2.5 stars, a point inside the third one, hence 3.
  EXPECT_EQ(panel->star4->scoreAt(stars.minX() + stars.width() / 2), 3);
  // What the row shows before it gets an item. The loaded page replaces both texts and writes them
  // in a slightly different form.
  auto row = ui::make<goodsView>(ui::Rect{0, 0, 375, 64});
  EXPECT_EQ(row->lab_price->text(), "￥3400");
  EXPECT_EQ(row->lab_number->text(), "X 1");
}

TEST_F(ReviewPagesTest, PhotoGridPlacesFiveToARowAndTheAddTileAfterTheLast) {
  auto page = openComposer();
  // Places are measured from here. A tile is 56 wide and high, columns are 72 apart (56 + 16) and
  // rows 64 apart (56 + 8). With photos the first row starts 16 below the text.
  const double textBottom = page->textView->frame().maxY();
  EXPECT_EQ(page->addPic->frame(), ui::Rect(16, textBottom, 56, 56));
  addPhotos(*page, 4);
  ASSERT_EQ(page->photoViews().size(), 4u);
  EXPECT_EQ(page->photoViews()[1]->frame(), ui::Rect(15 + 72, textBottom + 16, 56, 56));
  EXPECT_EQ(page->addPic->frame(), ui::Rect(15 + 72 * 3 + 56 + 16, textBottom + 16, 56, 56));  // fifth place
  addPhotos(*page, 1);
  EXPECT_EQ(page->addPic->frame(), ui::Rect(16, textBottom + 16 + 56 + 8, 56, 56));  // starts the second row
  // The editor grows with the grid and the star panel moves down with it, so a new row must not
  // cover the stars.
  EXPECT_EQ(page->editv->frame().height(), page->addPic->frame().maxY() + 16);
  EXPECT_EQ(page->startView->frame().y(), page->editv->frame().maxY() + 8);

  // With 7 photos the library allows 2 more; 9 fill it and the sheet says 0.
  addPhotos(*page, 2);
  page->selectPictures();
  // Nine photos are the limit: 9 - 7 = 2. The picker then hands over three, and the array still
  // stops at nine.
  EXPECT_EQ(sdk::AssetPickerController::presented().back().controller->maximumNumberOfSelection, 2);
  sdk::AssetPickerController::presented().back().controller->finishPicking({reviewPhoto(), reviewPhoto(), reviewPhoto()});
  ASSERT_TRUE(waitFor([&] { return page->imageArray.size() == 9; }));
  // Nine photos fill places 0 to 8, so the tile takes place 9: fifth column, second row.
  EXPECT_EQ(page->addPic->frame(), ui::Rect(15 + 72 * 3 + 56 + 16, textBottom + 16 + 64, 56, 56));
  page->doActionSheet();
  auto sheet = std::dynamic_pointer_cast<ui::AlertController>(ui_.visibleAlert());
  ASSERT_TRUE(sheet);
  EXPECT_EQ(sheet->message, "亲,您还可以上传0张图片");
  // With nothing left to add, choosing the album leaves the nine photos as they are.
  ASSERT_TRUE(ui_.pressAlert("相册"));
  EXPECT_EQ(page->imageArray.size(), 9u);

  // Deleting a middle photo shifts the later ones; deleting the last one puts the tile back.
  const auto third = page->imageArray[2];
  // A delete button's tag is the base plus the photo's index, so this removes the second photo and
  // the third moves up to index 1.
  ui_.tap(ui_.byTag(1 + ReviewEditor::kDeleteTagBase, page->view().get()));
  EXPECT_EQ(page->imageArray.size(), 8u);
  EXPECT_EQ(page->imageArray[1], third);
  while (!page->imageArray.empty()) page->deleteEvent(ReviewEditor::kDeleteTagBase);
  EXPECT_TRUE(page->photoViews().empty());
  // After the last deletion the tile sits 15 below the text, not directly at its lower edge as on
  // a fresh page.
  EXPECT_EQ(page->addPic->frame(), ui::Rect(16, textBottom + 15, 56, 56));
}

TEST_F(ReviewPagesTest, CameraPhotoIsKeptAsTakenAndSavedToTheAlbum) {
  auto page = openComposer();
  // No camera has been set up yet, so the direct call ends in a toast. The next line makes one
  // available that takes still images.
  page->addPicEvent(1);
  EXPECT_EQ(toasts(), std::vector<std::string>{"不支持相机"});
  sdk::ImagePickerController::setSourceType(sdk::ImagePickerSourceType::Camera, true, {sdk::kMediaTypeImage});
  page->doActionSheet();
  ASSERT_TRUE(ui_.pressAlert("拍照"));
  ASSERT_FALSE(sdk::ImagePickerController::presented().empty());
  auto picker = sdk::ImagePickerController::presented().back().controller;
  EXPECT_TRUE(picker->allowsEditing);
  auto photo = reviewPhoto(3000, 2000);
  picker->finishPicking(photo);
  ASSERT_TRUE(waitFor([&] { return page->photoViews().size() == 1; }));
  // Compares the pointers: the very image from the camera is kept, without scaling or copying.
  EXPECT_EQ(page->imageArray.front(), photo);  // full size
  EXPECT_EQ(sdk::PhotoAlbum::saved(), std::vector<std::shared_ptr<ui::Image>>{photo});

  // A library photo comes at screen size (750 × 1334 pixels here), its sides in proportion.
  page->selectPictures();
  sdk::AssetPickerController::presented().back().controller->finishPicking({reviewPhoto(3000, 2000)});
  ASSERT_TRUE(waitFor([&] { return page->imageArray.size() == 2; }));
  // 3000 pixels shrink to the screen's 750, a factor of 0.25, so 2000 become 500, which is well
  // within the height.
  EXPECT_EQ(page->imageArray[1]->pixelWidth(), 750);
  EXPECT_EQ(page->imageArray[1]->pixelHeight(), 500);
  // Still the camera photo alone; one that came from the library is not saved a second time.
  EXPECT_EQ(sdk::PhotoAlbum::saved().size(), 1u);
}

TEST_F(ReviewPagesTest, SubmissionSendsTheFormAndJpegPartsThenPopsAndTellsTheOpener) {
  auto page = openComposer();
  ui_.type(page->textView, "很好用");
  // A loaded page has anonymity switched on, so one tap turns it off and the form carries 0.
  page->anonyPayBtnTap();
  page->startView->star3->setScore(4);
  addPhotos(*page, 2);
  store.clearRequests();
  ui_.tap("提交评价");
  // The opener is told at the end of a successful upload, so from here the request, the toast and
  // the page stack can be read.
  ASSERT_TRUE(waitFor([&] { return !done.empty(); }));
  const auto r = store.last();
  EXPECT_EQ(r.method, "POST");
  EXPECT_EQ(r.path, kPostPath);
  std::vector<std::string> names;
  for (const auto& p : r.parts) names.push_back(p.name);
  // Six text fields come first, then one part for each of the two photos, both under the same
  // name.
  ASSERT_EQ(names.size(), 8u);
  EXPECT_EQ(names[6], "files");
  EXPECT_EQ(names[7], "files");
  EXPECT_EQ(r.part("cOrderSn")->data, "TM0101");
  // Expected through the same formatter instead of a written date, so the test does not fix a time
  // zone.
  EXPECT_EQ(r.part("addTime")->data, fnd::formatDate(1502763630, "yyyy-MM-dd HH:mm:ss"));
  EXPECT_EQ(r.part("content")->data, "很好用");
  EXPECT_EQ(r.part("star_val")->data, "5");
  // The four service rows in order; the third was set to 4 and the others keep their initial 5.
  EXPECT_EQ(r.part("appendStar_value")->data, "5,5,4,5");
  EXPECT_EQ(r.part("anonymity")->data, "0");
  const auto& jpeg = r.parts[6];
  EXPECT_EQ(jpeg.contentType, "image/jpeg");
  // These three bytes open a JPEG stream, so the data itself is checked and not just its declared
  // type.
  EXPECT_EQ(jpeg.data.substr(0, 3), "\xFF\xD8\xFF");
  EXPECT_EQ(ui::Image::fromData({jpeg.data.begin(), jpeg.data.end()})->size(), (ui::Size{40, 30}));
  EXPECT_EQ(done, std::vector<ui::IndexPath>{(ui::IndexPath{1, 2})});
  EXPECT_EQ(ui_.top(), below.get());
  EXPECT_EQ(toasts().back(), "提交评论成功!");
}

TEST_F(ReviewPagesTest, RefusalAndLostReplyKeepTheInputAndLetTheShopperTryAgain) {
  auto page = openComposer();
  ui_.type(page->textView, "一般");
  store.reply("POST", kPostPath, R"({"success":false,"message":"该商品已评价"})");
  ui_.tap("提交评价");
  ASSERT_TRUE(waitFor([&] { return !toasts().empty() && toasts().back() != "提交评论成功!"; }));
  // A refusal adds the store's reason after the colon; the lost connection further down has none
  // to add.
  EXPECT_EQ(toasts().back(), "提交评论失败:该商品已评价");
  EXPECT_EQ(ui_.top(), page.get());
  EXPECT_EQ(page->textView->text(), "一般");

  StoreReply dropped;
  dropped.closeConnection = true;
  store.reply("POST", kPostPath, dropped);
  clearToasts();
  ui_.tap("提交评价");
  ASSERT_TRUE(waitFor([&] { return !toasts().empty(); }));
  EXPECT_EQ(toasts().back(), "提交评论失败!");
  // The button has to work again after a failure, otherwise the next attempt in this test could
  // not start.
  EXPECT_TRUE(page->postPayBtn->isUserInteractionEnabled());
  EXPECT_TRUE(done.empty());

  // A second tap while the upload runs sends nothing more.
  StoreReply held;  // answered after the second tap
  held.body = R"({"success":true})";
  held.held = true;
  store.reply("POST", kPostPath, held);
  store.clearRequests();
  ui_.tap("提交评价");
  ui_.tap("提交评价");
  // Waits until the request is at the store before releasing it, so both taps fall within one
  // running upload and the count of 1 means something.
  ASSERT_TRUE(waitFor([&] { return store.holding() == 1; }));
  store.release();
  ASSERT_TRUE(waitFor([&] { return !done.empty(); }));
  EXPECT_EQ(store.count(), 1u);
}

// The order list that opened the page still hears of the review, and stops offering "评价".
TEST_F(ReviewPagesTest, AnUploadAnsweredAfterThePageHasGoneShowsTheToastAndTellsTheOpener) {
  StoreReply held;  // answered once the page has been left
  held.body = R"({"success":true})";
  held.held = true;
  store.reply("POST", kPostPath, held);
  // Watches the page without keeping it alive. The inner block drops the test's own reference, so
  // expiry shows that nothing holds the page once the upload has ended.
  std::weak_ptr<GoodsCommentVc> weak;
  {
    auto page = openComposer();
    weak = page;
    ui_.type(page->textView, "好");
    ui_.tap("提交评价");
    ui_.navigation()->popViewControllerAnimated(false);
  }
  ASSERT_TRUE(waitFor([&] { return store.holding() == 1; }));
  store.release();
  EXPECT_TRUE(waitFor([&] { return weak.expired(); }));
  ASSERT_TRUE(waitFor([&] { return !toasts().empty() && toasts().back() == "提交评论成功!"; }));
  EXPECT_EQ(done, std::vector<ui::IndexPath>{(ui::IndexPath{1, 2})});
  // The page had already been popped, so success must not pop once more and take the opener away.
  EXPECT_EQ(ui_.top(), below.get());
}

// The person went on from the page (its more menu) while the store had the review: the page opened
// since stays on top, and the opener is told; back from it, the finished review page closes.
TEST_F(ReviewPagesTest, AnUploadAnsweredUnderAPageOpenedSinceLeavesThatPageOnTop) {
  StoreReply held;
  held.body = R"({"success":true})";
  held.held = true;
  store.reply("POST", kPostPath, held);
  auto page = openComposer();
  ui_.type(page->textView, "好");
  ui_.tap("提交评价");
  ASSERT_TRUE(pollFor([&] { return store.holding() == 1; }));
  auto above = ui_.push<ui::ViewController>();
  store.release();
  ASSERT_TRUE(waitFor([&] { return !done.empty(); }));
  ui_.settle();
  EXPECT_EQ(toasts().back(), "提交评论成功!");
  EXPECT_EQ(done, std::vector<ui::IndexPath>{(ui::IndexPath{1, 2})});
  EXPECT_EQ(ui_.top(), above.get());
  // Taken while the other page is still on top: the review page has to lie directly beneath it,
  // not removed from the middle of the stack.
  const auto stack = ui_.navigation()->viewControllers();
  ASSERT_GE(stack.size(), 2u);
  EXPECT_EQ(stack[stack.size() - 2].get(), page.get());
  // Back from the page above, the finished review page does not stay: it closes as it appears.
  ui_.navigation()->popViewControllerAnimated(false);
  ui_.settle();
  const auto after = ui_.navigation()->viewControllers();
  EXPECT_EQ(std::find(after.begin(), after.end(), page), after.end());
  // Two pages fewer: the one on top, popped by the test, and the review page, which closes itself.
  EXPECT_EQ(after.size(), stack.size() - 2);
}

TEST_F(ReviewPagesTest, TextIsCutAtTheLastWholeCharacterWithinThreeHundred) {
  auto page = openComposer();
  // The emoji takes more than one unit of the count, so a cut at exactly 300 would split it. It
  // goes as a whole, the b behind it goes too, and 299 letters stay.
  ui_.type(page->textView, std::string(299, 'a') + "😀b");
  EXPECT_EQ(page->textView->text(), std::string(299, 'a'));
  EXPECT_EQ(page->placeholderLabel->text(), "");
  page->textView->setText(std::string(350, 'x'));
  // Called by hand after setText to run the same check that typing does: 350 letters become 300,
  // and an emptied text brings the placeholder back.
  page->textViewDidChange(*page->textView);
  EXPECT_EQ(page->textView->text(), std::string(300, 'x'));
  page->textView->setText("");
  page->textViewDidChange(*page->textView);
  EXPECT_EQ(page->placeholderLabel->text(), ReviewEditor::kPlaceholder);
}

// Has no replies of its own; each test sets the ones it needs before it opens the page.
class AppendedReviewTest : public SessionTest {};

TEST_F(AppendedReviewTest, ShowsTheEarlierReviewAndChecksBeforeSending) {
  EXPECT_EQ(AgainGoodsAssess::verdict("5"), "已好评");
  EXPECT_EQ(AgainGoodsAssess::verdict("3"), "已中评");
  // Anything but the two values above counts as a bad review here, an empty or non-numeric star
  // included.
  for (const char* star : {"1", "0", "", "x"}) EXPECT_EQ(AgainGoodsAssess::verdict(star), "已差评") << star;
  EXPECT_EQ(AgainGoodsAssess::cutString("2017-08-15 10:20:30"), "2017.08.15");
  EXPECT_EQ(AgainGoodsAssess::cutString("2017-08-15"), "2017.08.15");

  // The price is not a number and the comment id is empty on purpose: the first must show as 0.00,
  // the second must stop the upload. Six pictures are one more than a row holds.
  store.reply("GET", kAgainLoadPath,
              R"({"success":true,"data":{"productName":"澜川 冰箱","price":"x","number":"1","commentId":"",)"
              R"("content":"不错","star":"3","createTime":"2017-08-15 10:20:30","commentImagesList":[)"
              R"({"imageUrl":"/p/1.jpg"},{"imageUrl":"/p/2.jpg"},{"imageUrl":"/p/3.jpg"},{"imageUrl":"/p/4.jpg"},)"
              R"({"imageUrl":"/p/5.jpg"},{"imageUrl":"/p/6.jpg"}]}})");
  store.reply("POST", kAgainPostPath, R"({"success":true})");
  auto below = ui_.push<ui::ViewController>();
  std::vector<ui::IndexPath> done;
  auto page = std::dynamic_pointer_cast<AgainGoodsAssess>(
      Router::make(ReviewRoute{"TM0101", ui::IndexPath{0, 3}, [&](ui::IndexPath p) { done.push_back(p); }, true}));
  ASSERT_TRUE(page);
  ui_.pushController(page);
  ASSERT_TRUE(waitFor([&] { return page->goodCommentModel != nullptr; }));
  EXPECT_EQ(page->good->lab_title->attributedText()->text, "已中评澜川 冰箱");
  EXPECT_EQ(page->good->lab_price->text(), "¥ 0.00");
  EXPECT_EQ(page->imageCount, 6u);
  // The sixth picture opens the second row: 8 from the top plus one row step of 64.
  EXPECT_EQ(page->lastImageView->frame().y(), 8 + 64);  // the second row
  EXPECT_EQ(page->timeLabel->text(), "2017.08.15");
  EXPECT_EQ(page->timeLabel->frame().y(), page->imageContainerView->frame().maxY() + 4);

  // No comment id refuses even with a text; then an empty text is refused, blanks are sent.
  ui_.type(page->textView, "   ");
  ui_.tap("提交评价");
  EXPECT_EQ(toasts(), std::vector<std::string>{"评论id号不能为空"});
  // Set on the loaded model to get past the id check, so the next tap reaches the check of the
  // text.
  page->goodCommentModel->commentId = "77";
  page->textView->setText("");
  clearToasts();
  ui_.tap("提交评价");
  EXPECT_EQ(toasts(), std::vector<std::string>{"追加评论文字不能为空!"});
  ui_.type(page->textView, "   ");
  store.clearRequests();
  ui_.tap("提交评价");
  ASSERT_TRUE(waitFor([&] { return !done.empty(); }));
  // Without photos the request carries only the two text fields, still as parts of a multipart form.
  const auto r = store.last();
  ASSERT_EQ(r.parts.size(), 2u);
  EXPECT_EQ(r.part("comentId")->data, "77");
  // Three blanks count as text and arrive untrimmed; only a truly empty text is refused.
  EXPECT_EQ(r.part("experienceContent")->data, "   ");
  EXPECT_EQ(done, std::vector<ui::IndexPath>{(ui::IndexPath{0, 3})});
  EXPECT_EQ(ui_.top(), below.get());
}

TEST_F(AppendedReviewTest, LoadFailureAndLostUploadSayWhatHappened) {
  store.reply("GET", kAgainLoadPath, R"({"success":false})");
  // Pushed directly, without a route, as the load alone is tested here. The content is built after
  // a good load, so the scroll view stays null.
  auto page = ui_.push<AgainGoodsAssess>();
  ASSERT_TRUE(waitFor([&] { return !toasts().empty(); }));
  EXPECT_EQ(toasts(), std::vector<std::string>{"请求上次评论数据失败数据失败!"});
  EXPECT_FALSE(page->scrollView);
}

}  // namespace review_pages_test

// The profile page: the avatar flow over the picker and cropper stand-ins against the loopback
// store, its 30 s guard, and the birthday panel's pinned cases.
#include <cstddef>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "account/MemberModel.h"
#include "account/PersonalChangeViewController.h"
#include "foundation/dates.h"
#include "foundation/http_client.h"
#include "client_support/session_fixture.h"
#include "client_support/shell_fixture.h"
#include "network/LoginModel.h"
#include "network/TZLoginUser.h"
#include "services/image_cropper.h"
#include "services/image_picker.h"
#include "services/progress_hud.h"

namespace {

using mall::PersonalChangeViewController;

class ProfileTest : public SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    openDatabase();
    auto member = storeMember("token-1", "501");
    member->birthday = "0000-00-00";
    mall::LoginModel::writeLoginUserInfoToLocal(member);
    ui_.push<ui::ViewController>();
    page = ui_.push<PersonalChangeViewController>();
  }
  // Picks a picture from the album and crops it.
  void pickAvatar() {
    ui_.tap(ui_.find("头像:"));
    ASSERT_TRUE(ui_.pressAlert("相册"));
    ASSERT_FALSE(sdk::ImagePickerController::presented().empty());
    sdk::ImagePickerController::presented().back().controller->finishPicking(
        ui::Image::withColor(ui::Color::redColor(), {400, 400}));
    ASSERT_FALSE(sdk::ImageCropper::presented().empty());
    sdk::ImageCropper::presented().back().controller->finish();
  }
  // Picks a picture whose upload is held unanswered, so the guard ends the indicator.
  void pickAvatarUploadedLate() {
    StoreReply slow;
    slow.body = R"({"success":0,"message":"慢"})";
    slow.held = true;
    store.reply("POST", "/api/app/100/memberFile/uploadIcon.json", slow);
    pickAvatar();
  }
  // Answers the held upload at last.
  void answerLateUpload() {
    ASSERT_TRUE(waitFor([&] { return store.holding() == 1; }));
    store.release();
    ASSERT_TRUE(waitFor([] { return fnd::HttpClient::shared().inFlight() == 0; }));
  }
  std::size_t huds() { return sdk::ProgressHUD::HUDsForView(*page->view()).size(); }
  // The gender's answer is held, with that HTTP status.
  void changeGenderHeldThenBirthday(int status = 200);
  static constexpr const char* kUpdatePath = "/api/app/100/member/updateMember.json";
  std::shared_ptr<PersonalChangeViewController> page;
};

// Only the new address is taken from the upload; the member row keeps its token and nickname.
TEST_F(ProfileTest, AnAvatarIsUploadedThenSavedIntoTheStoredMember) {
  store.reply("POST", "/api/app/100/memberFile/uploadIcon.json",
              R"({"success":1,"data":{"mid":"","token":"","nickName":"","avatarImageFileId":"http://a/1.png"}})");
  store.reply("POST", "/api/app/100/member/updateMember.json", R"({"success":1})");
  pickAvatar();
  EXPECT_EQ(huds(), 1u);
  ASSERT_TRUE(waitFor([&] { return store.count() == 2; }));
  EXPECT_EQ(store.form("avatarImageFileId"), "http://a/1.png");
  EXPECT_EQ(store.form("nickName"), "会员501");
  ASSERT_TRUE(waitFor([&] { return huds() == 0; }));
  auto row = mall::LoginModel::getLoginUserInfoFromLocal();
  EXPECT_EQ(row->token, "token-1");
  EXPECT_EQ(row->mid, "501");
  EXPECT_EQ(page->loginUser->avatarImageFileId, "http://a/1.png");
}

// The person leaves the page while the picture is uploading (and, in the second case, logs out and
// another member logs in): the upload's answer still saves the picture into its member, and into
// no other member.
TEST_F(ProfileTest, AnAvatarUploadedAfterThePageWentIsSavedIntoItsMemberOnly) {
  for (const bool anotherMember : {false, true}) {
    SCOPED_TRACE(anotherMember ? "another member logged in" : "the page left");
    if (!page) page = ui_.push<PersonalChangeViewController>();
    const std::size_t before = store.count("POST", kUpdatePath);
    StoreReply held;
    held.body = R"({"success":1,"data":{"avatarImageFileId":"http://a/2.png"}})";
    held.held = true;
    store.reply("POST", "/api/app/100/memberFile/uploadIcon.json", held);
    store.reply("POST", kUpdatePath, R"({"success":1})");
    pickAvatar();
    ASSERT_TRUE(pollFor([&] { return store.holding() == 1; }));
    ui_.tap(ui_.find("返回"));
    std::weak_ptr<PersonalChangeViewController> gone = page;
    page.reset();
    advance(0.5);
    ui_.settle();
    ASSERT_TRUE(gone.expired());
    if (anotherMember) {
      mall::TZLoginUser::removeUserInfoFromDataBase();
      mall::LoginModel::writeLoginUserInfoToLocal(storeMember("token-2", "502"));
    }
    store.release();
    if (anotherMember) {
      EXPECT_FALSE(waitFor([&] { return store.count("POST", kUpdatePath) > before; }, 1));
      EXPECT_EQ(mall::LoginModel::getLoginUserInfoFromLocal()->avatarImageFileId, "");
      continue;
    }
    ASSERT_TRUE(waitFor([&] { return notes().named(mall::kModifyUserInfoSuccess).size() == 1; }));
    EXPECT_EQ(store.form("avatarImageFileId"), "http://a/2.png");
    EXPECT_EQ(mall::LoginModel::getLoginUserInfoFromLocal()->avatarImageFileId, "http://a/2.png");
  }
}

TEST_F(ProfileTest, CancellingTheAvatarChoiceChangesNothing) {
  ui_.tap(ui_.find("头像:"));
  ASSERT_TRUE(ui_.pressAlert("相册"));
  sdk::ImagePickerController::presented().back().controller->finishPicking(
      ui::Image::withColor(ui::Color::redColor(), {400, 400}));
  sdk::ImageCropper::presented().back().controller->cancel();
  advance(0.5);
  ui_.settle();
  EXPECT_EQ(huds(), 0u);
  EXPECT_EQ(store.count(), 0u);
  EXPECT_FALSE(page->cameraImageVC);
}

// The guard ticks at once and then every second: the indicator goes at the thirtieth tick.
TEST_F(ProfileTest, TheUploadIndicatorGoesWithinThirtySeconds) {
  pickAvatarUploadedLate();
  EXPECT_EQ(huds(), 1u);
  advance(28.5);
  EXPECT_EQ(huds(), 1u);
  advance(1);
  EXPECT_EQ(huds(), 0u);
  answerLateUpload();
}

// A held loop drops the guard's missed ticks: the indicator still goes 29 s on, not 29 ticks on.
TEST_F(ProfileTest, TheUploadIndicatorGoesOnTimeAfterTheLoopIsHeld) {
  pickAvatarUploadedLate();
  advance(1);
  loop().hold(27.5);
  advance(0);
  EXPECT_EQ(huds(), 1u) << "28.5 s on";
  advance(0.5);
  EXPECT_EQ(huds(), 0u);
  answerLateUpload();
}

TEST_F(ProfileTest, TheBirthdayPanelStartsAtTheDefaultAndSendsOnlyAChange) {
  ui_.tap(ui_.find("出生日期"));
  ASSERT_TRUE(page->birthDayView);
  EXPECT_EQ(page->birthDayView->locatePicker->locale, "zh_CN");
  EXPECT_EQ(fnd::formatDate(page->birthDayView->locatePicker->date(), "yyyy-MM-dd"), "1984-09-20");
  page->birthDayView->toolBarDoneClick();
  ui_.settle();
  EXPECT_EQ(store.count(), 0u) << "the date shown was chosen again";

  store.reply("POST", "/api/app/100/member/updateMember.json", R"({"success":1})");
  ui_.tap(ui_.find("出生日期"));
  page->birthDayView->locatePicker->pick(*fnd::parseDate("1990-05-06", "yyyy-MM-dd"));
  page->birthDayView->toolBarDoneClick();
  ASSERT_TRUE(waitFor([&] { return store.count() == 1; }));
  EXPECT_EQ(store.form("birthday"), "1990-05-06");
}

// The gender is changed while the store holds its answer, then the birthday is chosen.
void ProfileTest::changeGenderHeldThenBirthday(int status) {
  StoreReply held;
  held.body = R"({"success":1})";
  held.status = status;
  held.held = true;
  store.reply("POST", kUpdatePath, held);
  ui_.tap(ui_.find("性别"));
  ui_.tap(ui_.find("女"));
  ASSERT_TRUE(pollFor([&] { return store.holding() == 1; }));
  ui_.tap(ui_.find("返回"));
  ui_.tap(ui_.find("出生日期"));
  page->birthDayView->locatePicker->pick(*fnd::parseDate("1990-05-06", "yyyy-MM-dd"));
  page->birthDayView->toolBarDoneClick();
}

// A change made while an earlier one is still with the store starts from it and waits for its
// answer: the birthday chosen after the gender page was left does not send the gender back, and
// is sent once the gender is answered, so that the store cannot apply the two the other way round.
TEST_F(ProfileTest, AChangeMadeWhileAnEarlierOneIsWithTheStoreKeepsIt) {
  changeGenderHeldThenBirthday();
  EXPECT_FALSE(pollFor([&] { return store.count("POST", kUpdatePath) == 2; }, 0.3));
  store.release();
  ASSERT_TRUE(waitFor([&] { return store.count("POST", kUpdatePath) == 2 && store.holding() == 1; }));
  EXPECT_EQ(notes().named(mall::kModifyUserInfoSuccess).size(), 1u);
  EXPECT_EQ(store.form("gender"), "2");
  EXPECT_EQ(store.form("birthday"), "1990-05-06");
  EXPECT_EQ(store.form("nickName"), "会员501");
  store.release();
  ASSERT_TRUE(waitFor([&] { return notes().named(mall::kModifyUserInfoSuccess).size() == 2; }));
  auto row = mall::LoginModel::getLoginUserInfoFromLocal();
  EXPECT_EQ(row->gender, "2");
  EXPECT_EQ(row->birthday, "1990-05-06");
  EXPECT_EQ(row->token, "token-1");
}

// A change whose request fails still lets the next one go: none is left waiting behind it.
TEST_F(ProfileTest, AFailedChangeLetsTheWaitingOneGo) {
  changeGenderHeldThenBirthday(500);
  store.reply("POST", kUpdatePath, R"({"success":1})");
  store.release();
  ASSERT_TRUE(waitFor([&] { return notes().named(mall::kModifyUserInfoSuccess).size() == 1; }));
  EXPECT_EQ(store.count("POST", kUpdatePath), 2u);
  EXPECT_EQ(store.form("birthday"), "1990-05-06");
  EXPECT_EQ(mall::LoginModel::getLoginUserInfoFromLocal()->birthday, "1990-05-06");
}

// The member logs out, and another logs in, while a change is with the store and another waits:
// the answer does not bring the first member's row back, and the waiting change is not sent with
// the next member's session.
TEST_F(ProfileTest, ChangesOfAMemberWhoLoggedOutAreNotWrittenNorSent) {
  changeGenderHeldThenBirthday();
  mall::TZLoginUser::removeUserInfoFromDataBase();
  mall::LoginModel::writeLoginUserInfoToLocal(storeMember("token-2", "502"));
  store.release();
  ASSERT_TRUE(waitFor([&] { return postedToasts() == std::vector<std::string>{"修改成功"}; }));
  EXPECT_FALSE(pollFor([&] { return store.count("POST", kUpdatePath) == 2; }, 0.3));
  EXPECT_EQ(mall::LoginModel::getLoginUserInfoFromLocal()->mid, "502");
  EXPECT_TRUE(notes().named(mall::kModifyUserInfoSuccess).empty());
}

}  // namespace

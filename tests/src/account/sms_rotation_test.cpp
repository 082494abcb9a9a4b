// The SMS code requests and the picture-rotation check.
#include <numbers>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "account/MessageAuthenticationModel.h"
#include "account/Qev_RotateView.h"
#include "account_fixture.h"

namespace {

using mall::MessageAuthenticationModel;
using mall::Qev_RotateView;

class SmsCodeTest : public AccountPageTest {
 protected:
  // Arguments are evaluated before the body, so the request passed as the first one has already
  // started when the wait begins. A wait that runs out is a non-fatal failure and returns an empty
  // optional, which equals neither true nor false, so the caller's comparison fails too.
  std::optional<bool> await(mall::RIAWebRequestLib::Handle, std::optional<bool>& result) {
    EXPECT_TRUE(waitFor([&] { return result.has_value(); }));
    return result;
  }
};

TEST_F(SmsCodeTest, ACodeIsAskedForRegistrationOrRecoveryAndReportsTheStatus) {
  struct Case {
    bool isRegister;
    const char* path;
    const char* reply;
    bool success;
    // The whole expected list, not a subset: a success posts nothing even when its reply has a
    // message, as in the first case, and a refusal posts just the store's message.
    std::vector<std::string> toasts;
  } cases[] = {
      {true, "/api/app/100/member/captcha.json", R"({"success":1,"message":"验证码已发送"})", true, {}},
      {false, "/api/app/100/member/captchaForFindPaw.json", R"({"success":1})", true, {}},
      {true,
       "/api/app/100/member/captcha.json",
       R"({"success":0,"message":"该手机号已注册"})",
       false,
       {"该手机号已注册"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    mall::WSAlertCenter::defaultCenter().reset();
    // Set anew for each case, since the first and third share a path but need opposite answers.
    store.reply("GET", c.path, c.reply);
    std::optional<bool> result;
    await(MessageAuthenticationModel::getRegisterSMSCodeWithPhone(
              "13912345678", c.isRegister, [&](bool ok, std::shared_ptr<mall::BaseData>) { result = ok; }),
          result);
    EXPECT_EQ(result, c.success);
    EXPECT_EQ(store.last().method, "GET");
    EXPECT_EQ(store.last().path, c.path);
    EXPECT_EQ(store.query("mobileNum"), "13912345678");
    // The operation adds no text of its own to the reply's.
    EXPECT_EQ(posted(), c.toasts);
  }
}

TEST_F(SmsCodeTest, TheCodeCheckSendsItsQueryButNeverLogsIt) {
  store.reply("GET", "/api/app/100/member/verifyCaptcha.json", R"({"success":0,"message":"验证码错误或已过期"})");
  std::optional<bool> result;
  await(MessageAuthenticationModel::checkMessageAuthCodeWithPhone(
            "13912345678", "654321", [&](bool ok, std::shared_ptr<mall::BaseData>) { result = ok; }),
        result);
  EXPECT_EQ(result, false);
  EXPECT_EQ(store.query("mobileNum"), "13912345678");
  EXPECT_EQ(store.query("captcha"), "654321");
  // Checked after the query assertions: the number and the code did go out, so their absence from
  // the console means something.
  EXPECT_FALSE(console().contains("654321"));
  EXPECT_FALSE(console().contains("13912345678"));
  EXPECT_EQ(posted(), std::vector<std::string>{"验证码错误或已过期"});
}

class RotateViewTest : public AccountPageTest {
 protected:
  // The sizes must be set before drawView, which otherwise takes them from the picture. Four tiles
  // fill the frame exactly: 4 * 70 + 3 * 25 = 355. A test scripts its draws before calling this,
  // as the drawing happens here.
  std::shared_ptr<Qev_RotateView> drawn(std::int64_t n = 4) {
    auto check = Qev_RotateView::initWithFrame(ui::Rect(10, 101, 355, 70), n);
    check->itemWidth = check->itemHeight = 70;
    check->itemSpace = 25;
    check->drawView();
    auto page = ui::make<ui::ViewController>();
    page->view()->addSubview(check);
    ui_.show(page);
    check->setClickImageBlock([this](bool passed) { reports.push_back(passed); });
    return check;
  }
  // Reads the turn from the transform itself, not from the view's own count. atan2 gives a signed
  // angle, so three quarter turns come out as -1; adding 4 and taking the remainder makes that 3,
  // and a half turn is 2 whichever sign it has. Rounding absorbs floating-point error.
  static int quarterTurns(const ui::View& tile) {
    const auto& t = tile.transform();
    return static_cast<int>(std::lround(std::atan2(t.b, t.a) / (std::numbers::pi / 2)) + 4) % 4;
  }
  std::vector<bool> reports;
};

TEST_F(RotateViewTest, ScriptedDrawsBuildTheTilesTurnedAndEachTapAddsAQuarterTurn) {
  drawEvery(3);
  auto check = drawn();
  // The order fits an index of 3 taken modulo the pictures left: 4 first, then 3 % 3 = 0 gives 1,
  // 3 % 2 = 1 gives 3, and 2 remains.
  EXPECT_EQ(check->rotateViewImageArray, (std::vector<std::string>{"qev_rotateView_image4", "qev_rotateView_image1",
                                                                   "qev_rotateView_image3", "qev_rotateView_image2"}));
  EXPECT_EQ(check->randomDirectionArray, (std::vector<std::string>{"3", "3", "3", "3"}));
  EXPECT_FALSE(check->getDefaultState());
  ASSERT_EQ(check->itemArray().size(), 4u);
  // Each tile takes 95 (70 wide plus a gap of 25), with no gap after the last.
  EXPECT_EQ(check->scrollView->contentSize().width, 95 * 4 - 25);
  for (std::size_t i = 0; i < 4; ++i) {
    const auto& tile = *check->itemArray()[i];
    EXPECT_EQ(tile.frame(), ui::Rect(95.0 * static_cast<double>(i), 0, 70, 70));
    EXPECT_EQ(tile.tag(), static_cast<long>(i));
    EXPECT_EQ(tile.currentImage()->name(), check->rotateViewImageArray[i]);
    EXPECT_EQ(quarterTurns(tile), 3);
    EXPECT_EQ(tile.layer().borderWidth, 1.5);
  }
  EXPECT_EQ(*check->itemArray()[0]->renderText(), "image qev_rotateView_image4 ←");

  // A tile at 3 is upright after one tap; the check passes once every tile is.
  for (std::size_t i = 0; i < 4; ++i) ui_.tap(check->itemArray()[i]);
  // One report per tap: the first three taps still leave a tile turned, the fourth does not.
  EXPECT_EQ(reports, (std::vector<bool>{false, false, false, true}));
  EXPECT_EQ(check->randomDirectionArray, (std::vector<std::string>{"4", "4", "4", "4"}));
  EXPECT_EQ(*check->itemArray()[0]->renderText(), "image qev_rotateView_image4 ↑");

  // Four more taps on one tile: its look and the pass state come back, the count is not reduced.
  for (int i = 0; i < 4; ++i) ui_.tap(check->itemArray()[2]);
  // The count goes 5, 6, 7, 8, and only 8 is again a multiple of 4, so the pass depends on the
  // remainder and not on the count being 4.
  EXPECT_EQ(reports, (std::vector<bool>{false, false, false, true, false, false, false, true}));
  EXPECT_EQ(check->randomDirectionArray[2], "8");
  EXPECT_EQ(quarterTurns(*check->itemArray()[2]), 0);
}

TEST_F(RotateViewTest, ANewDrawReplacesEveryTurnAndAnAllUprightDrawPassesWithoutATap) {
  drawEvery(1);
  auto check = drawn();
  ui_.tap(check->itemArray()[0]);
  ui_.tap(check->itemArray()[0]);
  EXPECT_EQ(quarterTurns(*check->itemArray()[0]), 3);

  drawEvery(2);
  check->changeAnother();
  // The first tile stood at 3 after its taps. Had the new draw been added to that, it would show
  // (3 + 2) % 4 = 1 instead of 2.
  for (const auto& tile : check->itemArray()) EXPECT_EQ(quarterTurns(*tile), 2);
  EXPECT_EQ(check->randomDirectionArray, (std::vector<std::string>{"2", "2", "2", "2"}));
  EXPECT_FALSE(check->getDefaultState());

  drawEvery(0);
  check->changeAnother();
  // The state is right straight after the draw, with no tap to trigger a report.
  EXPECT_TRUE(check->getDefaultState());
  EXPECT_EQ(check->rotateViewImageArray.front(), "qev_rotateView_image1");
  for (const auto& tile : check->itemArray()) EXPECT_TRUE(tile->transform().isIdentity());
}

TEST_F(RotateViewTest, TheTileCountStaysWithinThePicturesAndTheSizeComesFromThePicture) {
  auto none = Qev_RotateView::initWithFrame(ui::Rect(0, 0, 300, 70), 0);
  none->drawView();
  EXPECT_TRUE(none->itemArray().empty());
  // With no tiles there is none out of place, so the check holds for an empty view.
  EXPECT_TRUE(none->directionsAllRright());

  auto many = Qev_RotateView::initWithFrame(ui::Rect(0, 0, 300, 70), 7);
  // The count is already cut to the four pictures at creation, before anything is drawn.
  EXPECT_EQ(many->itemNumber, 4);
  many->drawView();
  EXPECT_EQ(many->itemArray().size(), 4u);
  // No tile size given: the first picture's own size (the bundle's pictures are 70 points).
  EXPECT_EQ(many->itemWidth, 70);
  EXPECT_EQ(many->itemHeight, 70);
}

}  // namespace

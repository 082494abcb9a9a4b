#include "ui/render.h"

#include "ui/gesture.h"
#include "ui_fixture.h"

using namespace ui;

namespace {

std::shared_ptr<Label> label(const std::string& text, Rect frame) {
  auto l = make<Label>(frame);
  l->setText(text);
  return l;
}

}  // namespace

using Rendering = UiTest;

TEST_F(Rendering, SmallScreenRendersVisibleElementsWithTapNumbers) {
  auto window = make<Window>();
  auto vc = std::make_shared<StubController>("登录");
  window->setRootViewController(vc);
  window->makeKeyAndVisible();
  auto root = vc->view();

  auto form = make<View>(Rect{0, 64, 375, 300});
  root->addSubview(form);
  form->addSubview(label("手机号", {15, 10, 60, 20}));
  auto phone = make<TextField>(Rect{80, 10, 280, 30});
  phone->setPlaceholder("请输入手机号");
  form->addSubview(phone);
  auto password = make<TextField>(Rect{80, 50, 280, 30});
  password->setText("abc");
  password->setSecureTextEntry(true);
  form->addSubview(password);
  auto login = make<Button>(ButtonType::Custom, Rect{15, 100, 345, 44});
  login->setTitle("登录", ControlState::Normal);
  form->addSubview(login);
  auto disabled = make<Button>(ButtonType::Custom, Rect{15, 150, 100, 30});
  disabled->setTitle("忘记密码", ControlState::Normal);
  disabled->setEnabled(false);
  form->addSubview(disabled);
  auto card = make<View>(Rect{15, 200, 345, 60});
  card->addGestureRecognizer(std::make_shared<TapGestureRecognizer>());
  card->addSubview(label("新用户注册", {10, 10, 100, 20}));
  form->addSubview(card);

  // Left out: hidden, transparent, off screen, clipped away, covered.
  auto hidden = label("hidden", {0, 400, 100, 20});
  hidden->setHidden(true);
  root->addSubview(hidden);
  auto faded = label("faded", {0, 420, 100, 20});
  faded->setAlpha(0);
  root->addSubview(faded);
  root->addSubview(label("below the screen", {0, 700, 100, 20}));
  auto clip = make<View>(Rect{0, 440, 50, 20});
  clip->setClipsToBounds(true);
  clip->addSubview(label("clipped", {60, 0, 50, 20}));
  root->addSubview(clip);
  root->addSubview(label("under the sheet", {20, 500, 100, 20}));
  auto sheet = make<View>(Rect{0, 480, 375, 100});
  sheet->setBackgroundColor(Color::whiteColor());
  root->addSubview(sheet);
  auto note = label("a long note that does not fit", {10, 590, 80, 21});
  root->addSubview(note);

  auto shown = renderTree(*window);
  EXPECT_EQ(shown.text,
            "== 登录 ==\n"
            "Label \"手机号\"\n"
            "[1] TextField placeholder \"请输入手机号\"\n"
            "[2] TextField \"•••\"\n"
            "[3] Button \"登录\"\n"
            "Button \"忘记密码\"\n"
            "[4] View\n"
            "  Label \"新用户注册\"\n"
            "Label \"a long n…\"\n");
  ASSERT_EQ(shown.tappable.size(), 4u);
  EXPECT_EQ(shown.tappable[2].lock(), login);
  EXPECT_EQ(render(), shown.text);

  // Tapping what [1] names starts editing there.
  tap(*shown.tappable[0].lock());
  EXPECT_TRUE(phone->isEditing());
}

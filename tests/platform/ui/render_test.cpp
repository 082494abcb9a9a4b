#include "ui/render.h"

#include <cmath>

#include "ui/gesture.h"
#include "ui_fixture.h"

using namespace ui;

namespace {

std::shared_ptr<Label> label(const std::string& text, Rect frame) {
  auto l = make<Label>(frame);
  l->setText(text);
  return l;
}

// A key window showing a screen titled `title`; the screen's view is where a test builds.
struct ShownScreen {
  std::shared_ptr<Window> window = make<Window>();
  std::shared_ptr<View> root;
  explicit ShownScreen(const std::string& title) {
    auto vc = std::make_shared<StubController>(title);
    window->setRootViewController(vc);
    window->makeKeyAndVisible();
    root = vc->view();
  }
};

// A label that counts how often it is asked for its text.
class CountingLabel : public Label {
 public:
  using Label::Label;
  mutable int asked = 0;
  std::optional<std::string> renderText() const override {
    ++asked;
    return Label::renderText();
  }
};

}  // namespace

using Rendering = UiTest;

TEST_F(Rendering, SmallScreenRendersVisibleElementsWithTapNumbers) {
  ShownScreen screen("登录");
  auto& window = screen.window;
  auto& root = screen.root;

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

// Only an opaque view drawn later, outside the element's own subviews, hides it, and only when it
// holds the whole element; a hidden element takes no number, so the numbers run on without gaps.
TEST_F(Rendering, CoveredElementsTakeNoNumber) {
  ShownScreen screen("遮挡");
  auto& root = screen.root;
  auto button = [&](const std::string& title, Rect frame) {
    auto b = make<Button>(ButtonType::Custom, frame);
    b->setTitle(title, ControlState::Normal);
    root->addSubview(b);
    return b;
  };
  auto opaque = [](Rect frame) {
    auto v = make<View>(frame);
    v->setBackgroundColor(Color::whiteColor());
    return v;
  };

  // A card's own background does not hide what it holds.
  auto card = opaque({0, 100, 375, 100});
  card->addSubview(label("在卡片上", {10, 10, 100, 20}));
  root->addSubview(card);
  button("甲", {20, 150, 100, 40});
  // Hidden by an opaque view deep inside a later sibling.
  button("乙", {20, 300, 100, 40});
  auto panel = make<View>(Rect{0, 250, 375, 150});
  panel->addSubview(opaque({0, 30, 375, 100}));
  root->addSubview(panel);
  // Partly under a later opaque view: still shown.
  button("丙", {20, 420, 100, 40});
  root->addSubview(opaque({0, 430, 375, 20}));
  // A label's own opaque subview, and an opaque view drawn before it, leave it shown.
  auto under = label("底下", {0, 470, 100, 20});
  under->addSubview(opaque({0, 0, 100, 20}));
  root->addSubview(under);
  root->addSubview(opaque({0, 500, 375, 60}));
  root->addSubview(label("上面", {10, 510, 100, 20}));
  auto last = button("丁", {20, 600, 100, 40});

  auto shown = renderTree(*screen.window);
  EXPECT_EQ(shown.text,
            "== 遮挡 ==\n"
            "Label \"在卡片上\"\n"
            "[1] Button \"甲\"\n"
            "[2] Button \"丙\"\n"
            "Label \"底下\"\n"
            "Label \"上面\"\n"
            "[3] Button \"丁\"\n");
  ASSERT_EQ(shown.tappable.size(), 3u);
  EXPECT_EQ(shown.tappable[2].lock(), last);
}

// A view drawn over an element that takes the touches there (a loading HUD: see-through, but
// interactive) leaves the element shown without a number, as no tap reaches it; the part it lets
// touches through, a view that takes none, and an element that shows beside it keep theirs, in
// their order. An element outside its container's bounds is out of a finger's reach too.
TEST_F(Rendering, ElementsNoTapReachesTakeNoNumber) {
  ShownScreen screen("加载");
  auto& root = screen.root;
  auto button = [&](View& into, const std::string& title, Rect frame) {
    auto b = make<Button>(ButtonType::Custom, frame);
    b->setTitle(title, ControlState::Normal);
    into.addSubview(b);
    return b;
  };
  // A see-through overlay that lets touches through one part of it, as the HUD does for the bar.
  class Overlay : public View {
   public:
    using View::View;
    Rect passes;
    bool pointInside(Point p) const override { return View::pointInside(p) && !passes.contains(p); }
  };
  button(*root, "返回", {0, 20, 60, 44});
  auto under = button(*root, "全部", {0, 100, 100, 40});
  button(*root, "半边", {300, 100, 75, 40});  // its right half lies beside the overlay
  auto list = make<View>(Rect{0, 200, 375, 100});
  root->addSubview(list);
  button(*list, "出界", {0, 120, 100, 40});  // shown below its container, which does not clip
  auto inert = make<View>(Rect{0, 400, 375, 100});
  inert->setUserInteractionEnabled(false);
  button(*root, "置后", {20, 420, 100, 40});
  root->addSubview(inert);
  auto overlay = make<Overlay>(Rect{0, 0, 337, 380});
  overlay->passes = {0, 0, 337, 64};
  root->addSubview(overlay);
  overlay->addSubview(label("加载中...", {100, 200, 100, 20}));

  auto shown = renderTree(*screen.window);
  EXPECT_EQ(shown.text,
            "== 加载 ==\n"
            "[1] Button \"返回\"\n"
            "Button \"全部\"\n"
            "[2] Button \"半边\"\n"
            "Button \"出界\"\n"
            "[3] Button \"置后\"\n"
            "Label \"加载中...\"\n");
  ASSERT_EQ(shown.tappable.size(), 3u);
  EXPECT_EQ(shown.tappable[2].lock()->renderText(), "\"置后\"");

  // Without the overlay every element is numbered again, in the same order (the one outside its
  // container excepted).
  overlay->removeFromSuperview();
  shown = renderTree(*screen.window);
  ASSERT_EQ(shown.tappable.size(), 4u) << shown.text;
  EXPECT_EQ(shown.tappable[1].lock(), under);
}

// Texts from outside (a review, a product name, a typed text, a picture's address, the title) keep
// what they hold, and print with their control characters escaped: no escape sequence, bell or
// C1 control reaches the terminal. A line break inside a text shows as \n, as before.
TEST_F(Rendering, ControlCharactersInTextsPrintEscaped) {
  ShownScreen screen("评价\x1B]0;PWNED\x07");
  auto& root = screen.root;
  const std::string review = "好\x1B]0;PWNED\x07\x1B[2J\x1B[H\x1B[5m很安静\x1B[0m\n第二行";
  auto text = label(review, {0, 70, 375, 60});
  text->setNumberOfLines(0);
  root->addSubview(text);
  auto name = make<Button>(ButtonType::Custom, Rect{0, 140, 375, 30});
  name->setTitle("冰箱\xC2\x9B[2J\t\"大\"", ControlState::Normal);
  root->addSubview(name);
  auto typed = make<TextView>(Rect{0, 180, 375, 60});
  typed->setText("\x1B[31m红\x7F");
  root->addSubview(typed);
  auto picture = make<ImageView>(Rect{0, 250, 100, 100});
  picture->setImageWithURL("http://store/p\x1B[2J.png");
  root->addSubview(picture);

  const std::string shown = renderTree(*screen.window).text;
  EXPECT_EQ(shown,
            "== 评价\\x1B]0;PWNED\\x07 ==\n"
            "Label \"好\\x1B]0;PWNED\\x07\\x1B[2J\\x1B[H\\x1B[5m很安静\\x1B[0m\\n第二行\"\n"
            "[1] Button \"冰箱\\u009B[2J\\t\\\"大\\\"\"\n"
            "[2] TextView \"\\x1B[31m红\\x7F\"\n"
            "Image http://store/p\\x1B[2J.png\n");
  EXPECT_EQ(text->text(), review);
  EXPECT_EQ(quotedText("\x07\"\n"), "\"\\x07\\\"\\n\"");
}

// A text laid out on several lines reads on one: a wrap shows as ↪ after the blanks it took out,
// a line break of the text as \n, and the screen shows the text whatever its wraps. (A wrap read
// \n, as a line break does, and a wrapped text was not found.)
TEST_F(Rendering, WrapsOfATextAreMarkedApartFromItsLineBreaks) {
  ShownScreen screen("换行");
  auto text = label("请将验证图调整到正确方向 and turn it round again\n第二行", {0, 70, 170, 200});
  text->setNumberOfLines(0);
  screen.root->addSubview(text);
  const std::string shown = renderTree(*screen.window).text;
  EXPECT_EQ(shown, "== 换行 ==\nLabel \"请将验证图调整到正确↪方向 and turn it round ↪again\\n第二行\"\n");
  const std::pair<const char*, bool> looks[] = {
      {"请将验证图调整到正确方向 and turn it round again", true},  // the text as it is
      {"正确↪方向", true},                                         // as it shows
      {"again\\n第二行", true},                                    // a line break as it shows
      {"again第二行", false},                                      // a line break is no wrap
      {"正确\\n方向", false},
      {"roundagain", false},  // a wrap keeps the blank it took
  };
  for (const auto& [look, found] : looks) EXPECT_EQ(screenShows(shown, look), found) << look;
}

// The covered check's work grows with the screen, not faster: a screen of ten times the elements
// (white cards holding a label and a button, labels between them, a white sheet over the bottom)
// takes about ten times the steps. Ordering the shown elements by a sort grew as n log n.
TEST_F(Rendering, CoveredCheckWorkGrowsWithTheScreen) {
  auto workFor = [](std::size_t places) {
    ShownScreen screen("网格");
    const auto side = static_cast<std::size_t>(std::ceil(std::sqrt(static_cast<double>(places))));
    const double w = 375.0 / static_cast<double>(side), h = 600.0 / static_cast<double>(side);
    for (std::size_t i = 0; i < places; ++i) {
      const Rect place(static_cast<double>(i % side) * w, static_cast<double>(i / side) * h, w * 0.9, h * 0.9);
      if (i % 2) {
        screen.root->addSubview(label("说明", place));
        continue;
      }
      auto card = make<View>(place);
      card->setBackgroundColor(Color::whiteColor());
      card->addSubview(label("商品", {0, 0, place.width(), place.height() / 2}));
      auto buy = make<Button>(ButtonType::Custom, Rect(0, place.height() / 2, place.width(), place.height() / 2));
      buy->setTitle("购买", ControlState::Normal);
      card->addSubview(buy);
      screen.root->addSubview(card);
    }
    auto sheet = make<View>(Rect(0, 480, 375, 187));
    sheet->setBackgroundColor(Color::whiteColor());
    screen.root->addSubview(sheet);
    renderTree(*screen.window);
    return lastRenderWork();
  };
  const RenderWork small = workFor(300), large = workFor(3000);
  const double scale = static_cast<double>(large.elements) / static_cast<double>(small.elements);
  ASSERT_GT(scale, 9.0);
  // Ordering is one step per element; the rects compared depend a little on where the cards fall
  // in the grid's cells, hence the wider margin.
  EXPECT_LE(static_cast<double>(large.orderingSteps), 1.1 * scale * static_cast<double>(small.orderingSteps))
      << small.orderingSteps << " steps for " << small.elements << " elements";
  EXPECT_LE(static_cast<double>(large.rectsCompared), 1.5 * scale * static_cast<double>(small.rectsCompared))
      << small.rectsCompared << " rects compared for " << small.elements << " elements";
  // Likewise the check for elements no tap reaches: the rects taking touches compared.
  EXPECT_LE(static_cast<double>(large.touchRectsCompared), 1.5 * scale * static_cast<double>(small.touchRectsCompared))
      << small.touchRectsCompared << " touch rects compared for " << small.elements << " elements";
}

// Each element is placed from its container's place, however deep it lies, and asked for its text
// once a render: a chain of 70 views, each 12 points below the top of its container, which shows
// its contents scrolled up by 2, holds a label at the top of each; the labels step down 10 points
// a level from y 12, so the 66th (at 662) is the last on the 667-point screen.
TEST_F(Rendering, DeepElementsArePlacedFromTheirContainersAndAskedForTheirTextOnce) {
  ShownScreen screen("层层");
  std::vector<std::shared_ptr<CountingLabel>> labels;
  View* holder = screen.root.get();
  for (int i = 0; i < 70; ++i) {
    auto level = make<View>(Rect{0, 12, 375, 667});
    level->setBounds({0, 2, 375, 667});
    auto l = make<CountingLabel>(Rect{0, 2, 60, 20});
    l->setText("层" + std::to_string(i));
    level->addSubview(l);
    holder->addSubview(level);
    holder = level.get();
    labels.push_back(l);
  }
  const std::string text = renderTree(*screen.window).text;
  for (int i = 0; i < 70; ++i) {
    SCOPED_TRACE(i);
    const bool onScreen = i <= 65;
    EXPECT_EQ(text.find("Label \"层" + std::to_string(i) + "\"\n") != std::string::npos, onScreen) << text;
    EXPECT_EQ(labels[static_cast<std::size_t>(i)]->asked, onScreen ? 1 : 0);
  }
  EXPECT_EQ(labels[65]->frameInWindow(), (Rect{0, 662, 60, 20}));
}

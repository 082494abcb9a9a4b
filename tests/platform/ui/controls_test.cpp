/*
 * Drives buttons, text fields, text views and small controls through touches, typed text and
 * setters, then compares their state with the callbacks and notifications they caused. Editing
 * passes through a delegate that can refuse it, so its recorded calls show both what was asked and
 * in which order. Text lengths and ranges are counted in UTF-16 units, not bytes or characters.
 * Layout checks use fixed font and image sizes, so the expected frames can be worked out by hand.
 */
#include "ui/controls.h"

#include "foundation/notification_center.h"
#include "ui/gesture.h"
#include "ui_fixture.h"

using namespace ui;

namespace {

// Refuses changes by rule and records what it was asked.
class VetoDelegate : public TextFieldDelegate, public TextViewDelegate {
 public:
  // The longest text allowed after an edit, in UTF-16 units.
  std::size_t maxUnits = 100;
  bool allowBegin = true, allowEnd = true;
  std::vector<std::string> calls;
  bool textFieldShouldBeginEditing(TextField&) override {
    calls.push_back("shouldBegin");
    return allowBegin;
  }
  void textFieldDidBeginEditing(TextField&) override { calls.push_back("didBegin"); }
  bool textFieldShouldEndEditing(TextField&) override {
    calls.push_back("shouldEnd");
    return allowEnd;
  }
  void textFieldDidEndEditing(TextField&) override { calls.push_back("didEnd"); }
  bool shouldChangeCharactersInRange(TextField& f, Range r, const std::string& s) override {
    calls.push_back("change " + std::to_string(r.location) + "," + std::to_string(r.length) + " " + s);
    // Works out the length after the edit: the old text minus the replaced range plus the new
    // text. With 3 units, inserting "ab" gives 3 - 0 + 2 = 5, which a limit of 4 refuses. The
    // subtraction relies on the range lying inside the text.
    return utf16Length(f.text()) - r.length + utf16Length(s) <= maxUnits;
  }
  bool textFieldShouldReturn(TextField&) override {
    calls.push_back("return");
    return true;
  }
  bool shouldChangeTextInRange(TextView& v, Range r, const std::string& s) override {
    // The same rule as for the field, but the question is not recorded, so the log of a text view
    // holds its changes alone.
    return utf16Length(v.text()) - r.length + utf16Length(s) <= maxUnits;
  }
  void textViewDidChange(TextView& v) override { calls.push_back("tv changed " + v.text()); }
};

}  // namespace

using Controls = UiTest;

TEST_F(Controls, ButtonStateValuesFallBackToNormal) {
  auto b = make<Button>(ButtonType::Custom, Rect{0, 0, 100, 40});
  b->setTitle("加入购物车", ControlState::Normal);
  b->setTitle("已加入", ControlState::Selected);
  b->setTitleColor(Color::hex("ff0000"), ControlState::Normal);
  b->setTitleColor(Color::grayColor(), ControlState::Disabled);
  // This is the button's one image, so it has none to fall back to in the other states.
  b->setImage(Image::withColor(Color::redColor(), {10, 10}), ControlState::Highlighted);

  struct Case {
    bool enabled, selected, highlighted;
    const char* title;
    std::string color;
    bool image;
  } cases[] = {
      {true, false, false, "加入购物车", "#ff0000", false},
      {true, true, false, "已加入", "#ff0000", false},
      {false, false, false, "加入购物车", "#808080", false},
      {true, false, true, "加入购物车", "#ff0000", true},
      // Selected and highlighted together has no own values: the normal ones show.
      {true, true, true, "加入购物车", "#ff0000", false},
  };
  for (const auto& c : cases) {
    // The rows share one button, so all three flags are set each time; otherwise a flag from the
    // previous row would carry over.
    b->setEnabled(c.enabled);
    b->setSelected(c.selected);
    b->setHighlighted(c.highlighted);
    EXPECT_EQ(b->currentTitle(), c.title) << b->state();
    EXPECT_EQ(b->currentTitleColor()->hexText(), c.color) << b->state();
    EXPECT_EQ(b->currentImage() != nullptr, c.image) << b->state();
  }
  // Clearing a state's value falls back again.
  b->setTitle(std::nullopt, ControlState::Selected);
  // The last row left the button selected and highlighted. Removing the highlight leaves plain
  // Selected, the state whose title was just cleared.
  b->setEnabled(true);
  b->setHighlighted(false);
  EXPECT_EQ(b->currentTitle(), "加入购物车");
  // System buttons default to the tint colour; custom ones to white.
  EXPECT_EQ(make<Button>(ButtonType::System)->currentTitleColor()->hexText(), "#007aff");
  EXPECT_EQ(make<Button>()->currentTitleColor()->hexText(), "#ffffff");
}

// A selected button says so after what it shows, as a selected cell or tab does: the chosen segment
// of a bar, a ticked box its picture alone shows.
TEST_F(Controls, ASelectedButtonSaysSoInItsText) {
  auto segment = make<Button>(ButtonType::Custom, Rect{0, 0, 80, 40});
  segment->setTitle("待发货", ControlState::Normal);
  // Only the colour differs when selected. The title falls back to the normal one, so the added
  // "(selected)" is the sole difference in the text.
  segment->setTitleColor(Color::hex("2196f3"), ControlState::Selected);
  auto box = make<Button>(ButtonType::Custom, Rect{0, 0, 30, 30});
  box->setImage(Image::named("danxuanN.png"), ControlState::Normal);
  box->setImage(Image::named("danxuanH.png"), ControlState::Selected);
  // With neither title nor image there is no text at all, but selecting the button still has to be
  // reported.
  auto bare = make<Button>(ButtonType::Custom, Rect{0, 0, 30, 30});
  const struct {
    Button* button;
    bool selected;
    std::optional<std::string> text;
  } cases[] = {
      {segment.get(), false, "\"待发货\""},     {segment.get(), true, "\"待发货\" (selected)"},
      {box.get(), false, "image danxuanN.png"}, {box.get(), true, "image danxuanH.png (selected)"},
      {bare.get(), false, std::nullopt},        {bare.get(), true, "(selected)"},
  };
  for (const auto& c : cases) {
    c.button->setSelected(c.selected);
    EXPECT_EQ(c.button->renderText(), c.text) << c.text.value_or("nothing");
  }
}

TEST_F(Controls, ButtonLaysOutImageThenTitleAndHonoursInsets) {
  // Registering the name gives the image a known size, which the frames below depend on.
  Image::registerNamed("cart_icon", {20, 20});
  auto b = make<Button>(ButtonType::Custom, Rect{0, 0, 100, 40});
  b->titleLabel().setFont(Font::named("PingFangSC-Regular", 10));
  b->setTitle("购物车", ControlState::Normal);  // 30 wide, 12 high
  b->setImage(Image::named("cart_icon"), ControlState::Normal);
  b->layoutIfNeeded();
  // Image and title are 20 + 30 = 50 wide, so centring them in 100 starts the image at 25 and the
  // title at 45. Vertically, (40 - 20) / 2 = 10 and (40 - 12) / 2 = 14.
  EXPECT_EQ(b->imageView().frame(), (Rect{25, 10, 20, 20}));
  EXPECT_EQ(b->titleLabel().frame(), (Rect{45, 14, 30, 12}));

  // Image above title: the insets move each half their difference when centred.
  b->setImageEdgeInsets({-12, 30, 0, 0});
  b->setTitleEdgeInsets({0, -20, -20, 0});
  b->layoutIfNeeded();
  // Insets are top, left, bottom, right. The image moves by (30 - 0) / 2 = 15 across and (-12 - 0)
  // / 2 = -6 down, from (25, 10) to (40, 4).
  EXPECT_EQ(b->imageView().frame(), (Rect{40, 4, 20, 20}));
  // The title moves by (-20 - 0) / 2 = -10 across and (0 + 20) / 2 = 10 down, from (45, 14) to
  // (35, 24).
  EXPECT_EQ(b->titleLabel().frame(), (Rect{35, 24, 30, 12}));

  b->setImageEdgeInsets({});
  b->setTitleEdgeInsets({});
  b->contentHorizontalAlignment = ContentHorizontalAlignment::Left;
  b->setContentEdgeInsets({0, 8, 0, 0});
  b->layoutIfNeeded();
  // Aligned left, the content starts at the full inset of 8 instead of half of it.
  EXPECT_EQ(b->imageView().frame(), (Rect{8, 10, 20, 20}));
  EXPECT_EQ(b->titleLabel().frame().x(), 28);
  // The fitting width includes the content inset: 8 + 20 + 30 = 58. The height is that of the
  // taller part, the image.
  EXPECT_EQ(b->sizeThatFits({}), (Size{58, 20}));
}

TEST_F(Controls, TargetActionsRunOnTouchesAndCanBeRemoved) {
  auto root = make<View>(Rect{0, 0, 200, 200});
  auto b = make<Button>(ButtonType::Custom, Rect{10, 10, 80, 40});
  root->addSubview(b);
  std::vector<std::string> seen;
  // Just their addresses matter: they stand for two owners whose actions can be removed
  // separately.
  int owner = 0, other = 0;
  b->addTarget(
      &owner, [&](Control&) { seen.push_back("down"); }, ControlEvent::TouchDown);
  b->addTarget(
      &owner, [&](Control&) { seen.push_back("up"); }, ControlEvent::TouchUpInside);
  // Reports whether the highlight is still on when the action runs. The expected "up other" means
  // it is cleared before touch-up actions are sent.
  b->addTarget(
      &other, [&](Control& c) { seen.push_back(c.isHighlighted() ? "up hl" : "up other"); },
      ControlEvent::TouchUpInside);
  tap(*b);
  // Actions for the same event run in the order they were added.
  EXPECT_EQ(seen, (std::vector<std::string>{"down", "up", "up other"}));

  // A finger lifted far away is a touch up outside.
  seen.clear();
  TouchDriver d(*root);
  d.begin({20, 20});
  EXPECT_TRUE(b->isHighlighted());
  // The button covers 10 to 90 across and 10 to 50 down, so the finger is well outside it from
  // here until it lifts.
  d.move({199, 199});
  d.move({190, 190});
  d.end();
  EXPECT_EQ(seen, (std::vector<std::string>{"down"}));

  b->removeTarget(&owner, ControlEvent::TouchUpInside);
  // Removal matches both the owner and the event, so the other owner's touch-up action stays.
  EXPECT_EQ(b->actionCount(ControlEvent::TouchUpInside), 1u);
  // A null owner stands for all owners, and leaving out the event covers all events.
  b->removeTarget(nullptr);
  EXPECT_EQ(b->actionCount(ControlEvent::AllEvents), 0u);

  // A disabled button takes no action; the touch goes up the chain.
  b->addTarget(
      &owner, [&](Control&) { seen.push_back("never"); }, ControlEvent::AllEvents);
  b->setEnabled(false);
  seen.clear();
  tap(*b);
  EXPECT_TRUE(seen.empty());
}

TEST_F(Controls, TextFieldDelegateVetoesWithUtf16Ranges) {
  auto f = make<TextField>(Rect{0, 0, 200, 30});
  auto d = std::make_shared<VetoDelegate>();
  d->maxUnits = 4;
  f->setDelegate(d);
  std::vector<std::string> events;
  f->addTarget(
      nullptr, [&](Control& c) { events.push_back(static_cast<TextField&>(c).text()); }, ControlEvent::EditingChanged);

  // The first insertion also starts editing, which accounts for "shouldBegin" and "didBegin" at
  // the head of the calls.
  EXPECT_TRUE(f->insertText("中"));                // 1 unit
  EXPECT_TRUE(f->insertText("\xF0\x9F\x98\x80"));  // an emoji: 2 units, at offset 1
  EXPECT_FALSE(f->insertText("ab"));               // 5 units: refused
  EXPECT_EQ(f->text(), "中\xF0\x9F\x98\x80");
  EXPECT_TRUE(f->insertText("a"));
  EXPECT_TRUE(f->replaceCharacters({1, 2}, "xy"));  // the emoji replaced as a whole
  EXPECT_EQ(f->text(), "中xya");
  EXPECT_FALSE(f->replaceCharacters({3, 5}, ""));  // past the end: never asked
  // Removes the final "a", and the delegate is asked about it as a replacement of one unit by
  // nothing.
  EXPECT_TRUE(f->deleteBackward());
  EXPECT_EQ(f->text(), "中xy");

  // The refused "ab" is listed because the delegate was asked, while the range past the end is
  // missing because it never got that far.
  EXPECT_EQ(d->calls,
            (std::vector<std::string>{"shouldBegin", "didBegin", "change 0,0 中", "change 1,0 \xF0\x9F\x98\x80",
                                      "change 3,0 ab", "change 3,0 a", "change 1,2 xy", "change 3,1 "}));
  // An event is sent for each accepted edit and none for refused ones. The literal is split before
  // "a" because a hex escape would otherwise take that letter as another digit.
  EXPECT_EQ(events, (std::vector<std::string>{"中", "中\xF0\x9F\x98\x80",
                                              "中\xF0\x9F\x98\x80"
                                              "a",
                                              "中xya", "中xy"}));
  EXPECT_EQ(notes().named(TextFieldTextDidChangeNotification).size(), 5u);

  // Deleting an emoji takes both of its units.
  f->setText("a\xF0\x9F\x98\x80");
  d->calls.clear();
  EXPECT_TRUE(f->deleteBackward());
  // The emoji starts at unit 1 and is 2 long; removing one unit would leave half a surrogate pair.
  EXPECT_EQ(d->calls, (std::vector<std::string>{"change 1,2 "}));
  EXPECT_EQ(f->text(), "a");
}

TEST_F(Controls, TextFieldEditingLifecycleAndKeyboard) {
  auto window = make<Window>();
  window->makeKeyAndVisible();
  auto first = make<TextField>(Rect{0, 0, 200, 30});
  auto second = make<TextField>(Rect{0, 40, 200, 30});
  window->addSubview(first);
  window->addSubview(second);
  auto d = std::make_shared<VetoDelegate>();
  first->setDelegate(d);

  d->allowBegin = false;
  // The delegate refuses, so the tap neither starts editing nor raises the keyboard; the single
  // show notification counted below comes from the second tap.
  tap(*first);
  EXPECT_FALSE(first->isEditing());
  d->allowBegin = true;
  tap(*first);
  EXPECT_TRUE(first->isFirstResponder());
  EXPECT_TRUE(Application::shared().isKeyboardVisible());
  auto shows = notes().named(KeyboardWillShowNotification);
  ASSERT_EQ(shows.size(), 1u);
  // The keyboard sits at the bottom of the screen: 451 + 216 = 667.
  EXPECT_EQ(shows[0].userInfo.get<Rect>(KeyboardFrameEndUserInfoKey), (Rect{0, 451, 375, 216}));
  EXPECT_EQ(shows[0].userInfo.get<double>(KeyboardAnimationDurationUserInfoKey), 0.25);

  // Moving to another field keeps the keyboard up.
  EXPECT_TRUE(second->becomeFirstResponder());
  EXPECT_FALSE(first->isEditing());
  // Focus passes directly between the fields, so a listener that moves its layout for the keyboard
  // sees no hide and show in between.
  EXPECT_EQ(notes().named(KeyboardWillHideNotification).size(), 0u);

  // A delegate may keep the field editing.
  EXPECT_TRUE(first->becomeFirstResponder());
  d->allowEnd = false;
  // An unforced end asks the delegate and reports its refusal; the forced one below goes through
  // in spite of it.
  EXPECT_FALSE(window->endEditing(false));
  EXPECT_TRUE(first->isEditing());
  EXPECT_TRUE(window->endEditing(true));  // forced
  EXPECT_FALSE(first->isEditing());
  EXPECT_EQ(notes().named(KeyboardDidHideNotification).size(), 1u);
  EXPECT_EQ(notes().named(TextFieldTextDidEndEditingNotification).size(), 3u);  // first, second, first

  // Return asks the delegate; secure entry can change while text stays.
  d->allowEnd = true;
  first->setText("secret");
  first->setSecureTextEntry(true);
  // One dot for each of the six characters. The stored text is unchanged, as turning secure entry
  // off shows.
  EXPECT_EQ(first->renderText(), "\"••••••\"");
  first->setSecureTextEntry(false);
  EXPECT_EQ(first->text(), "secret");
  EXPECT_TRUE(first->returnKey());
  EXPECT_EQ(d->calls.back(), "return");
}

TEST_F(Controls, TextFieldSideViewsFollowTheirModes) {
  auto f = make<TextField>(Rect{0, 0, 200, 40});
  f->setLeftView(make<View>(Rect{0, 0, 30, 20}));
  f->leftViewMode = TextFieldViewMode::UnlessEditing;
  f->clearButtonMode = TextFieldViewMode::WhileEditing;
  f->setText("x");
  f->layoutIfNeeded();
  // The side view keeps its own size and is centred vertically: (40 - 20) / 2 = 10.
  EXPECT_EQ(f->leftView()->frame(), (Rect{0, 10, 30, 20}));
  EXPECT_FALSE(f->leftView()->isHidden());
  EXPECT_FALSE(f->isClearButtonShown());
  f->becomeFirstResponder();
  f->layoutIfNeeded();
  EXPECT_TRUE(f->leftView()->isHidden());
  EXPECT_TRUE(f->isClearButtonShown());
  // This call presses the button rather than returning it, which is why the text is empty
  // afterwards.
  EXPECT_TRUE(f->clearButton());
  EXPECT_EQ(f->text(), "");
}

TEST_F(Controls, TextViewNotifiesBeginChangeAndEnd) {
  auto v = make<TextView>(Rect{0, 0, 200, 100});
  auto d = std::make_shared<VetoDelegate>();
  d->maxUnits = 3;
  v->setDelegate(d);
  EXPECT_TRUE(v->insertText("好的"));
  // In a text view the return key inserts a newline, which counts towards the limit: 2 + 1 = 3
  // units fit, and the "!" after it would be a fourth.
  EXPECT_TRUE(v->returnKey());
  EXPECT_FALSE(v->insertText("!"));
  EXPECT_EQ(v->text(), "好的\n");
  v->editable = false;
  EXPECT_TRUE(v->resignFirstResponder());
  // A view that is not editable takes no text and does not start editing again, so no second begin
  // notification appears below.
  EXPECT_FALSE(v->insertText("x"));
  EXPECT_EQ(d->calls, (std::vector<std::string>{"tv changed 好的", "tv changed 好的\n"}));
  // The order matters to listeners: editing begins before the keyboard shows, and ends before it
  // hides.
  EXPECT_EQ(notes().names(),
            (std::vector<std::string>{TextViewTextDidBeginEditingNotification, KeyboardWillShowNotification,
                                      KeyboardDidShowNotification, TextViewTextDidChangeNotification,
                                      TextViewTextDidChangeNotification, TextViewTextDidEndEditingNotification,
                                      KeyboardWillHideNotification, KeyboardDidHideNotification}));
}

TEST_F(Controls, SmallControls) {
  auto s = make<Switch>();
  EXPECT_EQ(s->frame().size, (Size{51, 31}));
  int changes = 0;
  s->addTarget(
      nullptr, [&](Control&) { ++changes; }, ControlEvent::ValueChanged);
  tap(*s);
  EXPECT_TRUE(s->isOn());
  s->setOn(false);
  // Setting the switch from code sends no event; the one change counted is the tap.
  EXPECT_EQ(changes, 1);

  ActivityIndicatorView spinner;
  EXPECT_TRUE(spinner.isHidden());
  spinner.startAnimating();
  EXPECT_FALSE(spinner.isHidden());
  spinner.stopAnimating();
  EXPECT_TRUE(spinner.isHidden());

  ProgressView p;
  p.setProgress(1.7);
  // Progress is limited to 1.
  EXPECT_EQ(p.progress(), 1);

  PageControl pc;
  pc.setNumberOfPages(3);
  pc.setCurrentPage(7);
  // Pages count from 0, so 7 is brought down to 2, the last of three. The number of pages has to
  // be set first for that limit to apply.
  EXPECT_EQ(pc.currentPage(), 2);
  EXPECT_EQ(pc.renderText(), "○○●");

  auto badge = make<BadgeView>(Rect{90, 0, 18, 18});
  badge->setValue("99+");
  EXPECT_FALSE(badge->isHidden());
  // The badge widens around its centre, so longer text grows to both sides: 90 + 9 = 99 stays in
  // the middle.
  EXPECT_EQ(badge->center(), (Point{99, 9}));
  EXPECT_GT(badge->frame().width(), 18);
  badge->setValue("");
  EXPECT_TRUE(badge->isHidden());
}

TEST_F(Controls, FontsAndColours) {
  EXPECT_EQ(Font::systemFont(14).fontName, Font::platformSystemName);
  // The replacement can tell a missing weight from a given one. Any given weight picks the bold
  // face here, so even Light comes back as "Helvetica-Bold".
  Font::setSystemFontReplacement([](double size, std::optional<double> weight) -> std::optional<Font> {
    return Font::named(weight ? "Helvetica-Bold" : "Helvetica", size);
  });
  Label l;
  l.setFont(Font::systemFont(14));
  EXPECT_EQ(l.font(), Font::named("Helvetica", 14));
  EXPECT_EQ(Font::systemFont(14, FontWeight::Light).fontName, "Helvetica-Bold");
  // The bold system font does not go through the replacement.
  EXPECT_EQ(Font::boldSystemFont(14).fontName, Font::platformBoldName);
  // Lines are 1.2 times the font size high: 15 * 1.2 = 18.
  EXPECT_NEAR(Font::named("PingFangSC-Regular", 15).lineHeight(), 18, 1e-9);

  auto c = Color::hex("32BEFF");
  EXPECT_EQ(c, Color::hex("32beff"));
  // The middle pair "BE" is 190 of 255.
  EXPECT_NEAR(c.green, 190 / 255.0, 1e-6);
  EXPECT_EQ(Color::hex("32beff", 0.5).alpha, 0.5);
  // With eight digits the last pair is the alpha, and it is written back because the colour is not
  // opaque.
  EXPECT_EQ(Color::fromHex("#11223380")->hexText(), "#11223380");
  // Text of the wrong length, or with characters that are not hex digits, gives no colour at all.
  EXPECT_FALSE(Color::fromHex("12345"));
  EXPECT_FALSE(Color::fromHex("zz0000"));
  EXPECT_EQ(Color::named("lightGray")->hexText(), "#aaaaaa");
}

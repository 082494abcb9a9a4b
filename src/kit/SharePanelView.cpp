/*
 * Builds the share panel, lays it out for the installed apps and closes it with a result. show
 * puts the panel in the shared window first and then builds the box; createPanelView makes a
 * button for each entry, tagSubObj records the first five with their frames, and
 * displayThirdPartyButton rearranges those by the app code. A tap on a target or on Cancel goes
 * through clickShareButton to dismissAlert, which takes the window down and calls the completion
 * block. The window and the code source are shared by the process, the rest belongs to the panel.
 */
#include "kit/SharePanelView.h"

#include <utility>

#include "foundation/lifetime.h"
#include "kit/ColorExtensions.h"
#include "kit/UMSharePublicClass.h"
#include "ui/animation.h"

namespace mall {

namespace {
constexpr double kRowHeight = 128;
constexpr double kCancelHeight = 48;
constexpr double kBoxTop = 64;
constexpr double kPanelWindowLevel = 1111;

const std::vector<std::string> kDefaultImages{"wecat_login", "wecatfr", "sina_login", "qq_login", "qqzone"};
const std::vector<std::string> kDefaultTitles{"微信好友", "微信朋友圈", "新浪微博", "QQ好友", "QQ空间"};

struct PanelState {
  std::shared_ptr<ui::Window> window;  // the one panel window of the process
  std::function<std::int64_t()> codeSource;
};
PanelState& panelState() {
  static PanelState* state = [] {
    auto* s = new PanelState();  // lives as long as the process
    // Registered inside the one-time initialiser, so repeated calls of panelState add no further
    // resets.
    fnd::registerTestReset([s] { *s = PanelState(); });
    return s;
  }();
  return *state;
}
std::shared_ptr<ui::Window>& panelWindowSlot() { return panelState().window; }

}  // namespace

std::int64_t SharePanelView::installedAppCode() {
  auto& source = panelState().codeSource;
  return source ? source() : UMSharePublicClass::installedAppCode();
}

std::shared_ptr<SharePanelView> SharePanelView::sharePanelWithContent() {
  return ui::make<SharePanelView>(std::nullopt, std::nullopt);
}

std::shared_ptr<SharePanelView> SharePanelView::sharePanelWithContent(
    const std::optional<std::vector<std::string>>& images, const std::optional<std::vector<std::string>>& titles) {
  return ui::make<SharePanelView>(images, titles);
}

SharePanelView::SharePanelView(const std::optional<std::vector<std::string>>& images,
                               const std::optional<std::vector<std::string>>& titles) {
  // Equal lengths matter because createPanelView reads titleArray with the index of buttonArray.
  const bool given = images && titles && images->size() == titles->size();
  buttonArray = given ? *images : kDefaultImages;
  titleArray = given ? *titles : kDefaultTitles;
}

void SharePanelView::setInstalledAppCodeSource(std::function<std::int64_t()> source) {
  panelState().codeSource = std::move(source);
}

std::shared_ptr<ui::Window> SharePanelView::panelWindow() { return panelWindowSlot(); }

void SharePanelView::show() {
  createBackgroundView();
  createPanelView();
}

void SharePanelView::createBackgroundView() {
  const ui::Rect screen = ui::Screen::main().bounds();
  setFrame(screen);
  setBackgroundColor(ui::Color::blackColor().withAlpha(0));
  setOpaque(false);
  auto& window = panelWindowSlot();
  if (!window) {
    window = ui::make<ui::Window>(screen);
    window->windowLevel = kPanelWindowLevel;
  }
  // Read before the panel window becomes key, since dismissAlert gives the key status back to this
  // window. The panel's own window is not recorded.
  if (auto key = ui::Application::shared().keyWindow(); key && key != window) mainWindow_ = key;
  window->makeKeyAndVisible();
  window->addSubview(shared());
  // Only the background colour's alpha is animated; fading the view itself would make the white
  // box translucent too.
  ui::Animation::animate(0.3, [this] { setBackgroundColor(ui::Color::blackColor().withAlpha(0.3)); });
}

double SharePanelView::fullHeight() const {
  // Rows beyond the first: five buttons give 4 / 3 = 1, so the height is 128 + 128 + 48 = 304, and
  // three give 0 and 176. The signed cast keeps an empty list at one row, where an unsigned size
  // would wrap around.
  const auto rows = (static_cast<std::int64_t>(buttonArray.size()) - 1) / 3;
  return static_cast<double>(rows) * kRowHeight + kRowHeight + kCancelHeight;
}

void SharePanelView::placeBottom(double boxHeight) {
  alertBgView->setHeight(boxHeight);
  lineLabel->setY(boxHeight - kCancelHeight - 0.5);
  cancleButton->setY(boxHeight - kCancelHeight);
}

void SharePanelView::createPanelView() {
  // The box is built once; a later show keeps the existing buttons and their layout.
  if (alertBgView) return;
  const double W = ui::Screen::main().bounds().width();
  const double H = fullHeight();
  alertBgView = ui::make<ui::View>(ui::Rect(0, kBoxTop, W, H));
  alertBgView->setBackgroundColor(ui::Color::whiteColor());
  addSubview(alertBgView);

  lineLabel = ui::make<ui::Label>(ui::Rect(0, H - kCancelHeight - 0.5, W, 0.5));
  lineLabel->setBackgroundColor(colorWithHex("c8c7cc"));
  alertBgView->addSubview(lineLabel);

  // A plain pointer, because the panel owns these buttons and a shared one would form a cycle.
  auto action = [this](ui::Control& sender) { clickShareButton(sender); };
  cancleButton = ui::make<ui::Button>(ui::ButtonType::Custom, ui::Rect(0, H - kCancelHeight, W, kCancelHeight));
  cancleButton->setBackgroundColor(ui::Color::whiteColor());
  cancleButton->setTitle("取消", ui::ControlState::Normal);
  cancleButton->setTitleColor(colorWithHex("32beff"), ui::ControlState::Normal);
  cancleButton->setTag(kCancelTag);
  cancleButton->addTarget(this, action, ui::ControlEvent::TouchUpInside);
  alertBgView->addSubview(cancleButton);

  for (std::size_t i = 0; i < buttonArray.size(); ++i) {
    // Entry 4 lands in column 1 of row 1, at x = W / 3 and y = 128.
    auto button = ui::make<ui::Button>(
        ui::ButtonType::Custom,
        ui::Rect(static_cast<double>(i % 3) * W / 3, static_cast<double>(i / 3) * kRowHeight, W / 3, kRowHeight));
    button->setImage(ui::Image::named(buttonArray[i]), ui::ControlState::Normal);
    button->setTag(kFirstButtonTag + static_cast<long>(i));
    button->addTarget(this, action, ui::ControlEvent::TouchUpInside);
    button->setImageEdgeInsets({-15, 0, 0, 0});
    auto caption = ui::make<ui::Label>(ui::Rect(0, 98, W / 3, 20));
    caption->setBackgroundColor(ui::Color::clearColor());
    caption->setFont(ui::Font::systemFont(13));
    caption->setTextAlignment(ui::TextAlignment::Center);
    caption->setTextColor(ui::Color::blackColor());
    caption->setText(titleArray[i]);
    button->addSubview(caption);
    alertBgView->addSubview(button);
    tagSubObj(button->tag(), button);
  }
  // Has to follow the loop, because the slots it uses are the frames that tagSubObj has just
  // recorded.
  displayThirdPartyButton(installedAppCode());
}

// The tag stands for the position in the list, so the first entry is handled as WeChat friend
// whatever its image and title are. A custom list has to keep the default order for the app code
// to pick the right buttons.
void SharePanelView::tagSubObj(long tag, const std::shared_ptr<ui::Button>& button) {
  switch (tag) {
    case 100:
      wxSessionButton = button;
      wxSRect = button->frame();
      break;
    case 101:
      wxTimelineButton = button;
      wxTRect = button->frame();
      break;
    case 102:
      sinaButton = button;
      sinaRect = button->frame();
      break;
    case 103:
      qqButton = button;
      qqRect = button->frame();
      break;
    case 104:
      qqZoneButton = button;
      qqZRect = button->frame();
      break;
    default:
      break;
  }
}

void SharePanelView::displayThirdPartyButton(std::int64_t code) {
  if (!alertBgView) return;
  // These are the frames from creation, which placing a button does not change, so the method can
  // run again with another code. With code 2, for example, the QQ button moves into the slot where
  // the WeChat friend button was made.
  const ui::Rect slots[] = {wxSRect, wxTRect, sinaRect, qqRect, qqZRect};
  for (auto* b : {&wxSessionButton, &wxTimelineButton, &sinaButton, &qqButton, &qqZoneButton})
    if (*b) (*b)->setHidden(true);
  placeBottom(fullHeight());
  // Shows the button in the slot (a panel of fewer entries may lack it).
  auto place = [&](const std::shared_ptr<ui::Button>& button, int slot) {
    if (!button) return;
    button->setFrame(slots[slot]);
    button->setHidden(false);
  };
  switch (code) {
    case 1:
      place(sinaButton, 1);
      narrowBgView();
      break;
    case 2:
      place(qqButton, 0);
      place(qqZoneButton, 1);
      place(sinaButton, 2);
      narrowBgView();
      break;
    case 3:
      place(wxSessionButton, 0);
      place(wxTimelineButton, 1);
      place(sinaButton, 2);
      narrowBgView();
      break;
    case 4:
      place(wxSessionButton, 0);
      place(wxTimelineButton, 1);
      place(sinaButton, 2);
      place(qqButton, 3);
      place(qqZoneButton, 4);
      break;
    // Any other code leaves the five recorded buttons hidden and the box at full height.
    default:
      break;
  }
}

// With the five default entries the box shrinks from 304 to 176, which is one row and the Cancel
// button.
void SharePanelView::narrowBgView() { placeBottom(fullHeight() - kRowHeight); }

void SharePanelView::clickShareButton(ui::Control& button) { dismissAlert(button); }

void SharePanelView::dismissAlert(ui::View& sender) {
  // Taking down the window and leaving the superview may drop the last other references, so this
  // one keeps the panel alive to the end of the method.
  auto keep = shared();
  // The slot is emptied before the block runs, so a panel shown from within the block gets a
  // window of its own.
  if (auto window = std::exchange(panelWindowSlot(), nullptr)) ui::Application::shared().removeWindow(window.get());
  if (auto main = mainWindow_.lock()) main->makeKeyAndVisible();
  // The callback is let go with the panel: it may hold the wrapper that showed it.
  auto block = std::exchange(completionBlock_, nullptr);
  if (sender.tag() != kCancelTag && block) {
    const long tag = sender.tag();
    // Tag 103 reports index 3; a tag outside 100 to 104 reports 0.
    block(tag >= kFirstButtonTag && tag <= kFirstButtonTag + 4 ? tag - kFirstButtonTag : 0);
  }
  removeFromSuperview();
}

}  // namespace mall

/*
 * Each static call builds a new toast view, measures it, puts it on the key window and lets a
 * chain of timed steps take it away again. Control runs from showStyled through sharedView and
 * showImageWithTextWithFont to show, whose fade-in completion starts a timer that ends in hide. A
 * single static slot remembers the newest toast, while older ones live on through their superview
 * and the closures of their own fade. The box size comes from the content alone and its centre and
 * turn from the status-bar orientation, so an orientation change moves a toast without measuring
 * it again.
 */
#include "kit/AFToast.h"

#include <cmath>
#include <numbers>

#include "foundation/notification_center.h"
#include "foundation/run_loop.h"
#include "ui/animation.h"
#include "ui/application.h"
#include "ui/text_metrics.h"

namespace mall {

namespace {
std::shared_ptr<AFToast>& currentToast() {
  static std::shared_ptr<AFToast> toast;
  return toast;
}

// The colours come after the layout because the picture-only layout sets a clear background, which
// a given colour has to override. The toast is already fading in by then, but the fade changes
// only the alpha.
void showStyled(const std::shared_ptr<ui::Image>& image, const std::string& text, std::optional<ui::Font> font,
                const std::optional<ui::Color>& textColor = std::nullopt,
                const std::optional<ui::Color>& backgroundColor = std::nullopt) {
  auto toast = AFToast::sharedView();
  toast->showImageWithTextWithFont(image, text, std::move(font));
  if (backgroundColor) toast->setBackgroundColor(*backgroundColor);
  if (textColor) toast->textLabel().setTextColor(*textColor);
}
}  // namespace

AFToast::AFToast() : ui::View(ui::Rect()) {}

AFToast::~AFToast() = default;

void AFToast::showText(const std::string& text) { showStyled(nullptr, text, std::nullopt); }
void AFToast::showText(const std::string& text, std::optional<ui::Font> font) { showStyled(nullptr, text, font); }
void AFToast::showImage(std::shared_ptr<ui::Image> image) { showStyled(image, {}, std::nullopt); }
void AFToast::showImage(std::shared_ptr<ui::Image> image, const std::string& text) {
  showStyled(image, text, std::nullopt);
}
void AFToast::showImage(std::shared_ptr<ui::Image> image, const std::string& text, std::optional<ui::Font> font) {
  showStyled(image, text, font);
}
void AFToast::showText(const std::string& text, std::optional<ui::Font> font, const ui::Color& textColor,
                       const ui::Color& backgroundColor) {
  showStyled(nullptr, text, font, textColor, backgroundColor);
}
void AFToast::showImage(std::shared_ptr<ui::Image> image, const std::string& text, std::optional<ui::Font> font,
                        const ui::Color& textColor, const ui::Color& backgroundColor) {
  showStyled(image, text, font, textColor, backgroundColor);
}

std::shared_ptr<AFToast> AFToast::sharedView() {
  auto toast = ui::make<AFToast>();
  toast->layer().cornerRadius = 5;
  toast->setBackgroundColor(ui::Color::blackColor().withAlpha(0.5));
  currentToast() = toast;
  return toast;
}

std::shared_ptr<AFToast> AFToast::current() { return currentToast(); }

// The subview is made at first use and kept, so even hiding it creates it. A text-only toast
// therefore also owns a hidden image view.
ui::ImageView& AFToast::imageView() {
  if (!imageView_) {
    imageView_ = ui::make<ui::ImageView>();
    addSubview(imageView_);
  }
  return *imageView_;
}

ui::Label& AFToast::textLabel() {
  if (!textLabel_) {
    textLabel_ = ui::make<ui::Label>();
    textLabel_->setTextColor(ui::Color::whiteColor());
    addSubview(textLabel_);
  }
  return *textLabel_;
}

ui::Size AFToast::sizeForText(const std::string& text, const ui::Font& font, ui::Size constrainedToSize) const {
  return ui::boundingRect(text, constrainedToSize, ui::DrawingOptions::UsesLineFragmentOrigin, font).size;
}

// The first two branches settle visibility and the box for one kind of content. When both are
// present, the last block replaces those frames with a fixed square.
void AFToast::showImageWithTextWithFont(std::shared_ptr<ui::Image> image, const std::string& text,
                                        std::optional<ui::Font> font) {
  // The picture-only branch below reads the image's size without a check, and this return
  // guarantees that an image exists whenever the text is empty.
  if (!image && text.empty()) return;
  const ui::Font f = font.value_or(ui::Font::systemFont(16));
  // One line, without a width limit: the box is 30 points wider and 20 higher than the text.
  const ui::Size textSize = sizeForText(text, f, {0, 0});
  if (image) {
    imageView().setHidden(false);
    imageView().setImage(image);
  } else {
    imageView().setHidden(true);
    setBounds({0, 0, textSize.width + 30, textSize.height + 20});
    textLabel().setFrame({15, 10, textSize.width, textSize.height});
  }
  if (!text.empty()) {
    textLabel().setHidden(false);
    textLabel().setText(text);
    textLabel().setFont(f);
  } else {
    textLabel().setHidden(true);
    setBackgroundColor(ui::Color::clearColor());
    setBounds({0, 0, image->size().width, image->size().height});
    imageView().setFrame({0, 0, image->size().width, image->size().height});
  }
  if (image && !text.empty()) {
    constexpr double side = 160;
    setBounds({0, 0, side, side});
    const ui::Size is = image->size();
    imageView().setFrame({(side - is.width) / 2, 30, is.width, is.height});
    const double imageBottom = 30 + is.height;
    // The text is centred in the space left under the picture. With a picture 60 high and text 20
    // high, imageBottom is 90 and y is 160 - 20 - (160 - 90 - 20) / 2 = 115, leaving 25 above and
    // 25 below the text. The gaps are not negative while the two heights total at most 130.
    const double y = side - textSize.height - (side - imageBottom - textSize.height) / 2;
    textLabel().setFrame({(side - textSize.width) / 2, y, textSize.width, textSize.height});
  }
  show();
}

void AFToast::show() {
  positionHUD();
  registerNotifications();
  // Alpha goes to 0 before the view joins the window, so the fade starts from an invisible box.
  setAlpha(0);
  if (auto window = ui::Application::shared().keyWindow()) window->addSubview(shared());
  std::weak_ptr<AFToast> weak = std::static_pointer_cast<AFToast>(shared());
  ui::Animation::animate(
      kFadeIn, 0, 0, [this] { setAlpha(1); },
      [weak](bool) {
        // The stay is counted from the end of the fade-in, so hiding starts about 2.9 s after
        // show. The timer holds only a weak pointer and does nothing if the toast is gone by then.
        fnd::dispatch::after(kStay, [weak] {
          if (auto self = weak.lock()) self->hide();
        });
      });
}

void AFToast::hide() {
  // This strong pointer travels into the completion, since clearing the slot and leaving the
  // superview may drop the other owners while the observer still has to be removed.
  auto self = std::static_pointer_cast<AFToast>(shared());
  ui::Animation::animate(
      kFadeOut, 0, 0, [this] { setAlpha(0); },
      [self](bool) {
        self->removeFromSuperview();
        // Stops following the orientation once off the screen (not in the destructor: a toast the
        // class still holds may outlive the notification centre at exit).
        if (self->observing_) fnd::NotificationCenter::defaultCenter().removeObserver(self.get());
        self->observing_ = false;
      });
  // The slot is cleared only if it still holds this toast; a newer one made in the meantime stays
  // current. This happens as the fade-out begins, not when it ends.
  if (currentToast() == self) currentToast().reset();
}

// The flag keeps a repeated show from adding a second observer, and hide resets it. The weak
// capture keeps the notification centre from owning the toast.
void AFToast::registerNotifications() {
  if (observing_) return;
  observing_ = true;
  std::weak_ptr<AFToast> weak = std::static_pointer_cast<AFToast>(shared());
  fnd::NotificationCenter::defaultCenter().addObserver(this, kOrientationNotification,
                                                       [weak](const fnd::Notification&) {
                                                         if (auto self = weak.lock()) self->positionHUD();
                                                       });
}

void AFToast::positionHUD() {
  const ui::Rect screen = ui::Screen::main().bounds();
  const double w = screen.width(), h = screen.height();
  const ui::Application& app = ui::Application::shared();
  double angle = 0;
  // Rounding keeps the halved coordinate whole on odd sizes, and the opposite orientation mirrors
  // it. A height of 667 gives 333 here and 667 - 333 = 334 upside down.
  ui::Point c{w / 2, std::floor(h / 2)};
  switch (app.statusBarOrientation()) {
    case ui::InterfaceOrientation::PortraitUpsideDown:
      c = {w / 2, h - std::floor(h / 2)};
      angle = std::numbers::pi;
      break;
    case ui::InterfaceOrientation::LandscapeRight:
      c = {w - std::floor(w / 2), h / 2};
      angle = std::numbers::pi / 2;
      break;
    case ui::InterfaceOrientation::LandscapeLeft:
      c = {std::floor(w / 2), h / 2};
      angle = -std::numbers::pi / 2;
      break;
    default:
      break;
  }
  // Newer systems rotate the window itself.
  if (fnd::doubleValue(std::string_view(app.systemVersion)) > 8) angle = 0;
  setTransform(ui::AffineTransform::rotation(angle));
  setCenter(c);
}

}  // namespace mall

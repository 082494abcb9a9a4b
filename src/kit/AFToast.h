#pragma once
// A self-contained toast on the key window: a picture and/or one line of text in a dark box.
// It fades in over 2.0 s, stays 0.9 s, fades out over 2.0 s and is removed. Toasts made in
// quick succession are independent and may overlap (there is no queue). Main thread only.

#include <memory>
#include <optional>
#include <string>

#include "ui/application.h"
#include "ui/controls.h"
#include "ui/font.h"
#include "ui/image.h"

namespace mall {

class AFToast : public ui::View {
 public:
  static constexpr double kFadeIn = 2.0;
  static constexpr double kStay = 0.9;
  static constexpr double kFadeOut = 2.0;
  // The status-bar orientation change the toast follows.
  static constexpr const char* kOrientationNotification = ui::ApplicationDidChangeStatusBarOrientationNotification;

  AFToast();
  ~AFToast() override;

  // Each makes a new toast (sharedView) and shows it; an empty text or a null image is none.
  static void showText(const std::string& text);
  static void showText(const std::string& text, std::optional<ui::Font> font);
  static void showImage(std::shared_ptr<ui::Image> image);
  static void showImage(std::shared_ptr<ui::Image> image, const std::string& text);
  static void showImage(std::shared_ptr<ui::Image> image, const std::string& text, std::optional<ui::Font> font);
  // Afterwards set the box's background and the label's text colour.
  static void showText(const std::string& text, std::optional<ui::Font> font, const ui::Color& textColor,
                       const ui::Color& backgroundColor);
  static void showImage(std::shared_ptr<ui::Image> image, const std::string& text, std::optional<ui::Font> font,
                        const ui::Color& textColor, const ui::Color& backgroundColor);

  // A new toast (corner radius 5, black at 50 %), kept as the current one.
  static std::shared_ptr<AFToast> sharedView();
  // The most recently made toast until it starts hiding.
  static std::shared_ptr<AFToast> current();

  // Lays the toast out for the image and text (default font: the system font of 16) and shows
  // it; nothing when both are missing.
  void showImageWithTextWithFont(std::shared_ptr<ui::Image> image, const std::string& text,
                                 std::optional<ui::Font> font);
  void show();
  void hide();
  // Centre and rotation for the status-bar orientation.
  void positionHUD();
  ui::Size sizeForText(const std::string& text, const ui::Font& font, ui::Size constrainedToSize) const;
  void registerNotifications();

  ui::ImageView& imageView();
  ui::Label& textLabel();

  std::string_view kindName() const override { return "Toast"; }

 private:
  std::shared_ptr<ui::ImageView> imageView_;
  std::shared_ptr<ui::Label> textLabel_;
  bool observing_ = false;
};

}  // namespace mall

#pragma once
// A grey empty-state panel over a view (a list or a web page): a picture, a title line, an
// optional second line and a "重新加载" button whose action the caller supplies. Setting any of
// the observed fields (bgColor, labelText, detailText, promptImage, buttonText, buttonAction)
// updates the panel on the main thread: at once when set there, otherwise queued to it.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "ui/controls.h"
#include "ui/view.h"

namespace mall {

class TRPromptHUD : public ui::View {
 public:
  // Modes of configPromptMode.
  static constexpr int kModeNoNetwork = 0;
  static constexpr int kModeServerError = 1;
  static constexpr int kModeNoData = 3;

  // initWithFrame: builds the subviews (picture and button hidden).
  explicit TRPromptHUD(ui::Rect frame = {});

  // Removes an earlier panel, then covers `view` (from its bounds' origin) with a new one in
  // `mode`; a scroll view under it stops scrolling. Returns the panel.
  static std::shared_ptr<TRPromptHUD> showHUDInView(ui::View& view, int mode, bool animate,
                                                    std::function<void()> buttonAction);
  // A list whose first load got no usable answer: the no-network panel while the device has no
  // network, else the server-error one; its button loads again.
  static std::shared_ptr<TRPromptHUD> showLoadFailureInView(ui::View& view, std::function<void()> reload);
  // Removes the view's panel (fading over 0.25 s when animated); a scroll view scrolls again.
  static void hideAllHUDInView(ui::View& view, bool animate);

  // Picture, title and button of the mode (see the k* modes); any other mode sets nothing.
  void configPromptMode(int mode);
  // Runs buttonAction when it is set (the button's touch-up-inside).
  void promptButtonAction();
  // The layer border and shadow path of GlobalUtil::borderView.
  static void borderView(ui::View& view, double cornerRadius, double width, const ui::Color& color);

  std::shared_ptr<ui::Label> label;
  std::shared_ptr<ui::Label> detailLabel;
  std::shared_ptr<ui::Button> actionButton;
  std::shared_ptr<ui::ImageView> imageView;

  const std::optional<ui::Color>& bgColor() const { return bgColor_; }
  const std::optional<std::string>& labelText() const { return labelText_; }
  const std::optional<std::string>& detailText() const { return detailText_; }
  const std::shared_ptr<ui::Image>& promptImage() const { return promptImage_; }
  const std::optional<std::string>& buttonText() const { return buttonText_; }
  const std::function<void()>& buttonAction() const { return buttonAction_; }
  void setBgColor(std::optional<ui::Color> color);
  void setLabelText(std::optional<std::string> text);
  void setDetailText(std::optional<std::string> text);
  void setPromptImage(std::shared_ptr<ui::Image> image);
  void setButtonText(std::optional<std::string> text);
  void setButtonAction(std::function<void()> action);

  void layoutSubviews() override;
  std::string_view kindName() const override { return "PromptHUD"; }

 private:
  // Runs `apply` now on the thread that made the panel, else queues it to the main loop.
  void update(std::function<void(TRPromptHUD&)> apply);
  void relayout();

  std::thread::id mainThread_ = std::this_thread::get_id();
  std::optional<ui::Color> bgColor_;
  std::optional<std::string> labelText_, detailText_, buttonText_;
  std::shared_ptr<ui::Image> promptImage_;
  std::function<void()> buttonAction_;
  bool imageShown_ = true;  // the picture keeps its 102-point height until an image is set or cleared
};

}  // namespace mall

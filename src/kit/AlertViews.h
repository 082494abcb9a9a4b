#pragma once
// The prompt card of the nib "CustomAlertView" (title, content and a confirm button), and the
// alert view that carries its caller's callback.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/alert.h"
#include "ui/controls.h"

namespace mall {

// The card of the nib "CustomAlertView". The screen that shows it sets its frame, texts and the
// confirm button's own action.
class CustomAlertView : public ui::View {
 public:
  using ui::View::View;
  static constexpr const char* kNibName = "CustomAlertView";
  // Registers the nib's factory (once; later calls do nothing).
  static void registerNib();

  std::shared_ptr<ui::Label> TitleLabel, ContentLabel;
  std::shared_ptr<ui::Button> DetermineBut;

  // The confirm button's action in the nib: a line on the console.
  void DetermineButAction(ui::Control& sender);
  void layoutSubviews() override;
  std::string_view kindName() const override { return "Prompt"; }
};

// A prompt over the whole window: a cover of the screen's size in grey 80 at half alpha holding the
// "CustomAlertView" card at (30, 150, screen width − 60, 170) with corner radius 15, put on the
// app's window (the key window when the shell has none).
struct PromptCover {
  std::shared_ptr<ui::View> cover;
  std::shared_ptr<CustomAlertView> card;  // null when the nib gives no card
};
PromptCover showPromptCover();

// An alert view that keeps a callback taking a tapped button's index. The view never runs it: its
// delegate does, when a button is tapped.
class BlockAlertView : public ui::AlertView {
 public:
  using ui::AlertView::AlertView;

  std::function<void(int index)> blockAlertViewBlock;
  void configureBlockAlertViewBlock(std::function<void(int index)> block) { blockAlertViewBlock = std::move(block); }
};

}  // namespace mall

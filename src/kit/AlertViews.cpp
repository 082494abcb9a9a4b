/*
 * Builds a confirm card in code, registers it under a nib name and shows a loaded copy on a
 * half-transparent cover over the window. showPromptCover registers before it loads, then returns
 * the cover and card so that the caller can fill in the texts, add the button's action and later
 * remove the cover. The card places its own parts from its bounds, so only its frame has to be
 * set.
 */
#include "kit/AlertViews.h"

#include "foundation/log.h"
#include "kit/AppShell.h"
#include "kit/ColorExtensions.h"
#include "ui/application.h"
#include "ui/scene.h"

namespace mall {

void CustomAlertView::registerNib() {
  if (ui::Nib::exists(kNibName)) return;
  ui::Nib::registerNib(kNibName, [] {
    auto card = ui::make<CustomAlertView>(ui::Rect(0, 0, 315, 170));
    card->setBackgroundColor(ui::Color::whiteColor());
    // Clipping makes the children follow the rounded corners that showPromptCover sets later.
    card->layer().masksToBounds = true;
    card->TitleLabel = ui::make<ui::Label>();
    card->TitleLabel->setFont(ui::Font::boldSystemFont(17));
    card->TitleLabel->setTextColor(colorWithHex("2e3033"));
    card->TitleLabel->setTextAlignment(ui::TextAlignment::Center);
    card->ContentLabel = ui::make<ui::Label>();
    card->ContentLabel->setFont(ui::Font::systemFont(15));
    card->ContentLabel->setTextColor(colorWithHex("666666"));
    card->ContentLabel->setTextAlignment(ui::TextAlignment::Center);
    card->ContentLabel->setNumberOfLines(0);
    card->DetermineBut = ui::make<ui::Button>(ui::ButtonType::Custom);
    card->DetermineBut->setTitle("确定", ui::ControlState::Normal);
    card->DetermineBut->setTitleColor(ui::Color::whiteColor(), ui::ControlState::Normal);
    card->DetermineBut->setBackgroundColor(colorWithHex("32beff"));
    card->DetermineBut->layer().cornerRadius = 5;
    // The card owns the button and the button owns this closure, so a strong capture would form a
    // cycle and the card would never be freed.
    std::weak_ptr<CustomAlertView> weak = card;
    card->DetermineBut->addTarget(
        card.get(),
        [weak](ui::Control& sender) {
          if (auto self = weak.lock()) self->DetermineButAction(sender);
        },
        ui::ControlEvent::TouchUpInside);
    for (const auto& v :
         std::vector<std::shared_ptr<ui::View>>{card->TitleLabel, card->ContentLabel, card->DetermineBut})
      card->addSubview(v);
    return std::vector<std::shared_ptr<ui::View>>{card};
  });
}

PromptCover showPromptCover() {
  const ui::Rect screen = ui::Screen::main().bounds();
  PromptCover prompt;
  prompt.cover = ui::make<ui::View>(screen);
  prompt.cover->setBackgroundColor(ui::Color::rgb255(80, 80, 80, 0.5));
  CustomAlertView::registerNib();
  auto objects = ui::Nib::loadNibNamed(CustomAlertView::kNibName);
  // An empty load or a last object of another type gives a null card. The cover is still shown
  // then, so callers must check the card before using it.
  prompt.card = objects.empty() ? nullptr : std::dynamic_pointer_cast<CustomAlertView>(objects.back());
  if (prompt.card) {
    prompt.card->setFrame({30, 150, screen.width() - 60, 170});
    prompt.card->layer().cornerRadius = 15;
    prompt.cover->addSubview(prompt.card);
  }
  // With no shell, or a shell without a window, the key window is used. If that is missing too,
  // the prompt is returned without being on screen.
  auto shell = AppShell::current();
  auto window = shell ? shell->appWindow() : nullptr;
  if (!window) window = ui::Application::shared().keyWindow();
  if (window) window->addSubview(prompt.cover);
  return prompt;
}

void CustomAlertView::DetermineButAction(ui::Control&) { fnd::log("oooooooooooooooo"); }

// For a card of 315 by 170 the title spans y 20 to 44, the content 54 to 110 and the button 115 to
// 155. Extra height goes to the content alone, which needs a card higher than 114 to have any
// room.
void CustomAlertView::layoutSubviews() {
  const double w = bounds().width(), h = bounds().height();
  if (TitleLabel) TitleLabel->setFrame({15, 20, w - 30, 24});
  if (ContentLabel) ContentLabel->setFrame({20, 54, w - 40, h - 114});
  if (DetermineBut) DetermineBut->setFrame({20, h - 55, w - 40, 40});
}

}  // namespace mall

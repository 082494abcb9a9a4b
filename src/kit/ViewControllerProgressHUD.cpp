#include "kit/ViewControllerProgressHUD.h"

#include "services/progress_hud.h"
#include "ui/application.h"
#include "ui/controls.h"

namespace mall {

namespace {
using sdk::ProgressHUD;
using sdk::ProgressHUDMode;

// A text prompt, or with `success` the checkmark picture above the text, gone after two seconds.
void prompt(ui::View& view, const std::string& text, bool success) {
  auto hud = ProgressHUD::showHUDAddedTo(view, true);
  if (success) {
    hud->setCustomView(ui::make<ui::ImageView>(ui::Image::named("37x-Checkmark")));
    hud->setMode(ProgressHUDMode::CustomView);
  } else {
    hud->setMode(ProgressHUDMode::Text);
  }
  hud->setLabelText(text);
  hud->hide(true, kPromptDuration);
}

// The screen's spinner gives way to the prompt.
void onScreen(ui::ViewControllerBase& vc, const std::string& text, bool success) {
  ProgressHUD::hideAllHUDsForView(*vc.view(), true);
  prompt(*vc.view(), text, success);
}

// The application's first window (index 0 of its windows), after hiding its HUDs.
void onFirstWindow(const std::string& text, bool success) {
  auto windows = ui::Application::shared().windows();
  if (windows.empty()) return;
  ProgressHUD::hideAllHUDsForView(*windows.front(), true);
  prompt(*windows.front(), text, success);
}
}  // namespace

void startLoading(ui::ViewControllerBase& vc, const std::optional<std::string>& text) {
  auto hud = ProgressHUD::showHUDAddedTo(*vc.view(), true);
  hud->setLabelText(text && !text->empty() ? *text : kDefaultLoadingText);
}

void stopLoading(ui::ViewControllerBase& vc) { ProgressHUD::hideAllHUDsForView(*vc.view(), true); }

void showTextPrompt(ui::ViewControllerBase& vc, const std::string& text) { onScreen(vc, text, false); }
void showTextPromptInWindows(const std::string& text) { onFirstWindow(text, false); }
void showSuccessPrompt(ui::ViewControllerBase& vc, const std::string& text) { onScreen(vc, text, true); }
void showSuccessPromptInWindows(const std::string& text) { onFirstWindow(text, true); }

}  // namespace mall

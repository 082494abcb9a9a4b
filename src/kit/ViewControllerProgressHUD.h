#pragma once
// The progress operations every screen has (the platform view controller's ProgressHUD
// extension): a loading spinner over the screen's view and short text prompts, through the
// progress-HUD component.

#include <optional>
#include <string>

#include "ui/view.h"

namespace mall {

inline constexpr const char* kDefaultLoadingText = "加载中...";
// How long a text or success prompt stays, in seconds.
inline constexpr double kPromptDuration = 2.0;

// A spinner over the screen's view labelled with `text`, or "加载中..." when it is missing or empty.
void startLoading(ui::ViewControllerBase& vc, const std::optional<std::string>& text = std::nullopt);
// Hides every HUD of the screen's view.
void stopLoading(ui::ViewControllerBase& vc);
// stopLoading, then the text alone for two seconds.
void showTextPrompt(ui::ViewControllerBase& vc, const std::string& text);
// The same on the application's first window, after hiding its HUDs.
void showTextPromptInWindows(const std::string& text);
// stopLoading, then the checkmark picture "37x-Checkmark" with the text for two seconds.
void showSuccessPrompt(ui::ViewControllerBase& vc, const std::string& text);
void showSuccessPromptInWindows(const std::string& text);

}  // namespace mall

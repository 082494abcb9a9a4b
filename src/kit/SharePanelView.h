#pragma once
// The share panel: a dimmed window over the app with a white box of target buttons (three a
// row) and a Cancel button. It shows the targets that suit the installed apps and reports the
// index of the one tapped. One panel window exists at a time.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/application.h"
#include "ui/controls.h"
#include "ui/view.h"

namespace mall {

class SharePanelView : public ui::View {
 public:
  static constexpr long kCancelTag = 5555;
  static constexpr long kFirstButtonTag = 100;

  // The five default entries: WeChat friend, WeChat moments, Sina Weibo, QQ friend, QQ zone.
  static std::shared_ptr<SharePanelView> sharePanelWithContent();
  // The given image names and titles when both are there with the same length, else the defaults.
  static std::shared_ptr<SharePanelView> sharePanelWithContent(const std::optional<std::vector<std::string>>& images,
                                                               const std::optional<std::vector<std::string>>& titles);
  SharePanelView(const std::optional<std::vector<std::string>>& images,
                 const std::optional<std::vector<std::string>>& titles);

  // Where the panel reads the installed-app code (1 neither QQ nor WeChat, 2 QQ only, 3 WeChat
  // only, 4 both): the application sets its last announced value; until then the code of the
  // apps installed now.
  static void setInstalledAppCodeSource(std::function<std::int64_t()> source);
  // The code from that source (the application's tagThirdPartyType once it is set).
  static std::int64_t installedAppCode();

  std::vector<std::string> buttonArray;
  std::vector<std::string> titleArray;
  std::shared_ptr<ui::Button> wxSessionButton, wxTimelineButton, sinaButton, qqButton, qqZoneButton;
  ui::Rect wxSRect, wxTRect, sinaRect, qqRect, qqZRect;
  std::shared_ptr<ui::Label> lineLabel;
  std::shared_ptr<ui::Button> cancleButton;
  std::shared_ptr<ui::View> alertBgView;

  void configureSelectedBlock(std::function<void(long index)> block) { completionBlock_ = std::move(block); }
  // Puts the panel on screen.
  void show();
  // Shows the buttons that suit the installed apps and sizes the box.
  void displayThirdPartyButton(std::int64_t code);
  void clickShareButton(ui::Control& button);
  // Closes the panel and reports the selection (not for Cancel).
  void dismissAlert(ui::View& sender);
  // Records a button and its frame under its tag (100 to 104); other tags are ignored.
  void tagSubObj(long tag, const std::shared_ptr<ui::Button>& button);
  void createBackgroundView();
  void createPanelView();
  void narrowBgView();

  // The panel window showing now, if any.
  static std::shared_ptr<ui::Window> panelWindow();

 private:
  double fullHeight() const;
  void placeBottom(double boxHeight);
  std::function<void(long)> completionBlock_;
  std::weak_ptr<ui::Window> mainWindow_;  // the window that was key before the panel
};

}  // namespace mall

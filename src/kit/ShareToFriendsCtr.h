#pragma once
// The invite page: a QR code to download the app, and under it a strip "分享给好友" with a WeChat
// and a QQ button (each only when its app is installed) that share an invitation to a friend.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kit/BaseViewController.h"
#include "kit/Qev_BaseView.h"
#include "kit/UMSharePublicClass.h"
#include "ui/controls.h"
#include "ui/view_controller.h"

namespace mall {

class ShareToFriendsPlatView : public Qev_BaseView {
 public:
  explicit ShareToFriendsPlatView(ui::Rect frame = {}) : Qev_BaseView(frame) {}

  std::function<void()> wxBlock;
  std::function<void()> qqBlock;
  // Built by drawView.
  std::shared_ptr<ui::View> separateView;
  std::shared_ptr<ui::Button> wxButton, wxLabelButton, qqButton, qqLabelButton;

  // Builds the strip for the apps installed now; without WeChat and QQ it takes no height.
  void drawView() override;
  // A centred grey title between two light-grey lines.
  std::shared_ptr<ui::View> getSeparateViewWithMessage(const std::string& message);
  void wxMethod();
  void qqMethod();
};

class ShareToFriendsCtr : public BaseViewController {
 public:
  std::shared_ptr<ShareToFriendsPlatView> sharePlatView;
  std::shared_ptr<ui::ImageView> semacodeView;

  void viewDidLoad() override;
  void loadUI();
  void loadSharePlat();
  void loadSemacode();
  // 0: a WeChat friend; anything else: a QQ friend.
  void shareToFriendWithPlat(std::int32_t plat);

 private:
  // The shares whose result has not come back yet.
  std::vector<std::shared_ptr<UMSharePublicClass>> shares_;
};

}  // namespace mall

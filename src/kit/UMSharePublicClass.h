#pragma once
// The share wrapper: shares one piece of content (title, text, picture, link) to WeChat friend,
// WeChat moments, Sina Weibo, QQ friend or QQ zone through the social sharing client, directly
// to a named target or through the share panel, and shows "分享成功" or "分享失败" when the client
// reports back. After a share to Sina Weibo it drops the stored Weibo authorisation.
//
// A wrapper serves one share. The sharing client's completion does not keep it: the screen that
// starts a share keeps its wrapper until finishedBlock has run.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kit/SharePanelView.h"
#include "services/social_client.h"
#include "ui/image.h"
#include "ui/view.h"

namespace mall {

struct UMShareDataModel {
  std::string shareTitle;      // WeChat friend, WeChat moments, QQ friend and QQ zone
  std::string shareText;       // every target
  std::string shareNexImgUrl;  // a network picture the share carries as its URL resource; empty: none
  std::shared_ptr<ui::Image> shareLocalImg;
  std::string shareLinkUrl;  // the same four targets as the title
};

class UMSharePublicClass : public std::enable_shared_from_this<UMSharePublicClass> {
 public:
  // The sharing client's names of the panel's targets, by panel index.
  static const std::vector<std::string>& platformNames();

  static bool installedQQ();
  static bool installedWX();
  // The installed-app code: 1 neither QQ nor WeChat, 2 QQ only, 3 WeChat only, 4 both.
  static std::int64_t installedAppCode();

  // The screen the sharing client presents from (not kept alive by the wrapper).
  std::weak_ptr<ui::ViewControllerBase> parentCtr;
  std::shared_ptr<UMShareDataModel> umShareData;
  std::shared_ptr<SharePanelView> spView;
  // Runs once the client has reported on the share and the result is shown.
  std::function<void()> finishedBlock;

  // Stores the screen and the content, writes the client's settings, then shares: with the
  // panel, to the target the shopper taps; without, to the first name of `plats` (nothing for
  // an empty list).
  void umShareDataAndPlats(std::shared_ptr<UMShareDataModel> data, const std::vector<std::string>& plats,
                           bool useShareView, const std::shared_ptr<ui::ViewControllerBase>& shareCtr);
  void configSharePar();
  void shareToPlatformType(const std::string& platform);
  void hanleShareResult(const sdk::SocialResponse& response, const std::string& platform);
};

}  // namespace mall

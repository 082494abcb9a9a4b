/*
 * Writes a share's title, link and picture address into the shared sharing client, posts it to one
 * target and reports the outcome. umShareDataAndPlats starts the flow: it stores the content,
 * calls configSharePar, then posts at once or waits for a tap on the panel. The settings have to
 * be written first, because shareToPlatformType reads the URL resource back from the client. The
 * client's answer ends in hanleShareResult.
 */
#include "kit/UMSharePublicClass.h"

#include "kit/Tools.h"

namespace mall {

namespace {
constexpr const char* kSina = "sina";
// The targets that take the card's title and link, in the order they are set.
const char* const kCardPlatforms[] = {"wxsession", "wxtimeline", "qq", "qzone"};
}  // namespace

// The panel reports a bare index that is looked up here, so reordering the names changes which
// target a button shares to.
const std::vector<std::string>& UMSharePublicClass::platformNames() {
  static const std::vector<std::string> names{"wxsession", "wxtimeline", kSina, "qq", "qzone"};
  return names;
}

bool UMSharePublicClass::installedQQ() { return sdk::QQClient::isQQInstalled(); }
bool UMSharePublicClass::installedWX() { return sdk::WeChatClient::isWXAppInstalled(); }

std::int64_t UMSharePublicClass::installedAppCode() {
  const bool qq = installedQQ(), wx = installedWX();
  return qq && wx ? 4 : qq ? 2 : wx ? 3 : 1;
}

void UMSharePublicClass::umShareDataAndPlats(std::shared_ptr<UMShareDataModel> data,
                                             const std::vector<std::string>& plats, bool useShareView,
                                             const std::shared_ptr<ui::ViewControllerBase>& shareCtr) {
  parentCtr = shareCtr;
  // An empty model stands in for null, since the later steps dereference umShareData unchecked.
  umShareData = data ? std::move(data) : std::make_shared<UMShareDataModel>();
  configSharePar();
  if (!useShareView) {
    if (!plats.empty()) shareToPlatformType(plats.front());
    return;
  }
  // A panel left from an earlier call is taken down first, so two never stack.
  if (spView) {
    spView->removeFromSuperview();
    spView.reset();
  }
  spView = SharePanelView::sharePanelWithContent();
  spView->show();
  // shared_from_this needs the wrapper to be owned by a shared_ptr already. The block keeps the
  // wrapper alive for as long as the panel holds it.
  spView->configureSelectedBlock([self = shared_from_this()](long index) {
    const auto& names = platformNames();
    if (index >= 0 && static_cast<std::size_t>(index) < names.size())
      self->shareToPlatformType(names[static_cast<std::size_t>(index)]);
  });
}

void UMSharePublicClass::configSharePar() {
  auto& client = sdk::SocialClient::shared();
  client.showsShareResultToast = false;
  client.urlResource = {"image", umShareData->shareNexImgUrl};
  for (const char* platform : kCardPlatforms) client.setTitle(platform, umShareData->shareTitle);
  for (const char* platform : kCardPlatforms) client.setUrl(platform, umShareData->shareLinkUrl);
}

void UMSharePublicClass::shareToPlatformType(const std::string& platform) {
  auto& client = sdk::SocialClient::shared();
  std::optional<sdk::SocialUrlResource> resource;
  // configSharePar stores a resource even for an empty address, so the address is tested here and
  // the share then goes out without one.
  if (!umShareData->shareNexImgUrl.empty()) resource = client.urlResource;
  std::weak_ptr<UMSharePublicClass> weak = weak_from_this();
  client.postShare({platform}, umShareData->shareText, umShareData->shareLocalImg, resource, parentCtr,
                   [weak, platform](const sdk::SocialResponse& response) {
                     // If the wrapper is gone by now, neither the message nor finishedBlock
                     // follows.
                     if (auto self = weak.lock()) self->hanleShareResult(response, platform);
                   });
}

void UMSharePublicClass::hanleShareResult(const sdk::SocialResponse& response, const std::string& platform) {
  const char* text = response.responseCode == 200 ? "分享成功" : "分享失败";
  if (platform == kSina) sdk::SocialClient::shared().deleteAuthorization(kSina, {});
  Tools::shareInstance().alertWithMessage(text, 2);
  // The block is emptied before it runs, so it runs at most once and may itself set a new one.
  if (auto done = std::exchange(finishedBlock, nullptr)) done();
}

}  // namespace mall

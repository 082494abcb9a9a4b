#include "demo_widgets.h"

#include <functional>
#include <string>
#include <vector>

#include "demo_channels.h"
#include "kit/CameraImageViewController.h"
#include "kit/Qev_ImageScrollView.h"
#include "kit/ShareToFriendsCtr.h"
#include "kit/StarViews.h"
#include "kit/TextInputs.h"
#include "kit/Tools.h"
#include "kit/UMSharePublicClass.h"
#include "network/ServerEnvironment.h"
#include "services/image_cropper.h"
#include "services/image_picker.h"
#include "services/social_client.h"
#include "ui/navigation.h"
#include "ui/render.h"
#include "ui/table_view.h"

namespace tarvomall {

namespace {

using namespace ui;

// A full-width button at `y` that runs `action`.
std::shared_ptr<Button> addAction(View& root, double y, const std::string& title, std::function<void()> action) {
  auto button = make<Button>(ButtonType::System, Rect(15, y, 345, 36));
  button->setTitle(title, ControlState::Normal);
  button->addTarget(
      nullptr, [action = std::move(action)](Control&) { action(); }, ControlEvent::TouchUpInside);
  root.addSubview(button);
  return button;
}

std::shared_ptr<Label> addLine(View& root, double y, const std::string& text) {
  auto label = make<Label>(Rect(15, y, 345, 24));
  label->setText(text);
  root.addSubview(label);
  return label;
}

// A switch with its caption that runs `changed` with the new state.
void addSwitch(View& root, double y, const std::string& caption, bool on, std::function<void(bool)> changed) {
  addLine(root, y + 4, caption);
  auto toggle = make<Switch>(Rect(300, y, 51, 31));
  toggle->setOn(on);
  toggle->addTarget(
      nullptr, [changed = std::move(changed)](Control& c) { changed(static_cast<Switch&>(c).isOn()); },
      ControlEvent::ValueChanged);
  root.addSubview(toggle);
}

class DemoTextInputs : public ViewController, public TextViewDelegate {
 public:
  DemoTextInputs() { setTitle("输入框"); }
  void viewDidLoad() override {
    auto root = view();
    root->setBackgroundColor(Color::whiteColor());
    auto phone = make<mall::Qev_CustomTextField>(Rect(0, 74, 375, 50));
    phone->img_leftName = "login_phone";
    phone->but_rightText = "获取验证码";
    phone->drawView();
    phone->textField->setPlaceholder("请输入手机号");
    phone->but_rightBut->setBackgroundColor(Color::hex("32beff"));
    phone->setClickRightBlock([](int) { mall::Tools::alertWithMessage("点击了获取验证码"); });
    root->addSubview(phone);

    comment_ = make<mall::UIPlaceholderTextView>(Rect(15, 134, 345, 50));
    comment_->setPlaceholder("写评论…");
    comment_->setDelegate(self<DemoTextInputs>());
    root->addSubview(comment_);

    auto feedback = make<mall::TextViewWithLimitText>(Rect(15, 194, 345, 110));
    feedback->setPlaceholder("请输入您的意见（最多20字）");
    feedback->setMaxTextNum(20);
    root->addSubview(feedback);

    auto message = make<mall::DetailTextView>(Rect(15, 314, 345, 24));
    message->setText("订单已提交，请尽快付款", Font::systemFont(15), Color::darkGrayColor(), 0);
    message->setKeyWordTextArray({"尽快付款"}, Font::boldSystemFont(15), Color::redColor());
    root->addSubview(message);

    auto search = make<mall::LeftViewTextField>(Rect(15, 348, 345, 36), 40, 20, 20);
    search->textFiled->setPlaceholder("搜索商品");
    search->leftView->setImage(Image::named("search_icon"), ControlState::Normal);
    root->addSubview(search);
  }
  // The comment bar clears its placeholder as editing begins.
  void textViewDidBeginEditing(TextView&) override { comment_->textViewChangedWithPlaceholder(); }

 private:
  std::shared_ptr<mall::UIPlaceholderTextView> comment_;
};

class DemoStars : public ViewController {
 public:
  DemoStars() { setTitle("星级与图片条"); }
  void viewDidLoad() override {
    auto root = view();
    root->setBackgroundColor(Color::whiteColor());
    addLine(*root, 74, "点一颗星评分（可选到几分之一颗）");
    auto pick = make<mall::StarsView>(Size{30, 30}, 10, 5);
    pick->setSupportDecimal(true);
    pick->setScore(0);
    pick->setX(15);
    pick->setY(104);
    root->addSubview(pick);

    addLine(*root, 144, "评分 3.5");
    auto shown = make<mall::StarsView>(Size{20, 20}, 4, 5);
    shown->setSelectable(false);
    shown->setScore(3.5);
    shown->setX(15);
    shown->setY(170);
    root->addSubview(shown);

    addLine(*root, 200, "整星 3 / 5");
    auto whole = make<mall::Qev_StarView>(Rect(15, 226, 0, 20));
    whole->starNumber = 5;
    whole->starSpace = 4;
    whole->starNorImage = "star_nor";
    whole->starEffectiveImage = "star_sel";
    whole->drawView();
    whole->updateStarViewWithScore(3);
    root->addSubview(whole);

    addLine(*root, 256, "评价晒图（点图片打开）");
    auto strip = make<mall::Qev_ImageScrollView>(Rect(15, 284, 345, 60));
    strip->imageWidth = 60;
    strip->setClickBlock([](long index, const std::any&) {
      mall::Tools::alertWithMessage("打开第" + std::to_string(index + 1) + "张图片");
    });
    // Two of the store's pictures around an entry without one, which shows the placeholder.
    strip->updateImageScrollViewWithImages(fnd::Value::array({storePicture(1), "null", storePicture(3)}));
    root->addSubview(strip);
  }
};

class DemoShare : public ViewController {
 public:
  DemoShare() { setTitle("分享"); }
  void viewDidLoad() override {
    auto root = view();
    root->setBackgroundColor(Color::whiteColor());
    addSwitch(*root, 74, "QQ 已安装", sdk::QQClient::isQQInstalled(), [](bool on) { sdk::QQClient::setInstalled(on); });
    addSwitch(*root, 110, "微信已安装", sdk::WeChatClient::isWXAppInstalled(),
              [](bool on) { sdk::WeChatClient::setInstalled(on); });
    std::weak_ptr<DemoShare> weak = self<DemoShare>();
    auto start = [weak](std::vector<std::string> plats, bool panel) {
      if (auto page = weak.lock()) page->share(std::move(plats), panel);
    };
    addAction(*root, 150, "用分享面板分享", [start] { start({}, true); });
    addAction(*root, 190, "直接分享给微信好友", [start] { start({"wxsession"}, false); });
    addAction(*root, 230, "直接分享到新浪微博", [start] { start({"sina"}, false); });
    // The target app's screen answers a share ("发送", "取消").
    addLiveLine(*root, 274, [] {
      const auto& client = sdk::SocialClient::shared();
      std::string last = client.shares().empty() ? "无" : client.shares().back().platforms.front();
      return "待答复的分享：" + std::to_string(client.openShares()) + "（最近：" + last + "）";
    });
  }

 private:
  void share(std::vector<std::string> plats, bool panel) {
    auto wrapper = std::make_shared<mall::UMSharePublicClass>();
    auto content = std::make_shared<mall::UMShareDataModel>();
    content->shareTitle = "塔沃商城";
    content->shareText = "塔沃商城好物推荐";
    content->shareLinkUrl = "https://www.tarvomall.com";
    shares_.push_back(wrapper);
    wrapper->umShareDataAndPlats(content, plats, panel, self<DemoShare>());
  }
  std::vector<std::shared_ptr<mall::UMSharePublicClass>> shares_;
};

class DemoCamera : public ViewController {
 public:
  DemoCamera() { setTitle("拍照与裁剪"); }
  void viewDidLoad() override {
    auto root = view();
    root->setBackgroundColor(Color::whiteColor());
    // The device's rear camera is always there; "拍照" uses the front one when it exists.
    addSwitch(*root, 74, "有前置相机",
              sdk::ImagePickerController::isCameraDeviceAvailable(sdk::ImagePickerCameraDevice::Front), [](bool on) {
                sdk::ImagePickerController::setCameraDeviceAvailable(sdk::ImagePickerCameraDevice::Front, on);
              });
    std::weak_ptr<DemoCamera> weak = self<DemoCamera>();
    addAction(*root, 114, "换头像（裁剪成方形）", [weak] {
      if (auto page = weak.lock()) page->start(true);
    });
    addAction(*root, 154, "选一张图片（不裁剪）", [weak] {
      if (auto page = weak.lock()) page->start(false);
    });
    // The album, camera and cropper answer on their own screens.
    addLiveLine(*root, 198, [] { return "正在显示：" + showing(); });
    result_ = addLine(*root, 226, "");
  }

 private:
  void start(bool crop) {
    camera_ = mall::CameraImageViewController::initWithViewController(self<DemoCamera>(), crop);
    std::weak_ptr<DemoCamera> weak = self<DemoCamera>();
    camera_->configureCameraImageSuccessBlock([weak](std::shared_ptr<Image> image) {
      if (auto page = weak.lock()) {
        auto size = image ? image->size() : Size{};
        page->result_->setText("已选图片 " + std::to_string(static_cast<int>(size.width)) + "×" +
                               std::to_string(static_cast<int>(size.height)));
      }
    });
    camera_->configureCameraImageCancleBlock([weak] {
      if (auto page = weak.lock()) page->result_->setText("已取消裁剪");
    });
  }
  // What the outside components show now.
  static std::string showing() {
    if (!sdk::ImageCropper::presented().empty()) return "裁剪";
    if (sdk::ImagePickerController::presented().empty()) return "无";
    const auto& picker = *sdk::ImagePickerController::presented().back().controller;
    if (picker.sourceType != sdk::ImagePickerSourceType::Camera) return "相册";
    return picker.cameraDevice == sdk::ImagePickerCameraDevice::Front ? "相机（前置）" : "相机";
  }
  std::shared_ptr<mall::CameraImageViewController> camera_;
  std::shared_ptr<Label> result_;
};

class DemoMenu : public ViewController, public TableViewDataSource, public TableViewDelegate {
 public:
  DemoMenu(std::string title, std::vector<DemoMenuRow> rows) : rows_(std::move(rows)) { setTitle(std::move(title)); }
  void viewDidLoad() override {
    auto table = make<TableView>(view()->bounds());
    table->setDataSource(self<DemoMenu>());
    table->setDelegate(self<DemoMenu>());
    view()->addSubview(table);
  }
  int numberOfRowsInSection(TableView&, int) override { return static_cast<int>(rows_.size()); }
  std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& t, IndexPath p) override {
    auto cell = t.dequeueReusableCellWithIdentifier("row");
    if (!cell) cell = make<TableViewCell>(TableViewCellStyle::Value1, "row");
    const DemoMenuRow& row = rows_[static_cast<std::size_t>(p.row)];
    cell->textLabel()->setText(row.text);
    cell->detailTextLabel()->setText(row.detail);
    cell->accessoryType = TableViewCellAccessoryType::DisclosureIndicator;
    return cell;
  }
  void didSelectRowAtIndexPath(TableView& t, IndexPath p) override {
    t.deselectRowAtIndexPath(p, true);
    if (auto* nav = navigationController()) rows_[static_cast<std::size_t>(p.row)].open(*nav);
  }

 private:
  std::vector<DemoMenuRow> rows_;
};

// A line whose text is read afresh each time the screen is shown (the stand-ins change without
// the page knowing).
class LiveLabel : public Label {
 public:
  LiveLabel(Rect frame, std::function<std::string()> text) : Label(frame), text_(std::move(text)) {}
  std::optional<std::string> renderText() const override { return quotedText(text_()); }

 private:
  std::function<std::string()> text_;
};

}  // namespace

void addLiveLine(View& root, double y, std::function<std::string()> text) {
  root.addSubview(make<LiveLabel>(Rect(15, y, 345, 24), std::move(text)));
}

std::string storePicture(int n) {
  return mall::ServerEnvironment::host(mall::ServerEnvironment::HostRole::lanServer) + "/images/photo-" +
         std::to_string(n) + ".png";
}

std::shared_ptr<ViewController> makeDemoMenu(std::string title, std::vector<DemoMenuRow> rows) {
  return make<DemoMenu>(std::move(title), std::move(rows));
}

DemoMenuRow pushRow(std::string text, std::function<std::shared_ptr<ViewController>()> makeScreen) {
  return {std::move(text), "", [makeScreen = std::move(makeScreen)](NavigationController& nav) {
            if (auto page = makeScreen()) nav.pushViewController(page, true);
          }};
}

std::shared_ptr<ViewController> makeWidgetDemoList() {
  return makeDemoMenu(
      "组件示例",
      {pushRow("输入框", [] { return make<DemoTextInputs>(); }),
       pushRow("星级与图片条", [] { return make<DemoStars>(); }), pushRow("分享", [] { return make<DemoShare>(); }),
       pushRow("邀请好友", [] { return make<mall::ShareToFriendsCtr>(); }),
       pushRow("拍照与裁剪", [] { return make<DemoCamera>(); }), pushRow("滑动图片条", makePictureStripDemo)});
}

}  // namespace tarvomall

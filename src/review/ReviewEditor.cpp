/*
 * Runs a review page from loading its data to uploading the result, leaving the layout and the
 * input checks to the derived page. A good load reply fills goodCommentModel and then calls
 * setUpUI, which uses the builders here for the shared parts. Photos from the camera and the
 * library meet in imageArray, and nineGrid redraws the grid from that list after each change. The
 * derived page's submit handler passes its text fields to postImage, which adds the photos and
 * handles the outcome. Callbacks hold the page weakly, so a pending one does not keep a closed
 * page alive.
 */
#include "review/ReviewEditor.h"

#include <algorithm>
#include <utility>

#include "core/NSObject_ABJsonConverter.h"
#include "core/NotificationNames.h"
#include "foundation/lifetime.h"
#include "foundation/log.h"
#include "foundation/notification_center.h"
#include "foundation/numbers.h"
#include "foundation/run_loop.h"
#include "foundation/text.h"
#include "kit/ColorExtensions.h"
#include "kit/MoreMenuToggle.h"
#include "kit/NavigationExtensions.h"
#include "kit/PhotoBrowser.h"
#include "kit/Tools.h"
#include "network/NetWorkTools.h"
#include "network/ServerEnvironment.h"
#include "network/UploadImageTools.h"
#include "services/progress_hud.h"
#include "ui/alert.h"
#include "ui/application.h"
#include "ui/font.h"
#include "ui/gesture.h"
#include "ui/navigation.h"

namespace mall {

namespace {

// A reply counts as a success only when it is present, is an object and its "success" field reads
// as true.
bool reviewReplySucceeded(const std::optional<fnd::Value>& reply) {
  return reply && reply->is_object() && fnd::boolValue(reply->value("success", fnd::Value()));
}

void reviewToast(const std::string& text) { Tools::alertWithMessage(text); }

}  // namespace

// Only the title, background and menu button are set up here. The edit area and the submit button
// come with setUpUI after the reply, so code that can run earlier must not rely on them.
void ReviewEditor::viewDidLoad() {
  BaseViewController::viewDidLoad();
  setNavigationBarTitle(pageTitle());
  view()->setBackgroundColor(colorWithHex("efeff4"));
  addbarBut();
  imageArray.clear();
  requestMyCouponData();
}

// Finishes a close that was put off: popping while another page was on top would have removed that
// page instead of this one.
void ReviewEditor::viewDidAppear(bool animated) {
  BaseViewController::viewDidAppear(animated);
  if (reviewed_ && isTopOfNavigation(*this)) navigationController()->popViewControllerAnimated(true);
}

void ReviewEditor::viewWillDisappear(bool animated) {
  BaseViewController::viewWillDisappear(animated);
  sdk::ProgressHUD::hideAllHUDsForView(*view(), true);
}

void ReviewEditor::requestMyCouponData() {
  sdk::ProgressHUD::showHUDAddedTo(*view(), true);
  auto& tools = NetWorkTools::sharedTools();
  tools.requestSerializer = NetWorkTools::customHeader();
  const auto handle = tools.request(
      1, ServerEnvironment::apiUrl(loadPath()), {{"cOrderSn", cOrderSn}},
      fnd::weakly(self<ReviewEditor>(), [](auto page, std::optional<fnd::Value> reply, std::optional<fnd::Error>) {
        // On failure setUpUI is not called, so the page stays without its goods row, edit area and
        // submit button.
        if (!reviewReplySucceeded(reply)) {
          sdk::ProgressHUD::hideAllHUDsForView(*page->view(), true);
          reviewToast(page->loadFailureText());
          return;
        }
        page->goodCommentModel = customClassWithProperties<GoodCommentModel>(reply->value("data", fnd::Value()));
        // setUpUI and fillGoodsRow dereference the model, so data that converts to nothing is
        // replaced by an empty model.
        if (!page->goodCommentModel) page->goodCommentModel = std::make_shared<GoodCommentModel>();
        page->setUpUI();
        sdk::ProgressHUD::hideAllHUDsForView(*page->view(), true);
      }));
  // Ties the load to the page, unlike the upload, which must finish even when the page has gone.
  keep(fnd::cancelling(handle));
}

// The caller must have created editv, whose position and width are kept while its height is set
// here. With both scales at 1 and textTop 16, the text view spans 16 to 89, the add tile 89 to
// 145, and editv becomes 161 high.
void ReviewEditor::buildEditArea(double textTop, double placeholderY) {
  const double W = ui::Screen::main().bounds().width();
  const double sx = reviewScaleX(), sy = reviewScaleY();
  textView = ui::make<ui::TextView>(ui::Rect(16 * sx, textTop * sy, W - 32 * sx, 73 * sy));
  textView->setBackgroundColor(ui::Color::whiteColor());
  textView->setDelegate(std::static_pointer_cast<ReviewEditor>(shared_from_this()));
  editv->addSubview(textView);
  placeholderLabel = ui::make<ui::Label>(ui::Rect(2, placeholderY, 300, 13));
  placeholderLabel->setFont(ui::Font::systemFont(13));
  placeholderLabel->setTextColor(ui::Color::white(0.4, 0.6));
  placeholderLabel->setText(kPlaceholder);
  // The label lies on top of the text view, so it must let taps through for editing to start.
  placeholderLabel->setUserInteractionEnabled(false);
  placeholderLabel->setBackgroundColor(ui::Color::clearColor());
  textView->addSubview(placeholderLabel);

  addPic = ui::make<ui::Button>(ui::ButtonType::Custom, ui::Rect(16 * sx, textView->frame().maxY(), 56, 56));
  addPic->setImage(ui::Image::named("add"), ui::ControlState::Normal);
  addLine(*addPic, "ebebf0");
  // The page owns the button and the button owns this handler, so a strong pointer here would form
  // a cycle and the page would never be freed.
  std::weak_ptr<ReviewEditor> weak = self<ReviewEditor>();
  addPic->addTarget(this, [weak](ui::Control&) {
    if (auto page = weak.lock()) page->doActionSheet();
  }, ui::ControlEvent::TouchUpInside);
  editv->addSubview(addPic);
  editv->setFrame(ui::Rect(editv->frame().x(), editv->frame().y(), editv->frame().width(), addPic->frame().maxY() + 16));
}

// The submit button takes the rightmost 104 points. The bar is returned so that a page can add its
// own controls in the space to the left.
std::shared_ptr<ui::View> ReviewEditor::buildBottomBar(ui::View& parent, double top) {
  const double W = ui::Screen::main().bounds().width();
  auto bar = ui::make<ui::View>(ui::Rect(0, top, W, 44));
  bar->setBackgroundColor(ui::Color::whiteColor());
  auto line = ui::make<ui::View>(ui::Rect(0, 0, W, 0.5));
  line->setBackgroundColor(colorWithHex("c8c8cc"));
  bar->addSubview(line);
  postPayBtn = ui::make<ui::Button>(ui::ButtonType::Custom, ui::Rect(W - 104, 0, 104, 44));
  postPayBtn->setTitle("提交评价", ui::ControlState::Normal);
  postPayBtn->setTitleColor(colorWithHex("ffffff"), ui::ControlState::Normal);
  postPayBtn->titleLabel().setFont(ui::Font::named("PingFangSC-Regular", 12));
  postPayBtn->setBackgroundColor(colorWithHex("ff5722"));
  std::weak_ptr<ReviewEditor> weak = self<ReviewEditor>();
  // Goes through the virtual handler, so the derived page checks its own input before anything is
  // sent.
  postPayBtn->addTarget(this, [weak](ui::Control&) {
    if (auto page = weak.lock()) page->postPayBtnClick();
  }, ui::ControlEvent::TouchUpInside);
  bar->addSubview(postPayBtn);
  parent.addSubview(bar);
  return bar;
}

// Needs both good and goodCommentModel to be set, as neither is checked here.
void ReviewEditor::fillGoodsRow(const std::string& title) {
  const auto& data = *goodCommentModel;
  good->img_thumb->setImageWithURL(data.imgUrl, ui::Image::named("NoImage_horizontal_zaruro"));
  good->lab_title->setText(title);
  good->productActivityInfo->setText(data.productActivityInfo);
  // A price that is no number shows 0.00.
  const auto price = fnd::Money::parse(data.price).value_or(fnd::Money::fromCents(0));
  good->lab_price->setText("¥ " + price.twoDecimals());
  good->lab_number->setText("X" + data.number);
  good->configConstraint();
}

// The placeholder is emptied rather than hidden, so clearing the text brings it back. The limit
// counts UTF-16 units: an emoji that fills units 300 and 301 is dropped whole, leaving 299.
void ReviewEditor::textViewDidChange(ui::TextView& view) {
  std::string text = view.text();
  placeholderLabel->setText(text.empty() ? kPlaceholder : "");
  // Cut at the last whole character at or below the limit.
  if (fnd::utf16Length(text) > kMaxTextLength) view.setText(fnd::prefixWithinUtf16(text, kMaxTextLength));
}

void ReviewEditor::doActionSheet() {
  // Both sides are made signed before the subtraction, since an unsigned difference would wrap
  // instead of going below zero. With 7 photos picked the sheet offers 2 more.
  const auto left = static_cast<long>(kMaxPhotos) - static_cast<long>(imageArray.size());
  auto sheet = ui::AlertController::alertControllerWithTitle(
      "", "亲,您还可以上传" + std::to_string(std::max(0L, left)) + "张图片", ui::AlertControllerStyle::ActionSheet);
  std::weak_ptr<ReviewEditor> weak = self<ReviewEditor>();
  sheet->addAction({"拍照", ui::AlertActionStyle::Destructive, [weak](const ui::AlertAction&) {
                      if (auto page = weak.lock()) page->addPicEvent(1);
                    }});
  sheet->addAction({"相册", ui::AlertActionStyle::Default, [weak](const ui::AlertAction&) {
                      if (auto page = weak.lock()) page->addPicEvent(0);
                    }});
  sheet->addAction({"取消", ui::AlertActionStyle::Cancel, {}});
  presentViewController(sheet, true);
}

void ReviewEditor::addPicEvent(int source) {
  // The sheet offers both sources even at nine photos, so the limit is enforced here. It also
  // keeps the unsigned subtraction in selectPictures from wrapping.
  if (imageArray.size() >= kMaxPhotos) {
    fnd::log("最多只能上传9张图片");
    return;
  }
  if (source == 0) {
    selectPictures();
    return;
  }
  if (!sdk::ImagePickerController::isSourceTypeAvailable(sdk::ImagePickerSourceType::Camera)) {
    reviewToast("不支持相机");
    return;
  }
  selectPhoto();
}

void ReviewEditor::selectPhoto() {
  auto picker = ui::make<sdk::ImagePickerController>();
  picker->sourceType = sdk::ImagePickerSourceType::Camera;
  picker->allowsEditing = true;
  picker->delegate = std::static_pointer_cast<ReviewEditor>(shared_from_this());
  sdk::ImagePickerController::present(*this, picker, true);
}

void ReviewEditor::selectPictures() {
  auto picker = ui::make<sdk::AssetPickerController>();
  picker->assetsFilter = sdk::AssetsFilter::AllPhotos;
  picker->showEmptyGroups = false;
  // Lets the user pick only as many as still fit: with 4 photos in the list, the picker accepts 5.
  picker->maximumNumberOfSelection = static_cast<std::int64_t>(kMaxPhotos - imageArray.size());
  picker->delegate = std::static_pointer_cast<ReviewEditor>(shared_from_this());
  sdk::AssetPickerController::present(*this, picker, true);
}

void ReviewEditor::didFinishPickingMediaWithInfo(sdk::ImagePickerController& picker, const fnd::AnyMap& info) {
  picker.dismiss(true);
  // The photo as taken, not the result of the editing step.
  auto photo = info.get<std::shared_ptr<ui::Image>>(sdk::kImagePickerOriginalImage).value_or(nullptr);
  if (!photo) return;
  imageArray.push_back(photo);
  // Saving to the album is independent of the review: a failure is only logged, and the photo
  // stays in the list.
  sdk::PhotoAlbum::saveImage(photo, [](const std::string& error) {
    fnd::log(error.empty() ? "图片已保存到相册" : "保存图片失败: " + error);
  });
  fnd::dispatch::main(fnd::weakly(self<ReviewEditor>(), [](auto page) { page->nineGrid(); }));
}

void ReviewEditor::didFinishPickingAssets(sdk::AssetPickerController& picker,
                                          const std::vector<std::shared_ptr<sdk::Asset>>& assets) {
  picker.dismiss(true);
  std::weak_ptr<ReviewEditor> weak = self<ReviewEditor>();
  // Screen-sized images, made one by one in pick order off the main loop; each is appended and
  // drawn on the main loop.
  fnd::dispatch::global([assets, weak] {
    for (const auto& asset : assets) {
      auto image = asset->fullScreenImage();
      fnd::dispatch::main([weak, image] {
        if (auto page = weak.lock()) page->appendPhoto(image);
      });
    }
  });
}

// The limit is checked again for each image, because the images arrive one at a time and the list
// may have grown since the picker opened. An asset that gave no image is skipped.
void ReviewEditor::appendPhoto(std::shared_ptr<ui::Image> image) {
  if (!image || imageArray.size() >= kMaxPhotos) return;
  imageArray.push_back(std::move(image));
  nineGrid();
}

// Rebuilds the whole grid instead of patching it, because tags and tap handlers carry list indexes
// that shift after a deletion. With an empty list it removes the old views and returns before any
// layout, which deleteEvent makes up for.
void ReviewEditor::nineGrid() {
  if (!editv || !textView) return;
  for (auto& v : photoViews_) v->removeFromSuperview();
  photoViews_.clear();
  deleteBadges_.clear();
  const std::size_t n = std::min(imageArray.size(), kMaxPhotos);
  if (n == 0) return;
  const double sx = reviewScaleX(), sy = reviewScaleY();
  const double T = 56 * sx;
  const double top = textView->frame().maxY() + 16;
  std::weak_ptr<ReviewEditor> weak = self<ReviewEditor>();
  for (std::size_t i = 0; i < n; ++i) {
    const auto col = static_cast<double>(i % 5), row = static_cast<double>(i / 5);
    // With both scales at 1, photo 6 falls in column 1 of row 1, at x = 15 + 72 = 87 and 64 points
    // below the first row.
    auto photo = ui::make<ui::ImageView>(ui::Rect(15 + (T + 16 * sx) * col, top + (T + 8 * sy) * row, T, T));
    photo->setImage(imageArray[i]);
    photo->setContentMode(ui::ContentMode::ScaleAspectFill);
    photo->setTag(static_cast<long>(i));
    photo->setUserInteractionEnabled(true);
    const long tag = static_cast<long>(i);
    photo->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([weak, tag](ui::GestureRecognizer&) {
      if (auto page = weak.lock()) page->tapLocationPhoto(tag);
    }));
    // The badge hangs over the photo's top right corner: for a photo 56 wide it runs from x 41 to
    // 63 and starts 7 points above the edge.
    auto badge = ui::make<ui::Button>(ui::ButtonType::Custom, ui::Rect(T - 15, -7, 22, 22));
    badge->setImage(ui::Image::named("Float"), ui::ControlState::Normal);
    // The offset keeps the two tag ranges apart: photos use 0 to 8 and badges 10 to 18.
    badge->setTag(tag + kDeleteTagBase);
    badge->addTarget(this, [weak](ui::Control& sender) {
      if (auto page = weak.lock()) page->deleteEvent(sender.tag());
    }, ui::ControlEvent::TouchUpInside);
    photo->addSubview(badge);
    editv->addSubview(photo);
    photoViews_.push_back(photo);
    deleteBadges_.push_back(badge);
  }
  const ui::Rect last = photoViews_.back()->frame();
  // The add tile follows the last photo while the row has room, so after 7 photos it takes the
  // third place of the second row. After exactly 5 the row is full and it starts the next one.
  if (n % 5 != 0) addPic->setFrame(ui::Rect(last.maxX() + 16 * sx, last.y(), 56, 56));
  else addPic->setFrame(ui::Rect(16 * sx, last.maxY() + 8 * sy, 56, 56));
  const ui::Rect e = editv->frame();
  editv->setFrame(ui::Rect(e.x(), e.y(), e.width(), addPic->frame().maxY() + 16));
  // Must follow the new editv frame, because an override may place its views from the bottom edge
  // of editv.
  editAreaDidResize();
}

// Turns the badge's tag back into a list index, so tag 12 removes photo 2. A tag outside the list
// is ignored.
void ReviewEditor::deleteEvent(long tag) {
  const long index = tag - kDeleteTagBase;
  if (index < 0 || index >= static_cast<long>(imageArray.size())) return;
  imageArray.erase(imageArray.begin() + index);
  nineGrid();
  // nineGrid leaves the layout alone when no photo remains, so the add tile is moved back under
  // the text here and the edit area shrinks to fit.
  if (imageArray.empty()) {
    addPic->setFrame(ui::Rect(16 * reviewScaleX(), textView->frame().maxY() + 15, 56, 56));
    const ui::Rect e = editv->frame();
    editv->setFrame(ui::Rect(e.x(), e.y(), e.width(), addPic->frame().maxY() + 16));
    editAreaDidResize();
  }
}

void ReviewEditor::tapLocationPhoto(long tag) {
  if (tag < 0 || tag >= static_cast<long>(imageArray.size())) return;
  fnd::Value entries = fnd::Value::array();
  // The browser gets one entry per photo, in the same order as the images, so the tapped tag
  // serves as the start index for both.
  for (std::size_t i = 0; i < imageArray.size(); ++i) entries.push_back({{"index", i}});
  auto browser = ui::make<PhotoBrowser>();
  browser->setPhotosMutableArray(std::move(entries));
  browser->setPhotoImages(imageArray);
  browser->setCurIndex(static_cast<std::int32_t>(tag));
  browser->modalTransitionStyle = ui::ModalTransitionStyle::CrossDissolve;
  presentViewController(browser, true);
}

void ReviewEditor::addbarBut() {
  auto more = ui::make<ui::Button>(ui::ButtonType::Custom, ui::Rect(0, 0, 24, 12));
  more->setImage(ui::Image::named("MoreBtn"), ui::ControlState::Normal);
  std::weak_ptr<ReviewEditor> weak = self<ReviewEditor>();
  more->addTarget(this, [weak](ui::Control&) {
    if (auto page = weak.lock()) page->ellipsisAction();
  }, ui::ControlEvent::TouchUpInside);
  navigationItem().setRightBarButtonItems({ui::BarButtonItem::withCustomView(more)});
}

void ReviewEditor::ellipsisAction() { toggleStoreMoreMenu(*this, butIsSelect); }

void ReviewEditor::addLine(ui::View& view, const std::string& color) {
  view.layer().borderWidth = 1;
  view.layer().borderColor = colorWithHex(color);
  view.layer().cornerRadius = 4;
}

// Callers check their input first, as nothing is validated here. The submit button is blocked
// before the upload starts and freed only on failure, so one review cannot be sent twice by
// repeated taps.
void ReviewEditor::postImage(const fnd::Value& fields) {
  sdk::ProgressHUD::showHUDAddedTo(*view(), true);
  postPayBtn->setUserInteractionEnabled(false);
  // Read now because the failure handler may run after the page is gone, when its virtual method
  // can no longer be called.
  const std::string transportFailure = transportFailureText();
  std::weak_ptr<ReviewEditor> weak = self<ReviewEditor>();
  // Not cancelled with the page: the toast is shown, and the opener and every order list told,
  // whether or not the page is still there. The page closes while it is the page shown; under a
  // page opened from it meanwhile it closes once it is shown again.
  UploadImageTools::startMultiPartUploadTaskWithURL(
      ServerEnvironment::apiUrl(uploadPath()), imageArray, "files", fields, 0.5,
      [weak, sn = cOrderSn, append = appendsReview(), told = block, position = indexPath](const fnd::Value& reply) {
        // Holding the locked pointer keeps the page alive until the handler ends, even after it
        // has been popped.
        auto page = weak.lock();
        if (page) sdk::ProgressHUD::hideAllHUDsForView(*page->view(), true);
        if (reply.is_object() && fnd::boolValue(reply.value("success", fnd::Value()))) {
          reviewToast("提交评论成功!");
          if (page && isTopOfNavigation(*page)) page->navigationController()->popViewControllerAnimated(true);
          else if (page) page->reviewed_ = true;
          fnd::NotificationCenter::defaultCenter().post(kGoodsReviewed, sn, fnd::AnyMap{{"append", append}});
          if (told) told(position);
          return;
        }
        // A missing or null message leaves just the fixed prefix in the toast.
        const fnd::Value message = reply.is_object() ? reply.value("message", fnd::Value()) : fnd::Value();
        reviewToast("提交评论失败:" + (message.is_null() ? std::string() : fnd::textForm(message)));
        // Text and photos are untouched, so the user can submit again as soon as the button
        // responds.
        if (page) page->postPayBtn->setUserInteractionEnabled(true);
      },
      [weak, transportFailure](const fnd::Error&) {
        reviewToast(transportFailure);
        if (auto page = weak.lock()) {
          sdk::ProgressHUD::hideAllHUDsForView(*page->view(), true);
          page->postPayBtn->setUserInteractionEnabled(true);
        }
      });
}

}  // namespace mall

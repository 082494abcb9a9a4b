#pragma once
// What the two review pages share: the load of the sub-order's review data, the text area with
// its placeholder and 300-character limit, the picked photos (camera or photo library, at most
// nine) in a grid of five to a row with deletion and preview, the more-menu, and the multipart
// upload of the text fields with the photos.
//
// Opened by its route (ReviewRoute) with the sub-order, the item's index path and a block; after a
// successful upload the page pops while it is the top page, posts that the item was reviewed (every
// order list shown marks it) and calls the block with the index path. Upload replies hold the page
// weakly: when the page has gone, the toast shows and the review is told all the same.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/value.h"
#include "kit/BaseViewController.h"
#include "review/GoodCommentModel.h"
#include "review/ReviewViews.h"
#include "services/asset_picker.h"
#include "services/image_picker.h"
#include "ui/controls.h"
#include "ui/table_view.h"

namespace mall {

class ReviewEditor : public BaseViewController,
                     public ui::TextViewDelegate,
                     public sdk::ImagePickerControllerDelegate,
                     public sdk::AssetPickerControllerDelegate {
 public:
  using Block = std::function<void(ui::IndexPath)>;
  static constexpr std::size_t kMaxPhotos = 9;
  static constexpr std::size_t kMaxTextLength = 300;  // UTF-16 units
  static constexpr long kDeleteTagBase = 10;          // a photo's delete badge: its index + 10
  static constexpr const char* kPlaceholder = "其他买家需要您的帮助，写下您的评价吧(限300字)";

  // ---- Inputs ----
  std::string cOrderSn;
  ui::IndexPath indexPath{0, 0};
  Block block;

  // ---- State ----
  std::vector<std::shared_ptr<ui::Image>> imageArray;
  std::shared_ptr<GoodCommentModel> goodCommentModel;
  std::shared_ptr<goodsView> good;
  std::shared_ptr<ui::View> editv;
  std::shared_ptr<ui::TextView> textView;
  std::shared_ptr<ui::Label> placeholderLabel;
  std::shared_ptr<ui::Button> addPic;
  std::shared_ptr<ui::Button> postPayBtn;
  bool butIsSelect = false;

  void viewDidLoad() override;
  void viewDidAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  // GET of the page's load path with "cOrderSn"; success fills goodCommentModel and builds the page.
  void requestMyCouponData();
  virtual void setUpUI() = 0;

  // ---- Text ----
  void textViewDidChange(ui::TextView& view) override;

  // ---- Photos ----
  // The action sheet "亲,您还可以上传N张图片" with "拍照", "相册" and "取消".
  void doActionSheet();
  // 1 camera, 0 library; nothing at nine photos.
  void addPicEvent(int source);
  void selectPhoto();
  void selectPictures();
  void didFinishPickingMediaWithInfo(sdk::ImagePickerController& picker, const fnd::AnyMap& info) override;
  void didFinishPickingAssets(sdk::AssetPickerController& picker,
                              const std::vector<std::shared_ptr<sdk::Asset>>& assets) override;
  // Photo i at (15 + (T + 16) × (i mod 5), text bottom + 16 + (T + 8) × (i div 5)), T = 56; then the
  // add tile after the last photo, and the edit area's height.
  void nineGrid();
  void deleteEvent(long tag);
  // The photo browser over the picked photos, from photo `tag`.
  void tapLocationPhoto(long tag);
  // The photo views of the grid, in order.
  const std::vector<std::shared_ptr<ui::ImageView>>& photoViews() const { return photoViews_; }

  // ---- Bar ----
  void addbarBut();
  void ellipsisAction();
  static void addLine(ui::View& view, const std::string& color);

  // ---- Submission ----
  // Sends the fields and the photos (part "files") to the page's upload path.
  void postImage(const fnd::Value& fields);

 protected:
  virtual std::string pageTitle() const = 0;
  virtual std::string loadPath() const = 0;
  virtual std::string loadFailureText() const = 0;
  virtual std::string uploadPath() const = 0;
  // The toast of an upload that got no reply.
  virtual std::string transportFailureText() const = 0;
  // The follow-up page; false for the first review.
  virtual bool appendsReview() const = 0;
  // Called after the grid changed the edit area's height: move what lies below it.
  virtual void editAreaDidResize() {}
  // The text view, its placeholder and the add tile inside `editv`, the text view at `textTop`.
  void buildEditArea(double textTop, double placeholderY);
  // The white bottom bar with its top line and the submit button; returns the bar.
  std::shared_ptr<ui::View> buildBottomBar(ui::View& parent, double top);
  // The goods row filled from the loaded data; the title's text as given.
  void fillGoodsRow(const std::string& title);
  virtual void postPayBtnClick() = 0;

 private:
  // The store took the review while a page opened from this one was on top: this page closes
  // when it is shown again.
  bool reviewed_ = false;
  std::vector<std::shared_ptr<ui::ImageView>> photoViews_;
  std::vector<std::shared_ptr<ui::Button>> deleteBadges_;
  void appendPhoto(std::shared_ptr<ui::Image> image);
};

}  // namespace mall

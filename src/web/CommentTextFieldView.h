#pragma once
// The comment bar over a community story page: a one-line field while idle, a taller editor
// above the keyboard while typing (hide-keyboard, camera and "发送" buttons), and a photo panel
// in place of the keyboard for up to three photos. The bar checks the text, writes it into the
// comment record and hands record and photos to its delegate; it sends nothing itself.
#include <memory>
#include <string>
#include <vector>

#include "core/CommentStoryRequestModel.h"
#include "kit/TextInputs.h"
#include "ui/collection_view.h"
#include "ui/controls.h"

namespace mall {

class CommentTextFieldViewDelegate {
 public:
  virtual ~CommentTextFieldViewDelegate() = default;
  // Send this comment with these photos (possibly none).
  virtual void sendComment(const CommentStoryRequestModel& comment, const std::vector<std::shared_ptr<ui::Image>>& images) = 0;
  // The add tile was tapped; `tiles` is a copy of the tiles, the add tile last.
  virtual void openChooseImage(const std::vector<std::shared_ptr<ui::Image>>& tiles) = 0;
};

// One photo tile: the picture filling the cell (tag 100) and, on every tile but the add tile, a
// delete button on its top right corner.
class ChooseImageCollectionViewCell : public ui::CollectionViewCell {
 public:
  static constexpr const char* kIdentifier = "ChooseImageCollectionViewCell";
  explicit ChooseImageCollectionViewCell(ui::Rect frame = {});
  std::shared_ptr<ui::ImageView> imageView;
  std::shared_ptr<ui::Button> deleteButton;
};

class CommentTextFieldView : public ui::View,
                             public ui::TextViewDelegate,
                             public ui::CollectionViewDataSource,
                             public ui::CollectionViewDelegate {
 public:
  static constexpr long kTag = 1012;
  static constexpr long kDimTag = 101011;
  static constexpr double kKeyboardHeight = 216;
  static constexpr double kIdleHeight = 46, kEditorHeight = 130, kPanelHeight = 346;
  static constexpr std::size_t kTextLimit = 200;
  static constexpr const char* kPlaceholder = "评论也是一种激励...";
  static constexpr const char* kEmptyText = "评论的内容不能为空";
  static constexpr const char* kPrompt = "最多可添加3张图片";

  enum class Layout { Idle, Editor, PhotoPanel };

  CommentTextFieldView();
  // A new idle bar: empty text with the placeholder, the add tile alone.
  static std::shared_ptr<CommentTextFieldView> create();

  std::weak_ptr<CommentTextFieldViewDelegate> delegate;
  std::weak_ptr<ui::TextViewDelegate> textViewDelegate;
  std::shared_ptr<CommentStoryRequestModel> commentModel = std::make_shared<CommentStoryRequestModel>();
  double height = kIdleHeight;
  double positionY = 0;

  std::shared_ptr<UIPlaceholderTextView> textView;
  std::shared_ptr<ui::View> toolbar;
  std::shared_ptr<ui::Button> hideKeyboardButton, cameraButton, sendCommentButton;
  std::shared_ptr<ui::Label> promptLabel;
  std::shared_ptr<ui::CollectionView> imageCollectionView;

  // Adds picked photos in front of the earlier ones; one already held is not added again.
  void setChoosedImageArray(const std::vector<std::shared_ptr<ui::Image>>& images);
  // Hides the keyboard and returns to the idle layout; text and photos stay.
  void resetState();
  // The chosen photos (the tiles without the add tile).
  std::vector<std::shared_ptr<ui::Image>> chosenImages() const;
  const std::vector<std::shared_ptr<ui::Image>>& tiles() const { return tiles_; }
  Layout layout() const { return layout_; }

  void hideKeyboardAction();
  void cameraAction();
  void sendAction();
  void deleteTile(std::size_t index);

  // The weight of a text against the limit: its non-zero bytes in UTF-16 (a basic Latin
  // character 1, a typical Chinese character 2).
  static std::size_t weightedLength(const std::string& text);

  // Text view delegate.
  bool textViewShouldBeginEditing(ui::TextView& view) override;
  void textViewDidBeginEditing(ui::TextView& view) override;
  bool textViewShouldEndEditing(ui::TextView& view) override;
  void textViewDidEndEditing(ui::TextView& view) override;
  bool shouldChangeTextInRange(ui::TextView& view, ui::Range range, const std::string& text) override;
  void textViewDidChange(ui::TextView& view) override;

  // Photo strip.
  int numberOfItemsInSection(ui::CollectionView&, int) override { return static_cast<int>(tiles_.size()); }
  std::shared_ptr<ui::CollectionViewCell> cellForItemAtIndexPath(ui::CollectionView& view, ui::IndexPath path) override;
  void didSelectItemAtIndexPath(ui::CollectionView& view, ui::IndexPath path) override;

 private:
  void setupUI();
  void enterIdle();
  void enterEditor();
  void enterPhotoPanel();
  // The editor's buttons and text view at the top of a frame `barHeight` high.
  void layoutEditorParts(double barHeight, bool showPhotos);
  void showDimmedArea();
  std::string editorPlaceholder() const;
  void resetTiles();

  std::vector<std::shared_ptr<ui::Image>> tiles_;
  bool photoPanel_ = false;
  Layout layout_ = Layout::Idle;
  std::weak_ptr<ui::View> dimmed_;
};

}  // namespace mall

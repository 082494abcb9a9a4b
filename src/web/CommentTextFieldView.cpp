/*
 * Moves a comment bar between three layouts: a one-line field, an editor above the keyboard and a
 * photo panel in the keyboard's place. After create() has built the bar, the text view's editing
 * callbacks and the buttons pick the layout; photoPanel_ tells the end-editing callback whether
 * the keyboard made way for the panel or the bar should go idle. tiles_ feeds the photo strip and
 * ends with the add tile, so the chosen photos are the tiles before it. Sending escapes the text
 * into commentModel and passes that record and the photos to the delegate. Going idle drops the
 * reply target but keeps text and photos.
 */
#include "web/CommentTextFieldView.h"

#include <algorithm>

#include "foundation/url.h"
#include "kit/ColorExtensions.h"
#include "kit/Tools.h"
#include "ui/animation.h"
#include "ui/application.h"
#include "ui/gesture.h"

namespace mall {

namespace {
constexpr const char* kAddTileImage = "image_add_btn";
constexpr const char* kCameraImage = "camera_btn";
constexpr const char* kKeyboardImage = "keyboard_btn";
constexpr double kTileSide = 60;

double commentScreenWidth() { return ui::Screen::main().bounds().width(); }

std::shared_ptr<ui::Button> commentBarButton(const char* image) {
  auto button = ui::make<ui::Button>(ui::ButtonType::Custom);
  button->setImage(ui::Image::named(image), ui::ControlState::Normal);
  return button;
}
}  // namespace

// ---- Photo tile ----

ChooseImageCollectionViewCell::ChooseImageCollectionViewCell(ui::Rect frame) : ui::CollectionViewCell(frame) {
  imageView = ui::make<ui::ImageView>(ui::Rect(0, 0, kTileSide, kTileSide));
  imageView->setTag(100);
  contentView().addSubview(imageView);
  deleteButton = commentBarButton("close_image_btn");
  // The button is as large as the tile and centred on its top right corner: x runs from 30 to 90
  // and y from -30 to 30, so its centre is at (60, 0).
  deleteButton->setFrame(ui::Rect(kTileSide - kTileSide / 2, -kTileSide / 2, kTileSide, kTileSide));
  contentView().addSubview(deleteButton);
}

// ---- The bar ----

CommentTextFieldView::CommentTextFieldView() {
  positionY = ui::Screen::main().bounds().height() - kIdleHeight;
}

// setupUI() calls shared(), which needs an owning pointer, so it runs here and not in the
// constructor. A bar made without create() has no subviews and an empty tiles_.
std::shared_ptr<CommentTextFieldView> CommentTextFieldView::create() {
  auto bar = ui::make<CommentTextFieldView>();
  bar->setupUI();
  return bar;
}

void CommentTextFieldView::setupUI() {
  // The bar owns the buttons and the buttons own their handlers, so a strong pointer in a handler
  // would form a cycle and keep the bar alive for good.
  std::weak_ptr<CommentTextFieldView> weak = std::static_pointer_cast<CommentTextFieldView>(shared());
  toolbar = ui::make<ui::View>();
  toolbar->setBackgroundColor(colorWithHex("F7F7F7"));
  addSubview(toolbar);
  textView = ui::make<UIPlaceholderTextView>();
  textView->font = ui::Font::systemFont(14);
  // The cast goes down to this class first and then up to the delegate base, because a static cast
  // cannot go straight from one base class to another.
  textView->setDelegate(std::static_pointer_cast<ui::TextViewDelegate>(std::static_pointer_cast<CommentTextFieldView>(shared())));
  addSubview(textView);
  hideKeyboardButton = commentBarButton("hidekeyboard_btn");
  hideKeyboardButton->addTarget(
      this, [weak](ui::Control&) { if (auto bar = weak.lock()) bar->hideKeyboardAction(); },
      ui::ControlEvent::TouchUpInside);
  addSubview(hideKeyboardButton);
  cameraButton = commentBarButton(kCameraImage);
  cameraButton->addTarget(
      this, [weak](ui::Control&) { if (auto bar = weak.lock()) bar->cameraAction(); }, ui::ControlEvent::TouchUpInside);
  addSubview(cameraButton);
  sendCommentButton = ui::make<ui::Button>(ui::ButtonType::Custom);
  sendCommentButton->setTitle("发送", ui::ControlState::Normal);
  sendCommentButton->titleLabel().setFont(ui::Font::systemFont(12));
  sendCommentButton->setBackgroundColor(colorWithHex("3DBFFC"));
  sendCommentButton->layer().cornerRadius = 5;
  sendCommentButton->addTarget(
      this, [weak](ui::Control&) { if (auto bar = weak.lock()) bar->sendAction(); }, ui::ControlEvent::TouchUpInside);
  addSubview(sendCommentButton);
  promptLabel = ui::make<ui::Label>();
  promptLabel->setText(kPrompt);
  promptLabel->setTextColor(ui::Color::lightGrayColor());
  promptLabel->setFont(ui::Font::systemFont(12));
  addSubview(promptLabel);
  auto flow = std::make_shared<ui::CollectionViewFlowLayout>();
  flow->itemSize = ui::Size(kTileSide, kTileSide);
  flow->sectionInset.top = 10;
  flow->minimumLineSpacing = 0;
  flow->minimumInteritemSpacing = 0;
  imageCollectionView = ui::make<ui::CollectionView>(ui::Rect(), flow);
  imageCollectionView->setBackgroundColor(ui::Color::clearColor());
  imageCollectionView->registerClass<ChooseImageCollectionViewCell>(ChooseImageCollectionViewCell::kIdentifier);
  imageCollectionView->setDataSource(std::static_pointer_cast<ui::CollectionViewDataSource>(std::static_pointer_cast<CommentTextFieldView>(shared())));
  imageCollectionView->setDelegate(std::static_pointer_cast<ui::CollectionViewDelegate>(std::static_pointer_cast<CommentTextFieldView>(shared())));
  addSubview(imageCollectionView);

  textView->setText("");
  textView->setPlaceholder(kPlaceholder);
  // Must come after imageCollectionView is made, since resetTiles() reloads it.
  resetTiles();
  layout_ = Layout::Editor;  // so that the idle layout is laid out in full
  enterIdle();
}

void CommentTextFieldView::resetTiles() {
  tiles_ = {ui::Image::named(kAddTileImage)};
  imageCollectionView->reloadData();
}

// Needs at least the add tile in tiles_, or end() - 1 would be out of range. resetTiles() puts it
// there and deleteTile() refuses to remove it.
std::vector<std::shared_ptr<ui::Image>> CommentTextFieldView::chosenImages() const {
  return std::vector<std::shared_ptr<ui::Image>>(tiles_.begin(), tiles_.end() - 1);
}

// ---- Layouts ----

void CommentTextFieldView::enterIdle() {
  // Read before layout_ is overwritten; it decides below whether this is a real change of layout
  // or just a repeated call.
  const bool wasIdle = layout_ == Layout::Idle;
  layout_ = Layout::Idle;
  const double w = commentScreenWidth();
  setFrame(ui::Rect(0, positionY, w, kIdleHeight));
  toolbar->setFrame(bounds());
  textView->setFrame(ui::Rect(10, (kIdleHeight - 30) / 2, w - 20, 30));
  textView->layer().borderWidth = 1;
  textView->layer().borderColor = colorWithHex("DDDDDD");
  textView->layer().cornerRadius = 5;
  // The parts have different widget types, so each is cast to ui::View* to give the braced list a
  // single element type.
  for (ui::View* part : {static_cast<ui::View*>(hideKeyboardButton.get()), static_cast<ui::View*>(cameraButton.get()),
                         static_cast<ui::View*>(sendCommentButton.get()), static_cast<ui::View*>(promptLabel.get()),
                         static_cast<ui::View*>(imageCollectionView.get())})
    part->setHidden(true);
  // hideKeyboardAction() can get here twice, first through the end-editing callback and then by
  // its own call. The second pass has nothing left to fade out or clear.
  if (wasIdle) return;
  if (auto dim = dimmed_.lock()) {
    std::weak_ptr<ui::View> weakDim = dim;
    ui::Animation::animate(
        0.25, [dim] { dim->setAlpha(0); },
        [weakDim](bool) {
          if (auto view = weakDim.lock()) view->removeFromSuperview();
        });
  }
  textView->setPlaceholder(kPlaceholder);
  // The next comment then answers the story again and not the person addressed before. storyId and
  // userCode stay, as they belong to the page and the member.
  commentModel->commentId.clear();
  commentModel->commentToCode.clear();
  commentModel->commentToUserName.clear();
}

void CommentTextFieldView::layoutEditorParts(double barHeight, bool showPhotos) {
  const double w = commentScreenWidth();
  // Both tall layouts share one top edge, so the buttons stay put when switching. On a screen 667
  // high positionY is 621 and the top is 621 - 84 - 216 = 321. The editor (130) ends at 451, right
  // above a 216 high keyboard; the panel (346) ends at 667, the bottom of the screen.
  setFrame(ui::Rect(0, positionY - (kEditorHeight - kIdleHeight) - kKeyboardHeight, w, barHeight));
  toolbar->setFrame(bounds());
  hideKeyboardButton->setFrame(ui::Rect(20, 10, 25, 25));
  cameraButton->setFrame(ui::Rect(w - 45, 10, 25, 25));
  sendCommentButton->setFrame(ui::Rect(w - 68, 63, 50, 25));
  textView->setFrame(ui::Rect(18, 37, w - 96, 80));
  textView->layer().borderWidth = 0;
  textView->layer().cornerRadius = 0;
  for (auto* part : {hideKeyboardButton.get(), cameraButton.get(), sendCommentButton.get()}) part->setHidden(false);
  promptLabel->setFrame(ui::Rect(18, 130, 200, 15));
  imageCollectionView->setFrame(ui::Rect(15, 150, w - 30, 180));
  promptLabel->setHidden(!showPhotos);
  imageCollectionView->setHidden(!showPhotos);
}

void CommentTextFieldView::enterEditor() {
  layout_ = Layout::Editor;
  layoutEditorParts(kEditorHeight, false);
  // Read from commentModel at this moment: a reply target set later does not show until the editor
  // is entered again.
  textView->setPlaceholder(editorPlaceholder());
  showDimmedArea();
}

void CommentTextFieldView::enterPhotoPanel() {
  layout_ = Layout::PhotoPanel;
  layoutEditorParts(kPanelHeight, true);
  showDimmedArea();
}

void CommentTextFieldView::showDimmedArea() {
  auto* parent = superview();
  if (!parent) return;
  // A dim view already in the parent is kept, so switching between editor and photo panel does not
  // stack a second one and darken the page further.
  for (const auto& child : parent->subviews())
    if (child->tag() == kDimTag) return;
  auto dim = ui::make<ui::View>(ui::Rect(0, 0, parent->width(), parent->height()));
  dim->setTag(kDimTag);
  dim->setBackgroundColor(ui::Color::blackColor());
  dim->setAlpha(0);
  std::weak_ptr<CommentTextFieldView> weak = std::static_pointer_cast<CommentTextFieldView>(shared());
  dim->addGestureRecognizer(ui::make<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer&) {
    if (auto bar = weak.lock()) bar->hideKeyboardAction();
  }));
  // Below the bar but above the views already under it: taps on the page close the editor, while
  // the bar stays bright and usable.
  parent->insertSubviewBelow(dim, this);
  // Held weakly because the parent owns the view; if the parent drops it first, enterIdle() finds
  // nothing to fade.
  dimmed_ = dim;
  ui::Animation::animate(0.25, [dim] { dim->setAlpha(0.7); });
}

// No commentToCode means the story itself is answered. With a code, the name is appended if known:
// "Li" gives "回复Li".
std::string CommentTextFieldView::editorPlaceholder() const {
  if (commentModel->commentToCode.empty()) return "回复楼主";
  if (commentModel->commentToUserName.empty()) return "回复";
  return "回复" + commentModel->commentToUserName;
}

// ---- Actions ----

void CommentTextFieldView::hideKeyboardAction() {
  // Cleared before the keyboard goes, so that textViewDidEndEditing() takes the bar to idle.
  photoPanel_ = false;
  textView->resignFirstResponder();
  // Needed when the photo panel is open: the text view is then no longer being edited, so no
  // end-editing callback would bring the bar back.
  enterIdle();
}

void CommentTextFieldView::resetState() { hideKeyboardAction(); }

void CommentTextFieldView::cameraAction() {
  const auto shown = cameraButton->imageForState(ui::ControlState::Normal);
  // The button's picture decides the direction: the camera, or no picture at all, opens the panel,
  // and the keyboard picture goes back to typing.
  if (!shown || shown->name() == kCameraImage) {
    // Must be set before resignFirstResponder(). Otherwise textViewDidEndEditing() would enter the
    // idle layout and clear the reply target on the way to the panel.
    photoPanel_ = true;
    textView->resignFirstResponder();
    enterPhotoPanel();
    cameraButton->setImage(ui::Image::named(kKeyboardImage), ui::ControlState::Normal);
  } else {
    photoPanel_ = false;
    // The editor layout is not entered here; it follows from textViewDidBeginEditing().
    textView->becomeFirstResponder();
    cameraButton->setImage(ui::Image::named(kCameraImage), ui::ControlState::Normal);
  }
}

void CommentTextFieldView::sendAction() {
  const std::string text = textView->text();
  // Only a text of no characters is refused; one made of blanks passes.
  if (text.empty()) {
    Tools::thePopUpView(kEmptyText);
    return;
  }
  // Escaped as a URL string: blanks, line breaks and non-ASCII become %XX, URL delimiters stay.
  commentModel->inputval = fnd::percentEncode(text, fnd::kURLLegacyAllowedSet);
  // The delegate gets a reference to the bar's own record. If it returns the bar to idle during
  // the call, the reply fields are cleared in that record too, so it must copy what it needs
  // first.
  if (auto d = delegate.lock()) d->sendComment(*commentModel, chosenImages());
}

void CommentTextFieldView::setChoosedImageArray(const std::vector<std::shared_ptr<ui::Image>>& images) {
  // Going backwards while inserting at the front keeps the picked order: with tiles [c, add] and
  // images [a, b], b goes in first and then a, giving [a, b, c, add].
  for (auto it = images.rbegin(); it != images.rend(); ++it) {
    // Compares pointers, not pictures: the same photo loaded as another object counts as new. The
    // add tile is skipped as well if the list given to openChooseImage() comes back whole.
    if (!*it || std::find(tiles_.begin(), tiles_.end(), *it) != tiles_.end()) continue;
    tiles_.insert(tiles_.begin(), *it);
  }
  imageCollectionView->reloadData();
}

void CommentTextFieldView::deleteTile(std::size_t index) {
  // With three tiles, indexes 0 and 1 can be deleted; 2 is the add tile, and larger values from an
  // outdated tag are ignored too.
  if (index + 1 >= tiles_.size()) return;  // the add tile stays
  tiles_.erase(tiles_.begin() + static_cast<std::ptrdiff_t>(index));
  // Also renumbers the delete buttons, whose tags hold positions that have just shifted.
  imageCollectionView->reloadData();
}

// Decodes UTF-8 by hand and weighs each UTF-16 unit. "a" (U+0061) weighs 1 and "中" (U+4E2D) 2, but
// "一" (U+4E00) only 1, as its low byte is zero.
std::size_t CommentTextFieldView::weightedLength(const std::string& text) {
  auto bytesOf = [](std::uint32_t unit) { return (unit & 0xFF ? 1u : 0u) + (unit & 0xFF00 ? 1u : 0u); };
  std::size_t weight = 0;
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    // A stray continuation byte (0x80 to 0xBF) is taken as a character of its own, so the loop
    // moves on even in malformed text.
    const std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    char32_t cp = length == 1 ? lead : lead & (0x7F >> length);
    // The second condition stops a sequence cut off at the end of the text from reading past it.
    for (std::size_t k = 1; k < length && i + k < text.size(); ++k)
      cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    i += length;
    if (cp < 0x10000) {
      weight += bytesOf(cp);
    } else {
      // Above U+FFFF the character is split into its surrogate pair. U+1F600 gives v = 0xF600 and
      // the units D83D and DE00, which weigh 2 + 1 = 3.
      const std::uint32_t v = static_cast<std::uint32_t>(cp) - 0x10000;
      weight += bytesOf(0xD800 + (v >> 10)) + bytesOf(0xDC00 + (v & 0x3FF));
    }
  }
  return weight;
}

// ---- Text view delegate ----

bool CommentTextFieldView::textViewShouldBeginEditing(ui::TextView& view) {
  auto other = textViewDelegate.lock();
  return !other || other->textViewShouldBeginEditing(view);
}

void CommentTextFieldView::textViewDidBeginEditing(ui::TextView& view) {
  // The field can also be tapped while the photo panel is open; without this, the next end of
  // editing would be taken for a switch to the panel and the bar would not go idle.
  photoPanel_ = false;
  if (auto other = textViewDelegate.lock()) other->textViewDidBeginEditing(view);
  enterEditor();
}

bool CommentTextFieldView::textViewShouldEndEditing(ui::TextView& view) {
  auto other = textViewDelegate.lock();
  return !other || other->textViewShouldEndEditing(view);
}

void CommentTextFieldView::textViewDidEndEditing(ui::TextView& view) {
  if (auto other = textViewDelegate.lock()) other->textViewDidEndEditing(view);
  if (!photoPanel_) enterIdle();
}

bool CommentTextFieldView::shouldChangeTextInRange(ui::TextView&, ui::Range, const std::string& text) {
  textView->textViewChangedWithPlaceholder();
  // An empty replacement is a deletion. It has to pass at any weight, or a text over the limit
  // could never be shortened.
  if (text.empty()) return true;
  // The inserted text is not weighed: one last insertion may carry the text past the limit.
  return weightedLength(textView->text()) <= kTextLimit;
}

void CommentTextFieldView::textViewDidChange(ui::TextView& view) {
  if (auto other = textViewDelegate.lock()) other->textViewDidChange(view);
}

// ---- Photo strip ----

std::shared_ptr<ui::CollectionViewCell> CommentTextFieldView::cellForItemAtIndexPath(ui::CollectionView& view,
                                                                                    ui::IndexPath path) {
  auto cell = std::dynamic_pointer_cast<ChooseImageCollectionViewCell>(
      view.dequeueReusableCellWithReuseIdentifier(ChooseImageCollectionViewCell::kIdentifier, path));
  const auto index = static_cast<std::size_t>(path.item());
  cell->imageView->setImage(tiles_.at(index));
  cell->deleteButton->setHidden(index + 1 == tiles_.size());
  cell->deleteButton->setTag(static_cast<long>(index));
  // Cells are reused: without this, handlers would pile up and one tap would delete several tiles.
  cell->deleteButton->removeTarget(this);
  std::weak_ptr<CommentTextFieldView> weak = std::static_pointer_cast<CommentTextFieldView>(shared());
  cell->deleteButton->addTarget(
      this,
      [weak](ui::Control& sender) {
        if (auto bar = weak.lock()) bar->deleteTile(static_cast<std::size_t>(sender.tag()));
      },
      ui::ControlEvent::TouchUpInside);
  return cell;
}

void CommentTextFieldView::didSelectItemAtIndexPath(ui::CollectionView&, ui::IndexPath path) {
  // Only the add tile reacts; a tap on a photo does nothing.
  if (static_cast<std::size_t>(path.item()) + 1 != tiles_.size()) return;
  if (auto d = delegate.lock()) d->openChooseImage(tiles_);
}

}  // namespace mall

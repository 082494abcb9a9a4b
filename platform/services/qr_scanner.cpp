/*
 * Shows a text field in place of a camera and passes the typed text to the completion block. Each
 * screen logs its creation, showing, answer or cancellation in one process-wide record. Both the
 * button and outside callers go through answer(), which accepts one text, dismisses the screen and
 * then runs the block.
 */
#include "services/qr_scanner.h"

#include "foundation/lifetime.h"

namespace sdk {

namespace {
struct ScannerRecord {
  // Weak, so the record does not keep a closed screen alive; latest() then gives null.
  std::weak_ptr<QRScannerViewController> latest;
  std::vector<std::string> calls;
};

ScannerRecord& scannerRecord() {
  static auto* record = [] {
    auto* created = new ScannerRecord();
    fnd::registerTestReset([created] { *created = {}; });
    return created;
  }();
  return *record;
}
}  // namespace

QRScannerViewController::QRScannerViewController(std::string cardName, std::string avatar)
    : cardName_(std::move(cardName)), avatar_(std::move(avatar)) {
  scannerRecord().calls.push_back("make card=" + cardName_ + " avatar=" + avatar_);
}

void QRScannerViewController::viewDidLoad() {
  // Set on loading rather than construction, so a scanner that was made but not shown is not found
  // here. The controller must be owned by a shared_ptr.
  scannerRecord().latest = std::static_pointer_cast<QRScannerViewController>(shared_from_this());
  scannerRecord().calls.push_back("show");
  setTitle("扫一扫");
  view()->setBackgroundColor(ui::Color::blackColor());
  field_ = ui::make<ui::TextField>(ui::Rect{20, 100, view()->bounds().width() - 40, 30});
  field_->setPlaceholder("二维码内容");
  view()->addSubview(field_);
  auto scan = ui::make<ui::Button>(ui::ButtonType::System, ui::Rect{20, 140, 80, 30});
  scan->setTitle("识别", ui::ControlState::Normal);
  scan->addTarget(
      this,
      [this](ui::Control&) {
        if (!field_->text().empty()) answer(field_->text());
      },
      ui::ControlEvent::TouchUpInside);
  view()->addSubview(scan);
  auto close = ui::make<ui::Button>(ui::ButtonType::System, ui::Rect{110, 140, 80, 30});
  close->setTitle("取消", ui::ControlState::Normal);
  close->addTarget(
      this,
      [this](ui::Control&) {
        // Cancelling is logged and closes the screen without running the completion block.
        scannerRecord().calls.push_back("cancel");
        dismissViewControllerAnimated(true);
      },
      ui::ControlEvent::TouchUpInside);
  view()->addSubview(close);
}

void QRScannerViewController::answer(const std::string& text) {
  if (answered_) return;
  // Set before the dismissal starts, so a second tap meanwhile is ignored and the block runs at
  // most once.
  answered_ = true;
  scannerRecord().calls.push_back("answer " + text);
  // The dismissal's completion holds its own copies of block and text, so it needs nothing from
  // this controller.
  auto block = block_;
  dismissViewControllerAnimated(true, [block, text] {
    if (block) block(text);
  });
}

std::shared_ptr<QRScannerViewController> QRScannerViewController::latest() { return scannerRecord().latest.lock(); }
const std::vector<std::string>& QRScannerViewController::calls() { return scannerRecord().calls; }

}  // namespace sdk

#pragma once
// Stand-in for the QR-code scanner: a screen shown modally that yields the text of a code. There
// is no camera here: a test answers with answer(text), a person types the text and taps "识别".
// It never yields a text on its own. Every screen made and every answer is recorded. Main thread
// only.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/color.h"
#include "ui/controls.h"
#include "ui/view_controller.h"

namespace sdk {

class QRScannerViewController : public ui::ViewController {
 public:
  using ResultBlock = std::function<void(const std::string& text)>;
  // A scanner for a card name and an avatar (both may be empty).
  QRScannerViewController(std::string cardName = {}, std::string avatar = {});

  // Called with the text once, after the scanner has closed.
  void setCompletionCallBack(ResultBlock block) { block_ = std::move(block); }
  ui::Color titleColor = ui::Color::whiteColor();
  ui::Color tintColor = ui::Color::whiteColor();

  void viewDidLoad() override;
  // Yields `text` (closes the scanner first).
  void answer(const std::string& text);

  // The scanner shown last (tests), and what the scanners made so far were asked.
  static std::shared_ptr<QRScannerViewController> latest();
  static const std::vector<std::string>& calls();

 private:
  std::string cardName_, avatar_;
  ResultBlock block_;
  std::shared_ptr<ui::TextField> field_;
  bool answered_ = false;
};

}  // namespace sdk

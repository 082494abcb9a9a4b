#pragma once
// AppTest with the UI stand-in tidied before and after each test (UiDriver::reset), for tests
// that build views by hand.

#include "support/app_test.h"
#include "ui/animation.h"
#include "ui/application.h"
#include "ui/controls.h"
#include "ui/font.h"
#include "ui/image.h"

// A minimal controller owning a view, as screens do.
class StubController : public ui::ViewControllerBase {
 public:
  explicit StubController(std::string title = "Stub") : title_(std::move(title)) {}
  std::shared_ptr<ui::View> view() override {
    if (!view_) {
      view_ = ui::make<ui::View>();
      view_->setViewController(std::static_pointer_cast<ui::ViewControllerBase>(shared_from_this()));
    }
    return view_;
  }
  bool isViewLoaded() const override { return view_ != nullptr; }
  Responder* nextResponder() const override { return view_ ? view_->superview() : nullptr; }
  std::string screenTitle() const override { return title_; }

 private:
  std::string title_;
  std::shared_ptr<ui::View> view_;
};

class UiTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    ui_.reset();
  }
  void TearDown() override {
    ui_.reset();
    AppTest::TearDown();
  }
};

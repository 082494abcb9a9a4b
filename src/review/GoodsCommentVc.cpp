/*
 * Builds the first-review page from the loaded data and turns its input into one set of upload
 * fields. The base class calls setUpUI after a good load reply, so goodCommentModel is set by
 * then. The builders run from top to bottom because the star panel takes its position from the
 * finished edit area. On submit the input is checked step by step, and postImage then sends the
 * fields together with the photos.
 */
#include "review/GoodsCommentVc.h"

#include <cstdio>

#include "foundation/log.h"
#include "kit/ColorExtensions.h"
#include "kit/Tools.h"
#include "ui/application.h"
#include "ui/font.h"

namespace mall {

void GoodsCommentVc::setUpUI() {
  setupCommentUI();
  seetupStarCommentUI();
  postCommentUI();
}

void GoodsCommentVc::setupCommentUI() {
  const double W = ui::Screen::main().bounds().width();
  good = ui::make<goodsView>(ui::Rect(0, 0, W, 64));
  fillGoodsRow(goodCommentModel->productName);
  view()->addSubview(good);

  // Takes the space left between the 64-point goods row and the 44-point bottom bar: a view 600
  // points high gives a container of 492.
  ContainerView = ui::make<ui::View>(ui::Rect(0, 64, W, view()->bounds().height() - 64 - 44));
  ContainerView->setBackgroundColor(colorWithHex("efeff4"));
  view()->addSubview(ContainerView);

  // The height starts at 0 and is set by buildEditArea from the add tile, so that call must come
  // before the star panel is placed.
  editv = ui::make<ui::View>(ui::Rect(0, 0, W, 0));
  editv->setBackgroundColor(ui::Color::whiteColor());
  ContainerView->addSubview(editv);
  buildEditArea(16, 6);
}

void GoodsCommentVc::seetupStarCommentUI() {
  startView = StartView::create();
  startView->setFrame(ui::Rect(0, editv->frame().maxY() + 8, ContainerView->frame().width(), StartView::kPanelHeight));
  ContainerView->addSubview(startView);
}

// Keeps the star panel 8 points below the edit area when photo rows come or go. The grid can
// report a resize only through this hook, and the guard covers a panel not yet built.
void GoodsCommentVc::editAreaDidResize() {
  if (!startView) return;
  const ui::Rect f = startView->frame();
  startView->setFrame(ui::Rect(f.x(), editv->frame().maxY() + 8, f.width(), f.height()));
}

void GoodsCommentVc::postCommentUI() {
  auto bar = buildBottomBar(*view(), view()->bounds().height() - 44);
  anonyPayBtn = ui::make<ui::Button>(ui::ButtonType::Custom, ui::Rect(12, 10, 24, 24));
  anonyPayBtn->setImage(ui::Image::named("匿名选择"), ui::ControlState::Normal);
  anonyPayBtn->setImage(ui::Image::named("匿名选择1"), ui::ControlState::Selected);
  // Anonymity is on by default. The button's selected state is the only record of the choice, and
  // submission reads it as 1 or 0.
  anonyPayBtn->setSelected(true);
  std::weak_ptr<GoodsCommentVc> weak = self<GoodsCommentVc>();
  anonyPayBtn->addTarget(this, [weak](ui::Control&) {
    if (auto page = weak.lock()) page->anonyPayBtnTap();
  }, ui::ControlEvent::TouchUpInside);
  bar->addSubview(anonyPayBtn);
  auto label = ui::make<ui::Label>();
  label->setText("匿名评价");
  label->setFont(ui::Font::named("PingFangSC-Regular", 13));
  label->setTextColor(colorWithHex("19191a"));
  label->sizeToFit();
  label->setFrame(ui::Rect(anonyPayBtn->frame().maxX() + 5, anonyPayBtn->frame().midY() - label->frame().height() / 2,
                           label->frame().width(), label->frame().height()));
  bar->addSubview(label);
}

void GoodsCommentVc::anonyPayBtnTap() { anonyPayBtn->setSelected(!anonyPayBtn->isSelected()); }

void GoodsCommentVc::touchesBegan(const ui::Touches&) { view()->endEditing(true); }

void GoodsCommentVc::postPayBtnClick() {
  if (!goodCommentModel || !startView) return;
  if (cOrderSn.empty()) {
    fnd::log("网单号不能为空");
    return;
  }
  if (goodCommentModel->addTime.empty()) {
    fnd::log("添加时间不能为空");
    return;
  }
  if (textView->text().empty()) {
    Tools::alertWithMessage("评论文字不能为空!");
    return;
  }
  // Zero means not rated yet, so a single missing score stops the submission.
  if (startView->zonHeStarNum == 0 || startView->StarNum1 == 0 || startView->StarNum2 == 0 ||
      startView->StarNum3 == 0 || startView->StarNum4 == 0) {
    Tools::alertWithMessage("请完成所有星星点评后再提交!");
    return;
  }
  // Scores 5, 4, 5 and 3 become "5,4,5,3". Four 64-bit numbers of up to 20 characters, three
  // commas and the terminator need 84 bytes, so 96 suffice.
  char scores[96];
  std::snprintf(scores, sizeof scores, "%lld,%lld,%lld,%lld", static_cast<long long>(startView->StarNum1),
                static_cast<long long>(startView->StarNum2), static_cast<long long>(startView->StarNum3),
                static_cast<long long>(startView->StarNum4));
  fnd::Value fields{{"cOrderSn", cOrderSn},
                    {"addTime", timeConverSion(fnd::Value(goodCommentModel->addTime), 3)},
                    {"content", textView->text()},
                    {"star_val", std::to_string(startView->zonHeStarNum)},
                    {"appendStar_value", std::string(scores)},
                    {"anonymity", anonyPayBtn->isSelected() ? 1 : 0}};
  postImage(fields);
}

}  // namespace mall

#pragma once
// "商品评价": the review of one item of a received order. It loads the item's review data, shows
// the item, and takes a text, up to nine photos, an overall score and four service scores (the
// star panel) and the anonymity choice; "提交评价" checks them in order and uploads all of them in
// one multipart request.
#include <memory>
#include <string>

#include "review/ReviewEditor.h"

namespace mall {

class GoodsCommentVc : public ReviewEditor {
 public:
  std::shared_ptr<ui::View> ContainerView;
  std::shared_ptr<StartView> startView;
  std::shared_ptr<ui::Button> anonyPayBtn;

  void setUpUI() override;
  void setupCommentUI();
  void seetupStarCommentUI();
  void postCommentUI();
  void anonyPayBtnTap();
  void postPayBtnClick() override;
  void touchesBegan(const ui::Touches& touches) override;

 protected:
  std::string pageTitle() const override { return "商品评价"; }
  std::string loadPath() const override { return "member/comments/leave_a_comment.json"; }
  std::string loadFailureText() const override { return "请求数据失败!"; }
  std::string uploadPath() const override { return "member/comments/insertEltItemComment.json"; }
  std::string transportFailureText() const override { return "提交评论失败!"; }
  bool appendsReview() const override { return false; }
  void editAreaDidResize() override;
};

// Registers the composer and the follow-up page under their class names.
void registerReviewScreens();

}  // namespace mall

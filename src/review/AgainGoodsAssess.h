#pragma once
// "商品追加评价": a follow-up to the review already written for one item. It loads the earlier
// review and shows the item with the earlier verdict, text, photos and date; it takes a follow-up
// text and up to nine new photos and uploads them in one multipart request.
#include <memory>
#include <string>
#include <vector>

#include "review/ReviewEditor.h"
#include "ui/scroll_view.h"

namespace mall {

class AgainGoodsAssess : public ReviewEditor {
 public:
  std::shared_ptr<ui::ScrollView> scrollView;
  std::shared_ptr<ui::View> containerView;
  std::shared_ptr<ui::View> commentView;
  std::shared_ptr<ui::Label> contentLabel;
  std::shared_ptr<ui::View> imageContainerView;
  std::shared_ptr<ui::ImageView> lastImageView;
  std::shared_ptr<ui::Label> timeLabel;
  std::size_t imageCount = 0;
  std::shared_ptr<ui::Label> againTitle;

  // "已好评" for a score of 4 or 5, "已中评" for 3, else "已差评".
  static std::string verdict(const std::string& star);
  // The date of "yyyy-MM-dd HH:mm:ss": the part before the first blank, dashes as dots.
  static std::string cutString(const std::string& createTime);

  void setUpUI() override;
  void setupCommentUI();
  void addAgainView();
  void addAssessView();
  void postCommentUI();
  void tapNetWorkPhoto(long tag);
  void postPayBtnClick() override;

 protected:
  std::string pageTitle() const override { return "商品追加评价"; }
  std::string loadPath() const override { return "member/comments/append_comments.json"; }
  std::string loadFailureText() const override { return "请求上次评论数据失败数据失败!"; }
  std::string uploadPath() const override { return "member/comments/updateAppendComments.json"; }
  std::string transportFailureText() const override { return "提交评论失败"; }
  bool appendsReview() const override { return true; }
  void editAreaDidResize() override;
};

}  // namespace mall

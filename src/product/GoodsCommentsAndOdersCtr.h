#pragma once
// "评价晒单": a product's reviews. The score summary heads the table; four tabs (all, good,
// medium, bad) each keep their own list, page counter, row states and scroll offset, so a tab
// already loaded shows again without a request. Pull-down refreshes the shown tab, the footer
// loads further pages (an empty page ends the list), photos open the photo browser, and a
// logged-in shopper replies to a review through a bar above the keyboard.
//
// Made by the product page with the goods id.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/lifetime.h"
#include "kit/BaseViewController.h"
#include "product/CommentViews.h"
#include "product/SGCommAndOderModule.h"
#include "services/refresh_footer.h"
#include "services/refresh_header.h"
#include "ui/controls.h"
#include "ui/table_view.h"

namespace mall {

class GoodsCommentsAndOdersCtr : public BaseViewController,
                                 public ui::TableViewDataSource,
                                 public ui::TableViewDelegate,
                                 public ui::TextFieldDelegate {
 public:
  static constexpr int kTabCount = 4;  // 0 all, 1 good, 2 medium, 3 bad: also the list's kind and tag
  static constexpr const char* kNoMoreDataTitle = "--------没有更多数据--------";

  std::string goodsId;
  int segmentIndex = 0;
  std::shared_ptr<CommentListData> tableData;  // the shown tab's list, or none
  std::int64_t maxContent = 100;                // longest reply, in UTF-16 units
  std::string commentId;                        // the review being replied to

  std::shared_ptr<ui::TableView> categoryTable;
  std::shared_ptr<GoodsCommentSegmentView> commentSegmentView;
  std::shared_ptr<CommentScoreView> commentScoreView;
  std::shared_ptr<ui::View> blackBackView;
  std::shared_ptr<InputView_Simple> inputView;
  std::shared_ptr<sdk::RefreshHeader> refreshHeader;
  std::shared_ptr<sdk::RefreshAutoFooter> refreshFooter;

  // Per tab n (0..3); another n reads none or 0 and writes nothing.
  std::shared_ptr<CommentListData> commentsOfTab(int n) const;
  void setCommentsOfTab(int n, std::shared_ptr<CommentListData> list);
  std::vector<std::string>* statesOfTab(int n);
  int pageOfTab(int n) const;
  void setPageOfTab(int n, int page);
  double offsetOfTab(int n) const;
  void setOffsetOfTab(int n, double y);

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  void showGoodsInfo();
  void showInfoWithIndex(int n);
  void showCommentWithIndex(int n);
  void getCommentFirstPageDataWithType(int n, bool refresh);
  void headerMethod();
  void footerMethod();
  void setCellArrowWithIndex(int row);
  void clickImageWithImageArray(const std::vector<std::string>& images, long index);
  void replyMethodWithIndex(int row);
  void hideKeyboard();
  void sendCommentReplayContent(const std::string& content, const std::string& commentId);

  int numberOfRowsInSection(ui::TableView&, int) override;
  std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView&, ui::IndexPath) override;
  std::optional<double> heightForRowAtIndexPath(ui::TableView&, ui::IndexPath) override;
  void didSelectRowAtIndexPath(ui::TableView&, ui::IndexPath) override;
  void scrollViewDidScroll(ui::ScrollView& scrollView) override;
  bool textFieldShouldReturn(ui::TextField& field) override;

 private:
  void buildSegmentView();
  void buildTable();
  void scrollToOffsetOfTab(int n);
  // The footer shows "no more" for a tab whose last page came back empty.
  void updateFooterForTab(int n);
  // The review at a row of the shown list, or none.
  std::shared_ptr<CommentItemData> reviewAt(int row) const;
  bool isExpanded(int row);
  int rowOfCell(const GCS_CommentCell& cell) const;
  void keyboardWillShow(const ui::Rect& keyboardEnd);

  std::array<std::shared_ptr<CommentListData>, kTabCount> comments_{};
  std::array<std::vector<std::string>, kTabCount> states_{};
  std::array<int, kTabCount> pages_{1, 1, 1, 1};
  std::array<double, kTabCount> offsets_{};
  std::array<bool, kTabCount> noMore_{};
  std::array<fnd::Subscription, kTabCount> firstPageRequests_, morePageRequests_;
  fnd::Subscription scoreRequest_;
  std::shared_ptr<GCS_CommentCell> measuringCell_;  // a row built only to measure heights
  std::shared_ptr<InputView_Simple> retiredInput_;
};

}  // namespace mall

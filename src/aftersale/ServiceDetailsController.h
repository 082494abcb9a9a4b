#pragma once
// The refund-and-return application of one order item: the product, the order time, the quantity,
// the service type "退款退货" and the order's delivery address (shown, not changeable), a reason
// picked from the store's list and a description of at most 200 characters. Submitting sends the
// application once at a time; a reply with the state "S" opens the success page.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "aftersale/AftermarketModel.h"
#include "kit/BaseViewController.h"
#include "ui/controls.h"
#include "ui/picker.h"

namespace mall {

class ServiceDetailsController : public BaseViewController,
                                 public ui::PickerViewDataSource,
                                 public ui::PickerViewDelegate,
                                 public ui::TextViewDelegate {
 public:
  static constexpr const char* kStoryboard = "PayAboutStoryboard";
  static constexpr const char* kIdentifier = "ServiceDetailsController";
  static constexpr const char* kPlaceholder = "请在此描述详细问题（不超200字）";
  static constexpr std::size_t kMaxDescription = 200;  // UTF-16 code units
  // The picker's first row and the default of "确定" (clamped to the list).
  static constexpr int kDefaultReasonRow = 3;

  std::shared_ptr<AftDetailsPageModel> data;
  std::vector<std::string> ReasonArr;
  std::string SeleReasonStr;
  std::shared_ptr<ui::View> pickerView;  // the reason panel
  std::shared_ptr<ui::PickerView> reasonPicker;
  std::shared_ptr<ui::Label> label;  // the applied quantity
  bool butIsSelect = false;

  // Outlets of the scene.
  std::shared_ptr<ui::ImageView> goodsImageV;
  std::shared_ptr<ui::Label> introduction, timeLab, numberLab, classLab, causeLab, nameLab, phoneLab, addressLab;
  std::shared_ptr<ui::Button> causeBut, addressBut, submitBut;
  std::shared_ptr<ui::TextView> textField;
  std::shared_ptr<ui::View> numberView, addressView;
  // The scene's content, made by its storyboard factory (buildScene) and added when the view loads.
  std::shared_ptr<ui::View> scene;
  void buildScene();

  void setData(std::shared_ptr<AftDetailsPageModel> page) { data = std::move(page); }
  // The reason last confirmed with "确定"; empty until then. It is what the application sends.
  const std::string& confirmedReason() const { return confirmedReason_; }
  bool isSubmitting() const { return submitting_; }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidLayoutSubviews() override;

  void causeButtonAction();
  void cancelPicker();
  void determineReason();
  void submitButtonAction();
  void ellipsisAction();
  void detailsData(const fnd::Value& form);

  int numberOfComponentsInPickerView(ui::PickerView&) override { return 1; }
  int numberOfRowsInComponent(ui::PickerView&, int) override { return static_cast<int>(ReasonArr.size()); }
  std::optional<std::string> titleForRow(ui::PickerView&, int row, int) override;
  std::optional<double> widthForComponent(ui::PickerView&, int) override;
  void didSelectRow(ui::PickerView&, int row, int) override;

  bool textViewShouldBeginEditing(ui::TextView&) override;
  bool shouldChangeTextInRange(ui::TextView&, ui::Range, const std::string& replacement) override;
  void textViewDidEndEditing(ui::TextView&) override;

 private:
  void buildReasonPanel();
  // Cuts a description past the limit (whole characters only), with the toast; true when cut.
  bool limitDescription();
  void releaseSubmit();
  // A refusal after a submission that got no answer: the store may have kept that one, so its
  // progress records are asked whether the item has an application, and the person is told so.
  void tellRefusalAfterNoAnswer() const;
  std::string confirmedReason_;
  bool submitting_ = false;
  bool unanswered_ = false;  // a submission of this form got no answer
};

// "申请成功": leads to the progress list, or back to the after-sales list below the form.
class AftermarketApplySucController : public BaseViewController {
 public:
  static constexpr const char* kIdentifier = "AftermarketApplySucController";
  // The page's message; also the toast of an application taken after its form was left.
  static constexpr const char* kAppliedText = "您的售后申请已提交，请等待审核";
  std::shared_ptr<ui::Button> progressButton;
  std::shared_ptr<ui::Label> messageLab;
  void viewDidLoad() override;
  void progressSurvey();
  void backAction(ui::Control* sender) override;
};

// The scenes of the form and the success page in "PayAboutStoryboard".
void registerServiceDetailsScenes();

}  // namespace mall

#pragma once
// Two small views of the order confirmation page: the footer bar with the amount due (or the
// deposit) beside "提交订单", and the delivery-time picker with a day wheel and a slot wheel.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/value.h"
#include "ui/controls.h"
#include "ui/picker.h"

namespace mall {

class OrderFooterView : public ui::View {
 public:
  using CommitBlock = std::function<void()>;
  OrderFooterView(const ui::Rect& frame, CommitBlock block);
  void setCommitBlock(CommitBlock block) { commitBlock = std::move(block); }
  // The amount due: "￥" and the text's amount with two decimals, "," grouping removed; hides
  // the deposit pair.
  void updateCash(const std::string& cash);
  // The deposit: "¥ " and the text's amount with two decimals; hides the amount-due pair.
  void updatepayMentMoney(const std::string& money);
  // Orange and taking touches, or light grey and ignoring them.
  void setSubmitEnabled(bool enabled);

  std::shared_ptr<ui::Label> realPayLabel, realPayMoney, paymentMoneyLabel, paymentMoney;
  std::shared_ptr<ui::Button> submitButton;
  CommitBlock commitBlock;

  void layoutSubviews() override;
};

class TimeChoosePickerView : public ui::View,
                             public ui::PickerViewDataSource,
                             public ui::PickerViewDelegate {
 public:
  // The chosen day and slot as "day,slot", or nothing for "取消".
  using SelectTimeBlock = std::function<void(std::optional<std::string> time)>;
  // `days`: a list of {"day": text, "timeInter": [slot texts]}.
  static std::shared_ptr<TimeChoosePickerView> initWithFrame(const ui::Rect& frame, const fnd::Value& days,
                                                             SelectTimeBlock block);
  explicit TimeChoosePickerView(const ui::Rect& frame) : ui::View(frame) {}

  fnd::Value timeArray;   // null when given empty
  fnd::Value oneDayArray;  // the slots of the day selected in the left wheel
  std::shared_ptr<ui::PickerView> picker;
  std::shared_ptr<ui::Button> but_cansel, but_finished;
  SelectTimeBlock selectTimeBlock;

  void finished();
  void cansel();

  int numberOfComponentsInPickerView(ui::PickerView&) override { return 2; }
  int numberOfRowsInComponent(ui::PickerView&, int component) override;
  std::shared_ptr<ui::View> viewForRow(ui::PickerView&, int row, int component,
                                       std::shared_ptr<ui::View> reusing) override;
  void didSelectRow(ui::PickerView&, int row, int component) override;

 private:
  std::string textAt(int row, int component) const;
};

}  // namespace mall

// The refund-and-return form: the reason picker, the description's rules, the checks before
// sending, the form sent once at a time, and the success page.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "aftersale/ProgressQueryViewController.h"
#include "aftersale/ServiceDetailsController.h"
#include "aftersale/ServiceViewController.h"
#include "aftersale_fixture.h"
#include "foundation/text.h"
#include "ui/scene.h"

namespace aftersale_form_test {

using aftersale_fixture::AftersaleTest;
using aftersale_fixture::kAftersaleSubmitPath;
using mall::ServiceDetailsController;

constexpr const char* kPlaceholder = "请在此描述详细问题（不超200字）";

class AftersaleFormTest : public AftersaleTest {
 protected:
  std::shared_ptr<ServiceDetailsController> openForm(std::vector<std::string> reasons = {"质量问题", "与描述不符",
                                                                                        "破损", "七天无理由", "发错货"}) {
    auto data = std::make_shared<mall::AftDetailsPageModel>();
    data->cOrderSn = "A10001";
    data->count = "1";
    data->productFullName = "冰箱";
    data->regionName = "北京东城区";
    data->address = "东华门街道1号";
    data->reason = fnd::Value::array();
    for (const auto& r : reasons) data->reason.push_back(r);
    auto form = ui::Storyboard::instantiateAs<ServiceDetailsController>("PayAboutStoryboard", "ServiceDetailsController");
    form->setData(data);
    // The form always stands on the after-sales list.
    nav_ = ui::make<ui::NavigationController>(ui::make<ui::ViewController>());
    ui_.show(nav_);
    store.reply("GET", aftersale_fixture::kAftersaleListPath, R"({"success":1,"data":[]})");
    clearToasts();  // an earlier form's would stand for the list's answer
    nav_->pushViewController(ui::make<mall::ServiceViewController>(), false);
    nav_->pushViewController(form, false);
    ui_.settle();
    // The list under the form has answered ("暂无售后数据"); only the form's toasts count from here.
    EXPECT_TRUE(waitFor([&] { return !posted().empty(); }));
    clearToasts();
    return form;
  }
  // Replaces the description as a member would, ending the editing.
  void fill(ServiceDetailsController& form, const std::string& text) {
    ui_.clear(form.textField);
    ui_.type(form.textField, text);
    form.textField->resignFirstResponder();
    ui_.settle();
  }
  void pick(ServiceDetailsController& form, std::optional<int> row) {
    ui_.tap(form.causeBut);
    if (row) form.reasonPicker->pick(*row, 0);
    ui_.tap(ui_.find("确定", form.pickerView.get()));
  }
};

TEST_F(AftersaleFormTest, TheReasonIsTheFourthUntilAnotherIsPickedAndOnlyAConfirmedOneCounts) {
  auto form = openForm();
  EXPECT_EQ(form->classLab->text(), "退款退货");
  EXPECT_EQ(form->label->text(), "1");
  EXPECT_EQ(form->addressLab->text(), "北京东城区东华门街道1号");
  EXPECT_FALSE(form->addressBut->isUserInteractionEnabled());
  EXPECT_TRUE(form->pickerView->isHidden());

  ui_.tap(form->causeBut);
  EXPECT_FALSE(form->pickerView->isHidden());
  EXPECT_TRUE(console().contains("原因被点击"));
  EXPECT_EQ(form->reasonPicker->selectedRowInComponent(0), 3);
  // Moving the picker and cancelling confirms nothing.
  form->reasonPicker->pick(1, 0);
  ui_.tap(ui_.find("取消", form->pickerView.get()));
  EXPECT_TRUE(form->pickerView->isHidden());
  EXPECT_EQ(form->confirmedReason(), "");
  fill(*form, "压缩机不工作");
  ui_.tap(form->submitBut);
  EXPECT_EQ(posted(), std::vector<std::string>{"请选择退款原因"});

  pick(*form, 1);
  EXPECT_EQ(form->causeLab->text(), "与描述不符");
  EXPECT_TRUE(form->pickerView->isHidden());

  auto fresh = openForm();
  pick(*fresh, std::nullopt);
  EXPECT_EQ(fresh->causeLab->text(), "七天无理由");
}

TEST_F(AftersaleFormTest, AShortReasonListClampsTheDefaultAndAnEmptyOneOffersNothing) {
  auto form = openForm({"质量问题", "发错货"});
  EXPECT_EQ(form->reasonPicker->selectedRowInComponent(0), 1);
  pick(*form, std::nullopt);
  EXPECT_EQ(form->confirmedReason(), "发错货");

  auto empty = openForm({});
  pick(*empty, std::nullopt);
  EXPECT_EQ(empty->confirmedReason(), "");
  fill(*empty, "压缩机不工作");
  clearToasts();
  store.clearRequests();
  ui_.tap(empty->submitBut);
  EXPECT_EQ(posted(), std::vector<std::string>{"请选择退款原因"});
  EXPECT_EQ(store.count(), 0u);
}

TEST_F(AftersaleFormTest, TheDescriptionKeepsItsPlaceholderRulesAndItsLimit) {
  auto form = openForm();
  pick(*form, 0);
  EXPECT_EQ(form->textField->text(), kPlaceholder);
  ui_.tap(form->submitBut);
  EXPECT_EQ(posted(), std::vector<std::string>{"请填写问题描述信息"});

  // Editing clears the placeholder; return closes the keyboard without a line break.
  ui_.type(form->textField, "漏水");
  EXPECT_EQ(form->textField->text(), "漏水");
  EXPECT_EQ(form->textField->returnKeyType, ui::ReturnKeyType::Done);
  ui_.pressReturn(form->textField);
  EXPECT_EQ(form->textField->text(), "漏水");
  EXPECT_FALSE(form->textField->isFirstResponder());

  // Emptied, the placeholder comes back.
  ui_.clear(form->textField);
  form->textField->resignFirstResponder();
  EXPECT_EQ(form->textField->text(), kPlaceholder);

  // Past 200 units it is cut when editing ends; a character across the limit goes whole.
  clearToasts();
  fill(*form, std::string(199, 'a') + "😀" + std::string(50, 'b'));
  EXPECT_EQ(form->textField->text(), std::string(199, 'a'));
  EXPECT_EQ(posted(), std::vector<std::string>{"文字长度不能超过200字"});
  fill(*form, std::string(250, 'x'));
  EXPECT_EQ(form->textField->text(), std::string(200, 'x'));

  // Set past the limit without the editing ending: the submit cuts it and sends nothing.
  clearToasts();
  store.clearRequests();
  form->textField->setText(std::string(201, 'y'));
  ui_.tap(form->submitBut);
  EXPECT_EQ(form->textField->text(), std::string(200, 'y'));
  EXPECT_EQ(posted(), std::vector<std::string>{"文字长度不能超过200字"});
  EXPECT_EQ(store.count(), 0u);
}

TEST_F(AftersaleFormTest, TheApplicationIsSentOnceAtATimeAndASuccessLeadsOnward) {
  auto form = openForm();
  pick(*form, 4);
  fill(*form, "压缩机不工作");
  store.clearRequests();
  StoreReply held;  // kept back until the second tap and the checks while it is under way
  held.body = R"({"success":1,"data":{"state":"F"}})";
  held.held = true;
  store.reply("POST", kAftersaleSubmitPath, held);
  ui_.tap(form->submitBut);
  ui_.tap(form->submitBut);
  EXPECT_TRUE(form->isSubmitting());
  EXPECT_FALSE(form->submitBut->isEnabled());
  ASSERT_TRUE(waitFor([&] { return store.holding() == 1; }));
  store.release();
  ASSERT_TRUE(waitFor([&] { return !form->isSubmitting(); }));
  EXPECT_EQ(store.count(), 1u);
  auto sent = store.last();
  EXPECT_EQ(sent.form("cOrderSn"), "A10001");
  EXPECT_EQ(sent.form("count"), "1");
  EXPECT_EQ(sent.form("description"), "压缩机不工作");
  EXPECT_EQ(sent.form("reason"), "发错货");
  EXPECT_EQ(sent.form("typeActual"), "1");
  EXPECT_EQ(posted(), std::vector<std::string>{"提交失败，稍后重试"});
  EXPECT_TRUE(form->submitBut->isEnabled());
  EXPECT_EQ(nav_->topViewController(), form);

  // No reply at all: nothing shown, and the button is free again.
  clearToasts();
  store.reply("POST", kAftersaleSubmitPath, "", 502);
  ui_.tap(form->submitBut);
  ASSERT_TRUE(waitFor([&] { return !form->isSubmitting(); }));
  EXPECT_TRUE(posted().empty());

  store.reply("POST", kAftersaleSubmitPath, R"({"success":1,"data":{"state":"S"}})");
  ui_.tap(form->submitBut);
  ASSERT_TRUE(waitFor([&] { return top<mall::AftermarketApplySucController>() != nullptr; }));
  auto success = top<mall::AftermarketApplySucController>();
  store.reply("GET", aftersale_fixture::kAftersaleProgressPath, R"({"success":1,"data":[]})");
  ui_.tap(success->progressButton);
  EXPECT_TRUE(top<mall::ProgressQueryViewController>());
  nav_->popViewControllerAnimated(false);
  ui_.settle();
  // Back leaves the form and the success page together.
  success->backAction(nullptr);
  ui_.settle();
  EXPECT_TRUE(top<mall::ServiceViewController>());
}

// A submission that got no answer may have been kept: the retry the store refuses then asks the
// progress records, and the person is told the application is there when the item has one.
TEST_F(AftersaleFormTest, ARetryRefusedAfterNoAnswerSaysWhetherTheApplicationIsThere) {
  struct Case {
    const char* name;
    std::string itemApplied, status;  // of the one progress record
    std::string told;
  };
  for (const Case& c : std::vector<Case>{{"kept", "A10001", "已申请", "您的售后申请已提交，请在“进度查询”中查看"},
                                         {"another item's", "A10002", "已申请", "提交失败，稍后重试"},
                                         {"refused earlier", "A10001", "已拒绝", "提交失败，稍后重试"}}) {
    SCOPED_TRACE(c.name);
    auto form = openForm();
    pick(*form, std::nullopt);
    fill(*form, "压缩机不工作");
    StoreReply lost;
    lost.body = R"({"success":1,"data":{"state":"S"}})";
    lost.closeConnection = true;
    store.reply("POST", kAftersaleSubmitPath, lost);
    ui_.tap(form->submitBut);
    ASSERT_TRUE(waitFor([&] { return !form->isSubmitting(); }));
    EXPECT_TRUE(posted().empty());

    store.reply("GET", aftersale_fixture::kAftersaleProgressPath,
                R"({"success":1,"data":[{"repairSn":"RS1","repairsStatus":")" + c.status +
                    R"(","repairsInfo":{"cOrderSn":")" + c.itemApplied + R"("}}]})");
    store.reply("POST", kAftersaleSubmitPath, R"({"success":0,"message":"该商品没有可申请售后的数量"})");
    ui_.tap(form->submitBut);
    ASSERT_TRUE(waitFor([&] { return posted().size() == 2; }));
    EXPECT_EQ(posted(), (std::vector<std::string>{"该商品没有可申请售后的数量", c.told}));
    EXPECT_EQ(nav_->topViewController(), form);
  }
}

// Back on the after-sales list while the store has the application: what the store answers (or
// that it gave no answer) is told there, and an accepted application has the list asked for again,
// as the item it offered may have none left to apply for.
TEST_F(AftersaleFormTest, AnApplicationAnsweredAfterTheFormWasLeftIsToldOnTheList) {
  struct Case {
    const char* name;
    std::string reply;
    std::vector<std::string> toasts;
    std::size_t listed;  // orders the list shows after the answer
  };
  const std::vector<Case> cases = {
      {"accepted", R"({"success":1,"data":{"state":"S"}})", {"您的售后申请已提交，请等待审核"}, 1},
      {"refused",
       R"({"success":0,"message":"该商品没有可申请售后的数量"})",
       {"该商品没有可申请售后的数量", "提交失败，稍后重试"},
       0},
      {"no answer", "", {"提交失败，稍后重试"}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto form = openForm();
    pick(*form, std::nullopt);
    fill(*form, "压缩机不工作");
    StoreReply held;
    held.body = c.reply;
    held.held = true;
    held.closeConnection = c.reply.empty();  // the connection drops instead
    store.reply("POST", kAftersaleSubmitPath, held);
    ui_.tap(form->submitBut);
    ASSERT_TRUE(pollFor([&] { return store.holding() == 1; }));
    nav_->popViewControllerAnimated(false);
    std::weak_ptr<ServiceDetailsController> left = form;
    form.reset();
    ASSERT_TRUE(left.expired());
    ASSERT_TRUE(top<mall::ServiceViewController>());
    // The store's list once it has the application: the item has nothing left to apply for.
    store.reply("GET", aftersale_fixture::kAftersaleListPath,
                R"({"success":1,"data":[{"orderSn":"TM1","addTimeNum":"0","cOrderList":[
                    {"orderSn":"TM1","cOrderSn":"A10001","effectiveNumber":"0","price":"1999"}]}]})");
    auto list = top<mall::ServiceViewController>();
    store.release();
    ASSERT_TRUE(waitFor([&] { return posted().size() == c.toasts.size() && list->mutableArr.size() == c.listed; }));
    ui_.settle();
    EXPECT_EQ(posted(), c.toasts);
    EXPECT_EQ(top<mall::ServiceViewController>(), list);
    EXPECT_EQ(list->mutableArr.size(), c.listed);
  }
}

}  // namespace aftersale_form_test

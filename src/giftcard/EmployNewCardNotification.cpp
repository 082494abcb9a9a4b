/*
 * Sends a gift card to the store and carries an accepted one back to the order page.
 * sendCardForOrder waits for the answer, looks up the order page on the navigation stack as it is
 * at that moment, and lets employCardAndReturn post the card and pop to that page.
 */
#include "giftcard/EmployNewCardNotification.h"

#include "foundation/notification_center.h"
#include "giftcard/GiftCardModel.h"
#include "kit/NavigationExtensions.h"
#include "ui/navigation.h"

namespace mall {

std::shared_ptr<ui::ViewController> orderPageBelow(ui::ViewController& page,
                                                   const std::weak_ptr<ui::ViewController>& orderPage) {
  auto* navigation = page.navigationController();
  if (!navigation) return nullptr;
  const auto stack = navigation->viewControllers();
  // A page that is still alive may have left the stack, so locking the pointer isn't enough. With
  // order pages A below B on the stack, a given B is returned; if B is gone, the search by class
  // below finds A.
  if (auto given = orderPage.lock())
    for (const auto& screen : stack)
      if (screen == given) return given;
  for (const auto& screen : stack)
    if (screen && screenClassName(*screen) == kOrderConfirmationClass) return screen;
  return nullptr;
}

namespace {
void postCard(const std::shared_ptr<ui::ViewController>& orderPage, const EmployNewCardValues& values) {
  fnd::AnyMap info{{"balance", values.balance}, {"cardPassword", values.cardPassword}, {"payPwd", values.payPwd}};
  // Without a list index the key is absent, not empty, so a receiver can tell the two cases apart.
  if (values.seleNumber) info.set("seleNumber", *values.seleNumber);
  fnd::NotificationCenter::defaultCenter().postFrom(kEmployNewCardNotification, orderPage, std::move(info));
}
}  // namespace

void employCardAndReturn(ui::ViewController& page, const std::shared_ptr<ui::ViewController>& orderPage,
                         const EmployNewCardValues& values) {
  // With no order page to receive the card, nothing is posted and the page stays open.
  if (!orderPage) return;
  postCard(orderPage, values);
  if (auto* navigation = page.navigationController()) navigation->popToViewController(orderPage.get(), true);
}

void sendCardForOrder(const std::shared_ptr<ui::ViewController>& page,
                      const std::weak_ptr<ui::ViewController>& orderPage, const fnd::Value& parameters,
                      std::optional<std::string> seleNumber, std::function<void()> ended) {
  // Copied now because the answer arrives later and the notification takes the pay password from
  // here, not from the reply.
  const std::string payPwd = parameters.value("payPwd", std::string());
  GiftCardModel::GiftCardSubmit(
      parameters,
      whileAnswerCounts(
          page,
          [ended, orderPage, payPwd, seleNumber](auto page, bool ok, std::shared_ptr<GiftCardSubmitModel> reply) {
            // Runs before the result is looked at, so a refusal also releases the caller's waiting
            // state.
            if (ended) ended();
            if (!ok || !reply) return;  // the store's message was shown
            employCardAndReturn(*page, orderPageBelow(*page, orderPage),
                                {reply->balance, reply->cardPassword, payPwd, seleNumber});
          }),
      whileAnswerCounts(page,
                        [ended](auto) {
                          if (ended) ended();
                        }),
      answerCounts(page));
}

}  // namespace mall

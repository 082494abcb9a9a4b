#include "giftcard/EmployNewCardNotification.h"

#include "foundation/notification_center.h"
#include "kit/NavigationExtensions.h"
#include "ui/navigation.h"

namespace mall {

std::shared_ptr<ui::ViewController> orderPageBelow(ui::ViewController& page,
                                                   const std::weak_ptr<ui::ViewController>& orderPage) {
  auto* navigation = page.navigationController();
  if (!navigation) return nullptr;
  const auto stack = navigation->viewControllers();
  if (auto given = orderPage.lock())
    for (const auto& screen : stack)
      if (screen == given) return given;
  for (const auto& screen : stack)
    if (screen && screenClassName(*screen) == kOrderConfirmationClass) return screen;
  return nullptr;
}

void employCardAndReturn(ui::ViewController& page, const std::shared_ptr<ui::ViewController>& orderPage,
                         const EmployNewCardValues& values) {
  if (!orderPage) return;
  fnd::AnyMap info{{"balance", values.balance}, {"cardPassword", values.cardPassword}, {"payPwd", values.payPwd}};
  if (values.seleNumber) info.set("seleNumber", *values.seleNumber);
  fnd::NotificationCenter::defaultCenter().postFrom(kEmployNewCardNotification, orderPage, std::move(info));
  if (auto* navigation = page.navigationController()) navigation->popToViewController(orderPage.get(), true);
}

}  // namespace mall

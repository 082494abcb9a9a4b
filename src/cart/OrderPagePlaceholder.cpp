/*
 * Shows a plain order confirmation page that lists product ids with their quantities, and
 * registers it by screen name. The factory flattens both kinds of parameters into one list of
 * alternating ids and quantities, which viewDidLoad reads, so it has to be filled before the view
 * loads.
 */
#include "cart/OrderPagePlaceholder.h"

#include <string>
#include <vector>

#include "cart/TZShoppingCartProduct.h"
#include "kit/BaseViewController.h"
#include "kit/ScreenRegistry.h"
#include "kit/Tools.h"
#include "ui/application.h"

namespace mall {

namespace {

class OrderPagePlaceholder : public BaseViewController {
 public:
  std::vector<std::string> idAndNumbers;  // product id, quantity, product id, quantity, ...
  std::int32_t isBook = 0;

  void viewDidLoad() override {
    BaseViewController::viewDidLoad();
    view()->setBackgroundColor(ui::Color::whiteColor());
    setTitle("确认订单");
    setNavigationBarTitle("确认订单");
    const double w = ui::Screen::main().bounds().width();
    double y = 20;
    // Steps by pairs; i + 1 < size also stops an empty list, and an id without a quantity is not
    // shown. Two pairs land at y 20 and 50, and the booking label takes the next free row, 80.
    for (std::size_t i = 0; i + 1 < idAndNumbers.size(); i += 2, y += 30)
      view()->addSubview(Tools::labelWithFrame(ui::Rect(15, y, w - 30, 30),
                                               "商品 " + idAndNumbers[i] + " × " + idAndNumbers[i + 1],
                                               ui::Color::blackColor()));
    if (isBook == 1) view()->addSubview(Tools::labelWithFrame(ui::Rect(15, y, w - 30, 30), "预订", ui::Color::blackColor()));
  }
};

}  // namespace

void registerOrderPagePlaceholder() {
  // Keeps a page that was registered earlier under this name.
  if (ScreenRegistry::isRegistered("ShoppingOrderCtr")) return;
  ScreenRegistry::registerScreen("ShoppingOrderCtr", [](const fnd::AnyMap& parameters) {
    auto page = ui::make<OrderPagePlaceholder>();
    // Missing parameters become empty lists, so the page also opens with no goods at all.
    page->idAndNumbers = parameters.get<std::vector<std::string>>("id_numArray").value_or(std::vector<std::string>{});
    // The cart hands over its chosen rows instead.
    const auto goods = parameters.get<TZShoppingCartProduct::Rows>("goodsInfoArray");
    // Appended after the id_numArray pairs in the same id, quantity order; null rows are skipped
    // so the pairs stay aligned.
    for (const auto& row : goods.value_or(TZShoppingCartProduct::Rows{}))
      if (row) page->idAndNumbers.insert(page->idAndNumbers.end(), {row->productId, row->number});
    page->isBook = parameters.get<std::int32_t>("isBook").value_or(0);
    return page;
  });
}

}  // namespace mall

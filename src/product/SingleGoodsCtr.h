#pragma once
// The product page: loads one product (with a full-screen HUD), shows it in the two-part pager,
// checks its stock in the chosen district and builds the bottom bar from the stock state; adds
// to the cart (the server's quantity first, then the local row and the bar's count), buys now or
// books through the order page, keeps the favourite state, shares and opens the chat. A product
// the store refuses ("1201") closes the page 1.85 s later.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "kit/BaseViewController.h"
#include "product/GoodsDetailScrollView.h"
#include "product/ShoppingBarView.h"
#include "product/SingleGoodsModule.h"
#include "ui/controls.h"

namespace mall {

// Registers the product page and its sub-pages under their class names.
void registerProductScreens();

class SingleGoodsCtr : public BaseViewController {
 public:
  using StockResult = std::function<void(bool success, std::shared_ptr<SingleGoodsStock> stock)>;

  std::string goodsId;
  bool isDeposit = false;
  std::int32_t activityType = 0;  // never below 0; 0 for a deposit product
  std::shared_ptr<SingleGoodsData> singleGoodsObj;
  std::shared_ptr<GoodsDetailScrollView> dragView;
  std::shared_ptr<ShoppingBarView> shoppingBarView;
  bool chooseAddressState = false;  // the district chooser is open
  bool haveStock = false;           // the latest stock reply named a nearby-stores page
  bool isCollection = false;
  std::string userID;
  std::shared_ptr<ui::Button> but_chat, but_share, but_collection;

  void setGoodsId(std::string id) { goodsId = std::move(id); }
  void setIsDeposit(bool deposit) { isDeposit = deposit; }
  void setChooseAddressState(bool choosing) { chooseAddressState = choosing; }
  // The bar's title (also the screen's title).
  void setPageTitle(const std::string& title);
  // The back button's title.
  void setBackButtonTitle(const std::string& title);

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  // The stock of the district; the bar is rebuilt and the block called on a successful reply for
  // the district asked last (a reply for an earlier district is ignored).
  void getGoodsStockWithRegion(const std::string& regionId, StockResult result);
  void addShoppingBarViewWithStock(std::int32_t stockState);
  void UpdateShoppingBarGoodsNumber();

  void chat();
  void shareGoods();
  void collectionProduct();
  void backAction(ui::Control* sender) override;
  void noticeMeWhenHaveGoods();
  void goToShoppingCarCtr();
  // Sets the server's quantity to the local one plus one, then the local row; the block gets true
  // once both are done.
  void addGoodsToShoppingCarWithAlert(bool showMessage, std::function<void(bool)> block);
  // 1 books, 0 buys now.
  void buyGoodsNow(std::int32_t type);

 private:
  void loadGoods();
  void goodsArrived(bool success, const std::shared_ptr<SingleGoodsData>& reply);
  void refreshRightButtons();
  void pushOrderPage(std::int32_t isBook);
  std::string latestStockRegion_;
  // Favourite changes the store has confirmed on this page: a state asked before one of them is
  // out of date when it comes.
  std::uint64_t collectionChanges_ = 0;
  bool changingFavourite_ = false;  // a favourite change is with the store
};

}  // namespace mall

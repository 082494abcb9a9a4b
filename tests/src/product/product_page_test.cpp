// The product page against the loopback store: the load with its deposit and activity decisions,
// the bottom bar by stock state, a refused product, adding to the cart, buying and booking, the
// login checks and the stale stock reply.
#include "account/LoginViewController.h"
#include "foundation/http_client.h"
#include "kit/PPHudView.h"
#include "network/UserManager.h"
#include "services/social_client.h"
#include "product_page_fixture.h"

using fnd::Value;
using namespace mall;

namespace product_page_test {

TEST_F(ProductPageTest, TheBarFollowsTheStockStateAndTheProductKind) {
  struct Case {
    const char* name;
    Value fields;
    const char* hasStock;
    const char* canBook;
    const char* buyTitle;
    bool addShown, addActive;
    bool deposit;
    std::int32_t activity;
  };
  const Case cases[] = {
      {"in stock", Value::object(), "1", "1", "立即购买", true, true, false, 0},
      {"bookable", Value::object(), "0", "1", "我要预订", true, false, false, 0},
      {"none", Value::object(), "0", "0", "到货通知", true, false, false, 0},
      {"deposit", {{"advance", "200"}, {"activityType", "1"}}, "1", "0", "立即购买", false, true, true, 0},
      {"activity 1", {{"activityType", "1"}}, "1", "0", "立即购买", false, true, false, 1},
      {"activity 2", {{"activityType", "2"}}, "1", "0", "立即购买", true, true, false, 2},
      {"activity below 0", {{"activityType", "-3"}}, "1", "0", "立即购买", true, true, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    replyGoods(goods(c.fields));
    replyStock(stock(c.hasStock, c.canBook));
    store.clearRequests();
    auto page = openProduct();
    EXPECT_EQ(store.last().path, "/api/app/100/item/checkStock/1001.json");
    EXPECT_EQ(store.last().query("regionId"), "1803");
    EXPECT_EQ(page->isDeposit, c.deposit);
    EXPECT_EQ(page->activityType, c.activity);
    auto& bar = *page->shoppingBarView;
    EXPECT_EQ(bar.buyNow->titleForState(ui::ControlState::Normal).value_or(""), c.buyTitle);
    EXPECT_EQ(!bar.addToCar->isHidden(), c.addShown);
    EXPECT_EQ(bar.addToCar->isUserInteractionEnabled(), c.addActive);
    EXPECT_EQ(bar.buyNow->frame().width(), c.addShown ? 150 : 375);
    EXPECT_TRUE(bar.lab_goodsNumber->isHidden());  // nobody is logged in
  }
}

TEST_F(ProductPageTest, ARefusedProductShowsTheMessageAndClosesThePage) {
  replyGoods(Value{{"success", 0}, {"errorCode", "1201"}, {"message", "该商品已下架"}}.dump());
  auto page = openProduct(false);
  waitUntil([&] { return !posted().empty(); });
  EXPECT_EQ(posted(), std::vector<std::string>{"该商品已下架"});
  EXPECT_FALSE(ui_.window()->isUserInteractionEnabled());
  EXPECT_EQ(page->dragView, nullptr);
  advance(1.8);
  EXPECT_EQ(ui_.navigation()->viewControllers().back(), page);
  advance(0.1);
  ui_.settle();
  EXPECT_NE(ui_.navigation()->viewControllers().back(), page);
  EXPECT_TRUE(ui_.window()->isUserInteractionEnabled());
}

// The page shows only the product it was opened for: a reply naming another product is taken as
// no answer, so nothing of it is shown and there is nothing to add or buy; a reply naming this
// one, or none, is the product.
TEST_F(ProductPageTest, AReplyAboutAnotherProductShowsNothingOfIt) {
  const Value other = {{"productId", 1004}, {"productName", "BCD-318 三门"}, {"price", "3099"}};
  Value unnamed = *fnd::parseJson(goods());
  unnamed["data"].erase("productId");
  const struct {
    const char* name;
    std::string reply;
    bool shown;
  } cases[] = {
      {"another product", goods(other), false},
      {"another product as text", goods({{"productId", "1004"}}), false},
      {"this product as text", goods({{"productId", "1001"}}), true},
      {"no product named", unnamed.dump(), true},
  };
  logIn();
  replyStock(stock("1", "0"));
  replyCart(true);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    replyGoods(c.reply);
    store.clearRequests();
    auto page = openProduct(false);
    waitUntil([&] {
      return store.count("GET", "/api/app/100/item/1001.json") == 1 &&
             mall::PPHudView::sharedHud().superview() == nullptr;
    });
    if (!c.shown) {
      EXPECT_EQ(page->dragView, nullptr);
      EXPECT_EQ(page->shoppingBarView, nullptr);
      EXPECT_FALSE(ui_.exists("BCD-318 三门"));
      EXPECT_FALSE(ui_.exists("加入购物车"));
      EXPECT_EQ(store.count("GET", "/api/app/100/item/checkStock/1001.json"), 0u);
      EXPECT_EQ(store.count("PUT", "/api/app/100/cart/update.json"), 0u);
      continue;
    }
    waitUntil([&] { return page->shoppingBarView != nullptr; });
    ui_.tap(page->shoppingBarView->addToCar);
    waitUntil([&] { return store.last().method == "PUT"; });
    EXPECT_EQ(store.last().query("productIds"), "1001");
  }
}

// The spinner over the window while the product loads goes with the page: while the store holds
// the answer back, "返回" still leaves the page, which leaves the one below free to take taps.
TEST_F(ProductPageTest, TheLoadingSpinnerGoesWithThePage) {
  StoreReply held;
  held.body = goods();
  held.delaySeconds = 60;  // no answer within the test
  store.reply("GET", "/api/app/100/item/1001.json", held);
  openProduct(false);
  auto& spinner = mall::PPHudView::sharedHud();
  EXPECT_EQ(spinner.window(), ui_.window().get());
  const auto page = ui_.navigation()->viewControllers().back();
  ui_.tap("返回");
  EXPECT_NE(ui_.navigation()->viewControllers().back(), page);
  EXPECT_EQ(spinner.superview(), nullptr);
}

TEST_F(ProductPageTest, AddingSendsTheNextQuantityAndSavesTheRowOnlyWhenTheStoreAgrees) {
  struct Case {
    const char* name;
    const char* held;  // the local row's quantity, nullptr for no row
    bool storeAgrees;
    const char* sent;  // nullptr: nothing is sent
    const char* kept;  // the row's quantity afterwards
    std::vector<std::string> toasts;
  };
  const Case cases[] = {
      {"no row", nullptr, true, "1", "1", {"恭喜，成功添加到购物车！"}},
      {"5 becomes 6", "5", true, "6", "6", {"恭喜，成功添加到购物车！"}},
      {"99 becomes 100", "99", true, "100", "100", {"恭喜，成功添加到购物车！"}},
      {"100 is the limit", "100", true, nullptr, "100", {"单件商品数量不能大于100件！"}},
      {"refused keeps the row", "5", false, "6", "5", {"加入失败"}},
  };
  logIn();
  replyGoods(goods());
  replyStock(stock("1", "0"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TZShoppingCartProduct::removeShoppingCartInfoFromDataBase();
    if (c.held) saveCartRow("1001", c.held);
    replyCart(c.storeAgrees);
    auto page = openProduct();
    WSAlertCenter::defaultCenter().reset();
    ui::Application::shared().clearShown();
    const std::size_t before = store.count();
    ui_.tap(page->shoppingBarView->addToCar);
    if (c.sent) {
      waitForRequests(before + 1, *page);
      EXPECT_EQ(store.last().method, "PUT");
      EXPECT_EQ(store.last().query("numbers"), c.sent);
    } else {
      ui_.settle();
      EXPECT_EQ(store.count(), before);
    }
    auto row = cartRow("1001");
    ASSERT_TRUE(row || !c.held) << "row lost";
    EXPECT_EQ(row ? row->number : std::string("none"), c.storeAgrees || c.held ? c.kept : "none");
    EXPECT_EQ(posted(), c.toasts);
    EXPECT_TRUE(page->shoppingBarView->addToCar->isUserInteractionEnabled());
    EXPECT_EQ(page->shoppingBarView->lab_goodsNumber->text(), row ? row->number : "0");
  }
  // A new row carries the product's name, price and picture.
  auto row = cartRow("1001");
  ASSERT_TRUE(row);
}

TEST_F(ProductPageTest, ANewRowCarriesTheProductsNamePriceAndPicture) {
  logIn();
  replyGoods(goods());
  replyStock(stock("1", "0"));
  replyCart(true);
  auto page = openProduct();
  EXPECT_EQ(page->shoppingBarView->lab_goodsNumber->text(), "0");
  ui_.tap(page->shoppingBarView->addToCar);
  waitUntil([&] { return cartRow("1001") != nullptr; });
  auto row = cartRow("1001");
  EXPECT_EQ(row->productName, "澜川 冰箱 BCD-216");
  EXPECT_EQ(row->productTitle, "三门风冷");
  EXPECT_EQ(row->price, "12999");
  EXPECT_EQ(row->imageUrl, "/p/1.png");
  EXPECT_EQ(row->number, "1");
  EXPECT_EQ(page->shoppingBarView->lab_goodsNumber->text(), "1");
}

// An add answered after its member logged out and another logged in leaves the other's cart and
// badge as they are, and buying does not go on to the order page. (The first member's row was
// saved into the next member's cart.)
TEST_F(ProductPageTest, AnAddAnsweredAfterTheMemberChangedLeavesTheNextMembersCart) {
  replyGoods(goods());
  replyStock(stock("1", "0"));
  for (bool buying : {false, true}) {
    SCOPED_TRACE(buying ? "buy now" : "add");
    TZLoginUser::removeUserInfoFromDataBase();
    logIn();
    TZShoppingCartProduct::removeShoppingCartInfoFromDataBase();
    StoreReply held;
    held.body = ok(Value::object());
    held.held = true;
    store.reply("PUT", "/api/app/100/cart/update.json", held);
    auto page = openProduct();
    ui_.tap(buying ? page->shoppingBarView->buyNow : page->shoppingBarView->addToCar);
    ASSERT_TRUE(pollFor([&] { return store.holding() == 1; }));
    TZLoginUser::removeUserInfoFromDataBase();
    storeMember("tok-91", "91");
    store.release();
    waitUntil([&] { return sdk::ProgressHUD::HUDsForView(*page->view()).empty(); });
    EXPECT_EQ(cartRow("1001"), nullptr);
    EXPECT_EQ(page->shoppingBarView->lab_goodsNumber->text(), "0");
    EXPECT_EQ(opened<mall::ShoppingOrderRoute>(), nullptr);
  }
}

TEST_F(ProductPageTest, BuyingGoesToTheOrderPageByTheProductsRoute) {
  struct Case {
    const char* name;
    Value fields;
    const char* hasStock;
    const char* canBook;
    bool storeAgrees;
    bool addsFirst;       // the cart request comes before the order page
    bool opensOrder;
    std::int32_t isBook;
  };
  const Case cases[] = {
      {"plain", Value::object(), "1", "0", true, true, true, 0},
      {"plain, cart refused", Value::object(), "1", "0", false, true, false, 0},
      {"deposit", {{"advance", "500"}}, "1", "0", true, false, true, 0},
      {"activity 1", {{"activityType", "1"}}, "1", "0", true, false, true, 0},
      {"activity 3", {{"activityType", "3"}}, "1", "0", true, true, true, 0},
      {"booking", Value::object(), "0", "1", true, false, true, 1},
  };
  logIn();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    replyGoods(goods(c.fields));
    replyStock(stock(c.hasStock, c.canBook));
    replyCart(c.storeAgrees);
    auto page = openProduct();
    const std::size_t before = store.count();
    ui_.tap(page->shoppingBarView->buyNow);
    if (c.addsFirst) waitForRequests(before + 1, *page);
    else ui_.settle();
    EXPECT_EQ(store.count(), before + (c.addsFirst ? 1 : 0));
    auto* order = opened<mall::ShoppingOrderRoute>();
    ASSERT_EQ(order != nullptr, c.opensOrder);
    if (!order) continue;
    EXPECT_EQ(order->id_numArray, (std::vector<std::string>{"1001", "1"}));
    EXPECT_EQ(order->regionId, "1803");
    EXPECT_TRUE(order->isGoodsDetails);
    EXPECT_EQ(order->isBook, c.isBook);
  }
}

TEST_F(ProductPageTest, LoggedOutTapsPresentTheLoginPageAndSendNothing) {
  replyGoods(goods());
  for (const char* state : {"1", "0"}) {
    replyStock(stock(state, "1"));
    auto page = openProduct();
    std::vector<std::shared_ptr<ui::View>> buttons{page->shoppingBarView->shopCarBut, page->shoppingBarView->buyNow,
                                                   page->but_collection};
    if (std::string(state) == "1") buttons.push_back(page->shoppingBarView->addToCar);
    for (const auto& button : buttons) {
      const std::size_t before = store.count();
      ui_.tap(button);
      auto presented = std::dynamic_pointer_cast<ui::NavigationController>(page->navigationController()
                                                                               ? page->navigationController()->presentedViewController()
                                                                               : page->presentedViewController());
      ASSERT_TRUE(presented) << ui_.screen();
      EXPECT_TRUE(std::dynamic_pointer_cast<LoginViewController>(presented->viewControllers().front()));
      presented->dismissViewControllerAnimated(false);
      ui_.settle();
      EXPECT_EQ(store.count(), before);
    }
  }
}

TEST_F(ProductPageTest, TheCartButtonAndTheArrivalNoticeOpenTheirPages) {
  logIn();
  replyGoods(goods());
  replyStock(stock("0", "0"));
  auto page = openProduct();
  ui_.tap(page->shoppingBarView->buyNow);
  auto* form = dynamic_cast<mall::HaveGoodsNoticeViewController*>(ui_.top());
  ASSERT_TRUE(form);
  EXPECT_EQ(form->productId, "1001");
  ui_.navigation()->popViewControllerAnimated(false);
  ui_.tap(page->shoppingBarView->shopCarBut);
  ASSERT_TRUE(opened<mall::ShoppingCartRoute>());
  EXPECT_EQ(opened<mall::ShoppingCartRoute>()->fromItem, 1);
}

TEST_F(ProductPageTest, AStockReplyForAnEarlierDistrictIsIgnored) {
  replyGoods(goods());
  replyStock(stock("0", "0"));
  auto page = openProduct();
  // Two districts asked one after the other: only the later one's reply counts.
  replyStock(stock("1", "0"));
  std::vector<std::string> answered;
  page->getGoodsStockWithRegion("1801", [&](bool, auto) { answered.push_back("1801"); });
  page->getGoodsStockWithRegion("1802", [&](bool, auto) { answered.push_back("1802"); });
  waitUntil([&] { return !answered.empty(); });
  EXPECT_FALSE(waitFor([&] { return answered.size() > 1; }, 0.5));
  EXPECT_EQ(answered, std::vector<std::string>{"1802"});
  EXPECT_EQ(page->shoppingBarView->buyNow->titleForState(ui::ControlState::Normal), "立即购买");
}

// Product 1001 opened by member 501, whose favourites state the store tells as `state`.
class FavouriteTest : public ProductPageTest {
 protected:
  std::shared_ptr<SingleGoodsCtr> openAsMember(const std::string& state) {
    logIn();
    UserManager::shareManager().userInfo = std::make_shared<UserInfoModel>();
    UserManager::shareManager().userInfo->mid = "501";
    store.reply("POST", "/community/mobileApp/item/isCollection.html", ok(state));
    replyGoods(goods());
    replyStock(stock("1", "0"));
    return openProduct();
  }
};

TEST_F(FavouriteTest, TheFavouriteButtonFollowsTheMembersFavourites) {
  auto page = openAsMember("COLLECTED");
  waitUntil([&] { return page->isCollection; });
  EXPECT_EQ(page->userID, "501");
  // A tap removes it; a refused add keeps the state.
  store.reply("POST", "/community/mobileApp/item/cancelProductCollection.html", ok(Value()));
  ui_.tap(page->but_collection);
  waitUntil([&] { return !page->isCollection; });
  EXPECT_EQ(store.last().form("productId"), "1001");
  store.reply("POST", "/community/mobileApp/item/productCollection.html", Value{{"success", 0}, {"message", "失败"}}.dump());
  const std::size_t before = store.count();
  ui_.tap(page->but_collection);
  waitUntil([&] { return store.count() > before; });
  EXPECT_FALSE(waitFor([&] { return page->isCollection; }, 0.3));
}

// After a relaunch the member is logged in by the stored row alone (the session is empty until a
// login): the page asks for the member's favourite state and the star changes it. (The star did
// nothing.)
TEST_F(FavouriteTest, AfterARelaunchTheStoredMemberFavourites) {
  logIn();
  ASSERT_FALSE(UserManager::shareManager().userInfo);
  store.reply("POST", "/community/mobileApp/item/isCollection.html", ok("NOT_COLLECTED"));
  store.reply("POST", "/community/mobileApp/item/productCollection.html", ok(Value()));
  replyGoods(goods());
  replyStock(stock("1", "0"));
  auto page = openProduct();
  ASSERT_TRUE(pollFor([&] { return store.count("POST", "/community/mobileApp/item/isCollection.html") == 1; }));
  for (const auto& request : store.all())
    if (request.path == "/community/mobileApp/item/isCollection.html") {
      EXPECT_EQ(request.form("memberId"), "501");
    }
  waitUntil([&] { return page->but_collection != nullptr; });
  ui_.tap(page->but_collection);
  waitUntil([&] { return page->isCollection; });
  EXPECT_EQ(store.last().form("memberId"), "501");
  EXPECT_EQ(store.last().form("productId"), "1001");
}

// The state asked as the page appears again (back from the cart, say), answered after a tap has
// changed the favourite: the button keeps what the tap made of it.
TEST_F(ProductPageTest, AFavouriteStateAskedBeforeATapDoesNotUndoIt) {
  logIn();
  UserManager::shareManager().userInfo = std::make_shared<UserInfoModel>();
  UserManager::shareManager().userInfo->mid = "501";
  const char* statePath = "/community/mobileApp/item/isCollection.html";
  store.reply("POST", statePath, ok("NOT_COLLECTED"));
  store.reply("POST", "/community/mobileApp/item/productCollection.html", ok(Value()));
  replyGoods(goods());
  replyStock(stock("1", "0"));
  auto page = openProduct();
  waitUntil([&] { return page->but_collection != nullptr; });
  StoreReply late;
  late.body = ok("NOT_COLLECTED");
  late.held = true;  // answered once the tap's change is in
  store.reply("POST", statePath, late);
  page->viewWillAppear(false);
  ASSERT_TRUE(pollFor([&] { return store.count("POST", statePath) == 2; }));
  ui_.tap(page->but_collection);
  waitUntil([&] { return page->isCollection; });
  ASSERT_TRUE(pollFor([&] { return store.holding() == 1; }));
  store.release();
  ASSERT_TRUE(waitFor([] { return fnd::HttpClient::shared().inFlight() == 0; }));
  ui_.settle();
  ASSERT_TRUE(page->isCollection);
  ASSERT_TRUE(page->but_collection->currentBackgroundImage());
  EXPECT_EQ(page->but_collection->currentBackgroundImage()->name(), "ic-collection2");
}

TEST_F(ProductPageTest, ShareCarriesTheProductsLinkAndPictureOrTheAppIcon) {
  struct Case {
    Value fields;
    const char* text;
    bool picture;  // the first picture as the share's resource, else the image "icon"
  };
  const Case cases[] = {
      {{{"productActivityInfo", "满999减100"}}, "满999减100", true},
      {{{"subImages", Value::array()}}, "三门风冷", false},
  };
  replyStock(stock("1", "0"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    sdk::SocialClient::shared().reset();
    replyGoods(goods(c.fields));
    auto page = openProduct();
    ui_.tap(page->but_share);  // no login needed
    const auto& shares = sdk::SocialClient::shared().shares();
    ASSERT_EQ(shares.size(), 1u);
    const auto& share = shares.front();
    EXPECT_EQ(share.platforms, (std::vector<std::string>{"sina", "wxsession", "wxtimeline", "qq"}));
    EXPECT_EQ(share.text, c.text);
    const auto& settings = share.settings;
    ASSERT_TRUE(settings.count("wxsession"));
    EXPECT_EQ(settings.at("wxsession").title, "澜川 冰箱BCD-216");
    const std::string& link = settings.at("wxsession").url;
    EXPECT_TRUE(link.ends_with("/mobile/item/1001.html")) << link;
    EXPECT_EQ(settings.at("sina").title, "澜川 冰箱BCD-216 " + settings.at("wxsession").url);
    EXPECT_EQ(share.urlResource.has_value(), c.picture);
    if (c.picture) {
      EXPECT_EQ(share.urlResource->url, "/p/1.png");
    }
    EXPECT_EQ(share.image != nullptr, !c.picture);
    // Leaving the page drops the picture from later shares.
    ui_.navigation()->popViewControllerAnimated(false);
    ui_.settle();
    EXPECT_EQ(sdk::SocialClient::shared().urlResource.url, "");
  }
}

// The page's share goes through the sharing client's sheet of targets (those whose apps are
// installed, and Weibo) to the chosen app's screen; what the shopper does there comes back as
// the client's own toast.
TEST_F(ProductPageTest, AShareIsSentOrCancelledInTheTargetAppAndItsResultShown) {
  sdk::WeChatClient::setInstalled(true);
  replyGoods(goods());
  replyStock(stock("1", "0"));
  auto page = openProduct();
  const auto shownAfter = [&] {
    advance(10);  // toasts show one after another
    return ui_.toasts();
  };
  ui_.tap(page->but_share);
  auto sheet = ui_.visibleAlert();
  ASSERT_TRUE(sheet);
  EXPECT_EQ(sheet->buttonTitles(), (std::vector<std::string>{"新浪微博", "微信好友", "微信朋友圈", "取消"}))
      << "QQ is not installed";
  ui_.pressAlert("微信好友");
  EXPECT_FALSE(ui_.visibleAlert());
  for (const char* line : {"微信", "分享到微信好友", "澜川 冰箱BCD-216"}) EXPECT_TRUE(ui_.exists(line)) << line;
  EXPECT_TRUE(ui_.toasts().empty());
  ui_.tap("发送");
  EXPECT_EQ(ui_.top(), page.get()) << "the app's screen goes";
  EXPECT_EQ(shownAfter(), std::vector<std::string>{"分享成功"});

  ui_.tap(page->but_share);
  ui_.pressAlert("新浪微博");
  EXPECT_TRUE(ui_.exists("分享到新浪微博"));
  ui_.tap("取消");
  EXPECT_EQ(ui_.top(), page.get());
  EXPECT_EQ(shownAfter(), (std::vector<std::string>{"分享成功", "分享失败"}));
  ui_.tap(page->but_share);
  ui_.pressAlert("取消");
  EXPECT_EQ(shownAfter(), (std::vector<std::string>{"分享成功", "分享失败", "分享失败"}));
  std::vector<std::optional<int>> answers;
  for (const auto& share : sdk::SocialClient::shared().shares()) answers.push_back(share.answer);
  EXPECT_EQ(answers, (std::vector<std::optional<int>>{200, sdk::kSocialResponseCancel, sdk::kSocialResponseCancel}));
}

TEST_F(FavouriteTest, ATapWaitsForTheStoreAndAFailureIsShown) {
  auto page = openAsMember("UNCOLLECTED");
  const auto adds = [&] { return store.count("POST", "/community/mobileApp/item/productCollection.html"); };
  // A second tap while the store has not answered sends nothing more.
  StoreReply slow;
  slow.body = ok("COLLECTED");
  slow.held = true;  // answered once both taps are in
  store.reply("POST", "/community/mobileApp/item/productCollection.html", slow);
  ui_.tap(page->but_collection);
  ui_.tap(page->but_collection);
  ASSERT_TRUE(pollFor([&] { return store.holding() == 1; }));
  store.release();
  waitUntil([&] { return page->isCollection; });
  EXPECT_EQ(adds(), 1u);
  // After the answer the star takes taps again; a refusal keeps the state and tells why.
  store.reply("POST", "/community/mobileApp/item/cancelProductCollection.html",
              Value{{"success", 0}, {"message", "收藏夹正忙"}}.dump());
  ui_.tap(page->but_collection);
  waitUntil([&] { return !sdk::ProgressHUD::HUDsForView(*page->view()).empty(); });
  EXPECT_EQ(sdk::ProgressHUD::HUDsForView(*page->view()).front()->labelText(), "收藏夹正忙");
  EXPECT_TRUE(page->isCollection);
  // And the star is free for the next try.
  store.reply("POST", "/community/mobileApp/item/cancelProductCollection.html", ok("UNCOLLECTED"));
  ui_.tap(page->but_collection);
  waitUntil([&] { return !page->isCollection; });
  EXPECT_EQ(notes().named(mall::kFavouritesChanged).size(), 2u);
}

TEST_F(FavouriteTest, AChangeAnsweredAfterThePageWasLeftIsToldToTheLists) {
  auto page = openAsMember("UNCOLLECTED");
  StoreReply slow;
  slow.body = ok("COLLECTED");
  slow.held = true;  // answered once the page is gone
  store.reply("POST", "/community/mobileApp/item/productCollection.html", slow);
  ui_.tap(page->but_collection);
  ui_.navigation()->popViewControllerAnimated(false);
  page.reset();
  ui_.settle();
  ASSERT_TRUE(pollFor([&] { return store.holding() == 1; }));
  store.release();
  EXPECT_TRUE(waitFor([&] { return !notes().named(mall::kFavouritesChanged).empty(); }));
}

}  // namespace product_page_test

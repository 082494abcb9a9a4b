// The web pages behind the Home tab's header, the invoice rules and the survey: each a store
// page, whose product links name products on sale.
#include <regex>
#include <string>

#include "catalogue_store.h"
#include "store_fixture.h"

namespace home_pages_test {

class HomePagesTest : public StoreCopyTest {
 protected:
  fnd::HttpResponse fetch(const std::string& address) {
    return fnd::HttpClient::shared().sendSync(fnd::HttpRequest("GET", address));
  }
  // The title of a store page, and every product id it links to checked against the catalogue.
  std::string titleOfPage(const std::string& address) {
    const fnd::HttpResponse page = fetch(address);
    EXPECT_EQ(page.status, 200) << address;
    EXPECT_EQ(page.contentType, "text/html") << address;
    const std::string html = page.text();
    const std::regex link("v2/h5/item/([0-9]+)\\.html");
    for (auto it = std::sregex_iterator(html.begin(), html.end(), link); it != std::sregex_iterator(); ++it) {
      const fnd::Value* product = store_->catalogue().product(std::stoll((*it)[1].str()));
      EXPECT_TRUE(product && product->value("onSale", 1) == 1) << address << " links to " << (*it)[1].str();
    }
    std::smatch title;
    return std::regex_search(html, title, std::regex("<title>([^<]*)</title>")) ? title[1].str() : std::string();
  }
};

TEST_F(HomePagesTest, EveryWebLinkOfTheHomeHeaderIsAStorePage) {
  auto header = fnd::parseJson(fetch(storeUrl_ + "/community/app/getHomeInfo.html").text());
  ASSERT_TRUE(header);
  int pages = 0;
  for (const char* section : {"banner", "menu", "promotions", "hotshow"}) {
    for (const auto& item : (*header)["data"][section]) {
      const std::string address = item["url"].get<std::string>();
      if (address.find("getCanUseCoupons.json") != std::string::npos) continue;  // the app's own coupon page
      EXPECT_FALSE(titleOfPage(address).empty()) << address;
      ++pages;
    }
  }
  EXPECT_GE(pages, 10);
  EXPECT_EQ(titleOfPage(storeUrl_ + "/community/app/invoiceDescription.html"), "发票规则");
  EXPECT_EQ(titleOfPage(storeUrl_ + "/mobile/question/getQuestionSurvey.html"), "问卷调查");
  EXPECT_NE(fetch(storeUrl_ + "/community/mobile/activity/summer.html").text().find("v2/h5/item/"), std::string::npos)
      << "an event page lists its products";
  EXPECT_EQ(fetch(storeUrl_ + "/community/mobile/story/999.html").status, 404);
}

}  // namespace home_pages_test

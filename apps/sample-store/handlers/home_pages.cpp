// The web pages the Home tab's banners, menu, promotions and "红人秀" stories link to, the
// invoice rules the order page's invoice form opens and the member survey. Product links ("v2/h5/item/<id>.html") open
// the app's native product page.
#include <algorithm>
#include <string>
#include <vector>

#include "catalogue_store.h"
#include "handlers/envelope.h"
#include "handlers/html_page.h"

namespace sample {

namespace {

// Which products of the catalogue (on sale) a page lists.
enum class HomePick { None, Category, Brand, Newest, BestSelling, FlashSale };

// One row is one page. The title is escaped by htmlPage, but the body goes out as it stands, so it
// must be valid HTML with its own special characters already escaped.
struct HomeWebPage {
  const char* path;
  const char* title;
  const char* body;  // HTML before the product list
  HomePick pick;
  // Read by homePicks for those two picks only; the other rows hold an empty text.
  const char* value;  // the category or brand name of HomePick::Category and HomePick::Brand
};

constexpr std::size_t kProductsPerPage = 4;

// addHomePagesRoutes makes a route of each row, so a new row needs no other registration. The
// relative links in the bodies resolve against the row's path: "../story/101.html" on the
// channel/show.html page leads to /community/mobile/story/101.html, which the story route serves.
const HomeWebPage kHomeWebPages[] = {
    {"/community/mobile/activity/summer.html", "夏日清凉节",
     "<h1>夏日清凉节</h1><p>空调限时特惠，下单即享免费安装，旧机可折价回收。</p>", HomePick::Category, "空调"},
    {"/community/mobile/activity/newarrival.html", "新品首发", "<h1>新品首发</h1><p>本月上架的新品，抢先体验。</p>",
     HomePick::Newest, ""},
    {"/community/mobile/activity/brandweek.html", "品牌周",
     "<h1>澜川品牌周</h1><p>澜川全系满3000减300，可与优惠券同享。</p>", HomePick::Brand, "澜川"},
    {"/community/mobile/channel/zhuanqu.html", "专享专区", "<h1>会员专享</h1><p>人气热销，会员下单享优先配送。</p>",
     HomePick::BestSelling, ""},
    {"/community/mobile/channel/choujiang.html", "积分抽奖",
     "<h1>积分抽奖</h1><p>每日签到得10积分，100积分抽奖一次。</p>"
     "<p>一等奖：扫地机器人一台</p><p>二等奖：50元优惠券</p><p>三等奖：20积分</p>"
     "<p>活动解释权归塔沃商城所有。</p>",
     HomePick::None, ""},
    {"/community/mobile/channel/show.html", "晒单秀",
     "<h1>晒单秀</h1><p>看看大家的新家电。</p>"
     "<a href=\"../story/101.html\">小林的新厨房</a><a href=\"../story/102.html\">阳台洗衣角</a>"
     "<a href=\"../story/103.html\">一家三口的冰箱</a>",
     HomePick::None, ""},
    {"/community/mobile/channel/baike.html", "商品百科",
     "<h1>商品百科</h1><p>冰箱：一人约100升，三口之家选200到300升。</p>"
     "<p>空调：每平方米约需150到200瓦制冷量，15平方米的卧室选1.5匹。</p>"
     "<p>热水器：一人洗浴约需40升，三口之家选60升以上。</p>",
     HomePick::Category, "冰箱"},
    {"/community/mobile/flashsale/today.html", "限时抢购",
     "<h1>今日限时抢购</h1><p>抢购价今日24:00结束，下单后15分钟内付款。</p>", HomePick::FlashSale, ""},
    {"/community/mobile/trial/free.html", "免费试用",
     "<h1>免费试用</h1><p>申请试用，收货后发表试用报告即可留下商品。每人每月可申请一次。</p>", HomePick::Category,
     "生活家电"},
    {"/community/app/invoiceDescription.html", "发票规则",
     "<h1>发票规则</h1><p>电子发票：与纸质发票具有同等法律效力，订单完成后发送至下单手机号。</p>"
     "<p>增值税专用发票：需填写单位名称、纳税人识别号、注册地址、注册电话、开户银行和银行账户，"
     "随货寄出或寄至收票地址。</p><p>发票金额为实付金额，不含优惠券、礼品卡和T码抵扣部分。</p>",
     HomePick::None, ""},
    {"/mobile/question/getQuestionSurvey.html", "问卷调查",
     "<h1>用户问卷</h1><p>您最常在哪里购买家电？</p><p>您最看重家电的哪一点：价格、能效还是售后？</p>"
     "<p>感谢参与，提交后可获得10积分。</p>",
     HomePick::None, ""},
};

struct HomeStory {
  const char* id;
  const char* title;
  const char* body;
};

// The ids are compared as text with a number turned back into digits, so they must be plain
// decimals without leading zeros. The show.html row above names the same ids and titles in its
// links, and must be changed together with this table.
const HomeStory kHomeStories[] = {
    {"101", "小林的新厨房", "<p>换了嵌入式烟灶，吸力大，厨房终于没有油烟味了。</p>"},
    {"102", "阳台洗衣角", "<p>洗烘一体机放在阳台，配上收纳柜，雨天也不愁晾衣服。</p>"},
    {"103", "一家三口的冰箱", "<p>对开门冰箱分区清楚，宝宝的辅食单独放一格。</p>"},
};

// A product that has no "onSale" field counts as on sale. Newest and BestSelling let all such
// products through, as what sets them apart is the sort in productLinks.
bool homePicks(const fnd::Value& p, const HomeWebPage& page) {
  if (p.value("onSale", 1) != 1) return false;
  switch (page.pick) {
    case HomePick::Category: return p.value("categoryName", "") == page.value;
    case HomePick::Brand: return p.value("brandName", "") == page.value;
    case HomePick::FlashSale: return p.contains("flashSale");
    case HomePick::Newest:
    case HomePick::BestSelling: return true;
    case HomePick::None: return false;
  }
  return false;
}

// Collects the matching products, brings the leading ones to the front where the pick asks for an
// order, and writes up to kProductsPerPage of them as links. The result is empty when the page
// lists no products or none match.
std::string productLinks(Store& store, const HomeWebPage& page) {
  if (page.pick == HomePick::None) return {};
  std::vector<const fnd::Value*> chosen;
  for (const auto& p : store.catalogue().products())
    if (homePicks(p, page)) chosen.push_back(&p);
  // Null for the other picks, which keep the catalogue's order.
  const char* order = page.pick == HomePick::Newest ? "addTime" : page.pick == HomePick::BestSelling ? "sales" : nullptr;
  // The smaller of the two keeps the sort's middle iterator and the loop below within the list: 2
  // matches give 2 links, 10 give 4.
  const std::size_t shown = std::min(kProductsPerPage, chosen.size());
  // Only the first "shown" places are put in order, largest value first. A product without the
  // field counts as 0, and products with equal values come in no guaranteed order.
  if (order)
    std::partial_sort(chosen.begin(), chosen.begin() + static_cast<std::ptrdiff_t>(shown), chosen.end(),
                      [order](const fnd::Value* a, const fnd::Value* b) {
                        return a->value(order, std::int64_t(0)) > b->value(order, std::int64_t(0));
                      });
  std::string links;
  for (std::size_t i = 0; i < shown; ++i) {
    const fnd::Value& p = *chosen[i];
    // Name and price are catalogue text set into HTML, hence the escaping; the id is a number and
    // needs none.
    links += "<a href=\"/community/v2/h5/item/" + std::to_string(p.value("productId", std::int64_t(0))) + ".html\">" +
             escapedHtml(p.value("productName", "")) + " ￥" + escapedHtml(salePrice(p)) + "</a>";
  }
  return links;
}

}  // namespace

static Reply getMobileStoryById(Store&, const Request& request) {
  // A path that yields no number leaves this empty, matches no story and ends at the 404 page
  // below.
  const auto id = pathId(request, ".html");
  for (const auto& story : kHomeStories)
    if (id && std::to_string(*id) == story.id)
      return htmlPage(story.title, "<h1>" + std::string(story.title) + "</h1>" + story.body +
                                       "<a href=\"../channel/show.html\">更多晒单</a>");
  Reply missing = htmlPage("帖子不存在", "<p>帖子不存在或已删除。</p>");
  missing.status = 404;
  return missing;
}

void addHomePagesRoutes(Routes& routes) {
  // The handler keeps a reference to the row itself, not to a loop copy. That holds after this
  // function returns because the table has static storage; a table local to this function would
  // leave the handlers with dangling references.
  for (const auto& page : kHomeWebPages)
    routes.add("GET", page.path, [&page](Store& store, const Request&) {
      // The links are built on each request, so the page follows the catalogue as it is then.
      return guarded("home web page", [&] { return htmlPage(page.title, page.body + productLinks(store, page)); });
    });
  routes.add("GET", "/community/mobile/story/*", getMobileStoryById);
}

}  // namespace sample

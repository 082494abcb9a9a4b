// The store's web pages under /community: the Category tab's category page (its category links
// open the native category list, its product links the native product page), the circle with its
// topics and stories, the coupon event and after-sales policy pages, and a page whose buttons
// call the app's script bridge (share, log in, register, open a product, back to the tab's root).
#include <string>

#include "catalogue_store.h"
#include "handlers/envelope.h"
#include "handlers/html_page.h"
#include "handlers/story_comments.h"

namespace sample {

namespace {

constexpr int kProductsPerCategory = 3;
// Products the story form's product panel offers.
constexpr int kProductsOnPanel = 8;

constexpr const char* kStoryForm =
    "<div id=\"storyDiv\"><form action=\"saveStory.html\" method=\"post\">"
    "<input name=\"title\" placeholder=\"标题\"><input name=\"content\" placeholder=\"内容\">";
constexpr const char* kStoryFormEnd =
    "<button type=\"button\" id=\"addGood\" onclick=\"addGood()\">添加商品</button><button>发表</button></form></div>";
// Given `choosing` (the panel shows), `storyPage` and `panelPage` (the two addresses, each with the
// product attached so far).
constexpr const char* kStoryFormScript = R"(
function showPanel(goods) { if (goods != choosing) location.href = goods ? panelPage : storyPage; }
function addGood() { showPanel(true); }
function $(selector) {
  var panel = selector == '#addProduct', story = selector == '#storyDiv';
  return {
    click: function () { if (selector == '#addGood') addGood(); },
    is: function () { return panel ? choosing : story && !choosing; },
    show: function () { if (panel || story) showPanel(panel); },
    hide: function () { if (panel || story) showPanel(story); }
  };
})";

}  // namespace

static Reply getMobileProductItem(Store& store, const Request&) {
  return guarded("category page", [&store] {
    std::string body = "<h1>全部分类</h1>";
    std::vector<std::string> categories;  // in the catalogue's order
    for (const auto& p : store.catalogue().products()) {
      const std::string id = p.value("categoryId", "");
      bool seen = false;
      for (const auto& c : categories) seen = seen || c == id;
      if (seen || p.value("onSale", 1) != 1) continue;
      categories.push_back(id);
      body += "<section><a href=\"category/" + escapedHtml(id) + ".html\">" + escapedHtml(p.value("categoryName", "")) +
              "</a>";
      int shown = 0;
      for (const auto& q : store.catalogue().products()) {
        if (q.value("categoryId", "") != id || q.value("onSale", 1) != 1) continue;
        const std::string productId = std::to_string(q.value("productId", std::int64_t(0)));
        body += "<a href=\"../v2/h5/item/" + productId + ".html\">" + escapedHtml(q.value("productName", "")) + " ￥" +
                escapedHtml(q.value("price", "")) + "</a>";
        if (++shown == kProductsPerCategory) break;
      }
      body += "</section>";
    }
    return htmlPage("分类", body);
  });
}

static Reply getStoryQuanTiezi(Store& store, const Request& request) {
  const std::string id = isDigits(request.param("storyId")) ? request.param("storyId") : "11";
  std::string body = "<h1>帖子 " + id + "</h1><p>用了一年，省电又安静。</p>"
                     "<button onclick=\"qvk.commentStory({storyId: '" + id + "'})\">评论</button>";
  for (const StoryComment& comment : storyComments(store, id)) {
    body += "<p>" + escapedHtml((comment.toUserName.empty() ? "" : "回复" + comment.toUserName + "：") + comment.text) +
            (comment.pictures ? " [图片" + std::to_string(comment.pictures) + "张]" : std::string()) + "</p>";
    body += "<button onclick=\"qvk.commentStory({storyId: '" + id + "', commentId: '" + comment.id +
            "', commentToId: '" + escapedHtml(comment.userCode) + "', userName: '会员" + escapedHtml(comment.userCode) +
            "'})\">回复</button>";
  }
  return htmlPage("帖子详情", body + "<a href=\"storyList.html\">全部帖子</a>");
}

// The page of a new story: its form ("#storyDiv"), or in its place the product panel
// ("#addProduct", "panel=goods") whose products attach one to the story ("productId"). The page's
// own "$" serves the app's buttons as the page's elements: '#addGood' opens the panel,
// '#addProduct' and '#storyDiv' tell which one shows and switch between them.
static Reply getStoryQuanFabiao(Store& store, const Request& request) {
  return guarded("story form", [&store, &request] {
    auto idOf = [](const fnd::Value& item) { return std::to_string(item.value("productId", std::int64_t(0))); };
    const fnd::Value* product = nullptr;
    if (const std::string id = request.param("productId"); isDigits(id) && id.size() < 10)
      product = store.catalogue().listItem(std::stoll(id));
    const bool choosing = request.param("panel") == "goods";
    const std::string story = "quan_fabiao.html" + (product ? "?productId=" + idOf(*product) : "");
    const std::string panel = story + (product ? "&" : "?") + "panel=goods";
    std::string body;
    if (choosing) {
      body = "<div id=\"addProduct\"><h1>选择商品</h1>";
      int shown = 0;
      for (const auto& item : store.catalogue().listItems()) {
        body += "<a href=\"quan_fabiao.html?productId=" + idOf(item) + "\">" + escapedHtml(item.value("title", "")) +
                " ￥" + escapedHtml(fnd::textForm(item, "price")) + "</a>";
        if (++shown == kProductsOnPanel) break;
      }
      body += "</div>";
    } else {
      body = kStoryForm;
      if (product)
        body += "<p>已添加商品：" + escapedHtml(product->value("title", "")) +
                "</p><input type=\"hidden\" name=\"productId\" value=\"" + idOf(*product) + "\">";
      body += kStoryFormEnd;
    }
    body += "<script>var choosing = " + std::string(choosing ? "true" : "false") + ", storyPage = '" + story +
            "', panelPage = '" + panel + "';" + kStoryFormScript + "</script>";
    return htmlPage("发表帖子", body);
  });
}

namespace {

// The pages that are the same for everybody: method, path, title and body.
struct StaticPage {
  const char *method, *path, *title, *body;
};
const StaticPage kStaticPages[] = {
    {"GET", "/community/Circle/CircleIndex.html", "圈子",
     "<h1>塔沃圈子</h1><p>和大家聊聊家电的那些事。</p>"
     "<a href=\"../topic/uctopic.html?id=1\">话题：冰箱怎么选</a>"
     "<a href=\"../story/quan_tiezi.html?storyId=11\">帖子：三门冰箱用了一年</a>"
     "<a href=\"../story/storyList.html\">全部帖子</a>"
     "<a href=\"../mobile/coupon/event.html\">领券中心</a>"
     "<a href=\"../app/afterSalesServicePolicy.html\">售后政策</a>"
     "<a href=\"../bridge/helper.html\">商城助手</a>"
     "<script>function toWriteStory() { location.href = '../story/quan_fabiao.html'; }</script>"},
    {"GET", "/community/topic/uctopic.html", "主题",
     "<h1>冰箱怎么选</h1><p>容量按人口算，一人约一百升。</p>"
     "<a href=\"../story/quan_tiezi.html?storyId=12\">帖子：十字门值不值</a>"
     "<a href=\"../Circle/CircleIndex.html\">回到圈子</a>"},
    {"GET", "/community/story/storyList.html", "圈子",
     "<h1>全部帖子</h1><a href=\"quan_tiezi.html?storyId=11\">三门冰箱用了一年</a>"
     "<a href=\"quan_tiezi.html?storyId=12\">十字门值不值</a>"},
    {"POST", "/community/story/saveStory.html", "圈子", "<p>发表成功</p><a href=\"storyList.html\">全部帖子</a>"},
    {"GET", "/community/mobile/coupon/event.html", "领券中心",
     "<h1>家电节领券</h1><p>满2000减100，冰箱、洗衣机可用。</p><p>满5000减300，全场可用。</p>"
     "<button onclick=\"qvk.user.auth()\">登录后领取</button>"},
    {"GET", "/community/app/afterSalesServicePolicy.html", "售后政策",
     "<h1>售后政策</h1><p>签收后7天内无理由退货，15天内质量问题可换货。</p><p>整机保修一年，压缩机保修十年。</p>"},
    {"GET", "/community/bridge/helper.html", "商城助手",
     "<h1>商城助手</h1><p>这些按钮由页面脚本调用应用的功能。</p>"
     "<button onclick=\"qvk.widget.share({title: '塔沃商城', content: '好家电在塔沃', "
     "link: location.href, imgUrl: ''})\">分享本页</button>"
     "<button onclick=\"qvk.user.auth()\">登录</button>"
     "<button onclick=\"qvk.user.register()\">注册</button>"
     "<button onclick=\"location.href = '../v2/h5/item/5001.html'\">打开商品</button>"
     "<button onclick=\"qvk.popToRoot()\">回到首页</button>"
     "<button onclick=\"var name = prompt('给助手起个名字', '小塔'); "
     "if (name && confirm('就叫它' + name + '吗?')) document.title = name + '助手';\">起名</button>"
     "<script>var info = window.jsbinding_runtime && jsbinding_runtime.userInfo;"
     "if (info && info.loginData) { document.title = '你好，' + "
     "(JSON.parse(info.loginData).nickName || '会员'); }</script>"},
};

}  // namespace

void addWebPagesRoutes(Routes& routes) {
  for (const auto& page : kStaticPages)
    routes.add(page.method, page.path, [&page](Store&, const Request&) { return htmlPage(page.title, page.body); });
  routes.add("GET", "/community/mobile/productItem", getMobileProductItem);
  routes.add("GET", "/community/story/quan_tiezi.html", getStoryQuanTiezi);
  routes.add("GET", "/community/story/quan_fabiao.html", getStoryQuanFabiao);
}

}  // namespace sample

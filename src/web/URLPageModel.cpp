/*
 * Builds the table that gives web pages their native dress, and answers questions about an address
 * by testing whether it contains a row's fragment. A lookup walks the table from the top and stops
 * at the first hit, so the order of the rows is part of their meaning. The row comes back as a
 * copy that the caller may keep apart from the table. A missing row or address counts as no match
 * in the comparisons.
 */
#include "web/URLPageModel.h"

#include "kit/GlobalUtil.h"
#include "network/ServerEnvironment.h"

namespace mall {

namespace {

// Submits the form only when all rules hold. The backslashes pass through two layers of escaping,
// C++ and the script's string, so the four before d{10} reach the regular expression as one: a 1
// and ten more digits, eleven in all.
constexpr const char* kAddressFormScript =
    "setTimeout(function(){var v = $('#form').validate({errorLabelContainer: '#errorTip', rules: {"
    "memberRealName: {required: true, regex: '^.{1,20}$'}, memberRealTel: {required: true, regex: '^1\\\\d{10}$'}, "
    "memberRealCode: {required: true, regex: '^\\\\d{6}$'}, addresstb: {required: true}, "
    "memberRealAddress: {required: true, regex: '^.{5,100}$'}}}); if (v.form()) { $('#form').submit(); }},0);";

// Flags without a parameter here stay empty, which counts as not set; the table sets them through
// t.back() right after the push.
URLPageModel row(std::string urlPath, std::string title, std::string tab = {}, std::string refresh = {},
                 std::vector<URLPageNavBarItem> items = {}) {
  URLPageModel m;
  m.urlPath = std::move(urlPath);
  m.title = std::move(title);
  m.tabGroupFlag = std::move(tab);
  m.refrensh = std::move(refresh);
  m.navBarItems = std::move(items);
  return m;
}

// The two builders leave opposite fields empty, and the bar tells a text button from an image
// button by its non-empty text.
URLPageNavBarItem image(std::string name, std::string script) { return {"", std::move(name), std::move(script)}; }
URLPageNavBarItem text(std::string title, std::string script) { return {std::move(title), "", std::move(script)}; }

}  // namespace

std::vector<URLPageModel> configCustomH5PageArray() {
  // The community page of a new story, over https on the current environment's community host.
  std::string community = ServerEnvironment::CommunityBaseUrl();
  if (community.rfind("http://", 0) == 0 && !fnd::isLoopbackHost(fnd::URL::parse(community)->host()))
    community = "https://" + community.substr(7);
  // dump() writes the address as a quoted JSON string, so it can stand in the script as a literal.
  const std::string writeStory =
      "setTimeout(function(){window.location.href = " + fnd::Value(community + "/story/quan_fabiao.html").dump() + ";},0);";

  // Where two fragments fit one address the upper row wins: an address holding both "order/list"
  // and "buy/" gets the order list's row.
  std::vector<URLPageModel> t;
  t.push_back(row("Circle/CircleIndex", "圈子", "1", "1", {image("qianbi", "setTimeout(function(){toWriteStory();},0);")}));
  t.push_back(row("topic/uctopic", "主题", "1"));
  t.back().backFlag = "1";
  t.push_back(row("Circle/MyJoin", "我的", "1"));
  t.back().backFlag = "1";
  t.push_back(row("story/storyList", "圈子", "", "1",
                  {image("qianbi", "setTimeout(function(){$('.dis .mess').click();},0);")}));
  t.push_back(row("story/quan_tiezi", "帖子详情", "", "", {image("qianbi", writeStory)}));
  t.push_back(row("story/quan_fabiao", "发表帖子", "", "",
                  {text("添加商品", "setTimeout(function(){$('#addGood').click();},0);")}));
  t.back().promptFlag = "1";
  t.back().promptMessage = "放弃发表帖子吗?";
  t.push_back(row("cart/list", "购物车", "", "1"));
  t.push_back(row("order/list", "订单列表"));
  t.push_back(row("order/orderTrack", "订单追踪"));
  t.push_back(row("order/pageInfo", "填写订单"));
  t.push_back(row("order/toChooseDeliveryWay", "支付及配送"));
  t.push_back(row("order/toInvoice", "填写发票头"));
  t.push_back(row("order/toOrderSubmitSuccess", "订单信息", "", "1", {text("完成", "popToRoot();")}));
  t.back().isHideBackButton = "1";
  t.push_back(row("shippingAddress/toAddrManager", "管理收货地址", "", "1"));
  t.push_back(row("shippingAddress/toAddrEdit", "修改收货地址", "", "", {text("完成", kAddressFormScript)}));
  t.push_back(row("shippingAddress/toAddSAddr", "新建收货地址", "", "", {text("完成", kAddressFormScript)}));
  t.push_back(row("mobile/productItem", "分类"));
  t.push_back(row("item/info", "产品详情", "", "",
                  {image("fenxiang_icon",
                         "setTimeout(function(){var shareConfig = window['pageConfig'] && window['pageConfig']['share'];"
                         "qvk.widget.share(shareConfig, function(status) {});},0);")}));
  t.push_back(row("buy/", "购买"));
  t.push_back(row("freeTrial/list", "免费试用", "", "1"));
  t.push_back(row("freeTrial/getFreeDetail", "试用商品详情"));
  // This row and the next share group "2", so isSameTabWebPage holds between them.
  t.push_back(row("freeTrial/toMyApply", "我的试用", "2"));
  t.push_back(row("freeTrial/toMyApplyOk", "我的试用", "2"));
  t.push_back(row("story/try_fabiao", "发表帖子"));
  t.push_back(row("story/try_tiezi", "晒单详情"));
  t.push_back(row("story/shareGoodsList", "晒单广场", "", "1"));
  t.push_back(row("about.html", "关于我们", "", "", {image("fenxiang_icon", "setTimeout(function(){share();},0);")}));
  return t;
}

std::optional<URLPageModel> getDefinePageModel(const std::vector<URLPageModel>& table, const std::string& url) {
  for (const auto& r : table)
    if (GlobalUtil::isContainString(r.urlPath, url)) return r;
  return std::nullopt;
}

bool isSameWebPage(const std::optional<URLPageModel>& row, const std::optional<std::string>& url) {
  return row && url && GlobalUtil::isContainString(row->urlPath, *url);
}

// Empty groups are ruled out first; otherwise two rows without a group would compare equal and
// count as one tab.
bool isSameTabWebPage(const std::optional<URLPageModel>& a, const std::optional<URLPageModel>& b) {
  return a && b && !a->tabGroupFlag.empty() && !b->tabGroupFlag.empty() && a->tabGroupFlag == b->tabGroupFlag;
}

bool isCycleStoryOperationRequest(const std::string& url) {
  return GlobalUtil::isContainString("story/saveStory", url) || GlobalUtil::isContainString("story/deleteStory", url);
}

}  // namespace mall

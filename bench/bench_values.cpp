// Parsing a large reply into a value, the text readings screens make of it, and a product-list
// reply turned into records through the field tables against hand-written code doing the same.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "bench_main.h"
#include "foundation/value.h"
#include "network/JsonParseUtil.h"
#include "core/NSObject_ABJsonConverter.h"

namespace {

// About 1 MB of a product-list-like reply.
std::string bigReply() {
  std::string s = R"({"success":1,"message":"","data":{"totalCount":"5000","list":[)";
  // The size is tested before an item is added, so the text ends just past 1,000,000 bytes. An
  // item takes about 165 bytes in UTF-8, which gives roughly 6,000 items, more than the 5,000 that
  // BM_TextFormAndIntValue10k reads.
  for (int i = 0; s.size() < 1'000'000; ++i) {
    if (i) s += ',';
    // The index varies the values: item 0 has price "1999.50" and stock 0, item 299 has "2298.50"
    // and 10, and item 300 starts the prices again at "1999.50". Prices are texts while stocks are
    // numbers.
    s += R"({"productId":")" + std::to_string(100000 + i) + R"(","productName":"塔沃空调 KFR-35GW 一级能效 )" +
         std::to_string(i) + R"(","price":")" + std::to_string(1999 + i % 300) + R"(.50","stock":)" +
         std::to_string(i % 17) + R"(,"rate":0.98,"flags":[1,2,3],"isGift":false,"remark":null})";
  }
  s += "]}}";
  return s;
}

void BM_ParseReply(benchmark::State& state) {
  const std::string text = bigReply();
  for (auto _ : state) {
    // The value is destroyed at the end of each pass, so the measured time includes freeing the
    // tree as well as building it.
    auto v = fnd::parseJson(text);
    benchmark::DoNotOptimize(v);
  }
  state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(text.size()));
}
BENCHMARK(BM_ParseReply)->Unit(benchmark::kMillisecond);

void BM_TextFormAndIntValue10k(benchmark::State& state) {
  // Parsed once outside the loop, so only the readings are timed. The list below is a reference
  // into this value, which must therefore outlive it.
  auto v = *fnd::parseJson(bigReply());
  const auto& list = v["data"]["list"];
  for (auto _ : state) {
    std::int64_t sum = 0;
    std::size_t n = 0;
    for (const auto& item : list) {
      if (n++ == 5000) break;  // 5,000 items x (textForm + intValue) = 10,000 calls
      sum += std::int64_t(fnd::textForm(item, "productName").size());
      // The price is a text here, so this call includes reading a number out of a string. Both
      // results go into the sum to keep the calls from being optimized away.
      sum += fnd::intValue(item["price"]);
    }
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_TextFormAndIntValue10k)->Unit(benchmark::kMicrosecond);

// One item of a product list as the client keeps it.
struct ProductItem {
  // The numbers start at zero because a member absent from the reply leaves its field untouched;
  // without these defaults the comparison of the two roads would read indeterminate values.
  int productId = 0;
  float price = 0;
  int productTypeId = 0, bookable = 0;
  std::string sku, productTitle, defaultImageFileId, title, mobileImageUrl, stockFlag, commentNum,
      mobileProductFullName, mprice, productNameFirst, productNameSecond, productName, imageUrl, has_stock, stock,
      goodCommentRate, totalCommentCount;
};

// The record the field tables fill.
struct ListedProduct : mall::Fielded, ProductItem {
  // A field added to ProductItem also has to be added here, in handProducts and in the key of
  // sameRecords. Left out of one road only, it makes the records differ; left out of the key, it
  // is not compared.
  MALL_FIELDS(ListedProduct, productId, price, productTypeId, bookable, sku, productTitle, defaultImageFileId, title,
              mobileImageUrl, stockFlag, commentNum, mobileProductFullName, mprice, productNameFirst, productNameSecond,
              productName, imageUrl, has_stock, stock, goodCommentRate, totalCommentCount)
};

// About 1 MB of a product-list reply as a store server sends it: its own key order, numbers
// where the client keeps text and the other way round, empty and null optional members, and
// members the client does not keep.
std::string productListReply() {
  std::string s = R"({"success":"1","errorCode":"","message":"","totalCount":"2316","data":[)";
  for (int i = 0; s.size() < 1'000'000; ++i) {
    const std::string n = std::to_string(i), id = std::to_string(100200 + i);
    if (i) s += ',';
    // Item 5, for example, has productId 100205, an empty title, price 2004.5, mprice "2604.00",
    // bookable "1", stockFlag "1", has_stock true, commentNum 35 and totalCommentCount "65". Item
    // 0 has an empty title too, with stockFlag "0", has_stock false and a null goodCommentRate.
    s += R"({"productId":)" + id + R"(,"sku":"TV-)" + id + R"(","productName":"塔沃 )" + n +
         R"( 号变频空调","productNameFirst":"塔沃","productNameSecond":"变频空调 1.5 匹","productTitle":"新一级能效 )" +
         R"(智能变频 冷暖两用 静音节能 )" + n + R"(","title":)" + (i % 5 ? R"("限时特惠")" : R"("")") + R"(,"price":)" +
         std::to_string(1999 + i % 500) + R"(.5,"mprice":")" + std::to_string(2599 + i % 500) +
         R"(.00","productTypeId":)" + std::to_string(i % 7) + R"(,"bookable":")" + std::to_string(i % 2) +
         R"(","defaultImageFileId":"f)" + id + R"(a9c","imageUrl":"https://img.tarvomall.test/p/)" + id +
         R"(/main_400x400.jpg","mobileImageUrl":"https://img.tarvomall.test/p/)" + id +
         R"(/m_750x750.jpg","mobileProductFullName":"塔沃 )" + n + R"( 号 新一级能效 变频冷暖 壁挂式空调",)" +
         R"("stockFlag":")" + std::to_string(i % 3 ? 1 : 0) + R"(","has_stock":)" + (i % 3 ? "true" : "false") +
         R"(,"stock":)" + std::to_string(i % 41) + R"(,"commentNum":)" + std::to_string(i * 7 % 3000) +
         R"(,"totalCommentCount":")" + std::to_string(i * 13 % 9000) + R"(","goodCommentRate":)" +
         (i % 11 ? R"("98%")" : "null") + R"(,"brandId":12,"categoryId":"304","salesVolume":)" +
         std::to_string(i * 31 % 20000) +
         R"(,"tags":["包邮","以旧换新"],"promotion":{"type":2,"text":"满3000减200"},)" +
         R"("isGift":false,"remark":null})";
  }
  s += "]}";
  return s;
}

// The same item filled by hand: each member looked up by name and converted the way the field
// tables convert it (null, "" and "<null>" clear a field; numbers read from texts and the other
// way round).
using HandProduct = ProductItem;

bool cleared(const fnd::Value& v) {
  // The type is tested before get_ref, which throws when the value is not a string. The number 0
  // and false do not count as cleared.
  return v.is_null() ||
         (v.is_string() && (v.get_ref<const std::string&>().empty() || v.get_ref<const std::string&>() == "<null>"));
}

void handText(const fnd::Value& item, std::string_view key, std::string& out) {
  auto it = item.find(key);
  // An absent member keeps what the field held, unlike a null one, which empties it.
  if (it == item.end()) return;
  // This test comes first, or the text "<null>" would be copied as if it were content. A real
  // string is then copied straight from the parsed value, and only other types, such as a numeric
  // stock, go through textForm.
  if (cleared(*it)) out.clear();
  else if (it->is_string()) out = it->get_ref<const std::string&>();
  else out = fnd::textForm(*it);
}

void handInt(const fnd::Value& item, std::string_view key, int& out) {
  auto it = item.find(key);
  if (it != item.end()) out = cleared(*it) ? 0 : fnd::intValue(*it);
}

std::vector<std::shared_ptr<HandProduct>> handProducts(const fnd::Value& list) {
  std::vector<std::shared_ptr<HandProduct>> out;
  if (!list.is_array()) return out;
  out.reserve(list.size());
  for (const fnd::Value& item : list) {
    // Skipped items leave no gap or null pointer, so the result can be shorter than the list; the
    // reserved size is an upper limit.
    if (!item.is_object()) continue;
    auto p = std::make_shared<HandProduct>();
    handInt(item, "productId", p->productId);
    // The one float field, converted in place with the same rules: absent keeps 0, cleared sets 0,
    // anything else is read as a double and narrowed.
    if (auto it = item.find(std::string_view("price")); it != item.end())
      p->price = cleared(*it) ? 0 : float(fnd::doubleValue(*it));
    handInt(item, "productTypeId", p->productTypeId);
    handInt(item, "bookable", p->bookable);
    handText(item, "sku", p->sku);
    handText(item, "productTitle", p->productTitle);
    handText(item, "defaultImageFileId", p->defaultImageFileId);
    handText(item, "title", p->title);
    handText(item, "mobileImageUrl", p->mobileImageUrl);
    handText(item, "stockFlag", p->stockFlag);
    handText(item, "commentNum", p->commentNum);
    handText(item, "mobileProductFullName", p->mobileProductFullName);
    handText(item, "mprice", p->mprice);
    handText(item, "productNameFirst", p->productNameFirst);
    handText(item, "productNameSecond", p->productNameSecond);
    handText(item, "productName", p->productName);
    handText(item, "imageUrl", p->imageUrl);
    handText(item, "has_stock", p->has_stock);
    handText(item, "stock", p->stock);
    handText(item, "goodCommentRate", p->goodCommentRate);
    handText(item, "totalCommentCount", p->totalCommentCount);
    out.push_back(std::move(p));
  }
  return out;
}

// Gives the field tables the same call shape as handProducts, so either can be passed as `make` to
// the templates below.
std::vector<std::shared_ptr<ListedProduct>> tableProducts(const fnd::Value& list) {
  return mall::fields_detail::makeFilledArray<ListedProduct>(list);
}

// Both roads give the same records.
bool sameRecords(const std::vector<std::shared_ptr<ListedProduct>>& a,
                 const std::vector<std::shared_ptr<HandProduct>>& b) {
  // Ties references, so no text is copied, and takes the common base, so one key serves both
  // record types. Prices are compared exactly, without a tolerance.
  auto key = [](const ProductItem& p) {
    return std::tie(p.productId, p.price, p.productTypeId, p.bookable, p.sku, p.productTitle, p.defaultImageFileId,
                    p.title, p.mobileImageUrl, p.stockFlag, p.commentNum, p.mobileProductFullName, p.mprice,
                    p.productNameFirst, p.productNameSecond, p.productName, p.imageUrl, p.has_stock, p.stock,
                    p.goodCommentRate, p.totalCommentCount);
  };
  // The sizes must be compared first: std::equal is given no end for b and would read past it if b
  // were shorter.
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [&](const auto& x, const auto& y) { return key(*x) == key(*y); });
}

const std::string& replyText() {
  // Built on the first call and then shared by the four record benchmarks, so they all work on the
  // same text.
  static const std::string text = productListReply();
  return text;
}

// The reply text to records, as the interface client does it: parse, then the records of "data".
template <class Make>
void replyToRecords(benchmark::State& state, Make make) {
  const std::string& text = replyText();
  {
    // Checked once before timing starts, since comparing speeds means little if the results
    // differ. It also shows that the text parses, which the loop relies on when it dereferences
    // without a test. The block frees these records before the loop begins.
    auto v = mall::JsonParseUtil::parseJSONData(text);
    if (!v || !sameRecords(tableProducts((*v)["data"]), handProducts((*v)["data"]))) {
      state.SkipWithError("the two roads give different records");
      return;
    }
  }
  for (auto _ : state) {
    auto v = mall::JsonParseUtil::parseJSONData(text);
    // Each pass also pays for destroying the records and the parsed value.
    auto records = make((*v)["data"]);
    benchmark::DoNotOptimize(records.data());
  }
  state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(text.size()));
}

void BM_ReplyToRecordsFieldTables(benchmark::State& state) { replyToRecords(state, tableProducts); }
BENCHMARK(BM_ReplyToRecordsFieldTables)->Unit(benchmark::kMillisecond);
void BM_ReplyToRecordsByHand(benchmark::State& state) { replyToRecords(state, handProducts); }
BENCHMARK(BM_ReplyToRecordsByHand)->Unit(benchmark::kMillisecond);

// The conversion alone, from the parsed reply.
template <class Make>
void valueToRecords(benchmark::State& state, Make make) {
  // Parsing stays outside the loop. The value is const, so looking up "data" cannot insert a
  // member, and each pass reads the same unchanged tree.
  const fnd::Value v = *mall::JsonParseUtil::parseJSONData(replyText());
  for (auto _ : state) {
    auto records = make(v["data"]);
    benchmark::DoNotOptimize(records.data());
  }
}

void BM_ValueToRecordsFieldTables(benchmark::State& state) { valueToRecords(state, tableProducts); }
BENCHMARK(BM_ValueToRecordsFieldTables)->Unit(benchmark::kMicrosecond);
void BM_ValueToRecordsByHand(benchmark::State& state) { valueToRecords(state, handProducts); }
BENCHMARK(BM_ValueToRecordsByHand)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  // Each pair sets the field tables against the handwritten road. The names are plain strings, so
  // renaming a benchmark function means changing them here as well.
  return bench::runBenchmarks(argc, argv,
                              {{"BM_ReplyToRecordsFieldTables", "BM_ReplyToRecordsByHand"},
                               {"BM_ValueToRecordsFieldTables", "BM_ValueToRecordsByHand"}});
}

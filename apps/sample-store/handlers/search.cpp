// Product search on the community site: keyword suggestions, the product lists by keyword and by
// category with their filters and sorting, the filter attributes of a category and the brands.
#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "catalogue_store.h"
#include "handlers/envelope.h"

namespace sample {

namespace {

// The list conditions both product lists understand, read from the request once for the list.
struct ProductFilter {
  std::string searchKey, categoryId, brandId, stockState, sortColumn;
  std::optional<std::pair<double, double>> price;
  // "11:112;12:-1": each attribute with its chosen option ("-1": any).
  std::vector<std::pair<std::string, std::string>> options;
};

// The attribute options of the panel have a few attributes a category; a longer filter is no
// panel's and, like a malformed pair, is ignored.
constexpr std::size_t kMaxOtherFilterBytes = 1024;
constexpr std::size_t kMaxOtherFilterPairs = 32;

std::vector<std::pair<std::string, std::string>> chosenOptions(const std::string& otherFilter) {
  std::vector<std::pair<std::string, std::string>> options;
  if (otherFilter.size() > kMaxOtherFilterBytes) return options;
  const auto pairs = fnd::componentsSeparatedBy(otherFilter, ";");
  if (pairs.size() > kMaxOtherFilterPairs) return options;
  for (const std::string& pair : pairs) {
    auto parts = fnd::componentsSeparatedBy(pair, ":");
    if (parts.size() == 2 && parts[1] != "-1") options.emplace_back(std::move(parts[0]), std::move(parts[1]));
  }
  return options;
}

// "1001 ~ 2000"; none for "-1" or any other text.
std::optional<std::pair<double, double>> priceRange(const std::string& price) {
  const auto bounds = fnd::componentsSeparatedBy(price, "~");
  if (bounds.size() != 2) return std::nullopt;
  return std::pair(fnd::doubleValue(std::string_view(bounds[0])), fnd::doubleValue(std::string_view(bounds[1])));
}

// The filters of the panel (the keyword is looked up in the full-text index instead).
bool matches(const fnd::Value& product, const ProductFilter& f) {
  if (!f.categoryId.empty() && product.value("categoryId", "") != f.categoryId) return false;
  if (!f.brandId.empty() && f.brandId != "-1" && fnd::textForm(product["brandId"]) != f.brandId) return false;
  if (f.stockState == "true" && product.value("has_stock", "") != "true") return false;
  if (f.price) {
    const double price = product.value("price", 0.0);
    if (price < f.price->first || price > f.price->second) return false;
  }
  // Every attribute whose option is chosen must match.
  if (f.options.empty()) return true;
  const fnd::Value& attributes = product["attributes"];
  for (const auto& [attribute, option] : f.options)
    if (!attributes.contains(attribute) || fnd::textForm(attributes[attribute]) != option) return false;
  return true;
}

void sortProducts(std::vector<fnd::Value>& list, const std::string& column) {
  auto by = [&](auto key, bool descending) {
    std::stable_sort(list.begin(), list.end(), [&](const fnd::Value& a, const fnd::Value& b) {
      const double x = key(a), y = key(b);
      return descending ? x > y : x < y;
    });
  };
  auto number = [](const char* name) { return [name](const fnd::Value& p) { return p.value(name, 0.0); }; };
  if (column == "priceDesc") by(number("price"), true);
  else if (column == "priceAsc") by(number("price"), false);
  else if (column == "commentDesc")
    by([](const fnd::Value& p) { return fnd::doubleValue(std::string_view(p.value("totalCommentCount", ""))); }, true);
  else if (column == "newDesc") by(number("onShelf"), true);
  else if (column == "saleDesc") by(number("sales"), true);
}

// The products on sale that pass the filter, in id order; a keyword goes through the
// catalogue's full-text index.
std::vector<fnd::Value> findProducts(Store& store, const ProductFilter& filter) {
  std::vector<fnd::Value> found;
  CatalogueStore& catalogue = store.catalogue();
  if (fnd::trimBlanksAndTabs(filter.searchKey).empty()) {
    for (const fnd::Value& product : catalogue.listItems())
      if (matches(product, filter)) found.push_back(product);
    return found;
  }
  for (std::int64_t id : catalogue.searchProducts(filter.searchKey))
    if (const fnd::Value* product = catalogue.listItem(id); product && matches(*product, filter))
      found.push_back(*product);
  return found;
}

// The product as the lists send it: picture addresses of this store, no internal fields.
fnd::Value listItem(const Request& request, fnd::Value product) {
  for (const char* key : {"mobileImageUrl", "imageUrl"}) product[key] = storeAddress(request, product.value(key, ""));
  for (const char* key : {"attributes", "sales", "onShelf"}) product.erase(key);
  return product;
}

// One page of the products that pass the filter; pages count from `firstPage`. The category list
// ends its page with one more element, the page information, which is no product.
Reply productPage(Store& store, const Request& request, const ProductFilter& filter, long firstPage,
                  bool withPageInfo = false) {
  // A NUL character is in no title, and the full-text index takes it for the end of its query.
  if (filter.searchKey.find('\0') != std::string::npos) {
    Reply refused = refusal("400", "搜索关键词含有无效字符");
    refused.status = 400;
    return refused;
  }
  std::vector<fnd::Value> found = findProducts(store, filter);
  sortProducts(found, filter.sortColumn);
  const long pageSize = std::clamp(numberParam(request, "pageSize", 10), 1L, 100L);
  const long page = pageParam(request, "pageIndex", firstPage) - firstPage;
  fnd::Value data = fnd::Value::array();
  for (std::size_t i = static_cast<std::size_t>(page * pageSize);
       i < found.size() && data.size() < static_cast<std::size_t>(pageSize); ++i)
    data.push_back(listItem(request, found[i]));
  if (withPageInfo)
    data.push_back({{"pageIndex", page + firstPage}, {"pageSize", pageSize},
                    {"totalCount", static_cast<std::int64_t>(found.size())}});
  return envelope(std::move(data), static_cast<std::int64_t>(found.size()));
}

ProductFilter filterOf(const Request& r) {
  return {r.param("searchKey"),
          r.param("categoryId"),
          r.param("brandId"),
          r.param("stockState"),
          r.param("sortColumn"),
          priceRange(r.param("price")),
          chosenOptions(r.param("otherFilter"))};
}

}  // namespace

// Suggestions for a typed text: the keywords that hold it, with how many products each finds.
static Reply getMobileAppSearchSmartJson(Store& store, const Request& request) {
  const std::string typed = fnd::trimBlanksAndTabs(request.param("searchKey"));
  fnd::Value suggestions = fnd::Value::array();
  if (!typed.empty()) {
    for (const fnd::Value& word : store.data("search/keywords.json")) {
      const std::string text = word.get<std::string>();
      if (text.find(typed) == std::string::npos) continue;
      ProductFilter filter;
      filter.searchKey = text;
      suggestions.push_back({{"mobileWord", text}, {"mobileCount", std::to_string(findProducts(store, filter).size())}});
      if (suggestions.size() == 10) break;
    }
  }
  const auto count = static_cast<std::int64_t>(suggestions.size());
  return envelope(std::move(suggestions), count);
}

// Products by keyword; pages count from 0.
static Reply postMobileAppSearchJson(Store& store, const Request& request) {
  return productPage(store, request, filterOf(request), 0);
}

// Products of a category; pages count from 1.
static Reply getMobileGetProductListByCategory(Store& store, const Request& request) {
  ProductFilter filter = filterOf(request);
  if (!isDigits(filter.categoryId)) return refusal("400", "分类不存在");
  filter.searchKey.clear();
  return productPage(store, request, filter, 1, true);
}

static Reply getMobileGetFilterAttributesByCategory(Store& store, const Request& request) {
  const std::string category = request.param("categoryId");
  fnd::Value attributes = store.data("search/attributes.json");
  fnd::Value list =
      attributes.is_object() && attributes.contains(category) ? attributes[category] : fnd::Value::array();
  return envelope({{"lstAttributes", list}});
}

static Reply getMobileAppDataGetBrand(Store& store, const Request& request) {
  fnd::Value brands = fnd::Value::array();
  for (fnd::Value brand : store.data("search/brands.json")) {
    brand["brandLogo"] = storeAddress(request, brand.value("brandLogo", ""));
    brands.push_back(std::move(brand));
  }
  const auto count = static_cast<std::int64_t>(brands.size());
  return envelope(std::move(brands), count);
}

void addSearchRoutes(Routes& routes) {
  routes.add("GET", "/community/mobileApp/search/smart_json.html", getMobileAppSearchSmartJson);
  routes.add("POST", "/community/mobileApp/searchJson.html", postMobileAppSearchJson);
  routes.add("GET", "/community/mobile/getProductListByCategory", getMobileGetProductListByCategory);
  routes.add("GET", "/community/mobile/getFilterAttributesByCategory", getMobileGetFilterAttributesByCategory);
  routes.add("GET", "/community/mobileApp/data/getBrand", getMobileAppDataGetBrand);
}

}  // namespace sample

#include "home/OtherGoodsModule.h"

#include <algorithm>
#include <utility>

#include "core/TextChecks.h"
#include "foundation/run_loop.h"
#include "foundation/text.h"
#include "kit/Tools.h"
#include "network/RequestModel.h"
#include "network/ServerEnvironment.h"

namespace mall {

namespace {

// A text that is a decimal number as a whole: an optional sign, digits, an optional fraction.
bool isDecimalText(const std::string& text) {
  std::size_t i = text.size() > 0 && (text[0] == '-' || text[0] == '+') ? 1 : 0;
  bool digits = false, point = false;
  for (; i < text.size(); ++i) {
    if (text[i] >= '0' && text[i] <= '9') digits = true;
    else if (text[i] == '.' && !point) point = true;
    else return false;
  }
  return digits;
}

// How one value of an ordering key compares: numbers (and texts that are numbers) by value, other
// texts character by character; numbers come before other texts and the empty text comes last,
// whichever the direction.
struct SortKey {
  int kind = 2;  // 0 number, 1 text, 2 empty
  double number = 0;
  std::string text;

  explicit SortKey(const ReplyText& field) {
    const fnd::Value& v = field.value;
    if (v.is_number() || v.is_boolean()) {
      kind = 0;
      number = fnd::doubleValue(v);
    } else {
      text = field.text();
      if (text.empty()) kind = 2;
      else if (isDecimalText(text)) kind = 0, number = fnd::doubleValue(std::string_view(text));
      else kind = 1;
    }
  }
  // Whether this key goes before `o` in the given direction.
  bool before(const SortKey& o, bool highestFirst) const {
    if (kind != o.kind) return kind < o.kind;
    if (kind == 0) return highestFirst ? number > o.number : number < o.number;
    if (kind == 1) return highestFirst ? text > o.text : text < o.text;
    return false;
  }
};

// Goods ordered by one field; goods with equal keys keep their order.
GoodsList orderedBy(const GoodsList& goods, ReplyText GoodsInfo::*field, bool highestFirst) {
  std::vector<std::pair<SortKey, std::shared_ptr<GoodsInfo>>> keyed;
  keyed.reserve(goods.size());
  for (const auto& g : goods) keyed.emplace_back(SortKey((*g).*field), g);
  std::stable_sort(keyed.begin(), keyed.end(),
                   [highestFirst](const auto& a, const auto& b) { return a.first.before(b.first, highestFirst); });
  GoodsList out;
  out.reserve(keyed.size());
  for (auto& [key, g] : keyed) out.push_back(std::move(g));
  return out;
}

template <class Keep>
GoodsList keptWhere(const GoodsList& goods, Keep keep) {
  GoodsList out;
  for (const auto& g : goods)
    if (keep(*g)) out.push_back(g);
  return out;
}

// The leading decimal number of a value's text form; 0 when it has none.
double leadingNumber(const ReplyText& field) { return fnd::doubleValue(std::string_view(field.text())); }
double leadingNumber(const std::string& text) { return fnd::doubleValue(std::string_view(text)); }

}  // namespace

std::shared_ptr<GoodsInfo> GoodsInfo::withDictionary(const fnd::Value& goods) {
  return fields_detail::makeFilled<GoodsInfo>(goods);
}

bool GoodsInfo::inStock() const { return fnd::boolValue(stock.value); }

void OtherGoodsData::setResponseModelFromDic(const fnd::Value& dic) {
  BaseData::setResponseModelFromDic(dic);
  data = Tools::arrayToClass<GoodsInfo>(BaseData::data());
}

GoodsList OtherGoodsData::sortWithConditions(const std::vector<std::string>& conditions, const GoodsList& dataArray) {
  sortOriData = dataArray;
  for (const std::string& condition : conditions) {
    if (fnd::utf16Length(condition) == 1) sortWithCondition(fnd::intValue(std::string_view(condition)));
    else sortWithConditionString(condition);
  }
  return sortOriData;
}

void OtherGoodsData::sortWithCondition(std::int32_t code) {
  switch (code) {
    case 1:
      sortOriData = orderedBy(sortOriData, &GoodsInfo::saleNumber, true);
      break;
    case 2:
      sortOriData = orderedBy(sortOriData, &GoodsInfo::price, true);
      break;
    case 3:
      sortOriData = orderedBy(sortOriData, &GoodsInfo::price, false);
      break;
    case 4:
      sortOriData = orderedBy(sortOriData, &GoodsInfo::addTime, true);
      break;
    case 5:
      sortOriData = orderedBy(sortOriData, &GoodsInfo::totalCommentCount, true);
      break;
    case 7:
      sortOriData = keptWhere(sortOriData, [](const GoodsInfo& g) { return g.inStock(); });
      break;
    default:
      break;  // "6" (every stock state) and unknown codes
  }
}

void OtherGoodsData::sortWithConditionString(const std::string& range) {
  const std::vector<std::string> parts = fnd::componentsSeparatedBy(range, "-");
  // "-1-0" (any price) has three parts; a text without "-" is no range.
  if (parts.size() < 2 || parts.size() == 3) return;
  if (parts[1] == "0") {
    // "<bound>XX-0": the bound without its two characters of wording.
    const std::size_t length = fnd::utf16Length(parts[0]);
    if (length < 2) return;
    const double bound = leadingNumber(fnd::substringToIndex(parts[0], length - 2));
    sortOriData = keptWhere(sortOriData, [bound](const GoodsInfo& g) { return leadingNumber(g.price) >= bound; });
    return;
  }
  const double low = leadingNumber(parts[0]), high = leadingNumber(parts[1]);
  sortOriData = keptWhere(sortOriData, [low, high](const GoodsInfo& g) {
    const double price = leadingNumber(g.price);
    return price >= low && price < high;
  });
}

RIAWebRequestLib::Handle OtherGoodsModule::getOtherGoodsListWithCategoryId(const std::string& categoryId,
                                                                           const std::optional<std::string>& cityId,
                                                                           const std::optional<std::string>& regionId,
                                                                           Block block) {
  if (!TextChecks::isIdDigits(categoryId)) {
    fnd::dispatch::main([block = std::move(block)] {
      if (block) block(false, nullptr, std::nullopt);
    });
    return 0;
  }
  fnd::Value params = fnd::Value::object();
  if (cityId) params["cityId"] = *cityId;
  if (regionId) params["regionId"] = *regionId;
  RequestModel request(ServerEnvironment::apiUrl("item/list/" + categoryId + ".json"), params, RequestMethodGet);
  return RIAWebRequestLib::riaWebRequestLib().fetchDataFromNet<OtherGoodsData>(
      request, [block = std::move(block)](std::shared_ptr<OtherGoodsData> reply) {
        if (!block) return;
        if (reply && reply->responseStatusCode == ResponseStatusSuccess) block(true, std::move(reply), std::nullopt);
        else block(false, nullptr, std::nullopt);
      });
}

}  // namespace mall

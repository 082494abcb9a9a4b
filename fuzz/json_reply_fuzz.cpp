// A JSON reply as the request paths take it: parsed, handed to the reply base, and its "data"
// turned into records by the field-table conversion. No input faults; a record's dictionary form
// fills a record whose dictionary form is the same.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/NSObject_ABJsonConverter.h"
#include "fuzz_target.h"
#include "network/BaseData.h"
#include "network/JsonParseUtil.h"

namespace {

struct FuzzItem : mall::Fielded {
  std::string name;
  int count = 0;
  MALL_FIELDS(FuzzItem, name, count)
};

struct FuzzRecord : mall::Fielded {
  std::string productId, price;
  std::int64_t number = 0;
  double amount = 0;
  bool flag = false;
  FuzzItem item;
  std::vector<std::shared_ptr<FuzzItem>> items;
  std::vector<std::string> tags;
  fnd::Value extra;
  MALL_FIELDS(FuzzRecord, productId, price, number, amount, flag, item, items, tags, extra)
};

void convert(const fnd::Value& value) {
  auto record = mall::customClassWithProperties<FuzzRecord>(value);
  if (!record) return;
  const fnd::Value form = record->outPutDic();
  (void)record->outPutJson();
  auto again = mall::customClassWithProperties<FuzzRecord>(form);
  fuzzCheck(again && fuzzSame(again->outPutDic(), form), "a record's dictionary form fills the same record");
}

}  // namespace

TARVOMALL_FUZZ_TARGET(json_reply) {
  fnd::Error error;
  auto reply = mall::JsonParseUtil::parseJSONData(fuzzText(data, size), &error);
  if (!reply) return 0;
  mall::BaseData base;
  base.setResponseModelFromDic(*reply);
  const fnd::Value& payload = base.data();
  if (payload.is_object()) convert(payload);
  if (payload.is_array())
    for (const fnd::Value& element : payload) convert(element);
  convert(*reply);
  (void)mall::JsonParseUtil::convertDicToJsonString(*reply);
  return 0;
}

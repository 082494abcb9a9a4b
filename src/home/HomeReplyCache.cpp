#include "home/HomeReplyCache.h"

#include <memory>
#include <utility>

#include "storage/DDSaveDataToCache.h"

namespace mall {

namespace {
// Only a header reply whose "success" is 1 replaces its cache: a failed one must not push out the last good header.
bool succeeded(const fnd::Value& reply) {
  return reply.is_object() && fnd::intValue(reply.value("success", fnd::Value())) == 1;
}
}  // namespace

bool HomeReplyCache::storeHomeReply(const fnd::Value& reply) {
  if (!succeeded(reply)) return false;
  // Only a dictionary replaces the header: a null or a list would push out the last good one.
  auto data = reply.find("data");
  return data != reply.end() && data->is_object() && DDSaveDataToCache::writeDateForPath(*data, kHomeHeadCacheName);
}

bool HomeReplyCache::storeGoodsReply(std::shared_ptr<const fnd::Value> reply) {
  return reply && reply->is_object() && DDSaveDataToCache::writeDateForPath(std::move(reply), kHomeGoodsCacheName);
}

bool HomeReplyCache::storeGoodsReply(const fnd::Value& reply) {
  return reply.is_object() && storeGoodsReply(std::make_shared<const fnd::Value>(reply));
}

std::optional<fnd::Value> HomeReplyCache::homeData() { return DDSaveDataToCache::readFilePath(kHomeHeadCacheName); }
std::optional<fnd::Value> HomeReplyCache::goodsReply() { return DDSaveDataToCache::readFilePath(kHomeGoodsCacheName); }

}  // namespace mall

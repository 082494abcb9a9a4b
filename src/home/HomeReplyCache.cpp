#include "home/HomeReplyCache.h"

#include "storage/DDSaveDataToCache.h"

namespace mall {

bool HomeReplyCache::storeHomeReply(const fnd::Value& reply) {
  if (!reply.is_object() || fnd::intValue(reply.value("success", fnd::Value())) != 1) return false;
  auto data = reply.find("data");
  return data != reply.end() && DDSaveDataToCache::writeDateForPath(*data, kHomeHeadCacheName);
}

bool HomeReplyCache::storeGoodsReply(const fnd::Value& reply) {
  return DDSaveDataToCache::writeDateForPath(reply, kHomeGoodsCacheName);
}

std::optional<fnd::Value> HomeReplyCache::homeData() { return DDSaveDataToCache::readFilePath(kHomeHeadCacheName); }
std::optional<fnd::Value> HomeReplyCache::goodsReply() { return DDSaveDataToCache::readFilePath(kHomeGoodsCacheName); }

}  // namespace mall

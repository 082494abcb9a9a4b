#pragma once
// The Home tab's two reply caches, kept through DDSaveDataToCache: "head" holds the "data"
// dictionary of the last home-data reply whose "success" was 1, "youxuan" the whole last goods
// reply, whatever its "success" (an empty page ends the paging again when it comes back). A failed request shows what
// they hold.

#include <memory>
#include <optional>

#include "foundation/value.h"

namespace mall {

inline constexpr const char* kHomeHeadCacheName = "head";
inline constexpr const char* kHomeGoodsCacheName = "youxuan";

class HomeReplyCache {
 public:
  // Stores the reply's "data" under "head" when the reply's "success" is 1 and its "data" is a
  // dictionary; false otherwise.
  static bool storeHomeReply(const fnd::Value& reply);
  // Stores the whole goods reply (a dictionary) under "youxuan"; false otherwise. The cache keeps
  // the reply, which nobody changes after, and writes its file behind.
  static bool storeGoodsReply(std::shared_ptr<const fnd::Value> reply);
  static bool storeGoodsReply(const fnd::Value& reply);
  // What the caches hold; nothing when there is no usable cache.
  static std::optional<fnd::Value> homeData();
  static std::optional<fnd::Value> goodsReply();
};

}  // namespace mall
